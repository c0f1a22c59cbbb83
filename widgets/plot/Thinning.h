#pragma once
// Thinning a curve to what a plot of a given width can show. A pass's or a
// season's frames may hold 100,000 points and more; drawing them all costs
// hundreds of milliseconds for nothing, as most fall on the same pixel
// columns. Per column the first, lowest, highest and last points are kept
// (a min-max decimation), so every spike and every dip stays visible.

#include <QList>
#include <QPointF>

#include <cstddef>
#include <vector>

namespace quenlar::plot {

// The points x[i], y[i] (x ascending; a NaN y breaks the curve) that fall in
// [from, to] and one either side, as the runs of points between NaNs, in
// order, each thinned to `columns` columns across [from, to]. When no more
// than two points per column fall in the range, every point is kept as is.
std::vector<QList<QPointF>> thinLine(
    const double *x, const double *y, std::size_t count, double from, double to, int columns);

// The same for a state that holds its value from one point to the next:
// each run as steps, with a corner only where the value changes, ending at
// the run's last point.
std::vector<QList<QPointF>> thinSteps(
    const double *x, const double *y, std::size_t count, double from, double to, int columns);

} // namespace quenlar::plot
