/*
 * Turns a series of frames into curves for the plot and words the note about frames a time axis
 * leaves out. plotCurves works out the frames' places on the axis once, drops those without one
 * and sorts the rest; each requested column is then read in that shared order. Index i therefore
 * means the same frame in a curve's x, y, frame and, where filled, time. Nothing is kept between
 * calls.
 */
#include "PlotCurves.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quenlar {

int firstPlottedColumn()
{
    const std::vector<telemetry::FrameColumn> &columns = telemetry::frameColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == telemetry::FrameColumn::Value && columns[i].channel == 1)
            return int(i);
    // Not an index plotCurves accepts among its columns: at() would throw on it there.
    return -1;
}

bool anyTimed(const telemetry::FrameSeries &series)
{
    for (int i = 0; i < series.size(); ++i)
        if (series.time(i).kind != telemetry::FrameTime::None)
            return true;
    return false;
}

PlotAxis timeAxis(const telemetry::FrameSeries &series)
{
    // The first frame with a time decides, not the majority: one recording time ahead of many
    // clock times gives RecordingTime.
    for (int i = 0; i < series.size(); ++i) {
        const telemetry::FrameTime t = series.time(i);
        if (t.kind == telemetry::FrameTime::Clock)
            return PlotAxis::ClockTime;
        if (t.kind == telemetry::FrameTime::Recording)
            return PlotAxis::RecordingTime;
    }
    return PlotAxis::FrameNumber;
}

namespace {

// A frame's time as a time axis counts it, NaN when it has none of `kind`.
double timeOf(const telemetry::FrameTime &t, telemetry::FrameTime::Kind kind)
{
    // Without the second test, a frame with no time would match a `kind` of None and its ms would
    // pass for a time.
    if (t.kind != kind || kind == telemetry::FrameTime::None)
        return std::nan("");
    // Clock times stay in milliseconds and recording times become seconds, as PlotAxis counts
    // them: 83500 ms in a recording gives 83.5.
    return kind == telemetry::FrameTime::Clock ? double(t.ms) : double(t.ms) / 1000;
}

// Sorts `order` and `x` together by x, keeping the order of equal ones.
void sortByX(std::vector<int> &order, std::vector<double> &x)
{
    if (std::is_sorted(x.begin(), x.end()))
        return;
    std::vector<size_t> by(order.size());
    std::iota(by.begin(), by.end(), size_t(0));
    // Positions are sorted rather than values, so one permutation serves both vectors: x {5, 2, 5}
    // gives positions {1, 0, 2} and x {2, 5, 5}. The comparison needs x free of NaN, which has no
    // place in an ordering; plotCurves filters it out first.
    std::stable_sort(by.begin(), by.end(), [&x](size_t a, size_t b) { return x[a] < x[b]; });
    std::vector<int> sortedOrder(order.size());
    std::vector<double> sortedX(x.size());
    for (size_t i = 0; i < by.size(); ++i) {
        sortedOrder[i] = order[by[i]];
        sortedX[i] = x[by[i]];
    }
    order.swap(sortedOrder);
    x.swap(sortedX);
}

} // namespace

std::vector<PlotCurve> plotCurves(
    const telemetry::FrameSeries &series, PlotAxis axis, const std::vector<int> &columns, int xColumn)
{
    const std::vector<telemetry::FrameColumn> &all = telemetry::frameColumns();
    // An xColumn out of range falls back to frame numbers, so the later all[xColumn] lookups, made
    // only for Quantity, stay within the list.
    if (axis == PlotAxis::Quantity && (xColumn < 0 || size_t(xColumn) >= all.size()))
        axis = PlotAxis::FrameNumber;
    const telemetry::FrameTime::Kind kind = axis == PlotAxis::ClockTime ? telemetry::FrameTime::Clock
        : axis == PlotAxis::RecordingTime                               ? telemetry::FrameTime::Recording
                                                                        : telemetry::FrameTime::None;

    // The frames in the order of the axis.
    std::vector<int> order;
    std::vector<double> x;
    order.reserve(size_t(series.size()));
    x.reserve(size_t(series.size()));
    for (int i = 0; i < series.size(); ++i) {
        double at = i + 1;
        if (axis == PlotAxis::Quantity)
            at = series.number(i, all[size_t(xColumn)]);
        else if (axis != PlotAxis::FrameNumber)
            at = timeOf(series.time(i), kind);
        // A frame without a place on this axis is left out of every curve, unlike one that merely
        // lacks a y value, which stays as a NaN.
        if (std::isnan(at))
            continue;
        order.push_back(i);
        x.push_back(at);
    }
    sortByX(order, x);

    // Over a quantity, each point's time as the frames mostly have it.
    const PlotAxis timeKind = axis == PlotAxis::Quantity ? timeAxis(series) : PlotAxis::FrameNumber;
    // Also set to Recording when no frame has a time, but not used then: `times` stays empty.
    const telemetry::FrameTime::Kind pointTime =
        timeKind == PlotAxis::ClockTime ? telemetry::FrameTime::Clock : telemetry::FrameTime::Recording;
    std::vector<double> times;
    if (timeKind != PlotAxis::FrameNumber) {
        times.reserve(order.size());
        // Follows the sorted order to line up with x. A frame timed in the other kind gets NaN
        // here and keeps its point.
        for (int i : order)
            times.push_back(timeOf(series.time(i), pointTime));
    }

    std::vector<PlotCurve> curves;
    for (int index : columns) {
        const telemetry::FrameColumn &column = all.at(size_t(index));
        PlotCurve curve;
        curve.name = column.name;
        curve.unit = column.unit;
        // Over another quantity, neighbouring points need not be successive frames, so there is no
        // state to hold from one to the next.
        curve.steps = column.steps && axis != PlotAxis::Quantity;
        curve.levels = column.levels;
        curve.x = x;
        curve.y.reserve(order.size());
        curve.frame.reserve(order.size());
        for (int i : order) {
            curve.y.push_back(series.number(i, column));
            curve.frame.push_back(i + 1);
        }
        if (axis == PlotAxis::Quantity) {
            curve.xName = all[size_t(xColumn)].name;
            curve.xUnit = all[size_t(xColumn)].unit;
            curve.timeKind = timeKind;
            curve.time = times;
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

QString untimedNote(const telemetry::FrameSeries &series, PlotAxis axis)
{
    if (axis != PlotAxis::ClockTime && axis != PlotAxis::RecordingTime)
        return {};
    const telemetry::FrameTime::Kind kind =
        axis == PlotAxis::ClockTime ? telemetry::FrameTime::Clock : telemetry::FrameTime::Recording;
    int missing = 0;
    for (int i = 0; i < series.size(); ++i) {
        // The same test by which timeOf yields NaN, so the count matches what plotCurves drops on
        // this axis. A frame with a clock time counts as missing on a recording axis.
        if (series.time(i).kind != kind)
            ++missing;
    }
    if (missing == 0)
        return {};
    const QLocale locale;
    const QString what =
        kind == telemetry::FrameTime::Clock ? QStringLiteral("clock time") : QStringLiteral("time in a recording");
    // Only a series of one frame gets this wording; one missing out of three reads "1 of 3 frames
    // has no clock time and is not plotted".
    if (missing == 1 && series.size() == 1)
        return QStringLiteral("The frame has no %1 and is not plotted").arg(what);
    return QStringLiteral("%1 of %2 frames %3 no %4 and %5 not plotted")
        .arg(locale.toString(missing), locale.toString(series.size()),
            missing == 1 ? QStringLiteral("has") : QStringLiteral("have"), what,
            missing == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

} // namespace quenlar
