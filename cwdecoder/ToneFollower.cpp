#include "ToneFollower.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quenlar::cw {

namespace {

constexpr int FftSize = ToneFollower::FftSize;
constexpr double SpectrumSeconds = 3;    // spectra summed to find the tone
constexpr double LockRatio = 1.6;        // tone peak over the noise beside it
constexpr std::size_t FewestSpectra = 8; // an eighth of a second before any tone is trusted
// Past either end of the range, so a tone at the end still has its
// neighbours to peak between.
constexpr double EdgeHz = 40;
// How far a drifting tone is looked for, at each hop, from where it was.
constexpr double NearHz = 40;
// A second signal this far from the tone is another signal, not the
// tone's own keying sidebands or the window's spread.
constexpr double OtherClearHz = 60;
// A strong tone's keying spreads it to both sides alike, past OtherClearHz
// where the tone stands a hundred times over its noise: a peak whose mirror
// about the tone stands out of the noise and is near as high is that spread.
// Noise alone never stands twice its median over seconds of spectra.
constexpr double MirrorOverNoise = 2;
constexpr double MirrorShare = 0.5;
constexpr double MirrorReachHz = 10; // about a bin each side, and well clear of the tone itself
// A second signal is looked for only over the full span of spectra, and
// must stand higher than the tone need: noise alone never reaches this,
// a beacon at -12 dB stands about four times over its noise.
constexpr double OtherRatio = 2.5;
// The second signal is looked at every fourth spectrum (about 16 times a
// second): it is held, not followed closely, and looking costs.
constexpr int OtherEveryHops = 4;
// Where the noise beside a tone is measured: close enough that the band's
// slope does not matter, past the tone's own bins.
constexpr double NoiseReachHz = 300;
constexpr int ToneHalfWidthBins = 3;
// A user's click is moved onto a peak beside it only where one stands out.
constexpr double ChosenPeakRatio = 1.2;
// How long the tone's strength is remembered while it is silent: longer
// than the pause between two frames, in which another station keys on, so
// that a signal no stronger than the tone was does not take over there.
constexpr double HeardMemorySeconds = 20;
constexpr int HopsPerLine = 4; // about fifteen waterfall lines a second

// FFTW's planner is not thread-safe; decoders may run on several threads.
std::mutex &planMutex()
{
    static std::mutex m;
    return m;
}

double binHz()
{
    return Rate / FftSize;
}

} // namespace

ToneFollower::ToneFollower(std::function<void(const SpectrumLine &)> spectrumLines)
    : lines(std::move(spectrumLines))
{
    {
        std::lock_guard<std::mutex> lock(planMutex());
        fftIn = fftwf_alloc_real(FftSize);
        fftOut = fftwf_alloc_complex(FftSize / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(FftSize, fftIn, fftOut, FFTW_ESTIMATE);
    }
    window.resize(FftSize);
    for (int i = 0; i < FftSize; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2 * Pi * i / FftSize));
    recent.assign(FftSize, 0.0f);
    lowBin = int(std::floor((LowestTone - EdgeHz) / binHz()));
    highBin = int(std::ceil((HighestTone + EdgeHz) / binHz()));
    spectrumSum.assign(FftSize / 2 + 1, 0.0);
}

ToneFollower::~ToneFollower()
{
    std::lock_guard<std::mutex> lock(planMutex());
    fftwf_destroy_plan(plan);
    fftwf_free(fftIn);
    fftwf_free(fftOut);
}

void ToneFollower::setTone(std::optional<double> hz)
{
    fixedTone = hz;
    chosen = false;
    if (!hz) {
        toneFound = false;
        confirmed = false;
        keyingRead = false;
    }
}

void ToneFollower::followNear(double hz)
{
    fixedTone.reset();
    nearHz = std::clamp(hz, LowestTone, HighestTone);
}

