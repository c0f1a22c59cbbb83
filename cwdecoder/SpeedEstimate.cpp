#include "SpeedEstimate.h"

#include "Morse.h"

#include <array>
#include <cmath>
#include <utility>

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

} // namespace

void SpeedEstimate::markEnded(double seconds)
{
    marks.push_back(seconds);
    if (pairedGaps.size() + 1 < marks.size())
        pairedGaps.push_back(UnclosedGap);
    if (marks.size() > MarksKept) {
        marks.pop_front();
        pairedGaps.pop_front();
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

// Dots and dashes of one and three dots, gaps of one, three and seven.
bool SpeedEstimate::estimate(long long now)
{
    if (fixedUnit) {
        dot = *fixedUnit;
        return false;
    }
    if (marks.size() < (dot > 0 ? LaterEstimateMarks : FirstEstimateMarks))
        return false;
    // A mark with the gap after it: the detector's threshold shortens
    // marks and lengthens gaps alike, but leaves their sum alone. Scored
    // on a log scale, so that no speed is favoured for its own sake;
    // what fits no pair (noise breaking a mark) is background.
    const auto near = [](double x, double centre) {
        constexpr double Spread = 0.15;
        const double z = (x - centre) / Spread;
        return std::exp(-0.5 * z * z) / (Spread * 2.5066);
    };
    constexpr double Background = 0.1;
    // Periods on a log grid, one step per candidate speed, so every
    // candidate's score is the same kernel shifted.
    const double step = std::log(SpeedStep);
    const double origin = std::log(2 * LowestUnit) - 0.5;
    constexpr int Bins = 160;
    std::array<double, Bins> histogram{};
    int counted = 0;
    for (std::size_t i = 0; i < marks.size() && i < pairedGaps.size(); ++i) {
        if (pairedGaps[i] >= LongestGap)
            continue;
        const int bin = int(std::lround((std::log(marks[i] + pairedGaps[i]) - origin) / step));
        if (bin >= 0 && bin < Bins) {
            histogram[std::size_t(bin)] += 1;
            ++counted;
        }
    }
    if (counted < FewestPairs)
        return false;
    constexpr std::pair<double, double> Pairs[] = {{2, 0.35}, {4, 0.35}, {6, 0.15}, {8, 0.075}, {10, 0.075}};
    double bestScore = -1e300, best = 0;
    for (double u = LowestUnit; u <= HighestUnit; u *= SpeedStep) {
        const double lu = std::log(u);
        double score = 0;
        for (int bin = 0; bin < Bins; ++bin) {
            if (histogram[std::size_t(bin)] == 0)
                continue;
            const double x = origin + bin * step;
            double p = Background;
            for (const auto &[units, weight] : Pairs)
                p += weight * near(x, lu + std::log(units));
            score += histogram[std::size_t(bin)] * std::log(p);
        }
        if (score > bestScore) {
            bestScore = score;
            best = u;
        }
    }
    if (dot <= 0) {
        dot = best;
        return true;
    }
    // A speed that frames have confirmed is not given up for the
    // detector's view, which weak signals mislead.
    if (now < confirmedUntil)
        return false;
    const double ratio = best / dot;
    if (ratio > 0.75 && ratio < 1.33) {
        dot += 0.1 * (best - dot);
        estimatesAgreeing = 0;
    } else if (pendingUnit > 0 && std::abs(best / pendingUnit - 1) < 0.1) {
        // A jump is taken only when several estimates agree on it.
        if (++estimatesAgreeing >= 4) {
            dot = best;
            estimatesAgreeing = 0;
        }
    } else {
        pendingUnit = best;
        estimatesAgreeing = 1;
    }
    return false;
}

} // namespace quenlar::cw
