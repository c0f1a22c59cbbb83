#pragma once
// The door to the frames plot: it is drawn with Qt Charts (and exported with
// Qt SVG), which the program must not load at start-up, so it lives in a
// module loaded on first use (see LazyModule.h). The Frames window shares
// only this header, and the curves it draws (PlotCurve.h), with it.

#include "PlotCurve.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace quenlar {

class FramePlot {
public:
    virtual ~FramePlot() = default;
    // The plot's widget, owned by the caller's layout once placed.
    virtual QWidget *widget() = 0;
    // Replaces what is drawn; the whole range shows.
    virtual void setCurves(std::vector<PlotCurve> curves, PlotAxis axis) = 0;
    // Back to the whole range after zooming or panning.
    virtual void resetZoom() = 0;
    // The plot as an image file's bytes: "png" or "svg", at the size shown.
    virtual QByteArray exportImage(const QByteArray &format) const = 0;
    // Called with a text such as "Temperature of 10m Tx: 21.50 Deg C, frame
    // 17, 12:03:05" while the pointer rests on a value, empty when it leaves.
    virtual void setHoverHandler(std::function<void(const QString &)> handler) = 0;
    // The points each curve's drawn series hold now (after thinning to the
    // width shown, so at most a few per pixel), for tests and the benchmark.
    virtual std::vector<QPointF> drawnPoints(int curve) const = 0;
};

class PlotModule {
public:
    virtual ~PlotModule() = default;
    virtual std::unique_ptr<FramePlot> makePlot(QWidget *parent) = 0;
};

// The module's one exported symbol, a function that returns its PlotModule.
#define QUENLAR_PLOT_MODULE_ENTRY "quenlarPlotModule"

// Loads the module on the first call; null, with the reason in whyNot, when
// it cannot be loaded.
PlotModule *plotModule(QString *whyNot);

} // namespace quenlar
