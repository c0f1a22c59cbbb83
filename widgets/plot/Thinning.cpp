/*
 * Reduces curve data to roughly what the plot's columns or cells can show, for lines, held states
 * and scattered points. thinLine and thinSteps cut the data to the visible range by binary search,
 * split it into runs and pass crowded data through decimate. thinScatter marks cells of a grid
 * instead and keeps the first point to reach each. The searches need x ascending, and runs must be
 * split at NaN before decimate compares y values. Nothing is kept between calls.
 */
#include "Thinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlar::plot {
namespace {

// The points in [from, to] and one either side, so that the lines run on to
// the plot's edges.
std::pair<std::size_t, std::size_t> visibleRange(const double *x, std::size_t count, double from, double to)
{
    // With x of 0, 10, 20, 30 and a view of [12, 18], both searches give index 2. Widening gives
    // [1, 3), the points at 10 and 20, so the line still crosses a view that holds no point
    // itself.
    std::size_t begin = std::lower_bound(x, x + count, from) - x;
    std::size_t end = std::upper_bound(x, x + count, to) - x;
    if (begin > 0)
        --begin;
    if (end < count)
        ++end;
    return {begin, end};
}

// Appends the first, lowest, highest and last of the points at(0..count) in
// each column, in their order. The points hold no NaN.
template<typename At> void decimate(At at, std::size_t count, double from, double to, int columns, QList<QPointF> &out)
{
    // Needs to > from, which both callers check before they come here.
    const double perUnit = columns / (to - from);
    std::size_t i = 0;
    while (i < count) {
        // The column of point i and where the next begins (the points before
        // `from` and after `to` make a column each).
        const double column = std::clamp(std::floor((at(i).x() - from) * perUnit), -1.0, double(columns));
        // Column -1 ends at `from`, and the last one has no end. For 0 to 100 in 10 columns, x =
        // 37 falls in column 3 and the next begins at 40.
        const double next = column >= columns ? std::numeric_limits<double>::infinity() : from + (column + 1) / perUnit;
        // Starting j at i + 1 takes at least one point per pass, so the outer loop ends even if
        // rounding puts `next` at or below x.
        std::size_t lowest = i, highest = i, j = i + 1;
        double low = at(i).y(), high = low;
        for (; j < count; ++j) {
            const QPointF point = at(j);
            if (point.x() >= next)
                break;
            if (point.y() < low) {
                low = point.y();
                lowest = j;
            } else if (point.y() > high) {
                high = point.y();
                highest = j;
            }
        }
        // The four may coincide or be out of order: sorting restores the order along x, and
        // dropping repeats lets a column with a single point give just one.
        std::size_t kept[4] = {i, lowest, highest, j - 1};
        std::sort(kept, kept + 4);
        const std::size_t *end = std::unique(kept, kept + 4);
        for (const std::size_t *index = kept; index != end; ++index)
            out.append(at(*index));
        i = j;
    }
}

// The runs of points without a NaN in [begin, end) and with no step in x
// wider than `gap`, as index pairs.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(
    const double *x, const double *y, std::size_t begin, std::size_t end, double gap)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t i = begin;
    while (i < end) {
        while (i < end && std::isnan(y[i]))
            ++i;
        const std::size_t start = i;
        // The first point of a run is exempt from the gap test. It would otherwise fail against
        // the point before the gap, and the outer loop would never advance. With a gap of 10, x of
        // 0, 1, 2, 50, 51 gives the runs [0, 3) and [3, 5).
        while (i < end && !std::isnan(y[i]) && (i == start || !(x[i] - x[i - 1] > gap)))
            ++i;
        if (i > start)
            runs.emplace_back(start, i);
    }
    return runs;
}

} // namespace

