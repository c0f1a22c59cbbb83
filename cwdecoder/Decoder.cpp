// The decoder's chain: any input rate is brought to 8 kHz (libsoxr); spectra
// (FFTW) find the tone and follow it; the audio is mixed down to the tone
// and summed over ticks of a quarter dot; a tone-on/tone-off detector gives
// the keying speed and the free text; the ticks' evidence, weighed against
// the noise measured beside the tone, goes to the frame search.
#include "Decoder.h"

#include "FrameSearch.h"
#include "Morse.h"

#include <fftw3.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quenlar::cw {

namespace {

using Complex = std::complex<float>;

constexpr double Rate = 8000;
constexpr int FftSize = 512;
constexpr int Hop = 128;
constexpr int FineStep = 16;              // samples per fine step: 2 ms
constexpr double FineRate = Rate / FineStep;
constexpr double LowestTone = 300, HighestTone = 2500;
constexpr double SpectrumSeconds = 3;     // spectra summed to find the tone
constexpr double LookaheadSeconds = 0.5;  // audio held back so the tone is known before it is mixed
constexpr double SignalWindowSeconds = 2; // each side, for the signal level
constexpr double KeyingDuty = 0.45;       // share of a frame's time the tone is on
constexpr double LockRatio = 1.6;
constexpr double MaxEvidence = 12;          // per tick, log-likelihood ratio         // tone peak over the noise beside it
constexpr double Pi = 3.14159265358979323846;
constexpr double LowestUnit = unitFromWpm(44), HighestUnit = unitFromWpm(9);
constexpr double SpeedStep = 1.02;

// FFTW's planner is not thread-safe; decoders may run on several threads.
std::mutex &planMutex()
{
    static std::mutex m;
    return m;
}

// log I0(x), the modified Bessel function, to well within what the
// evidence needs.
double logBesselI0(double x)
{
    if (x < 3.75) {
        const double t = x * x / 14.0625;
        return std::log(1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    return x - 0.5 * std::log(2 * Pi * x) + std::log1p(1 / (8 * x) + 9 / (128 * x * x));
}

double binHz()
{
    return Rate / FftSize;
}

} // namespace

struct Decoder::Impl {
    double inputRate;
    int channels;
    Events events;
    long long inputFrames = 0;

    soxr_t resampler = nullptr;
    std::vector<float> mono, resampled;

    // Spectra
    float *fftIn = nullptr;
    fftwf_complex *fftOut = nullptr;
    fftwf_plan plan = nullptr;
    std::vector<float> window;
    std::vector<float> recent; // the last FftSize samples, a ring
    int recentAt = 0;
    int sinceHop = 0;
    int lowBin, highBin;
    std::deque<std::vector<float>> spectra;
    std::vector<float> lineSum; // the waterfall line being summed
    int lineHops = 0;
    long long totalResampled = 0;
    std::optional<double> nearHz; // a signal to take, given by the user
    bool chosen = false;
    std::vector<double> spectrumSum;
    double noisePerSample = 0; // variance of one sample, measured beside the tone

    // Tone
    std::optional<double> fixedTone;
    bool toneFound = false;
    double toneHz = 700;

    // Mixer, running LookaheadSeconds behind the input
    std::deque<float> delayed;
    long long mixed = 0; // 8 kHz samples mixed so far
    std::complex<double> oscillator{1, 0}, rotation{1, 0};
    std::deque<std::pair<double, double>> toneHistory; // (seconds, Hz), every 128 ms
    Complex fineSum{0, 0};
    int fineCount = 0;

    // Fine stream: one complex sum per 2 ms
    std::vector<Complex> fine;
    long long fineCountTotal = 0;
    static constexpr int FineRing = 1 << 15;

    // On/off detector over the fine stream, for the speed and the free text
    std::deque<Complex> smoothWindow;
    Complex smoothSum{0, 0};
    std::vector<float> powers;
    long long powerCount = 0;
    double detectorNoise = 0, detectorTop = 0;
    bool on = false;
    long long markStart = 0;
    long long markEnd = -1; // a mark that ended, until the gap after it is long enough
    long long spaceStart = 0;
    std::deque<double> marks;
    std::deque<double> pairedSpaces; // the gap after each mark
    std::string elements;
    std::vector<std::pair<long long, long long>> earlyMarks; // fine steps
    double charStart = 0;
    bool wordGapSent = true;
    long long nextSpeedCheck = 0;

    // Speed
    std::optional<double> fixedUnit;
    double unit = 0;          // seconds; 0 until measured
    int estimatesAgreeing = 0;
    double pendingUnit = 0;
    long long confirmedUntil = 0; // fine steps

    // Ticks
    double tickPosition = 0;  // in fine steps
    std::deque<double> tickEnergy;
    std::deque<double> tickNoise;
    std::deque<double> tickTime;
    std::deque<double> tickLength;
    double windowSum = 0;     // tick energies in the signal window
    long long ticksIn = 0, ticksOut = 0;
    double snr = 0;           // S/N per tick, averaged
    double snrDb = -99;

    FrameSearch search;
    double lastStatus = -1;
    double levelSum = 0;
    long long levelCount = 0;

    Impl(double rate, int ch, Events ev)
        : inputRate(rate)
        , channels(ch)
        , events(std::move(ev))
        , search([this](const FoundFrame &f) { frameFound(f); })
    {
        if (!(rate >= 8000 && rate <= 96000))
            throw std::invalid_argument("sample rate outside 8,000 to 96,000 Hz");
        if (channels < 1)
            throw std::invalid_argument("no channels");
        if (std::abs(rate - Rate) > 0.5) {
            soxr_error_t error = nullptr;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            // Low quality is plenty: only 300 to 2,500 Hz of the 4 kHz band matters.
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
            resampler = soxr_create(rate, Rate, 1, &error, &io, &quality, nullptr);
            if (error)
                throw std::runtime_error(error);
        }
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
        // A little beyond the range, so a tone at either end still has its
        // neighbours to peak between.
        lowBin = int(std::floor((LowestTone - 40) / binHz()));
        highBin = int(std::ceil((HighestTone + 40) / binHz()));
        spectrumSum.assign(FftSize / 2 + 1, 0.0);
        fine.assign(FineRing, Complex(0, 0));
        powers.assign(2500, 0.0f);
        search.setMidFrameStart(true);
    }

    ~Impl()
    {
        if (resampler)
            soxr_delete(resampler);
        std::lock_guard<std::mutex> lock(planMutex());
        fftwf_destroy_plan(plan);
        fftwf_free(fftIn);
        fftwf_free(fftOut);
    }

    void process(const float *samples, std::size_t frames)
    {
        mono.resize(frames);
        const std::size_t step = std::size_t(channels);
        for (std::size_t i = 0; i < frames; ++i) {
            const float v = samples[i * step];
            // Not a number or infinite is silence; the comparison is false
            // for both, and runs in vectors where isfinite would not.
            mono[i] = std::abs(v) <= std::numeric_limits<float>::max() ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
        // Four sums side by side, so that each addition need not wait for
        // the one before it.
        double level[4] = {0, 0, 0, 0};
        std::size_t i = 0;
        for (; i + 4 <= frames; i += 4)
            for (std::size_t k = 0; k < 4; ++k)
                level[k] += double(mono[i + k]) * mono[i + k];
        for (; i < frames; ++i)
            level[0] += double(mono[i]) * mono[i];
        levelSum += (level[0] + level[1]) + (level[2] + level[3]);
        levelCount += frames;
        inputFrames += frames;
        if (!resampler) {
            take(mono.data(), frames);
            return;
        }
        resample(mono.data(), frames);
    }

    void resample(const float *in, std::size_t count)
    {
        resampled.resize(std::size_t(count * Rate / inputRate) + 64);
        std::size_t done = 0;
        while (true) {
            std::size_t used = 0, produced = 0;
            soxr_process(resampler, in ? in + done : nullptr, in ? count - done : 0, &used, resampled.data(),
                         resampled.size(), &produced);
            done += used;
            take(resampled.data(), produced);
            if (in ? done >= count && produced < resampled.size() : produced == 0)
                break;
        }
    }

    void take(const float *s, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            ++totalResampled;
            recent[std::size_t(recentAt)] = s[i];
            recentAt = (recentAt + 1) % FftSize;
            delayed.push_back(s[i]);
            if (++sinceHop == Hop) {
                sinceHop = 0;
                spectrum();
            }
            if (delayed.size() > std::size_t(LookaheadSeconds * Rate)) {
                mix(delayed.front());
                delayed.pop_front();
            }
        }
    }

    void spectrum()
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
        if (events.spectrum) {
            // Four hops to a line, about fifteen lines a second.
            if (lineSum.size() != power.size())
                lineSum.assign(power.size(), 0.0f);
            for (std::size_t k = 0; k < power.size(); ++k)
                lineSum[k] += power[k];
            if (++lineHops == 4) {
                SpectrumLine line;
                line.time = (double(totalResampled) - FftSize / 2.0 - 1.5 * Hop) / Rate;
                line.firstHz = lowBin * binHz();
                line.binHz = binHz();
                const double reference = std::max(noisePerSample * (3.0 * FftSize / 8.0) * 4, 1e-20);
                line.power.resize(lineSum.size());
                for (std::size_t k = 0; k < lineSum.size(); ++k)
                    line.power[k] = float(10 * std::log10(std::max(double(lineSum[k]), 1e-20) / reference));
                std::fill(lineSum.begin(), lineSum.end(), 0.0f);
                lineHops = 0;
                events.spectrum(line);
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

    // The strongest peak within [from, to] Hz, and its height over the
    // noise beside it.
    std::pair<double, double> peak(double from, double to)
    {
        const int a = std::max(lowBin + 1, int(from / binHz()));
        const int b = std::min(highBin - 1, int(to / binHz()));
        int best = -1;
        for (int k = a; k <= b; ++k)
            if (best < 0 || spectrumSum[std::size_t(k)] > spectrumSum[std::size_t(best)])
                best = k;
        if (best < 0)
            return {0, 0};
        const double noise = noiseBeside(best);
        if (noise <= 0)
            return {0, 0};
        const double y0 = std::log(spectrumSum[std::size_t(best - 1)] + 1e-20);
        const double y1 = std::log(spectrumSum[std::size_t(best)] + 1e-20);
        const double y2 = std::log(spectrumSum[std::size_t(best + 1)] + 1e-20);
        const double denominator = y0 - 2 * y1 + y2;
        const double offset = denominator < 0 ? std::clamp(0.5 * (y0 - y2) / denominator, -0.5, 0.5) : 0.0;
        // A peak at the edge of the range may interpolate past it.
        return {std::clamp((best + offset) * binHz(), LowestTone, HighestTone), spectrumSum[std::size_t(best)] / noise};
    }

    // Median of the bins within 300 Hz of `bin`, the tone's own excluded.
    double noiseBeside(int bin)
    {
        std::vector<double> around;
        const int reach = int(300 / binHz());
        for (int k = std::max(lowBin, bin - reach); k <= std::min(highBin, bin + reach); ++k)
            if (std::abs(k - bin) > 3)
                around.push_back(spectrumSum[std::size_t(k)]);
        if (around.empty())
            return 0;
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        return around[around.size() / 2];
    }

    void followTone()
    {
        if (spectra.size() < 8)
            return;
        if (fixedTone) {
            toneHz = *fixedTone;
            toneFound = true;
        } else {
            const auto [globalHz, globalRatio] = peak(LowestTone - 20, HighestTone + 20);
            if (nearHz) {
                const auto [hz, ratio] = peak(*nearHz - 40, *nearHz + 40);
                toneHz = ratio > 1.2 ? hz : *nearHz;
                toneFound = true;
                chosen = true; // stays with the user's signal though a stronger one keys
                nearHz.reset();
            } else if (!toneFound) {
                if (globalRatio > LockRatio && spectra.size() * Hop >= Rate) {
                    toneHz = globalHz;
                    toneFound = true;
                }
            } else {
                const auto [localHz, localRatio] = peak(toneHz - 40, toneHz + 40);
                if (!chosen && globalRatio > LockRatio && globalRatio > 2 * localRatio)
                    toneHz = globalHz; // another, stronger signal has taken over
                else if (localRatio > LockRatio)
                    toneHz = localHz; // with nothing heard, the tone is held, not led off by the noise
            }
        }
        const int bin = std::clamp(int(std::lround(toneHz / binHz())), lowBin, highBin);
        const double perSpectrum = noiseBeside(bin) / double(spectra.size());
        // A Hann-windowed bin holds sigma² times the window's energy (3N/8).
        noisePerSample = perSpectrum / (3.0 * FftSize / 8.0);
    }

    void mix(float sample)
    {
        if (fineCount == 0 && fineCountTotal % 64 == 0) {
            // The tone as mixed, for the frames reported later.
            toneHistory.emplace_back(fineTime(double(fineCountTotal)), toneHz);
            while (toneHistory.size() > 4096)
                toneHistory.pop_front();
        }
        if (fineCount == 0) {
            // The oscillator turns by a phasor; its rate is set, and its
            // length kept at one, once per fine step.
            rotation = std::polar(1.0, -2 * Pi * toneHz / Rate);
            oscillator /= std::abs(oscillator);
        }
        fineSum += Complex(float(sample * oscillator.real()), float(sample * oscillator.imag()));
        oscillator *= rotation;
        ++mixed;
        if (++fineCount == FineStep) {
            pushFine(fineSum);
            fineSum = Complex(0, 0);
            fineCount = 0;
        }
    }

    double fineTime(double fineIndex) const { return fineIndex / FineRate; }

    void pushFine(Complex z)
    {
        fine[std::size_t(fineCountTotal % FineRing)] = z;
        ++fineCountTotal;
        detect(z);
        makeTicks();
        status();
    }

    // Tone on or off, from the fine stream smoothed over most of a dot.
    void detect(Complex z)
    {
        const double u = unit > 0 ? unit : 0.05;
        const std::size_t width = std::size_t(std::clamp(u * FineRate * 0.7, 4.0, 60.0));
        smoothWindow.push_back(z);
        smoothSum += z;
        while (smoothWindow.size() > width) {
            smoothSum -= smoothWindow.front();
            smoothWindow.pop_front();
        }
        const double p = std::norm(smoothSum);
        powers[std::size_t(powerCount % powers.size())] = float(p);
        ++powerCount;
        const double noise = noisePerSample * FineStep * double(smoothWindow.size());
        if (powerCount % 250 == 0 && powerCount >= 250) {
            std::vector<float> copy(powers.begin(), powers.begin() + std::min<long long>(powerCount, powers.size()));
            std::nth_element(copy.begin(), copy.begin() + copy.size() * 9 / 10, copy.end());
            detectorTop = copy[copy.size() * 9 / 10];
            detectorNoise = noise;
        }
        if (detectorNoise <= 0 || detectorTop < 3 * detectorNoise || !toneFound) {
            if (on)
                endMark();
            return;
        }
        const double high = detectorNoise + 0.5 * (detectorTop - detectorNoise);
        const double low = detectorNoise + 0.3 * (detectorTop - detectorNoise);
        const long long at = fineCountTotal;
        if (!on && p > high) {
            on = true;
            if (markEnd >= 0) {
                markEnd = -1; // a dip of noise inside a mark: the mark goes on
            } else {
                if (pairedSpaces.size() < marks.size())
                    pairedSpaces.push_back((at - spaceStart) / FineRate);
                markStart = at;
                if (elements.empty())
                    charStart = fineTime(double(at));
            }
        } else if (on && p < low) {
            on = false;
            markEnd = at;
        } else if (!on) {
            if (markEnd >= 0 && at - markEnd >= MinGapSteps)
                endMark();
            if (markEnd < 0)
                spaceGrows(at);
        }
        if (at >= nextSpeedCheck) {
            nextSpeedCheck = at + long(2 * FineRate);
            estimateSpeed();
        }
    }

    // Gaps shorter than this are noise breaking a mark (40 WPM keys 30 ms gaps).
    static constexpr int MinGapSteps = 8;

    void endMark()
    {
        if (on) {
            on = false;
            markEnd = fineCountTotal;
        }
        if (markEnd < 0)
            return;
        const double mark = (markEnd - markStart) / FineRate;
        const long long end = markEnd;
        markEnd = -1;
        if (mark < 0.016)
            return; // a click of noise; the space before it goes on
        spaceStart = end;
        marks.push_back(mark);
        if (pairedSpaces.size() + 1 < marks.size())
            pairedSpaces.push_back(10.0); // its gap was never closed
        if (marks.size() > 300) {
            marks.pop_front();
            pairedSpaces.pop_front();
        }
        if (unit <= 0) {
            // Until the speed is known, the marks wait to be read.
            if (earlyMarks.size() < 2000)
                earlyMarks.emplace_back(markStart, end);
            return;
        }
        elements += mark < 2 * unit ? '.' : '-';
    }

    // The speed is known now: reads the marks that came before it.
    void readEarlyMarks()
    {
        long long previousEnd = -1;
        for (const auto &[start, end] : earlyMarks) {
            if (previousEnd >= 0)
                textAfterGap(previousEnd, start);
            if (elements.empty())
                charStart = fineTime(double(start));
            elements += (end - start) / FineRate < 2 * unit ? '.' : '-';
            previousEnd = end;
        }
        earlyMarks.clear();
    }

    // The characters a gap from `from` to `to` (fine steps) completes.
    void textAfterGap(long long from, long long to)
    {
        const double space = (to - from) / FineRate;
        if (!elements.empty() && space > 2 * unit)
            emitCharacter();
        if (elements.empty() && !wordGapSent && space > 5 * unit) {
            wordGapSent = true;
            TextCharacter c;
            c.time = fineTime(double(from));
            c.value = ' ';
            c.confidence = 1;
            if (events.text)
                events.text(c);
        }
    }

    void emitCharacter()
    {
        TextCharacter c;
        c.time = charStart;
        const char value = elements.size() <= 7 ? morseCharacter(elements) : 0;
        c.value = value ? value : '?';
        c.confidence = value ? 1.0f : 0.0f;
        elements.clear();
        wordGapSent = false;
        if (events.text)
            events.text(c);
    }

    void spaceGrows(long long at)
    {
        if (unit > 0)
            textAfterGap(spaceStart, at);
    }

    // The dot length that best explains the marks and spaces measured:
    // dots and dashes of one and three dots, gaps of one, three and seven.
    void estimateSpeed()
    {
        if (fixedUnit) {
            unit = *fixedUnit;
            return;
        }
        // The first estimate waits for enough keying to be sure of it; the
        // fine stream is held meanwhile, so nothing is lost.
        if (marks.size() < (unit > 0 ? 25u : 60u))
            return;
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
        for (std::size_t i = 0; i < marks.size() && i < pairedSpaces.size(); ++i) {
            if (pairedSpaces[i] >= 1.5)
                continue;
            const int bin = int(std::lround((std::log(marks[i] + pairedSpaces[i]) - origin) / step));
            if (bin >= 0 && bin < Bins) {
                histogram[std::size_t(bin)] += 1;
                ++counted;
            }
        }
        if (counted < 20)
            return;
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
        if (unit <= 0) {
            unit = best;
            readEarlyMarks();
            return;
        }
        // A speed that frames have confirmed is not given up for the
        // detector's view, which weak signals mislead.
        if (fineCountTotal < confirmedUntil)
            return;
        const double ratio = best / unit;
        if (ratio > 0.75 && ratio < 1.33) {
            unit += 0.1 * (best - unit);
            estimatesAgreeing = 0;
        } else if (pendingUnit > 0 && std::abs(best / pendingUnit - 1) < 0.1) {
            // A jump is taken only when several estimates agree on it.
            if (++estimatesAgreeing >= 4) {
                unit = best;
                estimatesAgreeing = 0;
            }
        } else {
            pendingUnit = best;
            estimatesAgreeing = 1;
        }
    }

    // Sums the fine stream over ticks of a quarter dot.
    void makeTicks()
    {
        if (unit <= 0) {
            // Nothing measured yet: hold the fine stream, but not for ever.
            if (fineCountTotal - tickPosition > FineRing / 2)
                tickPosition = double(fineCountTotal - FineRing / 2);
            return;
        }
        const double length = unit * FineRate / TicksPerUnit;
        while (tickPosition + length <= double(fineCountTotal)) {
            const double from = tickPosition, to = tickPosition + length;
            Complex z(0, 0);
            for (long long k = (long long)std::floor(from); k < (long long)std::ceil(to); ++k) {
                const double overlap = std::min(to, double(k + 1)) - std::max(from, double(k));
                if (overlap > 0)
                    z += fine[std::size_t(k % FineRing)] * float(overlap);
            }
            pushTick(std::norm(z), noisePerSample * FineStep * length, fineTime(from), length / FineRate);
            tickPosition = to;
        }
    }

    // Each tick's evidence waits until the signal level around it, a
    // window reaching SignalWindowSeconds to either side, is known.
    void pushTick(double energy, double noise, double time, double seconds)
    {
        tickEnergy.push_back(energy);
        tickNoise.push_back(noise);
        tickTime.push_back(time);
        tickLength.push_back(seconds);
        windowSum += energy;
        ++ticksIn;
        const long long half = std::max(1LL, (long long)(SignalWindowSeconds / seconds));
        while (ticksOut + half < ticksIn)
            evidenceFor(half);
    }

    void evidenceFor(long long half)
    {
        // Ticks before the window of the next one leave.
        while (ticksIn - (long long)tickEnergy.size() < ticksOut - half) {
            windowSum -= tickEnergy.front();
            tickEnergy.pop_front();
            tickNoise.pop_front();
            tickTime.pop_front();
            tickLength.pop_front();
        }
        const std::size_t index = std::size_t(ticksOut - (ticksIn - (long long)tickEnergy.size()));
        const double n = std::max(tickNoise[index], 1e-20);
        const double mean = windowSum / double(tickEnergy.size());
        const double s = std::max(0.05 * n, (mean - n) / KeyingDuty);
        const double e = tickEnergy[index];
        // On: the tone at the level measured around it plus noise (Rician);
        // off: noise alone. Bounded, so that no single tick outweighs the
        // layout, and a fade the level did not follow costs little.
        const double llr = std::clamp(-s / n + logBesselI0(2 * std::sqrt(e * s) / n), -MaxEvidence, MaxEvidence);
        snr += 0.002 * (s / n - snr);
        search.push(float(llr), tickTime[index], tickLength[index]);
        ++ticksOut;
    }

    // The tone's power over the noise in 3 kHz, in dB, from the signal over
    // noise per tick of `samplesPerTick` samples: a tick sums the tone
    // coherently (A²n²/4) and the noise not (nσ²).
    double snrIn3kHz(double samplesPerTick) const
    {
        return snr > 0 && samplesPerTick > 0 ? 10 * std::log10(8 * snr / (3 * samplesPerTick)) : -99;
    }

    void frameFound(const FoundFrame &found)
    {
        Frame frame = found.frame;
        // The tone at the frame's middle, not where it has gone since.
        frame.toneHz = toneHz;
        const double middle = (frame.startTime + frame.endTime) / 2;
        for (const auto &[when, hz] : toneHistory) {
            if (when > middle)
                break;
            frame.toneHz = hz;
        }
        const double samplesPerTick = found.unitSeconds / TicksPerUnit * Rate;
        frame.snrDb = snrIn3kHz(samplesPerTick);
        // The frame measured the speed better than the detector can.
        if (!fixedUnit && found.unitSeconds > 0 && !frame.partial) {
            const double ratio = found.unitSeconds / unit;
            if (ratio > 0.8 && ratio < 1.25) {
                unit = found.unitSeconds;
                confirmedUntil = fineCountTotal + (long long)(3 * (frame.endTime - frame.startTime) * FineRate);
            }
        }
        if (events.frame)
            events.frame(frame);
    }

    void status()
    {
        const double t = fineTime(double(fineCountTotal));
        if (t - lastStatus < 0.5)
            return;
        lastStatus = t;
        if (unit > 0 && snr > 0)
            snrDb = snrIn3kHz(unit / TicksPerUnit * Rate);
        if (!events.status)
            return;
        Status s;
        s.time = t;
        s.toneFound = toneFound;
        s.toneHz = toneHz;
        s.wpm = unit > 0 ? wpmFromUnit(unit) : 0;
        s.snrDb = snrDb;
        s.level = levelCount ? std::sqrt(levelSum / double(levelCount)) : 0;
        levelSum = 0;
        levelCount = 0;
        events.status(s);
    }

    void finish()
    {
        if (resampler)
            resample(nullptr, 0);
        // Mix what the lookahead held back, then the ticks still waiting for
        // their signal window.
        while (!delayed.empty()) {
            mix(delayed.front());
            delayed.pop_front();
        }
        if (!tickLength.empty()) {
            const long long half = std::max(1LL, (long long)(SignalWindowSeconds / tickLength.back()));
            while (ticksOut < ticksIn)
                evidenceFor(half);
        }
        if (on)
            endMark();
        spaceGrows(fineCountTotal + long(10 * std::max(unit, 0.05) * FineRate));
        search.finish();
    }
};

Decoder::Decoder(double sampleRate, int channels, Events events)
    : d(new Impl(sampleRate, channels, std::move(events)))
{
}

Decoder::~Decoder() = default;

void Decoder::process(const float *samples, std::size_t frames)
{
    d->process(samples, frames);
}

void Decoder::finish()
{
    d->finish();
}

void Decoder::setTone(std::optional<double> hz)
{
    d->fixedTone = hz;
    d->chosen = false;
    if (!hz)
        d->toneFound = false;
}

void Decoder::setSpeed(std::optional<double> wpm)
{
    d->fixedUnit = wpm && *wpm > 0 ? std::optional<double>(unitFromWpm(*wpm)) : std::nullopt;
    if (d->fixedUnit)
        d->unit = *d->fixedUnit;
}

void Decoder::followToneNear(double hz)
{
    d->fixedTone.reset();
    d->nearHz = std::clamp(hz, LowestTone, HighestTone);
}

double Decoder::time() const
{
    return double(d->inputFrames) / d->inputRate;
}

} // namespace quenlar::cw
