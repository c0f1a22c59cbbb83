#pragma once
// Thinning a curve to what a plot of a given width can show. A pass's or a
// season's frames may hold 100,000 points and more; drawing them all costs
// hundreds of milliseconds for nothing, as most fall on the same pixel
// columns. Per column the first, lowest, highest and last points are kept
// (a min-max decimation), so every spike and every dip stays visible.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <limits>
#include <vector>

namespace quenlar::plot {

// The points x[i], y[i] (x ascending; a NaN y breaks the curve) that fall in
// [from, to] and one either side, as the runs of points between NaNs (and
// between points further apart than `gap`: passes apart), in order, each
// thinned to `columns` columns across [from, to]. When no more than two
// points per column fall in the range, every point is kept as is.
std::vector<QList<QPointF>> thinLine(const double *x, const double *y, std::size_t count, double from, double to,
    int columns, double gap = std::numeric_limits<double>::infinity());

// The same for a state that holds its value from one point to the next:
// each run as steps, with a corner only where the value changes, ending at
// the run's last point.
std::vector<QList<QPointF>> thinSteps(const double *x, const double *y, std::size_t count, double from, double to,
    int columns, double gap = std::numeric_limits<double>::infinity());

// Points each on its own (one quantity over another, x ascending): those in
// `range` (x across, y from top to bottom), one to each of `cells` cells, so
// that a season's frames cost what the pixels do and every place a frame
// lies still shows one.
QList<QPointF> thinScatter(const double *x, const double *y, std::size_t count, const QRectF &range, QSize cells);

} // namespace quenlar::plot
