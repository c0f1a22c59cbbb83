// The search's face: the lattice's numerics, the reading of the frames its
// paths place and the arbiter's decisions, wired for one stream of
// evidence.
#include "FrameSearch.h"

#include "Arbiter.h"
#include "FrameReading.h"
#include "Lattice.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace quenlar::cw {

using namespace search;

struct FrameSearch::Impl {
    Lattice lattice;
    Arbiter arbiter;

    explicit Impl(std::function<void(const FoundFrame &)> found)
        : arbiter(lattice.layout(), sources(), std::move(found))
    {
    }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    Arbiter::Sources sources()
    {
        return {[this](long long b, int state, std::vector<Segment> &path) { return lattice.trace(b, state, path); },
            [this](const std::vector<Segment> &path, bool atEnd, int state, ReadFor purpose) {
                return readFrame(lattice, path, atEnd, lattice.score(state), purpose);
            },
            [this](long long from) { return quietSince(from); }};
    }

    void push(double llr, double time, double seconds)
    {
        lattice.push(llr, time, seconds);
        arbiter.atBoundary(lattice.boundary(), lattice.score(lattice.layout().finalState));
    }

    // No dot's worth of ticks from boundary `from` on reads as tone.
    bool quietSince(long long from) const
    {
        for (long long x = from; x + TicksPerUnit <= lattice.boundary(); ++x)
            if (lattice.sumAt(x + TicksPerUnit) - lattice.sumAt(x) > 0)
                return false;
        return true;
    }

    void finish()
    {
        // The input may end right after the last element: let the closing
        // pause complete on neutral evidence.
        for (int i = 0; i < 6 * TicksPerUnit; ++i)
            push(0, lattice.timeAt(lattice.boundary()), lattice.secondsAt(lattice.boundary()));
        arbiter.settle();
        // A frame still open: the best path that got past some groups and
        // is not a frame reported already.
        const Graph &g = lattice.layout();
        std::vector<std::pair<double, int>> open;
        for (std::size_t i = 0; i < g.states.size(); ++i)
            if (int(i) != g.finalState && lattice.score(int(i)) > Arbiter::MinScore && g.states[i].unit > 0)
                open.emplace_back(lattice.score(int(i)), int(i));
        std::sort(open.begin(), open.end(), std::greater<>());
        arbiter.finishOpen(lattice.boundary(), open);
    }
};

FrameSearch::FrameSearch(std::function<void(const FoundFrame &)> found)
    : d(new Impl(std::move(found)))
{
}

FrameSearch::~FrameSearch() = default;

void FrameSearch::push(float llr, double time, double seconds)
{
    recent.push_back({llr, time, seconds});
    if (recent.size() > RecentTicks)
        recent.pop_front();
    d->push(llr, time, seconds);
    if (const auto from = d->arbiter.takeShadow())
        searchAfterFrame(d->lattice.timeAt(*from));
}

// A frame went unseen: the best path into each state holds whatever
// scored best, and a path through the frame reported last (its closing
// call taken for the next one's opening) holds that frame's strong marks.
// Where the next frame starts in a fade, such a path outscores the frame's
// own at its end, so the frame never reaches the arbiter, which refuses the
// path as a shifted copy. The search starts again where the frame reported
// ended, on the ticks heard since, where no path holds it.
void FrameSearch::searchAfterFrame(double from)
{
    char line[120];
    std::snprintf(
        line, sizeof line, "searching again from %.1f s: a path through the frame reported still ends it", from);
    d->arbiter.tell(line);
    fresh(false);
    while (!recent.empty() && recent.front().time < from)
        recent.pop_front();
    for (const RecentTick &t : recent)
        d->push(t.llr, t.time, t.seconds);
}

void FrameSearch::fresh(bool midFrameStart)
{
    auto next = std::make_unique<Impl>(d->arbiter.takeFound());
    next->lattice.setMidFrameEntry(midFrameStart);
    next->arbiter.setWeakFrames(d->arbiter.weakFrames());
    next->arbiter.setExpectFrame(d->arbiter.expectsFrame());
    next->arbiter.setProvisional(d->arbiter.takeProvisional());
    next->arbiter.setDiagnostic(d->arbiter.takeDiagnostic());
    d = std::move(next);
}

void FrameSearch::finish()
{
    d->finish();
}

void FrameSearch::restart()
{
    d->arbiter.settle();
    // The ticks come again from where the caller starts them.
    recent.clear();
    fresh(midFrame);
}

void FrameSearch::setProvisional(Provisional provisional)
{
    d->arbiter.setProvisional(std::move(provisional));
}

void FrameSearch::setMidFrameStart(bool allowed)
{
    midFrame = allowed;
    d->lattice.setMidFrameEntry(allowed);
}

void FrameSearch::setWeakFrames(bool allowed)
{
    d->arbiter.setWeakFrames(allowed);
}

void FrameSearch::setExpectFrame(bool expected)
{
    d->arbiter.setExpectFrame(expected);
}

void FrameSearch::setDiagnostic(std::function<void(const std::string &)> sink)
{
    d->arbiter.setDiagnostic(std::move(sink));
}

} // namespace quenlar::cw
