#include "Channel.h"

#include "CwSynth.h"
#include "Shaping.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace quenlar::cwsynth {

namespace {

// Fine enough that the spin's V-shaped nulls keep their depth between
// points; the fading itself changes over tenths of a second at the fastest.
constexpr double GridStep = 0.001;
// Enough sinusoids that the sum's envelope is Rayleigh to the eye and to
// the tests' tolerances, few enough to cost nothing.
constexpr int Sinusoids = 64;
constexpr double DropoutRamp = 0.003;

std::size_t gridPoints(double seconds)
{
    return std::size_t(std::ceil(seconds / GridStep)) + 2;
}

// A new attenuation, uniform in dB over 0..fadeDb, every 1 to 3 s, joined
// by raised cosines so that the level never jumps.
Channel slowFading(const Spec &spec, double seconds)
{
    std::mt19937_64 random(partSeed(spec.seed, 0x51));
    std::uniform_real_distribution<double> depth(0, std::max(0.0, spec.fadeDb)), hold(1, 3);
    Channel channel;
    channel.step = GridStep;
    channel.gains.resize(gridPoints(seconds));
    double from = 0, fromDb = depth(random);
    double to = from + hold(random), toDb = depth(random);
    for (std::size_t i = 0; i < channel.gains.size(); ++i) {
        const double t = double(i) * GridStep;
        while (t > to) {
            from = to;
            fromDb = toDb;
            to += hold(random);
            toDb = depth(random);
        }
        const double x = (t - from) / (to - from);
        const double db = fromDb + (toDb - fromDb) * (0.5 - 0.5 * std::cos(Pi * x));
        channel.gains[i] = float(std::pow(10.0, -db / 20));
    }
    return channel;
}

// A complex Gaussian tap whose Doppler spectrum is Gaussian: a sum of
// sinusoids at frequencies drawn from that spectrum, each at a random phase,
// of mean power `power`. The Doppler spread is twice the spectrum's standard
// deviation, as in the Watterson model.
std::vector<std::complex<float>> rayleighTap(std::uint64_t seed, double dopplerHz, double seconds, double power)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> doppler(0, std::max(1e-6, dopplerHz / 2));
    std::uniform_real_distribution<double> phase(0, 2 * Pi);
    std::vector<std::complex<double>> phasors, turns;
    for (int n = 0; n < Sinusoids; ++n) {
        phasors.push_back(std::polar(std::sqrt(power / Sinusoids), phase(random)));
        turns.push_back(std::polar(1.0, 2 * Pi * doppler(random) * GridStep));
    }
    std::vector<std::complex<float>> gains(gridPoints(seconds));
    for (auto &gain : gains) {
        std::complex<double> sum;
        for (int n = 0; n < Sinusoids; ++n) {
            sum += phasors[std::size_t(n)];
            phasors[std::size_t(n)] *= turns[std::size_t(n)];
        }
        gain = std::complex<float>(sum);
    }
    return gains;
}

// One tap of mean power 1, or two of a half each, the second delayed.
Channel rayleighFading(const Spec &spec, double seconds)
{
    const bool two = spec.rayleighPaths > 1;
    Channel channel;
    channel.step = GridStep;
    channel.gains = rayleighTap(partSeed(spec.seed, 0x7a), spec.dopplerHz, seconds, two ? 0.5 : 1.0);
    if (two) {
        channel.delayedGains = rayleighTap(partSeed(spec.seed, 0x7b), spec.dopplerHz, seconds, 0.5);
        // Whole samples, as the recording delays its keying.
        channel.delaySeconds = std::round(spec.pathDelaySeconds * spec.sampleRate) / spec.sampleRate;
        channel.toneHz = spec.toneHz;
    }
    return channel;
}

