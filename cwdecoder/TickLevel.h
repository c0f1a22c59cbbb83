// The level a tick's marks are weighed at. The level over the signal
// window (seconds) is right for a signal that fades slowly; the air fades
// faster (Rayleigh paths, a spinning spacecraft's nulls), and where the
// window's level stands far above the tick's own, a mark lost in the fade
// reads as a confident space. So the level is also measured near the tick,
// from the strongest of the ticks around it (a mark's share of them), over
// a wide span (a few elements) and a narrow one (an element or two):
// - the wide span's level, as far as the S/N lets so few ticks be trusted;
//   where it hears nothing (a pause between frames) the window's level
//   stands, so that silence there still tells no tone;
// - where the narrow span hears much less than the wide one, the tick may
//   lie in a fade: its marks may be there at the narrow span's level, as
//   likely as the S/N makes the dip real, so that a mark lost in it is "not
//   heard" rather than a confident space.
// Window-free; no Qt.
#pragma once

#include <cstddef>
#include <vector>

namespace quenlar::cw {

struct TickLevels {
    double level = 0;      // the level the tick's marks are weighed at
    double faded = 0;      // where the tick may lie in a fade, the fade's level
    double fadedShare = 0; // and the chance that it does; 0 where it does not
};

class TickLevel {
public:
    // Half the spans, around the tick.
    static constexpr double WideSeconds = 0.3;
    static constexpr double NarrowSeconds = 0.1;
    // A level is never taken below this share of the noise, so that a
    // span of silence still tells tone from no tone.
    static constexpr double SignalFloor = 0.05;

    // `energies` are those of the ticks within WideSeconds of the tick (fewer
    // at the input's ends), the tick's own at `at`; each tick is
    // `tickSeconds` long. `noise` is a tick's energy expected of noise alone,
    // `windowLevel` the signal level over the signal window.
    TickLevels at(
        const std::vector<double> &energies, std::size_t at, double tickSeconds, double noise, double windowLevel);

private:
    // The mean of the strongest share of energies[from, to), less what noise
    // alone gives the strongest of so many; not below `floor`. Whether
    // those ticks hear the signal at all goes to `heard`.
    double strongest(
        const std::vector<double> &energies, std::size_t from, std::size_t to, double noise, double floor, bool &heard);

    std::vector<double> scratch;
};

} // namespace quenlar::cw
