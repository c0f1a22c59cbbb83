// Which of the frames the lattice's paths place are reported: a path that
// reaches the end of the layout becomes the candidate while it scores
// best; a frame placed elsewhere follows the candidate or competes with it;
// the candidate is decided once no later path could beat it. Live, the
// candidate is shown before it is decided, and taken back where it is not
// a frame after all.
#pragma once

#include "Acceptance.h"
#include "FrameReading.h"
#include "FrameSearch.h"
#include "SearchGraph.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenlar::cw::search {

class Arbiter {
public:
    // What the arbiter reads of the lattice.
    struct Sources {
        // The path into a state at a boundary, as Lattice::trace.
        std::function<bool(long long b, int state, std::vector<Segment> &path)> trace;
        // The frame a path reads, as readFrame; `state` the path's last.
        std::function<Reading(const std::vector<Segment> &path, bool atEnd, int state, ReadFor purpose)> read;
        // Whether nothing was keyed from boundary `from` on.
        std::function<bool(long long from)> quietSince;
    };
    using Found = std::function<void(const FoundFrame &)>;
    // A path into the end scores this much before it is a candidate; a
    // frame still open at the end of the input, before it is weighed.
    static constexpr double MinScore = 40;
    // ... and where a frame is expected.
    static constexpr double ExpectedMinScore = 20;

    Arbiter(const Graph &graph, Sources sources, Found found);

    // Boundary b was worked out; `endScore` is the best path's score into
    // the pause after a frame there.
    void atBoundary(long long b, double endScore);
    // Decides the frame waiting now (the input ended, or the search starts
    // again).
    void settle();
    // Where the frame that followed the last one reported went unseen (a
    // path through the reported frame held the end of the layout when it
    // ended): the boundary to search again from, told once.
    std::optional<long long> takeShadow() { return std::exchange(shadowFrom, std::nullopt); }
    // The input ended at boundary b: the first of the `open` states (best
    // first, by score) whose path is not a frame reported already is
    // decided as a frame cut off.
    void finishOpen(long long b, const std::vector<std::pair<double, int>> &open);

    void setWeakFrames(bool allowed) { policy.weakFrames = allowed; }
    // A frame expected here: a candidate from ExpectedMinScore, weighed by
    // the policy's expected figures.
    void setExpectFrame(bool expected)
    {
        policy.expected = expected;
        minScore = expected ? ExpectedMinScore : MinScore;
    }
    bool expectsFrame() const { return policy.expected; }
    bool weakFrames() const { return policy.weakFrames; }
    void setProvisional(FrameSearch::Provisional sinks) { provisional = std::move(sinks); }
    // The sinks, handed on to the arbiter that takes this one's place.
    Found takeFound() { return std::move(found); }
    FrameSearch::Provisional takeProvisional() { return std::move(provisional); }
    using Diagnostic = std::function<void(const std::string &)>;
    void setDiagnostic(Diagnostic sink) { diagnostic = std::move(sink); }
    Diagnostic takeDiagnostic() { return std::move(diagnostic); }
    void tell(const std::string &line) const
    {
        if (diagnostic)
            diagnostic(line);
    }

private:
    void newCandidate(long long b, double f);
    bool competes(long long b, long long start, int skipped, double f);
    bool regained(long long start, int skipped, double f);
    void traceWaiting();
    void decide(long long b, int state, bool atEnd);
    void show();
    bool evaluate(long long b, int state, bool atEnd, FoundFrame &result, AcceptancePolicy::Weigh weigh);
    double waitingQuality();
    bool insideReported(long long start) const;
    bool sameFrame(long long start, int skipped, long long otherStart, int otherSkipped) const;
    void tellDecision(bool taken, const FoundFrame &result) const;

    const Graph &graph;
    Sources sources;
    Found found;
    FrameSearch::Provisional provisional;
    Diagnostic diagnostic;
    // Why the last frame evaluate() weighed was refused.
    const char *refusedBy = nullptr;
    AcceptancePolicy policy;
    double minScore = MinScore;
    std::vector<Segment> path; // a buffer for the paths traced
    std::vector<Segment> waitingPath;

    double candidateScore = Dead;
    long long candidateAt = -1;
    long long candidateDecideAt = -1;
    long long candidateStart = -1;
    int candidateSkipped = 0;
    // Frames that lost, by start and first group, with the score they had.
    struct PassedOver {
        long long start;
        int skipped;
        double score;
    };
    std::vector<PassedOver> passedOver;
    long long lastFrameEnd = -1;
    long long staleUntil = -1; // no new candidate before this boundary
    std::optional<long long> shadowFrom;
    // The frame waiting is weighed against every path that challenges it,
    // and its placement does not change while it waits: its quality is
    // kept with its end and the end of the last frame reported then.
    struct Weighed {
        long long at = -1, after = -1;
        double quality = -1;
    };
    Weighed waitingWeighed;
    // The frame waiting as shown before it is decided.
    long long shownId = 0;  // 0: none shown
    long long shownAt = -1; // the candidate's end when last looked at
};

} // namespace quenlar::cw::search
