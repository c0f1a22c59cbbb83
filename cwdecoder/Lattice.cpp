#include "Lattice.h"

#include <algorithm>

namespace quenlar::cw::search {

namespace {

constexpr int RebaseTicks = 1024; // keeps the float history near zero
constexpr double Floor = -60;     // paths this far below silence are dropped
constexpr float FloorF = float(Floor);
// Input that starts inside a frame may enter the layout at a later group
// for this many ticks, at this cost.
constexpr double MidFramePenalty = 15;
constexpr long long MidFrameTicks = 12 * TicksPerUnit;
constexpr std::uint8_t FromEntry = 255;

// The best length for each state of one class: over the history rows of
// the boundaries the lengths reach back to, oldest first, the score of each
// length; the first best is the longest. Branch-free, so that it runs in
// vectors, and built twice: for processors with AVX2 and for any x86-64
// (or other) one.
inline __attribute__((always_inline)) void weighBody(const Lattice::Weighing &w)
{
    float *top = w.top;
    std::int32_t *at = w.at;
    std::fill(top, top + w.count, DeadF);
    for (int j = 0; j < w.lengths; ++j) {
        const float *h = w.history + std::size_t((w.oldest + j) & (HistoryLength - 1)) * w.stride + w.from;
        const float r = w.logp[j];
        for (std::size_t k = 0; k < w.count; ++k) {
            const float v = h[k] + r;
            const bool better = v > top[k];
            top[k] = better ? v : top[k];
            at[k] = better ? j : at[k];
        }
    }
}

void weighPlain(const Lattice::Weighing &w)
{
    weighBody(w);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void weighAvx2(const Lattice::Weighing &w)
{
    weighBody(w);
}
#endif

Lattice::WeighFunction weighFunction()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2"))
        return weighAvx2;
#endif
    return weighPlain;
}

} // namespace

Lattice::Lattice(const Graph &layout)
    : graph(layout)
    , weigh(weighFunction())
    , rowBytes(layout.states.size() + std::size_t(layout.choiceCount))
{
    const std::size_t n = graph.states.size();
    history.reset(new float[std::size_t(HistoryLength) * n]);
    now.assign(n + 1, DeadF);
    best.assign(n, DeadF);
    bestAt.assign(n, 0);
    sums[0] = times[0] = tickSeconds[0] = 0;
    enter(0);
}

// The row of lengths and choices at a place in the ring, its block made
// when first needed.
std::uint8_t *Lattice::rowAt(std::size_t ring)
{
    std::unique_ptr<std::uint8_t[]> &block = rowBlocks[ring / LengthBlockRows];
    if (!block)
        block.reset(new std::uint8_t[LengthBlockRows * rowBytes]);
    return &block[(ring % LengthBlockRows) * rowBytes];
}

const std::uint8_t *Lattice::rowIfAny(std::size_t ring) const
{
    const std::uint8_t *block = rowBlocks[ring / LengthBlockRows].get();
    return block ? &block[(ring % LengthBlockRows) * rowBytes] : nullptr;
}

// Works out the best way into every state at the current boundary.
void Lattice::enter(long long b)
{
    const std::vector<State> &states = graph.states;
    const int slot = int(b & (HistoryLength - 1));
    std::uint8_t *choiceRow = rowAt(std::size_t(b & RingMask)) + states.size();
    const double floor = Floor;
    // Only input that starts inside a frame may enter it at a later group.
    const double midEntry = midFrame && boundaries < MidFrameTicks ? -MidFramePenalty : Dead;
    const std::size_t n = states.size();
    float *row = &history[std::size_t(slot) * n];
    // Most states have one way in; dots and dashes, the first two
    // classes, are kept less the evidence sum. Plain loops, so that they
    // run in vectors.
    const float *in = now.data();
    const int *pred = graph.predOf.data();
    const double offset = sum - base;
    const std::size_t marks = graph.classBegin[Dash + 1];
    for (std::size_t i = 0; i < marks; ++i) {
        const float value = in[pred[i]];
        row[i] = value < FloorF ? DeadF : float(double(value) - offset);
    }
    for (std::size_t i = marks; i < n; ++i) {
        const float value = in[pred[i]];
        row[i] = value < FloorF ? DeadF : value;
    }
    // Where paths meet or a frame may start: the best way in, and which
    // it was.
    for (const int i : graph.choiceStates) {
        const State &s = states[std::size_t(i)];
        double value = s.pred >= 0 ? double(now[std::size_t(s.pred)]) : Dead;
        std::uint8_t pick = 0;
        for (std::size_t k = 0; k < s.preds.size(); ++k) {
            if (now[std::size_t(s.preds[k])] > value) {
                value = double(now[std::size_t(s.preds[k])]);
                pick = std::uint8_t(k);
            }
        }
        const double entry = s.entryUnit == 0 ? 0.0 : s.entryUnit > 0 ? midEntry : Dead;
        if (entry > value) {
            value = entry;
            pick = FromEntry;
        }
        choiceRow[s.choice] = pick;
        row[i] = value < floor ? DeadF : float(s.mark ? value - offset : value);
    }
}

void Lattice::push(double llr, double time, double seconds)
{
    const std::size_t startRing = std::size_t(boundaries & RingMask);
    times[startRing] = time;
    tickSeconds[startRing] = seconds;
    sums[startRing] = sum;
    sum += llr;
    ++boundaries;
    const long long b = boundaries;
    const std::size_t ring = std::size_t(b & RingMask);
    sums[ring] = sum;
    times[ring] = time + seconds;
    tickSeconds[ring] = seconds;

    const std::size_t n = graph.states.size();
    if (b % RebaseTicks == 0) {
        const float delta = float(sum - base);
        base = sum;
        // Dots and dashes, the marks, are the first two classes.
        for (std::size_t slot = 0; slot < std::size_t(HistoryLength); ++slot)
            for (std::size_t i = graph.classBegin[Dot]; i < graph.classBegin[Dash + 1]; ++i)
                history[slot * n + i] += delta;
    }
    const float local = float(sum - base);
    std::uint8_t *lengthRow = rowAt(ring);
    for (int c = 0; c < ClassCount; ++c)
        weighClass(c, b, local, lengthRow);
    enter(b);
}

// The best length into each state of class c at boundary b, and its score.
void Lattice::weighClass(int c, long long b, float local, std::uint8_t *lengthRow)
{
    const std::size_t n = graph.states.size();
    const std::size_t from = graph.classBegin[std::size_t(c)], count = graph.classBegin[std::size_t(c) + 1] - from;
    const Prior &p = priors()[std::size_t(c)];
    float *top = &best[from];
    std::int32_t *at = &bestAt[from];
    // The boundaries b - high ... b - low, none before the first.
    const long long skip = std::max(0LL, p.high - b);
    const int lengths = int(std::max(0LL, p.high - p.low + 1 - skip));
    weigh({history.get(), n, b - p.high + skip, lengths, p.reversed.data() + skip, from, count, top, at});
    if (skip)
        for (std::size_t k = 0; k < count; ++k)
            at[k] += std::int32_t(skip);
    const float add = c == Dot || c == Dash ? local : 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        now[from + k] = top[k] < DeadF / 2 ? DeadF : top[k] + add;
    const std::int32_t high = p.high; // a local, or the store to at[] may change it
    for (std::size_t k = 0; k < count; ++k)
        at[k] = top[k] < DeadF / 2 ? 0 : high - at[k];
    for (std::size_t k = 0; k < count; ++k)
        lengthRow[from + k] = std::uint8_t(at[k]);
}

bool Lattice::trace(long long b, int state, std::vector<Segment> &path) const
{
    const std::vector<State> &states = graph.states;
    path.clear();
    const long long oldest = boundaries - Ring + HistoryLength;
    int s = state;
    while (true) {
        if (b < oldest || b < 0)
            return false;
        const std::uint8_t *row = rowIfAny(std::size_t(b & RingMask));
        const int length = row ? row[std::size_t(s)] : 0;
        if (length == 0)
            return false;
        const long long a = b - length;
        path.push_back({s, int(a), int(b)});
        const State &st = states[std::size_t(s)];
        int previous = st.pred;
        if (st.choice >= 0) {
            const std::uint8_t *from = rowIfAny(std::size_t(a & RingMask));
            if (!from)
                return false;
            const std::uint8_t pick = from[states.size() + std::size_t(st.choice)];
            if (pick == FromEntry)
                break;
            if (!st.preds.empty())
                previous = st.preds[pick];
        }
        if (previous < 0)
            return false;
        s = previous;
        b = a;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

} // namespace quenlar::cw::search
