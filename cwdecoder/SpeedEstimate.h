// The keying speed: the dot length that best explains the marks measured
// and the gap after each, held steady against the detector's wandering and
// corrected by the frames found.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace quenlar::cw {

class SpeedEstimate {
public:
    // A mark ended, `seconds` long.
    void markEnded(double seconds);
    // The gap after the last mark closed, `seconds` long (a new mark began).
    void gapEnded(double seconds);
    // Estimates again from the marks kept; `now` in fine steps. True when
    // this gave the first estimate: the speed has just become known.
    bool estimate(long long now);
    // A whole frame was keyed at `unitSeconds`: taken if it is near the
    // estimate, and kept until fine step `until` whatever the marks say.
    void confirm(double unitSeconds, long long until);
    // Hold the dot length where the user puts it; nullopt lets go.
    void setFixed(std::optional<double> unitSeconds);

    double unit() const { return dot; } // seconds; 0 until measured

private:
    std::deque<double> marks;
    std::deque<double> pairedGaps; // the gap after each mark
    std::optional<double> fixedUnit;
    double dot = 0;
    int estimatesAgreeing = 0;
    double pendingUnit = 0;
    long long confirmedUntil = 0; // fine steps
};

} // namespace quenlar::cw
