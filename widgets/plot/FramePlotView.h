#pragma once
// The frames plot drawn with Qt Charts: curves of several units on shared
// or separate vertical axes, states as steps, gaps where a frame has no
// value and between passes, over frame number, time (round ticks, UTC or
// local) or another quantity (points), thinned to the size shown, with zoom,
// pan, a hover readout and a Y range of one's own.
// Built into the plot module; the tests link it directly.

#include "PlotModule.h"

#include <QChartView>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QAbstractAxis;
class QLineSeries;
class QRubberBand;
class QValueAxis;
class QGraphicsEllipseItem;
class QCategoryAxis;

namespace quenlar::plot {

class PlotLegend;

// The widget, holding the curves and everything drawn from them.
class PlotView : public QChartView {
    Q_OBJECT
public:
    explicit PlotView(QWidget *parent = nullptr);
    ~PlotView() override;

    void setCurves(std::vector<PlotCurve> curves, PlotAxis axis);
    void setOptions(const PlotOptions &options);
    const PlotOptions &options() const { return m_options; }
    void resetZoom();
    // The range of the axis a Y range of one's own applies to.
    std::pair<double, double> yRange() const;
    // The horizontal range shown, kept within the data's and no narrower
    // than a few frames or seconds.
    void setXRange(double from, double to);
    std::pair<double, double> xRange() const { return {m_from, m_to}; }
    std::pair<double, double> fullXRange() const { return {m_fullFrom, m_fullTo}; }

    QByteArray exportImage(const QByteArray &format);
    QByteArray exportImage(const PlotExport &spec) const;
    // What the plot shows across: "2023-03-02 10:15:01 – 10:25:58 UTC", "frames 1 – 20".
    QString rangeText() const;
    // The legend's names, and the widest step in x a line is drawn across.
    std::vector<QString> legendNames() const;
    double gap() const { return m_gap; }
    void setHoverHandler(std::function<void(const QString &)> handler) { m_hoverHandler = std::move(handler); }

    // What curve `curve`'s series hold: each unbroken run of the curve (a
    // lone point is a run of one), in order.
    std::vector<std::vector<QPointF>> drawnRuns(int curve) const;
    // The vertical axis curve `curve` is drawn against.
    QValueAxis *verticalAxis(int curve) const;
    QAbstractAxis *horizontalAxis() const { return m_xAxis; }
    // Where point `index` of curve `curve` lies in the view, as Qt Charts
    // maps it.
    QPointF positionOf(int curve, std::size_t index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Curve {
        PlotCurve data;
        QColor color;
        int axis = 0;
        // The unbroken runs, the first carrying the legend's entry; lone
        // points go to `dots`, drawn as points without a line.
        std::vector<QLineSeries *> runs;
        QLineSeries *dots = nullptr;
    };
    struct Axis {
        QValueAxis *axis = nullptr;
        bool fixed = false; // a state's named levels: the range stays
    };

    void clear();
    QLineSeries *addSeries(Curve &curve, bool legend);
    void makeVerticalAxes(std::vector<PlotCurve> &curves);
    void layOutLegend();
    // The axis a Y range of one's own applies to, -1 when none may take it.
    int ownRangeAxis() const;
    void refresh();
    void drawScatter(int columns, int rows);
    void fitAxes(const std::vector<std::pair<double, double>> &ranges);
    void updateHorizontalAxis(int plotWidth);
    QRectF plotRect() const;
    double valueAt(double viewX) const;
    void zoomBy(double factor, double aroundValue);
    void panBy(double fraction);
    void hoverAt(const QPointF &pos);
    void setHoverText(const QString &text);
    QString hoverText(const Curve &curve, std::size_t index) const;

    std::vector<Curve> m_curves;
    std::vector<Axis> m_axes;
    PlotAxis m_axisKind = PlotAxis::FrameNumber;
    PlotOptions m_options;
    QAbstractAxis *m_xAxis = nullptr;
    // A step in time wider than this is a gap between passes: no line across it.
    double m_gap = 0;
    std::unique_ptr<PlotLegend> m_legend;
    QString m_title;
    double m_fullFrom = 0, m_fullTo = 1;
    double m_from = 0, m_to = 1;

    std::function<void(const QString &)> m_hoverHandler;
    QString m_hoverText;
    QGraphicsEllipseItem *m_hoverMark = nullptr;
    bool m_pointerInside = false;
    QPointF m_pointer;

    // Dragging: a range to zoom to, or the plot to pan.
    enum class Drag { None, Zoom, Pan } m_drag = Drag::None;
    QPointF m_dragStart;
    std::pair<double, double> m_dragRange;
    QRubberBand *m_band = nullptr;
};

// The module's face of the widget.
class FramePlotView : public FramePlot {
public:
    explicit FramePlotView(QWidget *parent);
    ~FramePlotView() override;
    QWidget *widget() override;
    void setCurves(std::vector<PlotCurve> curves, PlotAxis axis) override;
    void setOptions(const PlotOptions &options) override;
    std::pair<double, double> yRange() const override;
    void resetZoom() override;
    QByteArray exportImage(const QByteArray &format) const override;
    QByteArray exportImage(const PlotExport &spec) const override;
    std::vector<QString> legendNames() const override;
    void setHoverHandler(std::function<void(const QString &)> handler) override;
    std::vector<QPointF> drawnPoints(int curve) const override;
    std::vector<std::vector<QPointF>> drawnRuns(int curve) const override;

    PlotView *view() const { return m_view; }

private:
    QPointer<PlotView> m_view;
};

} // namespace quenlar::plot
