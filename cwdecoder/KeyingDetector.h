// Tone on or off, from the fine stream smoothed over most of a dot: the
// marks and gaps the speed estimate is given, and the free text read from
// them once the speed is known.
#pragma once

#include "Decoder.h"
#include "Engine.h"
#include "SpeedEstimate.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quenlar::cw {

class KeyingDetector {
public:
    // Where the marks and gaps go, and the dot length that reads them: a
    // speed estimate's, or any other source's.
    struct Speed {
        std::function<double()> unit; // seconds; 0 until known
        std::function<void(double seconds, long long end)> markEnded;
        std::function<void(double seconds)> gapEnded;
        std::function<SpeedEstimate::Result(long long now)> estimate;
    };
    // A speed estimate's own calls, for the estimate to outlive the detector.
    static Speed speedOf(SpeedEstimate &estimate);

    // Marks go to `speed`, whose dot length reads them; characters to `text`.
    KeyingDetector(Speed speed, std::function<void(const TextCharacter &)> text);

    // Fine step `z`, the `at`th; `noisePerSample` and `toneFound` as the
    // tone follower has them. True when the speed jumped at this step.
    bool step(Complex z, long long at, double noisePerSample, bool toneFound);
    // The input ended at fine step `at`: the last mark and character close.
    void finish(long long at);

private:
    void updateThresholds(double noise);
    bool speedChanged(long long at);
    void endMark(long long now);
    void readEarlyMarks();
    void textAfterGap(long long from, long long to);
    void emitCharacter();
    void spaceGrows(long long at);

    Speed speed;
    std::function<void(const TextCharacter &)> text;
    std::deque<Complex> smoothWindow;
    Complex smoothSum{0, 0};
    std::vector<float> powers;
    long long powerCount = 0;
    double detectorNoise = 0, detectorTop = 0;
    bool on = false;
    long long markStart = 0;
    long long markEnd = -1; // a mark that ended, until the gap after it is long enough
    long long spaceStart = 0;
    std::string elements;
    std::vector<std::pair<long long, long long>> earlyMarks; // fine steps
    double charStart = 0;
    bool wordGapSent = true;
    long long nextSpeedCheck = 0;
};

} // namespace quenlar::cw
