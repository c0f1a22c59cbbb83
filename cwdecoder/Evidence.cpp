#include "Evidence.h"

#include "Engine.h"
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quenlar::cw {

namespace {

// Fine steps held for the first frame while the speed is not yet known.
constexpr long long HeldBeforeSpeed = 1 << 14;
constexpr double KeyingDuty = 0.45; // share of a frame's time the tone is on
constexpr double MaxEvidence = 12;  // per tick, log-likelihood ratio
constexpr double SignalFloor = TickLevel::SignalFloor;
// The S/N reported follows the ticks over about 500 of them.
constexpr double SnrAveraging = 0.002;

// log I0(x), the modified Bessel function, to well within what the
// evidence needs.
double logBesselI0(double x)
{
    if (x < 3.75) {
        const double t = x * x / 14.0625;
        return std::log(1
            + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    return x - 0.5 * std::log(2 * Pi * x) + std::log1p(1 / (8 * x) + 9 / (128 * x * x));
}

} // namespace

Evidence::Evidence(Sink ticksOut, double ahead)
    : sink(std::move(ticksOut))
    , aheadSeconds(ahead)
{
}

void Evidence::advance(const FineStream &fine, double unit, double noisePerSample)
{
    const long long end = fine.count();
    if (unit <= 0) {
        // Nothing measured yet: hold the fine stream, but not for ever.
        if (end - tickPosition > HeldBeforeSpeed)
            tickPosition = double(end - HeldBeforeSpeed);
        return;
    }
    const double length = unit * FineRate / TicksPerUnit;
    while (tickPosition + length <= double(end)) {
        const double from = tickPosition, to = tickPosition + length;
        Complex z(0, 0);
        for (long long k = (long long)std::floor(from); k < (long long)std::ceil(to); ++k) {
            const double overlap = std::min(to, double(k + 1)) - std::max(from, double(k));
            if (overlap > 0)
                z += fine[k] * float(overlap);
        }
        Tick tick{std::norm(z), noisePerSample * FineStep * length, fineTime(from), length / FineRate};
        if (trueGain)
            tick.power = std::pow(trueGain(tick.time + tick.length / 2), 2);
        push(tick);
        tickPosition = to;
    }
}

void Evidence::push(const Tick &tick)
{
    ticks.push_back(tick);
    windowSum += tick.energy;
    windowPower += tick.power;
    ++ticksIn;
    const long long behind = std::max(1LL, (long long)(SignalWindowSeconds / tick.length));
    const long long ahead = std::max(1LL, (long long)(aheadSeconds / tick.length));
    while (ticksOut + ahead < ticksIn)
        evidenceFor(behind);
}

void Evidence::evidenceFor(long long behind)
{
    // Ticks before the window of the next one leave.
    while (ticksIn - (long long)ticks.size() < ticksOut - behind) {
        windowSum -= ticks.front().energy;
        windowPower -= ticks.front().power;
        ticks.pop_front();
    }
    const Tick &tick = ticks[std::size_t(ticksOut - (ticksIn - (long long)ticks.size()))];
    const double n = std::max(tick.noise, 1e-20);
    const double mean = windowSum / double(ticks.size());
    const double s =
        std::max(SignalFloor * n, (mean - n) / KeyingDuty * tick.power / (windowPower / double(ticks.size())));
    const TickLevels levels = trueGain ? TickLevels{s} : levelsNear(tick, s, n);
    const double e = tick.energy;
    // On: the tone at the level measured around it plus noise (Rician),
    // or, where the tick may lie in a fade, at the fade's level; off: noise
    // alone. Bounded, so that no single tick outweighs the layout, and a
    // fade the levels did not follow costs little.
    const auto onAt = [e, n](double level) { return -level / n + logBesselI0(2 * std::sqrt(e * level) / n); };
    double on = onAt(levels.level);
    if (levels.fadedShare > 0) {
        const double faded = onAt(levels.faded), top = std::max(on, faded);
        on = top + std::log((1 - levels.fadedShare) * std::exp(on - top) + levels.fadedShare * std::exp(faded - top));
    }
    const double llr = std::clamp(on, -MaxEvidence, MaxEvidence);
    averageSnr += SnrAveraging * (s / n - averageSnr);
    sink(float(llr), tick.time, tick.length);
    ++ticksOut;
}

TickLevels Evidence::levelsNear(const Tick &tick, double windowLevel, double noise)
{
    const long long at = ticksOut - (ticksIn - (long long)ticks.size());
    const long long half = std::max(1LL, (long long)(TickLevel::WideSeconds / tick.length));
    const long long from = std::max(0LL, at - half), to = std::min((long long)ticks.size(), at + half + 1);
    around.clear();
    for (long long i = from; i < to; ++i)
        around.push_back(ticks[std::size_t(i)].energy);
    return tickLevel.at(around, std::size_t(at - from), tick.length, noise, windowLevel);
}

void Evidence::restart(long long from)
{
    tickPosition = double(from);
    ticks.clear();
    windowSum = windowPower = 0;
    ticksIn = ticksOut = 0;
}

void Evidence::finish()
{
    if (ticks.empty())
        return;
    const long long behind = std::max(1LL, (long long)(SignalWindowSeconds / ticks.back().length));
    while (ticksOut < ticksIn)
        evidenceFor(behind);
}

// A tick sums the tone coherently (A²n²/4) and the noise not (nσ²).
double Evidence::snrIn3kHz(double samplesPerTick) const
{
    return averageSnr > 0 && samplesPerTick > 0 ? 10 * std::log10(8 * averageSnr / (3 * samplesPerTick)) : -99;
}

} // namespace quenlar::cw
