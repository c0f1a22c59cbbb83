#pragma once
// What the Frames window plots: the chosen quantities of a series of frames
// as curves over frame number or time, in the order of the axis.

#include "FrameSeries.h"
#include "PlotCurve.h"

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
std::vector<PlotCurve> plotCurves(const telemetry::FrameSeries &series, PlotAxis axis, const std::vector<int> &columns);

} // namespace quenlar
