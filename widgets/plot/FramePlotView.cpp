#include "FramePlotView.h"

#include "Thinning.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsEllipseItem>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlar::plot {
namespace {

// Distinct on white and to most colour-blind eyes (the Tableau 10 colours).
const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
    QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
constexpr qreal kLineWidth = 1.5;
// A curve with more points than half the columns is drawn with hairlines:
// wider lines are stroked as outlines, three times as slow to draw.
constexpr qreal kDenseLineWidth = 1;
// How near (in pixels) the pointer must come to a value to read it out.
constexpr double kHoverReach = 8;
// Beyond this many unbroken runs in view (a curve with a gap every few
// frames), the rest are drawn as points: a series per run would cost more
// than the drawing itself.
constexpr std::size_t kMostRuns = 400;
constexpr double kWheelZoom = 0.8; // the span after one wheel step in
constexpr double kKeyZoom = 0.5;
constexpr double kKeyPan = 0.1; // of the span

std::size_t pointCount(const PlotCurve &curve)
{
    return std::min(curve.x.size(), curve.y.size());
}

QString legendName(const PlotCurve &curve)
{
    return curve.unit.isEmpty() ? curve.name : QStringLiteral("%1 (%2)").arg(curve.name, curve.unit);
}

// 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double niceStep(double rough)
{
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double mantissa = rough / power;
    const double nice = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 2.5 ? 2.5 : mantissa <= 5 ? 5 : 10;
    return nice * power;
}

// The printf format that shows every tick of `step` apart exactly.
QString labelFormat(double step)
{
    int decimals = 0;
    while (decimals < 6) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled)
            break;
        ++decimals;
    }
    return QStringLiteral("%.%1f").arg(decimals);
}

// A range of round numbers around [low, high] with about one tick every
// 60 pixels of `length`.
void setRoundRange(QValueAxis *axis, double low, double high, int length)
{
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    if (high - low <= 1e-9 * std::max(1.0, std::fabs(low))) {
        const double pad = std::max(std::fabs(low) * 0.05, 0.5);
        low -= pad;
        high += pad;
    }
    const int ticks = std::clamp(length / 60, 3, 10);
    const double step = niceStep((high - low) / ticks);
    const double from = std::floor(low / step) * step;
    const double to = std::ceil(high / step) * step;
    axis->setRange(from, to);
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(int(std::lround((to - from) / step)) + 1);
    axis->setLabelFormat(labelFormat(step));
}

bool sameLocalDay(double fromMs, double toMs)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(fromMs)).date() == QDateTime::fromMSecsSinceEpoch(qint64(toMs)).date();
}

} // namespace

PlotView::PlotView(QWidget *parent)
    : QChartView(new QChart, parent)
{
    QChart *plot = chart();
    plot->setTheme(QChart::ChartThemeLight);
    plot->setAnimationOptions(QChart::NoAnimation);
    plot->setBackgroundRoundness(0);
    plot->setMargins(QMargins(6, 4, 6, 4));
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    plot->legend()->setAlignment(Qt::AlignTop);
    plot->legend()->setShowToolTips(true); // names cut short show whole
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setToolTip(tr("Wheel or +/−: zoom in and out. Drag: zoom to a range.\n"
                  "Shift+drag, middle button drag or ←/→: pan. Home: the whole range."));

    m_hoverMark = new QGraphicsEllipseItem(-4.5, -4.5, 9, 9);
    m_hoverMark->setZValue(1000);
    m_hoverMark->setBrush(Qt::white);
    m_hoverMark->hide();
    scene()->addItem(m_hoverMark);
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
}

PlotView::~PlotView() = default;

void PlotView::clear()
{
    QChart *plot = chart();
    plot->removeAllSeries();
    for (QAbstractAxis *axis : plot->axes()) {
        plot->removeAxis(axis);
        delete axis;
    }
    m_curves.clear();
    m_axes.clear();
    m_xAxis = nullptr;
}

QLineSeries *PlotView::addSeries(Curve &curve, bool legend)
{
    auto *series = new QLineSeries;
    series->setName(legendName(curve.data));
    chart()->addSeries(series);
    series->attachAxis(m_xAxis);
    series->attachAxis(m_axes[std::size_t(curve.axis)].axis);
    // After addSeries: the theme sets its own pen there.
    series->setPen(QPen(curve.color, kLineWidth));
    if (!legend) {
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            marker->setVisible(false);
    }
    return series;
}

