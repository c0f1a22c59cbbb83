// The keying speed: the dot length that best explains the marks measured
// and the gap after each, held steady against the detector's wandering and
// corrected by the frames found. A change of speed that the latest keying
// agrees on is taken at once, with the place where it began, so that what
// was keyed since can be read again at the new speed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace quenlar::cw {

class SpeedEstimate {
public:
    enum class Result {
        Unchanged,
        First,   // the speed has just become known
        Changed, // the speed jumped; changeStart() says where the new keying began
    };

    // A mark ended at fine step `end`, `seconds` long.
    void markEnded(double seconds, long long end);
    // The gap after the last mark closed, `seconds` long (a new mark began).
    void gapEnded(double seconds);
    // Estimates again from the marks kept; `now` in fine steps.
    Result estimate(long long now);
    // A whole frame was keyed at `unitSeconds`: taken if it is near the
    // estimate, and kept until fine step `until` whatever the marks say,
    // short of a change of speed.
    void confirm(double unitSeconds, long long until);
    // Hold the dot length where the user puts it; nullopt lets go.
    void setFixed(std::optional<double> unitSeconds);

    double unit() const { return dot; } // seconds; 0 until measured
    // The fine step where the keying at the speed last jumped to began.
    long long changeStart() const { return changedFrom; }

private:
    bool changed();
    double pairScore(std::size_t i, double unit) const;

    std::deque<double> marks;
    std::deque<double> pairedGaps;  // the gap after each mark
    std::deque<long long> markEnds; // fine steps
    std::optional<double> fixedUnit;
    double dot = 0;
    double pendingUnit = 0;       // a change the last look saw, for the next to agree with
    long long confirmedUntil = 0; // fine steps
    long long changedFrom = 0;
};

} // namespace quenlar::cw