// |cos| of the spin's angle: two nulls a turn, each half turn 10 % longer or
// shorter than the last at random and each null 80 to 100 % of the depth
// asked for, as a tumbling spacecraft's are never quite regular.
Channel spinFading(const Spec &spec, double seconds)
{
    std::mt19937_64 random(partSeed(spec.seed, 0x5b));
    const double half = std::max(0.05, spec.spinPeriodSeconds / 2);
    std::uniform_real_distribution<double> spacing(0.9 * half, 1.1 * half), share(0.8, 1.0), unit(0, 1);
    const auto floorOf = [&] { return std::pow(10.0, -spec.spinNullDb * share(random) / 20); };
    Channel channel;
    channel.step = GridStep;
    channel.gains.resize(gridPoints(seconds));
    double from = -half * unit(random), to = from + spacing(random);
    double fromFloor = floorOf(), toFloor = floorOf();
    for (std::size_t i = 0; i < channel.gains.size(); ++i) {
        const double t = double(i) * GridStep;
        while (t > to) {
            from = to;
            fromFloor = toFloor;
            to += spacing(random);
            toFloor = floorOf();
        }
        const double x = (t - from) / (to - from);
        const double floor = fromFloor + (toFloor - fromFloor) * x;
        channel.gains[i] = float(floor + (1 - floor) * std::sin(Pi * x));
    }
    return channel;
}

} // namespace

std::uint64_t partSeed(std::uint64_t seed, std::uint64_t part)
{
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + part + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

std::complex<double> interpolated(const std::vector<std::complex<float>> &gains, double step, double seconds)
{
    if (gains.empty())
        return 1;
    if (gains.size() == 1)
        return std::complex<double>(gains[0]);
    const double position = std::clamp(seconds / step, 0.0, double(gains.size() - 1));
    const auto i = std::min(std::size_t(position), gains.size() - 2);
    const double x = position - double(i);
    return std::complex<double>(gains[i]) * (1 - x) + std::complex<double>(gains[i + 1]) * x;
}

} // namespace

std::complex<double> Channel::firstAt(double seconds) const
{
    return interpolated(gains, step, seconds);
}

std::complex<double> Channel::secondAt(double seconds) const
{
    return delayedGains.empty() ? 0 : interpolated(delayedGains, step, seconds);
}

std::complex<double> Channel::at(double seconds) const
{
    if (delayedGains.empty())
        return firstAt(seconds);
    return firstAt(seconds) + secondAt(seconds) * std::polar(1.0, -2 * Pi * toneHz * delaySeconds);
}

Channel fadingChannel(const Spec &spec, double seconds)
{
    switch (spec.fading) {
    case Fading::Slow:
        return slowFading(spec, seconds);
    case Fading::Rayleigh:
        return rayleighFading(spec, seconds);
    case Fading::Spin:
        return spinFading(spec, seconds);
    case Fading::Swing:
        break;
    }
    return {};
}

std::vector<Dropout> tapeDropouts(const Spec &spec, double seconds)
{
    std::vector<Dropout> dropouts;
    if (!spec.dropouts)
        return dropouts;
    std::mt19937_64 random(partSeed(spec.seed, 0xd2));
    std::uniform_real_distribution<double> spacing(2, 5), length(0.05, 0.3);
    for (double start = spacing(random); start < seconds; start += spacing(random))
        dropouts.push_back({start, start + length(random)});
    return dropouts;
}

double dropoutGain(const std::vector<Dropout> &dropouts, double seconds)
{
    const auto after = std::upper_bound(
        dropouts.begin(), dropouts.end(), seconds, [](double t, const Dropout &d) { return t < d.start; });
    if (after == dropouts.begin())
        return 1;
    const Dropout &d = *(after - 1);
    if (seconds >= d.end)
        return 1;
    // Into and out of the dropout over a few milliseconds, as a tape's
    // contact is lost and found, not switched.
    const double edge = std::min(seconds - d.start, d.end - seconds);
    const double floor = std::pow(10.0, -DropoutDb / 20);
    const double x = edge >= DropoutRamp ? 1 : 0.5 - 0.5 * std::cos(Pi * edge / DropoutRamp);
    return 1 - (1 - floor) * x;
}

} // namespace quenlar::cwsynth
