#include "Arbiter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quenlar::cw::search {

namespace {

// How much a path that lost must gain before it is weighed again.
constexpr double RegainShare = 0.1;
// A path ending some groups later may still beat a frame that ends now.
constexpr int DecisionDelay = 180 * TicksPerUnit;
// Between looks at paths that start inside a frame already reported: well
// within the pause after a frame, so the next frame's end is not missed.
constexpr int StaleTicks = 8 * TicksPerUnit;
// A path through the frame reported still ends the layout this long after
// it: longer than its copies shifted by a group or two take.
constexpr int ShadowTicks = 3 * 90 * TicksPerUnit;
constexpr int GroupTicks = 90 * TicksPerUnit;    // the longest group, slow
constexpr int ShowAfterTicks = 8 * TicksPerUnit; // a provisional frame waits for this much quiet
// The candidate's end, a little later and better, is the same frame's end.
constexpr int SameEndTicks = 3 * TicksPerUnit;
// Two paths starting this close, at the same group, place the same frame.
constexpr int SameStartTicks = 2 * TicksPerUnit;
// A path starting no further than this before the candidate's end follows it.
constexpr int FollowSlackTicks = 2 * TicksPerUnit;
// A path starting more than this before the last frame reported's end
// starts inside it.
constexpr int ReportedSlackTicks = 2 * TicksPerUnit;
// Two placements' shares of known letters that fit: the coming one is
// better by more than this, and as good within it.
constexpr double QualityTie = 0.02;

double quality(const FoundFrame &f)
{
    return f.fixedCount ? double(f.fixedFit) / f.fixedCount : 0;
}

} // namespace

Arbiter::Arbiter(const Graph &layout, Sources from, Found frames)
    : graph(layout)
    , sources(std::move(from))
    , found(std::move(frames))
{
}

void Arbiter::atBoundary(long long b, double f)
{
    // A frame ends where its closing pause scores best. A frame that
    // began at a later group (the input started inside it, or its start
    // was too weak) waits until a whole frame ending later could have
    // beaten it.
    if (f > minScore && f > candidateScore && candidateAt >= 0 && b - candidateAt <= SameEndTicks) {
        candidateScore = f;
        candidateAt = b;
    } else if (f > minScore && f > candidateScore && b >= staleUntil) {
        newCandidate(b, f);
    }
    if (candidateAt >= 0 && b >= candidateDecideAt) {
        decide(candidateAt, graph.finalState, false);
        candidateScore = Dead;
        candidateAt = -1;
        passedOver.clear();
    }
    // The frame waiting is shown once nothing was keyed for longer than
    // a word gap after its end: a path that squeezed the closing call
    // into keying that went on ends early, and is not shown.
    if (provisional.show && candidateAt >= 0 && candidateAt != shownAt && b - candidateAt >= ShowAfterTicks
        && sources.quietSince(candidateAt))
        show();
}

void Arbiter::show()
{
    shownAt = candidateAt;
    FoundFrame result;
    if (evaluate(candidateAt, graph.finalState, false, result, AcceptancePolicy::Weigh::CountOrMargin)
        && !result.frame.partial) {
        if (shownId == 0)
            shownId = provisional.newId();
        result.frame.provisionalId = shownId;
        provisional.show(result);
    } else if (shownId != 0) {
        provisional.withdraw(shownId);
        shownId = 0;
    }
}

bool Arbiter::sameFrame(long long start, int skipped, long long otherStart, int otherSkipped) const
{
    return std::abs(start - otherStart) <= SameStartTicks && skipped == otherSkipped;
}

// A path reaches the end of a frame and scores better than the frame
// waiting: the same frame ending better replaces it; a frame placed
// elsewhere either follows it (which settles the one waiting) or
// overlaps it, and then the one whose known letters fit better stays.
void Arbiter::newCandidate(long long b, double f)
{
    if (!sources.trace(b, graph.finalState, path) || path.empty())
        return;
    const long long start = path.front().begin;
    const int skipped = graph.states[std::size_t(path.front().state)].unit;
    // A path that starts inside a frame reported already is no frame of
    // its own; were it to wait as a candidate, its score, which holds
    // that frame's marks, would keep the next frame from taking its place.
    // Such paths go on reaching the end for a while; tracing each at
    // every boundary would cost more than the search, so they are
    // looked at again only a few dots later.
    if (insideReported(start)) {
        staleUntil = b + StaleTicks;
        // Long after the frame reported, a path through it still holds the
        // end of the layout: the frame that followed ends here unseen.
        if (b - lastFrameEnd > ShadowTicks)
            shadowFrom = lastFrameEnd;
        return;
    }
    // Where a frame is expected, its speed held, a path longer or shorter
    // than its text at that speed is no frame: were it to wait, it would
    // end the frame at its true end as the same frame ending better.
    if (policy.expected && std::abs(pathStretch(graph, path) - 1) > policy.expectedStretchSlack)
        return;
    if (!regained(start, skipped, f))
        return;
    if (candidateAt >= 0 && !sameFrame(start, skipped, candidateStart, candidateSkipped)) {
        // The frame waiting took later, better ends of the layout as its
        // own without tracing them: the path that ends there now is what
        // waits, and may be this one's start ending earlier.
        traceWaiting();
        if (!sameFrame(start, skipped, candidateStart, candidateSkipped) && !competes(b, start, skipped, f))
            return;
    }
    candidateScore = f;
    candidateAt = b;
    candidateStart = start;
    candidateSkipped = skipped;
    candidateDecideAt = b + DecisionDelay + skipped * GroupTicks;
}

