// What the engine's blocks share: the rate the decoder works at, whatever
// the input's, and the fine stream's step. No Qt.
#pragma once

#include <complex>

namespace quenlar::cw {

using Complex = std::complex<float>;

constexpr double Rate = 8000;
constexpr int FineStep = 16; // samples per fine step: 2 ms
constexpr double FineRate = Rate / FineStep;
constexpr double LowestTone = 300, HighestTone = 2500;
constexpr double Pi = 3.14159265358979323846;
// The frame search's ticks: a third of a dot each.
constexpr int TicksPerUnit = 3;

// Seconds from the start of the input to fine step `fineIndex`.
inline double fineTime(double fineIndex)
{
    return fineIndex / FineRate;
}

} // namespace quenlar::cw
