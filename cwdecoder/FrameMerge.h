// The frames of an input's channels, each read on its own, merged by time:
// a frame two channels read is told once, as the better reading has it; a
// frame one channel read is told as it read it. A frame waits until every
// channel has decided its reading of it. Live, a frame two channels show
// is shown in one row. It also says which channel is followed for the free
// text: one that keys frames, else the one hearing its tone best.
#pragma once

#include "Decoder.h"

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace quenlar::cw {

class FrameMerge {
public:
    // Hands on to `events`' frame, provisional, withdrawn and diagnostic,
    // which outlive it; `channels` channels are merged.
    FrameMerge(const Events &events, int channels);

    // A channel's frame decided, provisional or taken back, on the input's
    // time, naming its channel and under a number no other channel's has.
    // `now`: seconds of input taken.
    void found(int channel, Frame frame, double now);
    void provisional(int channel, const Frame &frame);
    void withdrawn(long long id);
    // A channel's status: the S/N of the tone it hears, or none.
    void heard(int channel, bool toneFound, double snrDb, double now);
    // A channel is read from now on (the first is from the start).
    void reading(int channel);
    // Frames every channel has decided by `now` are told; infinity tells all.
    void release(double now);

    int followed() const { return m_followed; }

private:
    struct Held {
        Frame frame;
        int channel = 0;
    };
    struct Span {
        double start = 0, end = 0;
        int channel = 0;
    };
    struct Channel {
        bool read = false;
        double snrDb = 0;    // as its status last said
        double keptEnd = -1; // input seconds, the end of its last whole frame kept
    };

    void follow(double now);
    void kept(const Held &h, double now);
    void drop(const Frame &loser, Frame &winner, double now);
    void takeBack(long long id);

    const Events &m_events;
    std::vector<Channel> m_channels;
    std::vector<Held> m_held; // decided, waiting for the other channels' readings
    std::deque<Span> m_told;  // frames told, the latest
    // Provisional frames on show, by number; and those not shown, another
    // channel's showing the same frame.
    std::map<long long, Span> m_shown;
    std::set<long long> m_hidden;
    int m_followed = 0;
};

} // namespace quenlar::cw