void ToneFollower::spectrum()
{
    for (int i = 0; i < FftSize; ++i)
        fftIn[i] = recent[std::size_t((recentAt + i) % FftSize)] * window[i];
    fftwf_execute(plan);
    std::vector<float> power(std::size_t(highBin - lowBin + 1));
    for (int b = lowBin; b <= highBin; ++b) {
        const float re = fftOut[b][0], im = fftOut[b][1];
        power[std::size_t(b - lowBin)] = re * re + im * im;
        spectrumSum[std::size_t(b)] += power[std::size_t(b - lowBin)];
    }
    if (lines) {
        if (lineSum.size() != power.size())
            lineSum.assign(power.size(), 0.0f);
        for (std::size_t k = 0; k < power.size(); ++k)
            lineSum[k] += power[k];
        if (++lineHops == HopsPerLine) {
            SpectrumLine line;
            line.time = (double(total) - FftSize / 2.0 - 1.5 * Hop) / Rate;
            line.firstHz = lowBin * binHz();
            line.binHz = binHz();
            const double reference = std::max(noise * (3.0 * FftSize / 8.0) * 4, 1e-20);
            line.power.resize(lineSum.size());
            for (std::size_t k = 0; k < lineSum.size(); ++k)
                line.power[k] = float(10 * std::log10(std::max(double(lineSum[k]), 1e-20) / reference));
            std::fill(lineSum.begin(), lineSum.end(), 0.0f);
            lineHops = 0;
            lines(line);
        }
    }
    spectra.push_back(std::move(power));
    if (spectra.size() > std::size_t(SpectrumSeconds * Rate / Hop)) {
        const std::vector<float> &old = spectra.front();
        for (int b = lowBin; b <= highBin; ++b)
            spectrumSum[std::size_t(b)] -= old[std::size_t(b - lowBin)];
        spectra.pop_front();
    }
    followTone();
}

// The strongest peak within [from, to] Hz, and its height over the noise
// beside it.
std::pair<double, double> ToneFollower::peak(double from, double to)
{
    const int a = std::max(lowBin + 1, int(from / binHz()));
    const int b = std::min(highBin - 1, int(to / binHz()));
    int best = -1;
    for (int k = a; k <= b; ++k)
        if (best < 0 || spectrumSum[std::size_t(k)] > spectrumSum[std::size_t(best)])
            best = k;
    if (best < 0)
        return {0, 0};
    const double beside = noiseBeside(best);
    if (beside <= 0)
        return {0, 0};
    const double y0 = std::log(spectrumSum[std::size_t(best - 1)] + 1e-20);
    const double y1 = std::log(spectrumSum[std::size_t(best)] + 1e-20);
    const double y2 = std::log(spectrumSum[std::size_t(best + 1)] + 1e-20);
    const double denominator = y0 - 2 * y1 + y2;
    const double offset = denominator < 0 ? std::clamp(0.5 * (y0 - y2) / denominator, -0.5, 0.5) : 0.0;
    // A peak at the edge of the range may interpolate past it.
    return {std::clamp((best + offset) * binHz(), LowestTone, HighestTone), spectrumSum[std::size_t(best)] / beside};
}

// Median of the bins near `bin`, the tone's own excluded.
double ToneFollower::noiseBeside(int bin)
{
    std::vector<double> around;
    const int reach = int(NoiseReachHz / binHz());
    for (int k = std::max(lowBin, bin - reach); k <= std::min(highBin, bin + reach); ++k)
        if (std::abs(k - bin) > ToneHalfWidthBins)
            around.push_back(spectrumSum[std::size_t(k)]);
    if (around.empty())
        return 0;
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    return around[around.size() / 2];
}

// The tone's strength held over its silences: a tone strong enough to be
// keying is remembered for HeardMemorySeconds, fading; a weaker one not.
double ToneFollower::remembered(double ratio) const
{
    double held = heardRatio * std::exp(-double(Hop) / Rate / HeardMemorySeconds);
    if (held < OtherRatio)
        held = 0;
    return ratio > OtherRatio ? std::max(held, ratio) : held;
}