void PlotView::setCurves(std::vector<PlotCurve> curves, PlotAxis axis)
{
    clear();
    m_axisKind = axis;
    QChart *plot = chart();

    if (axis == PlotAxis::ClockTime) {
        m_xAxis = new QDateTimeAxis;
    } else {
        auto *values = new QValueAxis;
        values->setTitleText(axis == PlotAxis::FrameNumber ? tr("Frame") : tr("Time in recording (s)"));
        m_xAxis = values;
    }
    plot->addAxis(m_xAxis, Qt::AlignBottom);

    // Curves of one unit share an axis; each state has one of its own.
    std::vector<QString> axisUnits;
    std::vector<int> axisCurves;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Curve curve;
        curve.data = std::move(curves[i]);
        curve.color = kColours[i % std::size(kColours)];
        int shared = -1;
        for (std::size_t a = 0; a < m_axes.size() && !curve.data.steps; ++a) {
            if (!m_axes[a].fixed && axisCurves[a] >= 0 && !m_curves[std::size_t(axisCurves[a])].data.steps
                && axisUnits[a] == curve.data.unit)
                shared = int(a);
        }
        if (shared >= 0) {
            curve.axis = shared;
            // An axis of several curves keeps the neutral colour.
            QValueAxis *valueAxis = m_axes[std::size_t(shared)].axis;
            valueAxis->setLabelsColor(QColor(0x40, 0x40, 0x40));
            valueAxis->setTitleBrush(QColor(0x40, 0x40, 0x40));
            valueAxis->setLinePenColor(QColor(0x80, 0x80, 0x80));
        } else {
            Axis made;
            const PlotCurve &data = curve.data;
            if (data.steps && !data.levels.empty()) {
                auto *levels = new QCategoryAxis;
                levels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
                auto sorted = data.levels;
                std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
                double low = sorted.front().first, high = sorted.back().first;
                for (std::size_t k = 0; k < pointCount(data); ++k) {
                    if (!std::isnan(data.y[k])) {
                        low = std::min(low, data.y[k]);
                        high = std::max(high, data.y[k]);
                    }
                }
                levels->setStartValue(low - 0.5);
                for (const auto &[value, name] : sorted) {
                    // Category axes know their levels by name: one each.
                    if (!levels->categoriesLabels().contains(name))
                        levels->append(name, value);
                }
                levels->setRange(low - 0.5, high + 0.5);
                made.axis = levels;
                made.fixed = true;
            } else {
                made.axis = new QValueAxis;
            }
            made.axis->setTitleText(data.unit.isEmpty() && data.steps ? data.name : data.unit);
            made.axis->setLabelsColor(curve.color.darker(130));
            made.axis->setTitleBrush(curve.color.darker(130));
            made.axis->setLinePenColor(curve.color);
            made.axis->setGridLineVisible(m_axes.empty());
            plot->addAxis(made.axis, m_axes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            curve.axis = int(m_axes.size());
            m_axes.push_back(made);
            axisUnits.push_back(data.unit);
            axisCurves.push_back(int(i));
        }
        m_curves.push_back(std::move(curve));
    }
    for (Curve &curve : m_curves) {
        curve.runs.push_back(addSeries(curve, true));
        curve.dots = addSeries(curve, false);
        QPen dotPen(curve.color, kLineWidth, Qt::NoPen);
        curve.dots->setPen(dotPen);
        curve.dots->setPointsVisible(true);
    }

    // The whole range of every curve's frames.
    double from = std::numeric_limits<double>::infinity(), to = -from;
    for (const Curve &curve : m_curves) {
        if (pointCount(curve.data) > 0) {
            from = std::min(from, curve.data.x.front());
            to = std::max(to, curve.data.x[pointCount(curve.data) - 1]);
        }
    }
    if (!(from <= to)) {
        from = 0;
        to = 1;
    }
    if (to - from <= 0) {
        const double pad = m_axisKind == PlotAxis::ClockTime ? 30000 : 1;
        from -= pad;
        to += pad;
    }
    m_fullFrom = m_from = from;
    m_fullTo = m_to = to;
    refresh();
}

void PlotView::resetZoom()
{
    setXRange(m_fullFrom, m_fullTo);
}

void PlotView::setXRange(double from, double to)
{
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to))
        return;
    const double full = m_fullTo - m_fullFrom;
    const double narrowest = m_axisKind == PlotAxis::FrameNumber ? 4 : m_axisKind == PlotAxis::RecordingTime ? 2 : 2000;
    const double span = std::clamp(to - from, std::min(narrowest, full), full);
    const double centre = (from + to) / 2;
    from = std::clamp(centre - span / 2, m_fullFrom, m_fullTo - span);
    to = from + span;
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    refresh();
}

