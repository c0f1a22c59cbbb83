// One channel of a pass read as a chain: each frame's reading follows a
// hidden reading that drifts from frame to frame, or now and then is
// independent of it, read back by forward-backward. Templates over the
// number of readings (a channel's, or the spacecraft's two); used by Pass.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace quenlar::cw::passchain {

// A step between frames of different passes: they tell nothing of each other.
constexpr int OtherPass = -1;

template<std::size_t N> void normalise(std::array<double, N> &b)
{
    const double total = std::accumulate(b.begin(), b.end(), 0.0);
    if (total > 0)
        for (double &p : b)
            p /= total;
    else
        b.fill(1.0 / N);
}

// Each frame's reading of a channel is, now and then, independent of the
// others: a spacecraft's channel jumps, a test recording's frames are random.
// So a frame reads the pass's drifting reading with chance 1 - w, and any
// reading alike with chance w. The pass does not say w beforehand: each of
// these is weighed by how well all the pass's frames (every channel's, and
// their calls) fit it. Frames that agree then lean on one another; frames
// that do not read as alone.
constexpr std::array<double, 3> Independence{0, 0.3, 1.0};
constexpr int Weights = int(Independence.size());
using Weighing = std::array<double, Independence.size()>;

// Besides, one channel may jump where the others drift: a reading that
// leaves for one frame and comes back, or steps away and stays. Two jumps of
// the drift are too unlikely for such a frame to be read as it was heard,
// however clearly. So each channel on its own also reads a frame's value
// now and then anew (its status letter kept: a channel that jumps keeps its
// state), with chance Outlier, where its frames fit that better than not by
// more than OutlierOdds says: a channel whose frames all drift together
// reads them together as before.
constexpr double Outlier = 0.05;
constexpr double OutlierOdds = 0.2; // the prior odds of a channel that jumps
constexpr int Kinds = 2;            // steady, jumping

// How a frame reads the pass's reading: alone (any reading alike) with
// chance w; else, with chance anew, its value anew; else the reading drifted.
struct Reads {
    double w = 0, anew = 0;
};
constexpr Reads readsOf(int weight, int kind)
{
    return {Independence[std::size_t(weight)], kind == 0 ? 0 : Outlier};
}

// One channel's frames: what each says of its reading (likelihoods, all
// alike where not heard), what the other frames say of it, and how well the
// frames fit each independence (log-likelihoods), steady or jumping. Its N
// readings lie in blocks of Block, one block a status letter.
template<std::size_t N, std::size_t Block = N> struct Channel {
    static_assert(N % Block == 0);
    using B = std::array<double, N>;
    static constexpr std::size_t Blocks = N / Block;
    std::vector<B> seen, before, after;
    std::vector<double> mean;                          // each frame's likelihood of any reading alike
    std::vector<std::array<double, Blocks>> blockMean; // of any value alike, each status
    Weighing fit{};                                    // steady or jumping, as their prior odds weigh them
    std::array<Weighing, Kinds> kindFit{};
    // The chance that the channel jumps, at independence `weight`.
    double jumping(int weight) const
    {
        const double steady = kindFit[0][std::size_t(weight)];
        const double jumps = kindFit[1][std::size_t(weight)] + std::log(OutlierOdds);
        return 1 / (1 + std::exp(std::clamp(steady - jumps, -700.0, 700.0)));
    }
};

// What a frame's reading is, as the other frames say it (`others`) and as
// `reads` says a frame reads the pass's.
template<std::size_t N, std::size_t Block>
std::array<double, N> said(const std::array<double, N> &others, const Reads &reads)
{
    std::array<double, N / Block> block{};
    for (std::size_t i = 0; i < N; ++i)
        block[i / Block] += others[i];
    std::array<double, N> s;
    for (std::size_t i = 0; i < N; ++i)
        s[i] = (1 - reads.w) * ((1 - reads.anew) * others[i] + reads.anew * block[i / Block] / Block) + reads.w / N;
    return s;
}

// Forward-backward over the pass's drifting reading, each frame seeing it
// with chance 1 - w: `before` and `after` (what the frames before and after
// each say), and how well the frames fit.
template<std::size_t N, std::size_t Block, class Drift>
double runChannel(Channel<N, Block> &c, const std::vector<int> &steps, const Reads &reads, bool messages, Drift drift)
{
    using B = std::array<double, N>;
    const std::size_t n = c.seen.size();
    const auto moveOn = [&](B &b, std::size_t k) {
        if (steps[k] == OtherPass)
            b.fill(1.0 / N);
        else
            for (int i = 0; i < steps[k]; ++i)
                drift(b);
    };
    const auto weigh = [&](B &b, std::size_t k) {
        double total = 0;
        for (std::size_t i = 0; i < N; ++i)
            total += b[i] *= (1 - reads.w) * ((1 - reads.anew) * c.seen[k][i] + reads.anew * c.blockMean[k][i / Block])
                + reads.w * c.mean[k];
        normalise(b);
        return total;
    };
    double fit = 0;
    B b;
    b.fill(1.0 / N);
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0)
            moveOn(b, k);
        if (messages)
            c.before[k] = b;
        fit += std::log(std::max(weigh(b, k), 1e-300));
    }
    if (!messages)
        return fit;
    b.fill(1.0 / N);
    for (std::size_t k = n; k-- > 0;) {
        c.after[k] = b;
        weigh(b, k);
        moveOn(b, k);
    }
    return fit;
}

