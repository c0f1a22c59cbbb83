#pragma once
// The door to the frames plot: it is drawn with Qt Charts (and exported with
// Qt SVG), which the program must not load at start-up, so it lives in a
// module loaded on first use (see LazyModule.h). The Frames window shares
// only this header, and the curves it draws (PlotCurve.h), with it.

#include "PlotCurve.h"

#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace quenlar {

// An exported plot: its file's form ("png" or "svg"), its size in pixels,
// how much larger than on screen its texts and lines are drawn, and the
// title written above it (the time range shown is added to it).
struct PlotExport {
    QByteArray format = "png";
    QSize size; // empty: the size shown
    double scale = 1;
    QString title;
};

class FramePlot {
public:
    virtual ~FramePlot() = default;
    // The plot's widget, owned by the caller's layout once placed.
    virtual QWidget *widget() = 0;
    // Replaces what is drawn; the whole range shows.
    virtual void setCurves(std::vector<PlotCurve> curves, PlotAxis axis) = 0;
    // Back to the whole range after zooming or panning.
    virtual void resetZoom() = 0;
    // How it is drawn (lines or points, the clock, a Y range of one's own);
    // kept for the curves to come, the zoom stays.
    virtual void setOptions(const PlotOptions &options) = 0;
    // The range the first quantity's axis shows now.
    virtual std::pair<double, double> yRange() const = 0;
    // The plot as an image file's bytes: "png" or "svg", at the size shown.
    virtual QByteArray exportImage(const QByteArray &format) const = 0;
    // The plot as an image file's bytes as `spec` says; empty for a form it cannot write.
    virtual QByteArray exportImage(const PlotExport &spec) const = 0;
    // The names of the curves as the legend shows them, in order.
    virtual std::vector<QString> legendNames() const = 0;
    // Called with a text such as "Temperature of 10m Tx: 21.50 Deg C, frame
    // 17, 12:03:05" while the pointer rests on a value, empty when it leaves.
    virtual void setHoverHandler(std::function<void(const QString &)> handler) = 0;
    // The points each curve's drawn series hold now (after thinning to the
    // width shown, so at most a few per pixel), for tests and the benchmark.
    virtual std::vector<QPointF> drawnPoints(int curve) const = 0;
    // The same as unbroken runs, in order: a line is drawn along each, none between.
    virtual std::vector<std::vector<QPointF>> drawnRuns(int curve) const = 0;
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
