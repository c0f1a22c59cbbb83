#pragma once
// What the Frames window plots: the chosen quantities of a series of frames
// as curves over frame number, time or another quantity, in the order of the
// axis.

#include "FrameSeries.h"
#include "PlotCurve.h"

#include <QString>
#include <vector>

namespace quenlar {

// The column plotted when the window first opens: the power supply's voltage.
int firstPlottedColumn();

// Whether any frame tells its time (else only frame numbers can be plotted).
bool anyTimed(const telemetry::FrameSeries &series);

// The axis a plot over time takes: the kind of time the first timed frame
// has (frames timed otherwise are left out); frame numbers when none is.
PlotAxis timeAxis(const telemetry::FrameSeries &series);

// The curves of `columns` (indexes into telemetry::frameColumns()) over
// `axis`: by number, or by time when a file's records are not in time order.
// Over PlotAxis::Quantity, x is column `xColumn`'s value and the frames
// without one are left out.
std::vector<PlotCurve> plotCurves(
    const telemetry::FrameSeries &series, PlotAxis axis, const std::vector<int> &columns, int xColumn = -1);

// The frames a plot over `axis` leaves out for want of its kind of time, as
// the user is told it: "10 of 20 frames have no clock time and are not
// plotted"; empty when none is.
QString untimedNote(const telemetry::FrameSeries &series, PlotAxis axis);

} // namespace quenlar
