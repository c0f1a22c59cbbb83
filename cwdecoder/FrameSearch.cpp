// The search's face: the lattice's numerics, the reading of the frames its
// paths place and the arbiter's decisions, wired for one stream of
// evidence.
#include "FrameSearch.h"

#include "Arbiter.h"
#include "FrameReading.h"
#include "Lattice.h"

#include <algorithm>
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
    d->push(llr, time, seconds);
}

void FrameSearch::finish()
{
    d->finish();
}

void FrameSearch::restart()
{
    d->arbiter.settle();
    auto fresh = std::make_unique<Impl>(d->arbiter.takeFound());
    fresh->lattice.setMidFrameEntry(midFrame);
    fresh->arbiter.setWeakFrames(d->arbiter.weakFrames());
    fresh->arbiter.setExpectFrame(d->arbiter.expectsFrame());
    fresh->arbiter.setProvisional(d->arbiter.takeProvisional());
    fresh->arbiter.setDiagnostic(d->arbiter.takeDiagnostic());
    d = std::move(fresh);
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
