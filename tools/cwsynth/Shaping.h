// What the generator's parts share in shaping a signal: inside the library,
// not part of its interface.
#pragma once

#include <cmath>

namespace quenlar::cwsynth {

constexpr double Pi = 3.14159265358979323846;
// Keyed elements rise and fall over raised cosines this long: a clicking
// keyer would splash over a neighbouring tone far beyond 100 Hz.
constexpr double RampSeconds = 0.004;

// A keyed element's level `edge` samples from its nearer end, its edges
// `ramp` samples long.
inline float keyedLevel(int edge, int ramp)
{
    return edge >= ramp ? 1.0f : float(0.5 - 0.5 * std::cos(Pi * edge / ramp));
}

} // namespace quenlar::cwsynth