void Arbiter::traceWaiting()
{
    if (!sources.trace(candidateAt, graph.finalState, waitingPath) || waitingPath.empty())
        return;
    candidateStart = waitingPath.front().begin;
    candidateSkipped = graph.states[std::size_t(waitingPath.front().state)].unit;
}

// A frame that lost is not weighed again at every boundary; but the
// same start may still end better once more of the frame is heard
// (a path that squeezed the closing call into keying that went on
// scores far less than the whole frame does at its true end).
bool Arbiter::regained(long long start, int skipped, double f)
{
    for (auto it = passedOver.begin(); it != passedOver.end(); ++it) {
        if (!sameFrame(start, skipped, it->start, it->skipped))
            continue;
        if (f < it->score + RegainShare * std::abs(it->score))
            return false;
        passedOver.erase(it);
        break;
    }
    return true;
}

// Another frame than the one waiting reaches the end at b: whether it
// takes the waiting one's place.
bool Arbiter::competes(long long b, long long start, int skipped, double f)
{
    if (start >= candidateAt - FollowSlackTicks) {
        // The frame waiting is followed by this one: it is decided
        // now, and what was shown of it confirmed or taken back.
        decide(candidateAt, graph.finalState, false);
        passedOver.clear();
        return true;
    }
    FoundFrame coming;
    const double q0 = waitingQuality();
    const double q1 =
        evaluate(b, graph.finalState, false, coming, AcceptancePolicy::Weigh::Count) ? quality(coming) : -1;
    // A waiting path that is no frame holds nothing back: the
    // coming one waits in its place, and its own later, better
    // ends replace it as the same frame's.
    const bool better = q0 < 0 || q1 > q0 + QualityTie || (q1 >= 0 && std::abs(q1 - q0) <= QualityTie);
    if (!better) {
        passedOver.push_back({start, skipped, f});
        return false;
    }
    passedOver.push_back({candidateStart, candidateSkipped, candidateScore});
    waitingWeighed = {b, lastFrameEnd, q1}; // the coming frame waits now
    return true;
}

// The waiting frame's share of known letters that fit, -1 where it is no
// frame: weighed once while it waits.
double Arbiter::waitingQuality()
{
    if (waitingWeighed.at != candidateAt || waitingWeighed.after != lastFrameEnd) {
        FoundFrame waiting;
        const bool frame = evaluate(candidateAt, graph.finalState, false, waiting, AcceptancePolicy::Weigh::Count);
        waitingWeighed = {candidateAt, lastFrameEnd, frame ? quality(waiting) : -1};
    }
    return waitingWeighed.quality;
}

void Arbiter::decide(long long b, int state, bool atEnd)
{
    FoundFrame result;
    const long long id = std::exchange(shownId, 0);
    shownAt = -1;
    const bool taken = evaluate(b, state, atEnd, result, AcceptancePolicy::Weigh::CountOrMargin);
    if (diagnostic)
        tellDecision(taken, result);
    if (taken) {
        lastFrameEnd = b;
        result.frame.provisionalId = id;
        found(result);
    } else if (id != 0) {
        provisional.withdraw(id);
    }
}

void Arbiter::tellDecision(bool taken, const FoundFrame &result) const
{
    const Frame &f = result.frame;
    char line[200];
    if (taken)
        std::snprintf(line, sizeof line, "frame taken: %.1f to %.1f s, RS %d, %d of %d known letters fit%s",
            f.startTime, f.endTime, f.spacecraft, result.fixedFit, result.fixedCount, f.partial ? ", partial" : "");
    else if (result.fixedCount > 0)
        std::snprintf(line, sizeof line, "frame refused: %.1f to %.1f s, %d of %d known letters fit: %s", f.startTime,
            f.endTime, result.fixedFit, result.fixedCount, refusedBy ? refusedBy : "?");
    else
        std::snprintf(line, sizeof line, "frame refused: %s", refusedBy ? refusedBy : "?");
    diagnostic(line);
}

void Arbiter::settle()
{
    if (candidateAt >= 0) {
        decide(candidateAt, graph.finalState, false);
        candidateAt = -1;
    }
}

void Arbiter::finishOpen(long long b, const std::vector<std::pair<double, int>> &open)
{
    for (const auto &[score, state] : open) {
        if (!sources.trace(b, state, path) || path.empty())
            continue;
        if (insideReported(path.front().begin))
            continue;
        decide(b, state, true);
        break;
    }
}

// The frame that the best path into `state` at boundary b reads, and
// whether it is one by the policy, weighed as `weigh` says.
bool Arbiter::evaluate(long long b, int state, bool atEnd, FoundFrame &result, AcceptancePolicy::Weigh weigh)
{
    refusedBy = "its path is no longer held";
    if (!sources.trace(b, state, path) || path.empty())
        return false;
    refusedBy = "it starts inside a frame already reported";
    if (insideReported(path.front().begin))
        return false; // a shifted copy of a frame already reported
    const Reading reading = sources.read(
        path, atEnd, state, weigh == AcceptancePolicy::Weigh::Count ? ReadFor::Comparing : ReadFor::Reporting);
    result = reading.found;
    AcceptancePolicy weighed = policy;
    weighed.weigh = weigh;
    const Verdict verdict = accept(weighed, reading.figures);
    refusedBy = verdictName(verdict);
    return verdict == Verdict::Accepted;
}

// Whether a path starting at boundary `start` begins inside the last
// frame reported, so that it can only be a shifted copy of it.
bool Arbiter::insideReported(long long start) const
{
    return lastFrameEnd >= 0 && start < lastFrameEnd - ReportedSlackTicks;
}

} // namespace quenlar::cw::search