void PlotView::refresh()
{
    // Columns by the view's width: a little finer than the plot's pixels.
    const int columns = std::max(viewport()->width(), 100);
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> ranges(m_axes.size(), {inf, -inf});
    struct Thinned {
        std::vector<QList<QPointF>> runs;
        QList<QPointF> dots;
    };
    std::vector<Thinned> thinned(m_curves.size());
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        const PlotCurve &data = m_curves[c].data;
        const auto thin = data.steps ? thinSteps : thinLine;
        auto &range = ranges[std::size_t(m_curves[c].axis)];
        for (QList<QPointF> &run : thin(data.x.data(), data.y.data(), pointCount(data), m_from, m_to, columns)) {
            for (const QPointF &point : run) {
                range.first = std::min(range.first, point.y());
                range.second = std::max(range.second, point.y());
            }
            if (run.size() == 1 || thinned[c].runs.size() >= kMostRuns)
                thinned[c].dots.append(run);
            else
                thinned[c].runs.push_back(std::move(run));
        }
    }
    // Each series works out its drawing again whenever its points or its
    // axes change: emptied first, so that it does so once, for its new points.
    for (Curve &curve : m_curves) {
        for (QLineSeries *series : curve.runs) {
            if (series->count() > 0)
                series->clear();
        }
        if (curve.dots->count() > 0)
            curve.dots->clear();
    }
    // The value axes follow what is in view; a state's levels stay.
    for (std::size_t a = 0; a < m_axes.size(); ++a) {
        if (!m_axes[a].fixed)
            setRoundRange(m_axes[a].axis, ranges[a].first, ranges[a].second, viewport()->height());
    }
    updateHorizontalAxis(viewport()->width());
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        Curve &curve = m_curves[c];
        qsizetype points = 0;
        for (const QList<QPointF> &run : thinned[c].runs)
            points += run.size();
        const QPen pen(curve.color, points > columns / 2 ? kDenseLineWidth : kLineWidth);
        for (std::size_t r = 0; r < thinned[c].runs.size(); ++r) {
            if (r == curve.runs.size())
                curve.runs.push_back(addSeries(curve, false));
            if (curve.runs[r]->pen() != pen)
                curve.runs[r]->setPen(pen);
            curve.runs[r]->replace(thinned[c].runs[r]);
        }
        if (!thinned[c].dots.isEmpty())
            curve.dots->replace(thinned[c].dots);
    }

    if (m_pointerInside)
        hoverAt(m_pointer);
    else
        setHoverText({});
}

void PlotView::updateHorizontalAxis(int plotWidth)
{
    if (auto *values = qobject_cast<QValueAxis *>(m_xAxis)) {
        values->setRange(m_from, m_to);
        const int ticks = std::clamp(plotWidth / 110, 2, 16);
        double step = niceStep((m_to - m_from) / ticks);
        if (m_axisKind == PlotAxis::FrameNumber)
            step = std::max(step, 1.0);
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        values->setTickInterval(step);
        values->setLabelFormat(labelFormat(step));
    } else if (auto *clock = qobject_cast<QDateTimeAxis *>(m_xAxis)) {
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(m_from)));
        const QDateTime to = QDateTime::fromMSecsSinceEpoch(qint64(std::ceil(m_to)));
        clock->setRange(from, to);
        const double span = m_to - m_from;
        QString format;
        int labelWidth = 90;
        if (sameLocalDay(m_from, m_to)) {
            format = span < 20 * 60000.0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
            clock->setTitleText(tr("Local time, %1").arg(QLocale().toString(from.date(), QLocale::ShortFormat)));
        } else {
            if (span > 20 * 86400000.0) {
                format = QStringLiteral("yyyy-MM-dd");
            } else {
                format = QStringLiteral("yyyy-MM-dd HH:mm");
                labelWidth = 150;
            }
            clock->setTitleText(tr("Local time"));
        }
        clock->setFormat(format);
        clock->setTickCount(std::clamp(plotWidth / labelWidth, 2, 12) + 1);
    }
}

QRectF PlotView::plotRect() const
{
    const QRectF scene = chart()->mapRectToScene(chart()->plotArea());
    return viewportTransform().mapRect(scene);
}

double PlotView::valueAt(double viewX) const
{
    const QRectF plot = plotRect();
    if (plot.width() <= 0)
        return (m_from + m_to) / 2;
    return m_from + (viewX - plot.left()) / plot.width() * (m_to - m_from);
}

QPointF PlotView::positionOf(int curve, std::size_t index) const
{
    const Curve &drawn = m_curves.at(std::size_t(curve));
    const QPointF value(drawn.data.x.at(index), drawn.data.y.at(index));
    const QPointF inChart = chart()->mapToPosition(value, drawn.runs.front());
    return viewportTransform().map(chart()->mapToScene(inChart));
}

