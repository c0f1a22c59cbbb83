#include "FrameMerge.h"

#include "Evidence.h"
#include "Mixer.h"
#include "Morse.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

namespace quenlar::cw {

namespace {

// How long after a frame's end every channel's chains have decided their
// reading of it: the second chain's lookahead and the signal window, then
// the search, which decides within 180 dots of the frame's end, later where
// a better end came.
constexpr double DecidedSeconds =
    Mixer::SecondLookaheadSeconds + Mixer::LookaheadSeconds + Evidence::SignalWindowSeconds;
constexpr double DecidedUnits = 260;
constexpr double SlowestWpm = 8;
// The channel followed for the free text is one whose frames were kept this
// lately, where there is one; among them, or else among all, the one of the
// best S/N, changed only for one this much better.
constexpr double KeptLatelySeconds = 150;
constexpr double FollowBetterDb = 3;
constexpr double NoToneDb = -99;
// Frames told, the latest, against which a reading decided later still is
// found to be one told already.
constexpr std::size_t ToldKept = 16;

bool sameFrame(double start, double end, const Frame &f)
{
    return sameSpan(start, end, f.startTime, f.endTime);
}

// Whole over cut off, then more groups, then surer characters, then a
// stronger signal.
bool better(const Frame &a, const Frame &b)
{
    const auto score = [](const Frame &f) {
        const auto groups =
            std::count_if(f.groups.begin(), f.groups.end(), [](const FrameGroup &g) { return g.present; });
        return std::make_tuple(!f.partial, groups, f.confidence(), f.snrDb);
    };
    return score(a) > score(b);
}

} // namespace

FrameMerge::FrameMerge(const Events &events, int channels)
    : m_events(events)
    , m_channels(std::size_t(channels))
{
    for (Channel &c : m_channels)
        c.snrDb = NoToneDb;
    m_channels[0].read = true;
}

void FrameMerge::reading(int channel)
{
    m_channels[std::size_t(channel)].read = true;
}

void FrameMerge::heard(int channel, bool toneFound, double snrDb, double now)
{
    m_channels[std::size_t(channel)].snrDb = toneFound ? snrDb : NoToneDb;
    follow(now);
}

void FrameMerge::kept(const Held &h, double now)
{
    if (h.frame.partial)
        return;
    double &end = m_channels[std::size_t(h.channel)].keptEnd;
    end = std::max(end, h.frame.endTime);
    follow(now);
}

void FrameMerge::takeBack(long long id)
{
    m_shown.erase(id);
    if (m_events.withdrawn)
        m_events.withdrawn(id);
}

// The channel whose free text, status and spectrum are handed on: one that
// keys frames, else one that hears a tone best.
void FrameMerge::follow(double now)
{
    const auto score = [this, now](int c) {
        const Channel &h = m_channels[std::size_t(c)];
        const bool keys = h.keptEnd >= 0 && h.keptEnd > now - KeptLatelySeconds;
        return h.snrDb + (keys ? 1000 : 0);
    };
    for (int c = 0; c < int(m_channels.size()); ++c)
        if (m_channels[std::size_t(c)].read && score(c) > score(m_followed) + FollowBetterDb)
            m_followed = c;
}

// A provisional frame m_shown once, where two channels hear it: in the row
// of the channel that showed it first.
void FrameMerge::provisional(int channel, const Frame &frame)
{
    const long long id = frame.provisionalId;
    if (m_shown.count(id) == 0)
        for (const auto &[other, s] : m_shown)
            if (s.channel != channel && sameFrame(s.start, s.end, frame)) {
                m_hidden.insert(id);
                return;
            }
    m_hidden.erase(id);
    m_shown[id] = {frame.startTime, frame.endTime, channel};
    m_events.provisional(frame);
}

void FrameMerge::withdrawn(long long id)
{
    if (m_hidden.erase(id) == 0)
        takeBack(id);
}

// A frame a channel decided: where another channel read it too, the better
// reading is kept; else it waits for the others'.
void FrameMerge::found(int channel, Frame frame, double now)
{
    // Its provisional frame was never m_shown: it confirms no row.
    if (m_hidden.erase(frame.provisionalId))
        frame.provisionalId = 0;
    for (Held &h : m_held) {
        if (h.channel == channel || !sameFrame(h.frame.startTime, h.frame.endTime, frame))
            continue;
        if (better(frame, h.frame)) {
            std::swap(frame, h.frame);
            h.channel = channel;
        }
        drop(frame, h.frame, now);
        kept(h, now);
        return;
    }
    for (const Span &t : m_told)
        if (t.channel != channel && sameFrame(t.start, t.end, frame)) {
            Frame none;
            drop(frame, none, now);
            return;
        }
    m_held.push_back({std::move(frame), channel});
    kept(m_held.back(), now);
}

// Another channel's reading of a frame kept: the row its provisional frame
// was m_shown in is the kept one's, or is taken back.
void FrameMerge::drop(const Frame &loser, Frame &winner, double now)
{
    if (m_events.diagnostic) {
        char line[200];
        if (winner.audioChannel >= 0)
            std::snprintf(line, sizeof line,
                "%.1f s: the frame at %.1f s read on channels %d and %d: channel %d's kept", now, loser.startTime,
                loser.audioChannel + 1, winner.audioChannel + 1, winner.audioChannel + 1);
        else
            std::snprintf(line, sizeof line, "%.1f s: channel %d's frame at %.1f s was given already, as another's",
                now, loser.audioChannel + 1, loser.startTime);
        m_events.diagnostic(line);
    }
    if (loser.provisionalId == 0)
        return;
    if (winner.provisionalId == 0 && winner.audioChannel >= 0)
        winner.provisionalId = loser.provisionalId;
    else
        takeBack(loser.provisionalId);
}

// Handed on in order of their start.
void FrameMerge::release(double now)
{
    std::stable_sort(m_held.begin(), m_held.end(),
        [](const Held &a, const Held &b) { return a.frame.startTime < b.frame.startTime; });
    std::size_t due = 0;
    for (; due < m_held.size(); ++due) {
        const Frame &f = m_held[due].frame;
        const double decided = f.endTime + DecidedSeconds + DecidedUnits * unitFromWpm(std::max(f.wpm, SlowestWpm));
        if (decided > now)
            break;
    }
    if (due == 0)
        return;
    // Taken out before they are handed on: a receiver may call back.
    std::vector<Held> out(std::make_move_iterator(m_held.begin()), std::make_move_iterator(m_held.begin() + long(due)));
    m_held.erase(m_held.begin(), m_held.begin() + long(due));
    for (const Held &h : out) {
        m_told.push_back({h.frame.startTime, h.frame.endTime, h.channel});
        m_shown.erase(h.frame.provisionalId);
        if (m_told.size() > ToldKept)
            m_told.pop_front();
        if (m_events.frame)
            m_events.frame(h.frame);
    }
}

} // namespace quenlar::cw
