#include "SpeedEstimate.h"

#include "Engine.h"
#include "Morse.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace quenlar::cw {

namespace {

constexpr double LowestUnit = unitFromWpm(44), HighestUnit = unitFromWpm(9);
constexpr double SpeedStep = 1.02; // between candidate speeds
// A minute or two of keying: enough for the estimate to settle, few
// enough to follow a change of speed.
constexpr std::size_t MarksKept = 300;
// The first estimate waits for enough keying to be sure of it; later ones
// only follow.
constexpr std::size_t FirstEstimateMarks = 60;
constexpr std::size_t LaterEstimateMarks = 25;
constexpr int FewestPairs = 20;
// Longer gaps are pauses, not keying; a mark whose gap never closed is
// given one of those.
constexpr double LongestGap = 1.5;
constexpr double UnclosedGap = 10.0;
// A change of speed is looked for in the latest marks, a few seconds of
// keying: they must fit a speed at least ChangeRatio away from the one
// held, better by ChangeGain a mark, in two looks in a row.
constexpr std::size_t RecentPairs = 40;
constexpr double ChangeRatio = 1.15;
constexpr double ChangeGain = 0.5;

// A mark with the gap after it: dots and dashes of one and three dots,
// gaps of one, three and seven, summed; the detector's threshold shortens
// marks and lengthens gaps alike, but leaves their sum alone. Scored on a
// log scale, so that no speed is favoured for its own sake; what fits no
// pair (noise breaking a mark) is background.
constexpr std::pair<double, double> Pairs[] = {{2, 0.35}, {4, 0.35}, {6, 0.15}, {8, 0.075}, {10, 0.075}};
constexpr double Background = 0.1;
constexpr double PairSpread = 0.15;

double near(double x, double centre)
{
    const double z = (x - centre) / PairSpread;
    return std::exp(-0.5 * z * z) / (PairSpread * 2.5066);
}

// How well a pair of log length x fits the dot length of log lu.
double pairFit(double x, double lu)
{
    double p = Background;
    for (const auto &[units, weight] : Pairs)
        p += weight * near(x, lu + std::log(units));
    return std::log(p);
}

// Pairs are binned on a log grid, one step per candidate speed, so that
// every candidate's score is the same kernel shifted: the fit of bin b to
// candidate j depends on b - j alone, and is worked out once.
constexpr int Bins = 160;

struct Grid {
    double step = std::log(SpeedStep);
    double origin = std::log(2 * LowestUnit) - 0.5;
    std::vector<double> units; // the candidates, fastest first
    std::vector<double> fit;   // by b - j + units.size()

    Grid()
    {
        for (double u = LowestUnit; u <= HighestUnit; u *= SpeedStep)
            units.push_back(u);
        const int count = int(units.size());
        for (int d = -count; d < Bins; ++d)
            fit.push_back(pairFit(origin + d * step, std::log(LowestUnit)));
    }
    // Counts a mark with its gap into its bin; false where it is off the grid.
    bool count(std::array<double, Bins> &histogram, double pairSeconds) const
    {
        const int bin = int(std::lround((std::log(pairSeconds) - origin) / step));
        if (bin < 0 || bin >= Bins)
            return false;
        histogram[std::size_t(bin)] += 1;
        return true;
    }
    // The candidate that fits the binned pairs best.
    double best(const std::array<double, Bins> &histogram) const
    {
        const int count = int(units.size());
        double bestScore = -1e300, bestUnit = 0;
        for (int j = 0; j < count; ++j) {
            double score = 0;
            for (int b = 0; b < Bins; ++b)
                score += histogram[std::size_t(b)] * fit[std::size_t(b - j + count)];
            if (score > bestScore) {
                bestScore = score;
                bestUnit = units[std::size_t(j)];
            }
        }
        return bestUnit;
    }
};

const Grid &grid()
{
    static const Grid g;
    return g;
}

} // namespace

void SpeedEstimate::markEnded(double seconds, long long end)
{
    marks.push_back(seconds);
    markEnds.push_back(end);
    if (pairedGaps.size() + 1 < marks.size())
        pairedGaps.push_back(UnclosedGap);
    if (marks.size() > MarksKept) {
        marks.pop_front();
        pairedGaps.pop_front();
        markEnds.pop_front();
    }
}

