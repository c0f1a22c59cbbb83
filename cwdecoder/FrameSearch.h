// Finds beacon frames in a stream of keying evidence: for every tick (a
// third of a dot, TicksPerUnit) the log-likelihood ratio of "tone on" over
// "tone off".
// A frame's layout is known, call, sixteen groups of two known channel
// letters, a status letter and two digits, call again; a Viterbi search over
// element durations aligns that layout to the evidence, choosing only the
// unknown letters and digits, and each element may stretch a little but is
// always measured against the nominal speed, so timing cannot drift across
// a frame. Memory is fixed: a ring of the last few minutes of ticks.
#pragma once

#include "Decoder.h"
#include "Engine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenlar::cw {

struct FoundFrame {
    Frame frame;            // times, spacecraft, groups, confidences
    double unitSeconds = 0; // the dot length the frame was keyed at
    int fixedFit = 0;       // known letters that fit better than any other letter
    int fixedCount = 0;
    double score = 0;
};

class FrameSearch {
public:
    explicit FrameSearch(std::function<void(const FoundFrame &)> found);
    ~FrameSearch();
    // Its search reports to this object.
    FrameSearch(const FrameSearch &) = delete;
    FrameSearch &operator=(const FrameSearch &) = delete;

    // One tick of evidence; `time` is the tick's start in seconds, `seconds` its length.
    void push(float llr, double time, double seconds);
    // The input has ended: reports a frame still open as partial.
    void finish();
    // The speed changed: the frame waiting is decided now, and the search
    // starts again on the ticks given next, which may go back in time.
    void restart();
    // While true, a frame may begin at any group, for input that starts inside a frame.
    void setMidFrameStart(bool allowed);
    // Frames shown before they are decided: `show` the frame waiting (its
    // provisionalId from `newId`, kept while it is the same frame), and
    // `withdraw` it where it is decided to be none; a decided frame names
    // the number it was shown with.
    struct Provisional {
        std::function<long long()> newId;
        std::function<void(const FoundFrame &)> show;
        std::function<void(long long)> withdraw;
    };
    void setProvisional(Provisional provisional);
    // While false, a frame is taken only where four in five of its known
    // letters fit, however its margins sum: for keying not yet shown to be
    // the beacon's.
    void setWeakFrames(bool allowed);
    // While true, a frame is expected (Decoder::expectFrame).
    void setExpectFrame(bool expected);
    // Told why each frame the search weighed to report was taken or refused.
    void setDiagnostic(std::function<void(const std::string &)> sink);

private:
    void searchAfterFrame(double from);
    void fresh(bool midFrameStart);

    struct Impl;
    std::unique_ptr<Impl> d;
    bool midFrame = false;
    // The ticks of the last while, to search again from a frame's end: as
    // long as the slowest frame.
    struct RecentTick {
        float llr;
        double time, seconds;
    };
    static constexpr std::size_t RecentTicks = 8192;
    std::deque<RecentTick> recent;
};

} // namespace quenlar::cw
