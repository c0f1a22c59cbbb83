// The channels the air and the recorder give a signal, beside the gentle
// swing: slow random fading, Rayleigh fading with a Gaussian Doppler
// spectrum (the Watterson HF channel's tap), a spinning spacecraft's nulls,
// a cassette's dropouts, and other CW stations in the band. Each is seeded
// from the recording's seed but draws from its own generator, so that a
// recording without them is the same as before they existed.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar::cwsynth {

struct Spec;

// Where a text was keyed, in seconds from the start.
struct Placement {
    std::string text;
    double start = 0;
    double end = 0;
};

// The wanted signal's complex gain (amplitude and phase), on a grid of
// `step` seconds; between grid points it is interpolated linearly, both
// when the recording is made and when its true gain is asked for. With two
// paths, the second arrives `delaySeconds` after the first through a tap of
// its own.
struct Channel {
    double step = 0;
    std::vector<std::complex<float>> gains;
    std::vector<std::complex<float>> delayedGains; // empty: one path
    double delaySeconds = 0;
    double toneHz = 0; // the paths' tones differ in phase by its turn over the delay
    bool empty() const { return gains.empty(); }
    // The tone's gain, both paths together (for a steady tone at toneHz).
    std::complex<double> at(double seconds) const;
    std::complex<double> firstAt(double seconds) const;
    std::complex<double> secondAt(double seconds) const;
};

// The fading the settings ask for other than the swing: empty for the swing.
Channel fadingChannel(const Spec &spec, double seconds);

// A stretch where the tape lost its grip: signal and noise together down.
struct Dropout {
    double start = 0;
    double end = 0;
};
constexpr double DropoutDb = 30;
std::vector<Dropout> tapeDropouts(const Spec &spec, double seconds);
// The whole recording's gain at `seconds`: 1 but in a dropout (sorted by start).
double dropoutGain(const std::vector<Dropout> &dropouts, double seconds);

// Another CW station in the band: its tone's offset from the beacon's, its
// level against the beacon's, its speed and drift, and what it keyed when.
struct Station {
    double offsetHz = 0;
    double levelDb = 0;
    double wpm = 0;
    double driftHzPerSecond = 0;
    std::vector<Placement> placements;
};
// The stations' signals together, `length` samples from the start, peak
// `amplitude` for a station as strong as the beacon at `toneHz`; empty
// where the settings ask for none.
std::vector<double> crowdedBand(
    const Spec &spec, double toneHz, double amplitude, std::size_t length, std::vector<Station> &stations);

// An unrelated seed for a part of the recording, from the recording's own.
std::uint64_t partSeed(std::uint64_t seed, std::uint64_t part);

} // namespace quenlar::cwsynth