void ToneFollower::followTone()
{
    if (spectra.size() < FewestSpectra)
        return;
    if (fixedTone) {
        toneHz = *fixedTone;
        toneFound = true;
    } else {
        const auto [globalHz, globalRatio] = peak(LowestTone - 20, HighestTone + 20);
        if (nearHz) {
            const auto [hz, ratio] = peak(*nearHz - NearHz, *nearHz + NearHz);
            toneHz = ratio > ChosenPeakRatio ? hz : *nearHz;
            toneFound = true;
            chosen = true; // stays with the user's signal though a stronger one keys
            nearHz.reset();
        } else if (!toneFound) {
            // A second of spectra first, so that one burst of noise is not taken.
            if (globalRatio > LockRatio && spectra.size() * Hop >= Rate) {
                toneHz = globalHz;
                heardRatio = remembered(globalRatio);
                toneFound = true;
            }
        } else {
            const double before = toneHz;
            const auto [localHz, localRatio] = peak(toneHz - NearHz, toneHz + NearHz);
            heardRatio = remembered(localRatio);
            const bool heardKeying = heardRatio > 0;
            // Once its keying is read, a tone heard strongly lately keeps its
            // place while it keys, and through its pauses unless a signal
            // stronger than it was comes. Before, or never heard so (noise,
            // a weak signal), it gives way to a signal twice as strong.
            const bool stronger = keyingRead && heardRatio > 0 ? localRatio <= LockRatio && globalRatio > 2 * heardRatio
                                                               : globalRatio > 2 * localRatio;
            const bool takenOver = !chosen && !confirmed && globalRatio > LockRatio && stronger;
            if (takenOver) {
                toneHz = globalHz; // another, stronger signal has taken over
                heardRatio = remembered(globalRatio);
            } else if (localRatio > LockRatio && !towardsOther(localHz)) {
                // With nothing heard, the tone is held, not led off by the
                // noise, nor by a neighbour's keying onto that neighbour.
                toneHz = localHz;
            }
            if (toneHz != before && heardKeying)
                handOver(before, takenOver);
        }
    }
    if (++hopsSinceOther >= OtherEveryHops) {
        hopsSinceOther = 0;
        followOther();
    }
    const int bin = std::clamp(int(std::lround(toneHz / binHz())), lowBin, highBin);
    const double perSpectrum = noiseBeside(bin) / double(spectra.size());
    // A Hann-windowed bin holds sigma² times the window's energy (3N/8).
    noise = perSpectrum / (3.0 * FftSize / 8.0);
}

// The tone moved from `leftHz`, heard keying. Onto another signal held, it
// swaps places with it; where a stronger signal took over, the tone left
// goes to a free slot. Either way what read it goes on reading it there. A
// tone left that was never heard so (noise, a weak signal) is let go.
void ToneFollower::handOver(double leftHz, bool takenOver)
{
    std::optional<int> slot;
    for (int k = 0; k < Others && !slot; ++k) {
        const std::optional<double> &other = othersHz[std::size_t(k)];
        if (other && std::abs(*other - toneHz) < OtherClearHz && std::abs(*other - leftHz) >= OtherClearHz)
            slot = k;
    }
    for (int k = 0; k < Others && !slot && takenOver; ++k)
        if (!othersHz[std::size_t(k)])
            slot = k;
    if (slot) {
        othersHz[std::size_t(*slot)] = leftHz;
        handedOver = slot;
        changes = true;
    }
}

