// Mixes the audio down to the tone and sums it over fine steps of 2 ms: the
// stream the keying is read from. The mixer runs behind the input
// (LookaheadSeconds, unless told otherwise), so that the spectra have found
// the tone before the keying on it is mixed. Inline: it runs for every
// sample.
#pragma once

#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace quenlar::cw {

// The last FineRing fine steps, a ring; minutes, for the ticks that wait
// for the speed to be known, and for keying read again at a new speed.
class FineStream {
public:
    static constexpr int FineRing = 1 << 17;

    // Every step is written before it is read, so the ring is not
    // filled: a short input never touches most of it.
    FineStream()
        : ring(new float[2 * std::size_t(FineRing)])
    {
    }

    void push(Complex z)
    {
        const std::size_t at = 2 * std::size_t(total % FineRing);
        ring[at] = z.real();
        ring[at + 1] = z.imag();
        ++total;
    }
    long long count() const { return total; }
    // Silence up to step `count`: only the last FineRing steps are written.
    void silenceUpTo(long long count)
    {
        total = std::max(total, count - FineRing);
        while (total < count)
            push(Complex(0, 0));
    }
    // Fine step k, one of the last FineRing.
    Complex operator[](long long k) const
    {
        const std::size_t at = 2 * std::size_t(k % FineRing);
        return {ring[at], ring[at + 1]};
    }

private:
    std::unique_ptr<float[]> ring;
    long long total = 0;
};

class Mixer {
public:
    static constexpr double LookaheadSeconds = 0.5;
    // The decoder's second chain mixes this far behind the input: the second
    // signal is known only once three seconds of spectra are summed, and the
    // keying from its very start is then still to be mixed.
    static constexpr double SecondLookaheadSeconds = 3.5;

    explicit Mixer(double lookaheadSeconds = LookaheadSeconds)
        : size(std::max<std::size_t>(1, std::size_t(lookaheadSeconds * Rate)))
        , ring(new float[size])
    {
    }

    // One sample in, mixed the lookahead later at `toneHz`; true when
    // that completed a fine step (fine().count() has grown).
    bool push(float sample, double toneHz)
    {
        float out;
        if (!hold(sample, out))
            return false;
        return mix(out, toneHz);
    }
    // One sample in, and the one held back longest leaves unheard: its fine
    // step, when complete, is silence. For a signal not yet there, at the
    // cost of keeping the samples alone.
    bool skip(float sample)
    {
        float out;
        if (!hold(sample, out))
            return false;
        if (++fineCount < FineStep)
            return false;
        stream.push(Complex(0, 0));
        fineCount = 0;
        return true;
    }
    // A mixer started late, where `other` of the same lookahead stands: its
    // samples held back are taken, and the fine steps before are silence,
    // as if it had skipped them.
    void joinAt(const Mixer &other)
    {
        for (std::size_t i = 0; i < other.count; ++i)
            ring[(other.oldest + i) % size] = other.ring[(other.oldest + i) % other.size];
        oldest = other.oldest;
        count = other.count;
        fineCount = other.fineCount;
        stream.silenceUpTo(other.stream.count());
    }
    // The input has ended: the samples held back are mixed one by one.
    bool holding() const { return count > 0; }
    bool mixHeld(double toneHz)
    {
        const float out = ring[oldest];
        oldest = oldest + 1 == size ? 0 : oldest + 1;
        --count;
        return mix(out, toneHz);
    }

    const FineStream &fine() const { return stream; }
    std::size_t lookaheadSamples() const { return size; }
    Complex latest() const { return stream[stream.count() - 1]; }
    // The tone as mixed at `seconds`; `otherwise` before the first record.
    double toneAt(double seconds, double otherwise) const
    {
        double hz = otherwise;
        for (const auto &[when, toneHz] : toneHistory) {
            if (when > seconds)
                break;
            hz = toneHz;
        }
        return hz;
    }

private:
    // The tone is recorded every 128 ms, for about nine minutes: longer
    // than any frame takes to be reported.
    static constexpr long long ToneHistoryEvery = 64;
    static constexpr std::size_t ToneHistoryKept = 4096;

    // Keeps `sample`; once the ring is full, gives out the oldest.
    bool hold(float sample, float &out)
    {
        if (count < size) {
            ring[(oldest + count) % size] = sample;
            ++count;
            return false;
        }
        out = ring[oldest];
        ring[oldest] = sample;
        oldest = oldest + 1 == size ? 0 : oldest + 1;
        return true;
    }

    bool mix(float sample, double toneHz)
    {
        if (fineCount == 0 && stream.count() % ToneHistoryEvery == 0) {
            toneHistory.emplace_back(fineTime(double(stream.count())), toneHz);
            while (toneHistory.size() > ToneHistoryKept)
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
        if (++fineCount < FineStep)
            return false;
        stream.push(fineSum);
        fineSum = Complex(0, 0);
        fineCount = 0;
        return true;
    }

    // The samples held back, oldest at `oldest`; each is written before it
    // is read, so the ring is not filled.
    std::size_t size;
    std::unique_ptr<float[]> ring;
    std::size_t oldest = 0, count = 0;
    std::complex<double> oscillator{1, 0}, rotation{1, 0};
    Complex fineSum{0, 0};
    int fineCount = 0;
    FineStream stream;
    std::deque<std::pair<double, double>> toneHistory; // (seconds, Hz)
};

} // namespace quenlar::cw