std::vector<QList<QPointF>> thinLine(
    const double *x, const double *y, std::size_t count, double from, double to, int columns, double gap)
{
    columns = std::max(columns, 1);
    const auto [begin, end] = visibleRange(x, count, from, to);
    // Counted over the whole visible range, so either every run is thinned or none is.
    const bool dense = end - begin > 2 * std::size_t(columns) && to > from;
    std::vector<QList<QPointF>> out;
    for (const auto &[start, stop] : runsOf(x, y, begin, end, gap)) {
        QList<QPointF> points;
        if (dense) {
            decimate([&](std::size_t i) { return QPointF(x[start + i], y[start + i]); }, stop - start, from, to,
                columns, points);
        } else {
            points.reserve(qsizetype(stop - start));
            for (std::size_t i = start; i < stop; ++i)
                points.append(QPointF(x[i], y[i]));
        }
        out.push_back(std::move(points));
    }
    return out;
}

std::vector<QList<QPointF>> thinSteps(
    const double *x, const double *y, std::size_t count, double from, double to, int columns, double gap)
{
    columns = std::max(columns, 1);
    const auto [begin, end] = visibleRange(x, count, from, to);
    std::vector<QList<QPointF>> out;
    std::size_t total = 0;
    for (const auto &[start, stop] : runsOf(x, y, begin, end, gap)) {
        // runsOf gives no empty runs, so x[start] exists. Values 1, 1, 3 at x = 0, 1, 2 become (0,
        // 1), (2, 1), (2, 3).
        QList<QPointF> steps{QPointF(x[start], y[start])};
        for (std::size_t i = start + 1; i < stop; ++i) {
            if (y[i] != y[i - 1]) {
                steps.append(QPointF(x[i], y[i - 1]));
                steps.append(QPointF(x[i], y[i]));
            }
        }
        // The last value holds up to the run's last point.
        if (steps.last().x() != x[stop - 1])
            steps.append(QPointF(x[stop - 1], y[stop - 1]));
        // The corners are counted, not the source points: a long run with one constant value costs
        // only two.
        total += std::size_t(steps.size());
        out.push_back(std::move(steps));
    }
    // A state that changes more often than the columns can show.
    if (total > 2 * std::size_t(columns) && to > from) {
        for (QList<QPointF> &steps : out) {
            // Built aside because decimate still reads from `steps` while it appends.
            QList<QPointF> thinned;
            decimate([&](std::size_t i) { return steps.at(qsizetype(i)); }, std::size_t(steps.size()), from, to,
                columns, thinned);
            steps = std::move(thinned);
        }
    }
    return out;
}

QList<QPointF> thinScatter(const double *x, const double *y, std::size_t count, const QRectF &range, QSize cells)
{
    // No neighbours are added here, as no line joins these points to the edges.
    const std::size_t begin = std::lower_bound(x, x + count, range.left()) - x;
    const std::size_t end = std::upper_bound(x, x + count, range.right()) - x;
    QList<QPointF> out;
    if (end - begin <= std::size_t(std::max(cells.width(), 1)) * 2) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!std::isnan(y[i]) && y[i] >= range.top() && y[i] <= range.bottom())
                out.append(QPointF(x[i], y[i]));
        }
        return out;
    }
    const int columns = std::max(cells.width(), 1), rows = std::max(cells.height(), 1);
    // A range without width or height gets a scale of 0, which puts its points in column or row 0
    // instead of dividing by zero.
    const double perX = range.width() > 0 ? columns / range.width() : 0;
    const double perY = range.height() > 0 ? rows / range.height() : 0;
    // One column and row more than asked for, because a point exactly on the right or bottom edge
    // scales to `columns` or `rows` itself.
    std::vector<bool> taken(std::size_t(columns + 1) * std::size_t(rows + 1), false);
    for (std::size_t i = begin; i < end; ++i) {
        if (std::isnan(y[i]) || y[i] < range.top() || y[i] > range.bottom())
            continue;
        const auto column = std::size_t(std::clamp(int((x[i] - range.left()) * perX), 0, columns));
        const auto row = std::size_t(std::clamp(int((y[i] - range.top()) * perY), 0, rows));
        const std::size_t cell = column * std::size_t(rows + 1) + row;
        if (!taken[cell]) {
            taken[cell] = true;
            out.append(QPointF(x[i], y[i]));
        }
    }
    return out;
}

} // namespace quenlar::plot