void SpeedEstimate::gapEnded(double seconds)
{
    if (pairedGaps.size() < marks.size())
        pairedGaps.push_back(seconds);
}

void SpeedEstimate::setFixed(std::optional<double> unitSeconds)
{
    fixedUnit = unitSeconds;
    if (fixedUnit)
        dot = *fixedUnit;
}

void SpeedEstimate::confirm(double unitSeconds, long long until)
{
    if (fixedUnit || !(unitSeconds > 0))
        return;
    const double ratio = unitSeconds / dot;
    if (ratio > 0.8 && ratio < 1.25) {
        dot = unitSeconds;
        confirmedUntil = until;
    }
}

double SpeedEstimate::pairScore(std::size_t i, double unit) const
{
    return pairFit(std::log(marks[i] + pairedGaps[i]), std::log(unit));
}

bool SpeedEstimate::changed()
{
    std::vector<std::size_t> recent;
    for (std::size_t i = pairedGaps.size(); i-- > 0 && recent.size() < RecentPairs;)
        if (pairedGaps[i] < LongestGap)
            recent.push_back(i);
    if (recent.size() < RecentPairs)
        return false;
    const auto score = [&](double u) {
        double sum = 0;
        for (std::size_t i : recent)
            sum += pairScore(i, u);
        return sum;
    };
    std::array<double, Bins> histogram{};
    for (std::size_t i : recent)
        grid().count(histogram, marks[i] + pairedGaps[i]);
    const double best = grid().best(histogram);
    const double ratio = best / dot;
    const double gain = (score(best) - score(dot)) / double(recent.size());
    if ((ratio < ChangeRatio && ratio > 1 / ChangeRatio) || gain < ChangeGain) {
        pendingUnit = 0;
        return false;
    }
    if (!(pendingUnit > 0 && std::abs(best / pendingUnit - 1) < 0.1)) {
        pendingUnit = best;
        return false;
    }
    // Where the new keying began: the mark from which on the pairs fit the
    // new speed better than the old by most.
    double tail = 0, bestTail = 0;
    std::size_t from = pairedGaps.size() - 1;
    for (std::size_t i = pairedGaps.size(); i-- > 0;) {
        if (pairedGaps[i] >= LongestGap)
            continue;
        tail += pairScore(i, best) - pairScore(i, dot);
        if (tail > bestTail) {
            bestTail = tail;
            from = i;
        }
    }
    changedFrom = markEnds[from] - (long long)std::lround(marks[from] * FineRate);
    marks.erase(marks.begin(), marks.begin() + long(from));
    pairedGaps.erase(pairedGaps.begin(), pairedGaps.begin() + long(from));
    markEnds.erase(markEnds.begin(), markEnds.begin() + long(from));
    dot = best;
    pendingUnit = 0;
    confirmedUntil = 0;
    return true;
}

SpeedEstimate::Result SpeedEstimate::estimate(long long now)
{
    if (fixedUnit) {
        dot = *fixedUnit;
        return Result::Unchanged;
    }
    if (marks.size() < (dot > 0 ? LaterEstimateMarks : FirstEstimateMarks))
        return Result::Unchanged;
    std::array<double, Bins> histogram{};
    int counted = 0;
    for (std::size_t i = 0; i < marks.size() && i < pairedGaps.size(); ++i) {
        if (pairedGaps[i] >= LongestGap)
            continue;
        counted += grid().count(histogram, marks[i] + pairedGaps[i]);
    }
    if (counted < FewestPairs)
        return Result::Unchanged;
    const double best = grid().best(histogram);
    if (dot <= 0) {
        dot = best;
        return Result::First;
    }
    // The latest keying at another speed outweighs even frames.
    if (changed())
        return Result::Changed;
    // A speed that frames have confirmed is not given up for the
    // detector's view, which weak signals mislead.
    if (now < confirmedUntil)
        return Result::Unchanged;
    const double ratio = best / dot;
    if (ratio > 0.75 && ratio < 1.33)
        dot += 0.1 * (best - dot);
    return Result::Unchanged;
}

} // namespace quenlar::cw
