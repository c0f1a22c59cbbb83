#pragma once
// The door to the frames plot: it is drawn with Qt Charts (and exported with
// Qt SVG), which the program must not load at start-up, so it lives in a
// module loaded on first use (see LazyModule.h). The Frames window shares
// only this header with it.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace quenlar {

// What the horizontal axis counts.
enum class PlotAxis {
    FrameNumber,   // 1, 2, 3, ...
    RecordingTime, // seconds from the start of a recording
    ClockTime,     // milliseconds since 1970-01-01 UTC, shown in local time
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
