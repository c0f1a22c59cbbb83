// The keying evidence the frame search reads: the fine stream summed over
// ticks of 1/TicksPerUnit of a dot, and for each tick the log-likelihood
// ratio of tone on over tone off, weighed against the noise beside the tone
// and the signal level around the tick (TickLevel: over seconds, and near
// the tick where the signal fades faster).
#pragma once

#include "TickLevel.h"

#include <deque>
#include <functional>
#include <vector>

namespace quenlar::cw {

class FineStream;

struct Tick {
    double energy = 0; // of the tick's coherent sum
    double noise = 0;  // expected of noise alone
    double time = 0;   // seconds, the tick's start
    double length = 0; // seconds
    double power = 1;  // the signal's true power, relative, where it is given
};

class Evidence {
public:
    // Each tick's evidence waits for the signal level around it, measured
    // SignalWindowSeconds back and `aheadSeconds` ahead.
    static constexpr double SignalWindowSeconds = 2;
    // Where each tick's evidence goes: its log-likelihood ratio, its start
    // and its length in seconds.
    using Sink = std::function<void(float llr, double time, double seconds)>;
    explicit Evidence(Sink sink, double aheadSeconds = SignalWindowSeconds);

    // Cuts the fine stream into ticks up to its end, at the dot length
    // `unit` (none while it is 0), and passes on the evidence of each
    // tick whose signal window is complete.
    void advance(const FineStream &fine, double unit, double noisePerSample);
    // The input has ended: the ticks still waiting for their window.
    void finish();
    // Ticks start again from fine step `from`, one of those the fine stream
    // still holds, at the dot length given next: the speed changed there.
    // The ticks still waiting are dropped.
    void restart(long long from);

    // The signal's true amplitude at each time, for measuring only: the
    // level then follows it, scaled to the level measured.
    void setTrueGain(std::function<double(double)> gainAt) { trueGain = std::move(gainAt); }

    // Signal over noise per tick, averaged; 0 before any tick.
    double snr() const { return averageSnr; }
    // The tone's power over the noise in 3 kHz, in dB, for ticks of
    // `samplesPerTick` samples.
    double snrIn3kHz(double samplesPerTick) const;

private:
    void push(const Tick &tick);
    void evidenceFor(long long behind);
    // The levels near the tick about to leave, in the fade it may lie in.
    TickLevels levelsNear(const Tick &tick, double windowLevel, double noise);

    Sink sink;
    double aheadSeconds;
    double tickPosition = 0; // in fine steps
    std::deque<Tick> ticks;
    double windowSum = 0;   // tick energies in the signal window
    double windowPower = 0; // and their true powers
    std::function<double(double)> trueGain;
    TickLevel tickLevel;
    std::vector<double> around; // the energies of the ticks near the one leaving
    long long ticksIn = 0, ticksOut = 0;
    double averageSnr = 0;
};

} // namespace quenlar::cw
