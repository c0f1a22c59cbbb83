// Seeded synthetic CW recordings for the decoder's tests and benchmarks:
// keyed texts at a given tone and speed, white Gaussian noise at a given
// SNR (tone power over noise power in 3 kHz), and the impairments met off
// the air: timing jitter, slow fading, tone drift and a second signal; and
// the harsher channels of Channel.h.
#pragma once

#include "Channel.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quenlar::cwsynth {

// How the wanted signal fades: the gentle swing of fadeDb over fadeSeconds;
// a new attenuation, uniform over 0..fadeDb, every 1 to 3 s; a Rayleigh tap
// of Doppler spread dopplerHz; a spinning spacecraft's nulls.
enum class Fading { Swing, Slow, Rayleigh, Spin };

struct Spec {
    int sampleRate = 8000;
    int channels = 1;      // the signal goes into signalChannel's; others carry noise
    int signalChannel = 0; // 0-based; -1: every channel carries it, each with noise of its own
    double toneHz = 700;
    double wpm = 25;
    std::vector<double> textWpm; // each text's own speed where given and > 0, as in
                                 // recordings joined or keying changed between texts
    bool noise = true;
    double snrDb = 10;           // tone power (unfaded) over noise power in 3 kHz
    double amplitude = 0.3;      // tone peak, of full scale; both tone and noise are
                                 // lowered where the noise would clip, keeping the SNR
    double jitter = 0;           // each element's length times 1 ± up to this
    double fadeDb = 0;           // slow attenuation swinging between 0 and this
    double fadeSeconds = 9;      // period of the fading swing
    double driftHzPerSecond = 0; // tone drift, linear over the recording
    double driftTurnSeconds = 0; // > 0: the drift turns back after this long, and again,
                                 // so the tone swings between its start and start + drift × this
    bool interferer = false;     // a second CW signal 100 Hz above
    double interfererDb = -6;    // its level against the wanted signal's
    double leadSeconds = 1.5;    // silence (noise) before the first text
    double pauseSeconds = 2.5;   // between texts
    double tailSeconds = 1.5;
    std::uint64_t seed = 1;
    Fading fading = Fading::Swing;
    double dopplerHz = 0.5;          // Rayleigh: Doppler spread, twice the Gaussian spectrum's standard deviation
    int rayleighPaths = 1;           // Rayleigh: 2 adds a second path, its own tap, each of half the power
    double pathDelaySeconds = 0.002; // the second path's delay
    double spinPeriodSeconds = 3;    // Spin: one turn, two nulls
    double spinNullDb = 30;          // Spin: the nulls' depth (each 80 to 100 % of it)
    bool dropouts = false;           // a cassette's: signal and noise down 30 dB for 50 to 300 ms every 2 to 5 s
    int stations = 0;                // other CW stations in the band, 80, 120, 200 Hz ... off, 0 to -3 dB
};

struct Recording {
    std::vector<float> samples; // interleaved
    std::vector<Placement> placements;
    int sampleRate = 0;
    int channels = 1;
    double seconds() const; // the whole recording's length
    // The wanted signal's fading at `seconds`: its amplitude over the
    // unfaded one, 1 where it does not fade; a dropout's loss included.
    double gainAt(double seconds) const;

    double fadeDb = 0, fadeSeconds = 1, fadePhase = 0;
    Channel channel; // the fading other than the swing
    std::vector<Dropout> dropouts;
    std::vector<Station> stations;
    double swingAt(double seconds) const; // the swing's part of gainAt
};

// Keys each text in turn (blanks and line ends as word gaps).
Recording synthesize(const Spec &spec, const std::vector<std::string> &texts);
// Noise alone, for the given length.
Recording noiseOnly(const Spec &spec, double seconds);

// A beacon frame with random status letters and digits:
// "rs12 iik82 ink00 ... mmd89 rs12".
std::string randomFrame(std::mt19937_64 &random, int spacecraft = 12);
// A pass: `count` frames of one spacecraft whose readings drift as a
// spacecraft's do, each moving by up to two counts from one frame to the
// next, and whose status letters stay.
std::vector<std::string> randomPass(std::mt19937_64 &random, int count, int spacecraft = 12);

// `text` as Morse keying: (tone on, length in dot units) in turn, blanks
// and line ends as word gaps, no gap doubled, none at either end.
std::vector<std::pair<bool, double>> keying(const std::string &text);

// The Morse code of a lower-case letter or digit ('.' and '-'), or "".
const char *morseOf(char c);

// Writes 16-bit PCM WAV; false on failure.
bool writeWav(const std::string &path, const Recording &recording, const Spec &spec);

} // namespace quenlar::cwsynth
