#pragma once
// A curve as the plot draws it: plain data, shared with the plot module.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace quenlar {

// What the horizontal axis counts.
enum class PlotAxis {
    FrameNumber,   // 1, 2, 3, ...
    RecordingTime, // seconds from the start of a recording, shown as m:ss
    ClockTime,     // milliseconds since 1970-01-01 UTC, shown in UTC or local time
    Quantity,      // another quantity's value: each point a frame
};

// How a curve's points are drawn over time (over another quantity they are
// always points).
enum class PlotStyle { Lines, Points, LinesAndPoints };

// How the plot is drawn, apart from what it draws.
struct PlotOptions {
    PlotStyle style = PlotStyle::Lines;
    // Clock times in the computer's local time, with its offset; else UTC.
    bool localTime = false;
    // The range of the first quantity's axis, chosen by the user; fitted to
    // what is in view when unset.
    std::optional<std::pair<double, double>> yRange;

    bool operator==(const PlotOptions &other) const
    {
        return style == other.style && localTime == other.localTime && yRange == other.yRange;
    }
    bool operator!=(const PlotOptions &other) const { return !(*this == other); }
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

    // Over another quantity: that quantity's name and unit, and each
    // point's time, shown when the user points at it (NaN when the frame has
    // none), in the form `timeKind` says (RecordingTime or ClockTime).
    QString xName;
    QString xUnit;
    PlotAxis timeKind = PlotAxis::FrameNumber;
    std::vector<double> time;
};

} // namespace quenlar
