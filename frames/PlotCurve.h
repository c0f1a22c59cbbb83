#pragma once
// A curve as the plot draws it: plain data, shared with the plot module.

#include <QString>
#include <utility>
#include <vector>

namespace quenlar {

// What the horizontal axis counts.
enum class PlotAxis {
    FrameNumber,   // 1, 2, 3, ...
    RecordingTime, // seconds from the start of a recording
    ClockTime,     // milliseconds since 1970-01-01 UTC, shown in local time
};

// One quantity over the frames.
struct PlotCurve {
    QString name; // "Temperature of 10m Tx"
    QString unit; // "Deg C"; curves of one unit share one vertical axis
    // A state: held from one frame to the next, drawn as steps. Its levels
    // name its values on its axis ({0, "OFF"}, {1, "ON"}); empty for a
    // state shown as its number.
    bool steps = false;
    std::vector<std::pair<double, QString>> levels;
    // The points, x ascending; a NaN y is a frame without a value, which
    // breaks the line there. frame[i] is the frame number (1 = first) of
    // point i, shown when the user points at it.
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> frame;
};

} // namespace quenlar
