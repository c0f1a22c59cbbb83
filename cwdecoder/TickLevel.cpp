#include "TickLevel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quenlar::cw {

namespace {

// The strongest ticks taken: under a mark's share of a frame's time, so
// that near keying they are mostly marks.
constexpr double StrongShare = 0.3;
// Ticks hear the signal where their strongest stand this far over what
// noise alone gives the strongest of as many.
constexpr double HeardOver = 1.3;
// The S/N per tick at which a level near the tick is trusted half; below
// it, so few ticks measure noise more than the signal, and the window's
// level holds; at or under LowestSnr, it alone.
constexpr double TrustSnr = 4;
constexpr double LowestSnr = 3;
// A dip: the narrow span hears under this share of the level weighed.
constexpr double DipShare = 0.5;
// The chance that a tick in a dip lies in a fade, at most, and the S/N per
// tick at which it is half that: a dip in weak keying is mostly noise.
constexpr double FadeChance = 0.3;
constexpr double FadeSnr = 20;

// Of ticks with `snr` (signal over noise per tick), the share of trust
// given to a level measured from few of them.
double trust(double snr, double half)
{
    return snr * snr / (snr * snr + half * half);
}

} // namespace

double TickLevel::strongest(
    const std::vector<double> &energies, std::size_t from, std::size_t to, double noise, double floor, bool &heard)
{
    scratch.assign(energies.begin() + std::ptrdiff_t(from), energies.begin() + std::ptrdiff_t(to));
    const std::size_t count = std::max<std::size_t>(1, std::size_t(StrongShare * double(scratch.size())));
    std::nth_element(scratch.begin(), scratch.begin() + std::ptrdiff_t(count - 1), scratch.end(), std::greater<>());
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += scratch[i];
    const double mean = sum / double(count);
    // The strongest `count` of `size` energies of noise alone (exponential)
    // average 1 + ln(size / count) times its mean.
    const double ofNoise = noise * (1 + std::log(double(scratch.size()) / double(count)));
    heard = mean > HeardOver * ofNoise;
    return std::max(floor, mean - ofNoise);
}

TickLevels TickLevel::at(
    const std::vector<double> &energies, std::size_t at, double tickSeconds, double noise, double windowLevel)
{
    TickLevels levels;
    levels.level = windowLevel;
    const double windowSnr = windowLevel / noise;
    if (energies.empty() || windowSnr <= LowestSnr)
        return levels;
    const double floor = SignalFloor * noise;
    bool heard = false;
    const double wide = strongest(energies, 0, energies.size(), noise, floor, heard);
    if (!heard)
        return levels;
    const double w = trust(windowSnr, TrustSnr);
    levels.level = w * wide + (1 - w) * windowLevel;
    const std::size_t half = std::max<std::size_t>(1, std::size_t(NarrowSeconds / tickSeconds));
    const std::size_t from = at > half ? at - half : 0, to = std::min(energies.size(), at + half + 1);
    const double narrow = strongest(energies, from, to, noise, floor, heard);
    if (narrow < DipShare * levels.level) {
        levels.faded = narrow;
        levels.fadedShare = FadeChance * trust(levels.level / noise, FadeSnr);
    }
    return levels;
}

} // namespace quenlar::cw