QValueAxis *PlotView::verticalAxis(int curve) const
{
    return m_axes.at(std::size_t(m_curves.at(std::size_t(curve)).axis)).axis;
}

std::vector<std::vector<QPointF>> PlotView::drawnRuns(int curve) const
{
    const Curve &drawn = m_curves.at(std::size_t(curve));
    std::vector<std::vector<QPointF>> runs;
    for (const QLineSeries *series : drawn.runs) {
        if (series->count() > 0) {
            const QList<QPointF> points = series->points();
            runs.emplace_back(points.begin(), points.end());
        }
    }
    for (const QPointF &point : drawn.dots->points())
        runs.push_back({point});
    std::stable_sort(
        runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.front().x() < b.front().x(); });
    return runs;
}

void PlotView::zoomBy(double factor, double around)
{
    setXRange(around - (around - m_from) * factor, around + (m_to - around) * factor);
}

void PlotView::panBy(double fraction)
{
    const double shift = (m_to - m_from) * fraction;
    setXRange(m_from + shift, m_to + shift);
}

void PlotView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    if (!m_curves.empty())
        refresh();
}

void PlotView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(kWheelZoom, steps), valueAt(event->position().x()));
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const bool pan = event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier));
    if (pan) {
        m_drag = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton && plotRect().contains(pos)) {
        m_drag = Drag::Zoom;
        m_band->setGeometry(QRect());
        m_band->show();
    } else {
        event->ignore();
        return;
    }
    m_dragStart = pos;
    m_dragRange = {m_from, m_to};
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void PlotView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    m_pointerInside = true;
    m_pointer = pos;
    if (m_drag == Drag::Pan) {
        const QRectF plot = plotRect();
        if (plot.width() > 0) {
            const double shift = (pos.x() - m_dragStart.x()) / plot.width() * (m_dragRange.second - m_dragRange.first);
            setXRange(m_dragRange.first - shift, m_dragRange.second - shift);
        }
    } else if (m_drag == Drag::Zoom) {
        const QRectF plot = plotRect();
        const double x = std::clamp(pos.x(), plot.left(), plot.right());
        m_band->setGeometry(QRectF(
            QPointF(std::min(x, m_dragStart.x()), plot.top()), QPointF(std::max(x, m_dragStart.x()), plot.bottom()))
                                .toRect());
    } else {
        hoverAt(pos);
    }
    event->accept();
}

void PlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Zoom) {
        m_band->hide();
        const QRectF plot = plotRect();
        const double x = std::clamp(event->position().x(), plot.left(), plot.right());
        if (std::fabs(x - m_dragStart.x()) >= 4)
            setXRange(valueAt(std::min(x, m_dragStart.x())), valueAt(std::max(x, m_dragStart.x())));
    } else if (m_drag == Drag::Pan) {
        unsetCursor();
    }
    m_drag = Drag::None;
    event->accept();
}

void PlotView::keyPressEvent(QKeyEvent *event)
{
    const double centre = (m_from + m_to) / 2;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kKeyZoom, centre);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kKeyZoom, centre);
        break;
    case Qt::Key_Left:
        panBy(-kKeyPan);
        break;
    case Qt::Key_Right:
        panBy(kKeyPan);
        break;
    case Qt::Key_Home:
        resetZoom();
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PlotView::leaveEvent(QEvent *event)
{
    m_pointerInside = false;
    m_hoverMark->hide();
    setHoverText({});
    QChartView::leaveEvent(event);
}

bool PlotView::viewportEvent(QEvent *event)
{
    // The help would hide the value being read out.
    if (event->type() == QEvent::ToolTip && !m_hoverText.isEmpty())
        return true;
    return QChartView::viewportEvent(event);
}

