// What the engine's blocks share: the rate the decoder works at, whatever
// the input's, and the fine stream's step. No Qt.
#pragma once

#include <algorithm>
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

// Two readings of one frame: their spans overlap by more than half the
// shorter.
inline bool sameSpan(double aStart, double aEnd, double bStart, double bEnd)
{
    return std::min(aEnd, bEnd) - std::max(aStart, bStart) > 0.5 * std::min(aEnd - aStart, bEnd - bStart);
}

// Seconds from the start of the input to fine step `fineIndex`.
inline double fineTime(double fineIndex)
{
    return fineIndex / FineRate;
}

} // namespace quenlar::cw