// How often the pass's channels read independently: each independence
// weighed by how well the frames of every channel (`fit`, the sum of their
// log-likelihoods) fit it.
inline Weighing weighingOf(const Weighing &fit)
{
    const double best = *std::max_element(fit.begin(), fit.end());
    Weighing pass;
    for (int j = 0; j < Weights; ++j)
        pass[std::size_t(j)] = std::exp(fit[std::size_t(j)] - best);
    normalise(pass);
    return pass;
}

// For each independence as `weighing` weighs it, steady or jumping, with
// the chance of it: `each(k, said, chance)` for every frame k, `said` what
// the other frames say of its reading.
template<std::size_t N, std::size_t Block, class Drift, class Each>
void eachReading(Channel<N, Block> &c, const std::vector<int> &steps, const Weighing &weighing, Drift drift, Each each)
{
    using B = std::array<double, N>;
    const std::size_t n = c.seen.size();
    c.before.resize(n);
    c.after.resize(n);
    for (int j = 0; j < Weights; ++j)
        for (int kind = 0; kind < Kinds; ++kind) {
            const double jumps = c.jumping(j);
            const double chance = weighing[std::size_t(j)] * (kind == 0 ? 1 - jumps : jumps);
            if (chance < 1e-9)
                continue;
            const Reads reads = readsOf(j, kind);
            runChannel(c, steps, reads, true, drift);
            for (std::size_t k = 0; k < n; ++k) {
                B others;
                for (std::size_t i = 0; i < N; ++i)
                    others[i] = c.before[k][i] * c.after[k][i];
                normalise(others);
                each(k, said<N, Block>(others, reads), chance);
            }
        }
}

// Each frame's belief of its own reading given the whole pass: its own
// likelihood times what the other frames say of it; over each independence
// as `weighing` weighs it.
template<std::size_t N, std::size_t Block, class Drift>
std::vector<std::array<double, N>> readChannel(
    Channel<N, Block> &c, const std::vector<int> &steps, const Weighing &weighing, Drift drift)
{
    using B = std::array<double, N>;
    std::vector<B> belief(c.seen.size(), B{});
    eachReading(c, steps, weighing, drift, [&](std::size_t k, const B &said, double chance) {
        B own;
        for (std::size_t i = 0; i < N; ++i)
            own[i] = c.seen[k][i] * said[i];
        normalise(own);
        for (std::size_t i = 0; i < N; ++i)
            belief[k][i] += chance * own[i];
    });
    return belief;
}

// What the other frames say of each frame's reading before its own is
// weighed, over each independence as `weighing` weighs it.
template<std::size_t N, std::size_t Block, class Drift>
std::vector<std::array<double, N>> told(
    Channel<N, Block> &c, const std::vector<int> &steps, const Weighing &weighing, Drift drift)
{
    using B = std::array<double, N>;
    std::vector<B> all(c.seen.size(), B{});
    eachReading(c, steps, weighing, drift, [&](std::size_t k, const B &said, double chance) {
        for (std::size_t i = 0; i < N; ++i)
            all[k][i] += chance * said[i];
    });
    return all;
}

// How well `c`'s frames fit each independence.
template<std::size_t N, std::size_t Block, class Drift>
void fit(Channel<N, Block> &c, const std::vector<int> &steps, Drift drift)
{
    for (const auto &seen : c.seen) {
        c.mean.push_back(std::accumulate(seen.begin(), seen.end(), 0.0) / double(N));
        c.blockMean.push_back({});
        for (std::size_t i = 0; i < N; ++i)
            c.blockMean.back()[i / Block] += seen[i] / double(Block);
    }
    for (int j = 0; j < Weights; ++j) {
        for (int kind = 0; kind < Kinds; ++kind)
            c.kindFit[std::size_t(kind)][std::size_t(j)] = runChannel(c, steps, readsOf(j, kind), false, drift);
        // Steady or jumping, as the prior odds and the frames weigh them.
        const double steady = c.kindFit[0][std::size_t(j)];
        const double jumps = c.kindFit[1][std::size_t(j)] + std::log(OutlierOdds);
        const double top = std::max(steady, jumps);
        c.fit[std::size_t(j)] = top + std::log((std::exp(steady - top) + std::exp(jumps - top)) / (1 + OutlierOdds));
    }
}

} // namespace quenlar::cw::passchain