void PlotView::hoverAt(const QPointF &pos)
{
    const QRectF plot = plotRect();
    if (!plot.adjusted(-kHoverReach, -kHoverReach, kHoverReach, kHoverReach).contains(pos) || plot.width() <= 0
        || plot.height() <= 0) {
        m_hoverMark->hide();
        setHoverText({});
        return;
    }
    const double perPixelX = (m_to - m_from) / plot.width();
    const double pointerX = m_from + (pos.x() - plot.left()) * perPixelX;
    const auto viewX = [&](double x) { return plot.left() + (x - m_from) / perPixelX; };

    const Curve *best = nullptr;
    std::size_t bestIndex = 0;
    double bestDistance = kHoverReach;
    QPointF bestPoint;
    for (const Curve &curve : m_curves) {
        const QValueAxis *axis = m_axes[std::size_t(curve.axis)].axis;
        const double low = axis->min(), high = axis->max();
        if (!(high > low))
            continue;
        const auto viewY = [&](double y) { return plot.bottom() - (y - low) / (high - low) * plot.height(); };
        const double *x = curve.data.x.data();
        const double *y = curve.data.y.data();
        const std::size_t count = pointCount(curve.data);
        // The real points within reach, found on the whole data.
        const std::size_t first = std::lower_bound(x, x + count, pointerX - kHoverReach * perPixelX) - x;
        const std::size_t last = std::upper_bound(x, x + count, pointerX + kHoverReach * perPixelX) - x;
        for (std::size_t i = first; i < last; ++i) {
            if (std::isnan(y[i]))
                continue;
            const QPointF at(viewX(x[i]), viewY(y[i]));
            const double distance = std::hypot(at.x() - pos.x(), at.y() - pos.y());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &curve;
                bestIndex = i;
                bestPoint = at;
            }
        }
        // A state reads out anywhere along the value it holds.
        if (curve.data.steps && count > 0) {
            const std::size_t after = std::upper_bound(x, x + count, pointerX) - x;
            if (after > 0 && after < count && !std::isnan(y[after - 1]) && !std::isnan(y[after])) {
                const double distance = std::fabs(viewY(y[after - 1]) - pos.y());
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = &curve;
                    bestIndex = after - 1;
                    bestPoint = QPointF(pos.x(), viewY(y[after - 1]));
                }
            }
        }
    }
    if (!best) {
        m_hoverMark->hide();
        setHoverText({});
        return;
    }
    m_hoverMark->setPen(QPen(best->color, 2));
    m_hoverMark->setPos(mapToScene(bestPoint.toPoint()));
    m_hoverMark->show();
    setHoverText(hoverText(*best, bestIndex));
}

QString PlotView::hoverText(const Curve &curve, std::size_t index) const
{
    const PlotCurve &data = curve.data;
    const double y = data.y[index];
    QString value;
    for (const auto &[level, name] : data.levels) {
        if (level == y)
            value = name;
    }
    if (value.isEmpty()) {
        value = QString::number(y, 'f', 2);
        if (!data.unit.isEmpty())
            value += QLatin1Char(' ') + data.unit;
    }
    QString text = QStringLiteral("%1: %2").arg(data.name, value);
    if (index < data.frame.size())
        text += tr(", frame %1").arg(data.frame[index]);
    const double x = data.x[index];
    if (m_axisKind == PlotAxis::RecordingTime) {
        text += QStringLiteral(", %1 s").arg(QString::number(x, 'f', 1));
    } else if (m_axisKind == PlotAxis::ClockTime) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(x)));
        text += QStringLiteral(", ")
            + when.toString(
                sameLocalDay(m_from, m_to) ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return text;
}

void PlotView::setHoverText(const QString &text)
{
    if (text == m_hoverText)
        return;
    m_hoverText = text;
    if (m_hoverHandler)
        m_hoverHandler(text);
}

QByteArray PlotView::exportImage(const QByteArray &format)
{
    const bool marked = m_hoverMark->isVisible();
    m_hoverMark->hide();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == "png") {
        grab().save(&buffer, "PNG");
    } else if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size());
        svg.setViewBox(rect());
        svg.setTitle(tr("Frames"));
        QPainter painter(&svg);
        painter.setRenderHint(QPainter::Antialiasing);
        render(&painter);
    }
    m_hoverMark->setVisible(marked);
    return bytes;
}

FramePlotView::FramePlotView(QWidget *parent)
    : m_view(new PlotView(parent))
{
}

FramePlotView::~FramePlotView()
{
    // Never placed: nobody else owns it.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget *FramePlotView::widget()
{
    return m_view;
}

void FramePlotView::setCurves(std::vector<PlotCurve> curves, PlotAxis axis)
{
    if (m_view)
        m_view->setCurves(std::move(curves), axis);
}

void FramePlotView::resetZoom()
{
    if (m_view)
        m_view->resetZoom();
}

QByteArray FramePlotView::exportImage(const QByteArray &format) const
{
    return m_view ? m_view->exportImage(format) : QByteArray();
}

void FramePlotView::setHoverHandler(std::function<void(const QString &)> handler)
{
    if (m_view)
        m_view->setHoverHandler(std::move(handler));
}

std::vector<QPointF> FramePlotView::drawnPoints(int curve) const
{
    std::vector<QPointF> points;
    if (m_view) {
        for (const auto &run : m_view->drawnRuns(curve))
            points.insert(points.end(), run.begin(), run.end());
    }
    return points;
}

} // namespace quenlar::plot