void ToneFollower::followOther()
{
    if (!toneFound || fixedTone || chosen || spectra.size() < std::size_t(SpectrumSeconds * Rate / Hop)) {
        othersHz.fill(std::nullopt);
        return;
    }
    const auto clear = [this](double hz) { return std::abs(hz - toneHz) >= OtherClearHz; };
    for (int k = 0; k < Others; ++k) {
        std::optional<double> &slot = othersHz[std::size_t(k)];
        // Once frames are read on the tone, the beacon is found: beside it
        // the second signal alone is read.
        if (k > 0 && confirmed) {
            std::fill(othersHz.begin() + 1, othersHz.end(), std::nullopt);
            return;
        }
        if (slot && clear(*slot) && clearOfOthers(*slot, k)) {
            // Followed like the tone, and held while nothing is heard there.
            const auto [hz, ratio] = peak(*slot - NearHz, *slot + NearHz);
            if (ratio > LockRatio && clear(hz) && clearOfOthers(hz, k))
                slot = hz;
            continue;
        }
        // The next strongest are looked for only beside a second signal held.
        if (k > 0 && !othersHz[0])
            return;
        slot.reset();
        const auto [hz, ratio] = strongestClear(k);
        bool spread = spreadOf(toneHz, hz, ratio);
        for (int j = 0; j < Others && !spread; ++j)
            spread = j != k && othersHz[std::size_t(j)] && spreadOf(*othersHz[std::size_t(j)], hz, ratio);
        if (ratio > OtherRatio && clear(hz) && clearOfOthers(hz, k) && !spread) {
            slot = hz;
            changes = changes || k > 0;
        }
        // A new second signal is taken alone; the next are looked for
        // while one is found.
        if (k == 0 || !slot)
            return;
    }
}

// The strongest peak clear of the tone and of every other signal held but
// the one in `slot`, and its height over its noise.
// A peak found at the edge next to another signal held is that signal's
// flank, not a signal of its own.
std::pair<double, double> ToneFollower::strongestClear(int slot)
{
    std::vector<std::pair<double, bool>> taken{{toneHz, false}}; // and whether it is another signal
    for (int j = 0; j < Others; ++j)
        if (j != slot && othersHz[std::size_t(j)])
            taken.emplace_back(*othersHz[std::size_t(j)], true);
    std::sort(taken.begin(), taken.end());
    std::pair<double, double> strongest{0, 0};
    double from = LowestTone - 20;
    bool fromOther = false;
    for (std::size_t i = 0; i <= taken.size(); ++i) {
        const double to = i < taken.size() ? taken[i].first - OtherClearHz : HighestTone + 20;
        const bool toOther = i < taken.size() && taken[i].second;
        if (to > from) {
            const auto found = peak(from, to);
            const bool flank = (fromOther && found.first < from + binHz()) || (toOther && found.first > to - binHz());
            if (found.second > strongest.second && !flank)
                strongest = found;
        }
        if (i < taken.size() && taken[i].first + OtherClearHz > from) {
            from = taken[i].first + OtherClearHz;
            fromOther = taken[i].second;
        }
    }
    return strongest;
}

// Whether the tone moved to `hz` would come within OtherClearHz of another
// signal held, and nearer it than it is.
bool ToneFollower::towardsOther(double hz) const
{
    for (const std::optional<double> &other : othersHz)
        if (other && std::abs(*other - hz) < OtherClearHz && std::abs(*other - hz) < std::abs(*other - toneHz))
            return true;
    return false;
}

// Whether `hz` stands clear of every other signal held but the one in `slot`.
bool ToneFollower::clearOfOthers(double hz, int slot) const
{
    for (int j = 0; j < Others; ++j)
        if (j != slot && othersHz[std::size_t(j)] && std::abs(hz - *othersHz[std::size_t(j)]) < OtherClearHz)
            return false;
    return true;
}

// Whether a peak of `ratio` over its noise at `hz` is the keying spread of
// the signal at `centre` rather than another signal.
bool ToneFollower::spreadOf(double centre, double hz, double ratio)
{
    const double mirror = 2 * centre - hz;
    const double mirrorRatio = peak(mirror - MirrorReachHz, mirror + MirrorReachHz).second;
    return mirrorRatio > MirrorOverNoise && mirrorRatio > MirrorShare * ratio;
}

void ToneFollower::swapWithOther(int slot)
{
    if (othersHz[std::size_t(slot)])
        std::swap(toneHz, *othersHz[std::size_t(slot)]);
    heardRatio = 0; // the new tone's own strength, from the next spectrum
    confirmed = true;
}

} // namespace quenlar::cw
