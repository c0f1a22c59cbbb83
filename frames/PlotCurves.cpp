/*
 * Builds the plot's curves from a series of frames. plotCurves() first settles which frames appear
 * and at which x, sorts them if needed, then fills one curve for each chosen column from that
 * single order, so all curves share the same x values. The other functions help choose what to
 * pass to it: a first column, and an axis the series has times for.
 */
#include "PlotCurves.h"

#include <algorithm>
#include <numeric>

namespace quenlar {

int firstPlottedColumn()
{
    // Looks for the first value column of channel 1; -1 means there is none and must not be passed
    // on to plotCurves().
    const std::vector<telemetry::FrameColumn> &columns = telemetry::frameColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == telemetry::FrameColumn::Value && columns[i].channel == 1)
            return int(i);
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
    // The first timed frame decides: for untimed, recording, clock the answer is RecordingTime.
    for (int i = 0; i < series.size(); ++i) {
        const telemetry::FrameTime t = series.time(i);
        if (t.kind == telemetry::FrameTime::Clock)
            return PlotAxis::ClockTime;
        if (t.kind == telemetry::FrameTime::Recording)
            return PlotAxis::RecordingTime;
    }
    return PlotAxis::FrameNumber;
}

std::vector<PlotCurve> plotCurves(const telemetry::FrameSeries &series, PlotAxis axis, const std::vector<int> &columns)
{
    // Unused for FrameNumber, whose frames skip the test of kind below.
    const telemetry::FrameTime::Kind kind =
        axis == PlotAxis::ClockTime ? telemetry::FrameTime::Clock : telemetry::FrameTime::Recording;

    // The frames in the order of the axis.
    std::vector<int> order;
    // Runs parallel to order: x[k] is the place of frame order[k], so both must be filled and
    // sorted together.
    std::vector<double> x;
    order.reserve(size_t(series.size()));
    x.reserve(size_t(series.size()));
    for (int i = 0; i < series.size(); ++i) {
        if (axis == PlotAxis::FrameNumber) {
            order.push_back(i);
            x.push_back(i + 1);
            continue;
        }
        const telemetry::FrameTime t = series.time(i);
        if (t.kind != kind)
            continue;
        order.push_back(i);
        // Clock times stay in milliseconds, recording times become seconds: 90500 gives 90.5.
        x.push_back(kind == telemetry::FrameTime::Clock ? double(t.ms) : double(t.ms) / 1000);
    }
    if (!std::is_sorted(x.begin(), x.end())) {
        std::vector<size_t> by(order.size());
        std::iota(by.begin(), by.end(), size_t(0));
        // Sorts positions rather than values so that one permutation serves both vectors: x {30,
        // 10, 20} gives by {1, 2, 0}. Being stable, it leaves frames of equal time in series
        // order.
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

    std::vector<PlotCurve> curves;
    for (int index : columns) {
        // at() throws std::out_of_range for an index outside the table, a negative one included.
        const telemetry::FrameColumn &column = telemetry::frameColumns().at(size_t(index));
        PlotCurve curve;
        curve.name = column.name;
        curve.unit = column.unit;
        curve.steps = column.steps;
        curve.levels = column.levels;
        curve.x = x;
        curve.y.reserve(order.size());
        curve.frame.reserve(order.size());
        for (int i : order) {
            curve.y.push_back(series.number(i, column));
            // The frame's number in the series, not its place on the axis: after the sort above
            // the numbers run 2, 3, 1.
            curve.frame.push_back(i + 1);
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

} // namespace quenlar
