// The plot's answers to the user: zoom and pan by wheel, mouse and keys,
// and the readout of the value pointed at.
#include "FramePlotView.h"

#include "PlotShared.h"
#include "TimeText.h"
#include "TimeTicks.h"

#include <QGraphicsEllipseItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quenlar::plot {
using namespace detail;
namespace {
// How near (in pixels) the pointer must come to a value to read it out.
constexpr double kHoverReach = 8;
// Two steps in leave 0.64 of the span; one step out widens it to 1.25 times.
constexpr double kWheelZoom = 0.8; // the span after one wheel step in
constexpr double kKeyZoom = 0.5;
constexpr double kKeyPan = 0.1; // of the span
} // namespace

// Scales the distance from `around` to each end, so that value keeps its place on screen: a view
// of 0 to 100 zoomed by 0.8 around 25 becomes 5 to 85, with 25 still a quarter of the way across.
// Near the data's ends setXRange may shift the result.
void PlotView::zoomBy(double factor, double around)
{
    setXRange(around - (around - m_from) * factor, around + (m_to - around) * factor);
}

void PlotView::panBy(double fraction)
{
    const double shift = (m_to - m_from) * fraction;
    setXRange(m_from + shift, m_to + shift);
}

void PlotView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120. Finer devices send fractions, which the power turns into
    // matching small zooms; a negative step gives a factor above 1 and zooms out.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(kWheelZoom, steps), valueAt(event->position().x()));
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // Tested before the zoom case, so Shift with the left button pans. A pan may start anywhere in
    // the view, a zoom only inside the plot.
    const bool pan = event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier));
    if (pan) {
        m_drag = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton && plotRect().contains(pos)) {
        m_drag = Drag::Zoom;
        // Clears the rectangle of the previous drag before the band is shown again.
        m_band->setGeometry(QRect());
        m_band->show();
    } else {
        event->ignore();
        return;
    }
    m_dragStart = pos;
    // Panning is measured from the range at the press, not from the last move, so rounding and
    // limiting at the data's ends do not add up during a drag.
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
            // Subtracted below so the curves follow the pointer: on a plot 800 pixels wide showing
            // 0 to 100, dragging 80 pixels right gives a shift of 10 and asks for -10 to 90.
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
        // Less than 4 pixels of travel counts as a click and leaves the range alone. The smaller x
        // always becomes the left end, so dragging either way works.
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
    // Lets the key zoom in without Shift on layouts where plus and equals share it.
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

// Works in view pixels: each curve's points near the pointer are mapped there, and the nearest
// across all curves wins. When nothing is in reach, both mark and text are cleared.
void PlotView::hoverAt(const QPointF &pos)
{
    const QRectF plot = plotRect();
    if (!plot.adjusted(-kHoverReach, -kHoverReach, kHoverReach, kHoverReach).contains(pos) || plot.width() <= 0
        || plot.height() <= 0) {
        m_hoverMark->hide();
        setHoverText({});
        return;
    }
    // Data units per pixel, used to map both ways and to turn the reach into a span of x.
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
        // Also true for NaN limits; a flat axis would divide by zero in viewY.
        if (!(high > low))
            continue;
        const auto viewY = [&](double y) { return plot.bottom() - (y - low) / (high - low) * plot.height(); };
        const double *x = curve.data.x.data();
        const double *y = curve.data.y.data();
        const std::size_t count = pointCount(curve.data);
        // The real points within reach, found on the whole data.
        const std::size_t first = std::lower_bound(x, x + count, pointerX - kHoverReach * perPixelX) - x;
        // With 0.125 units per pixel the reach is 1 unit, so a pointer at 50 examines only x from
        // 49 to 51.
        const std::size_t last = std::upper_bound(x, x + count, pointerX + kHoverReach * perPixelX) - x;
        for (std::size_t i = first; i < last; ++i) {
            if (std::isnan(y[i]))
                continue;
            const QPointF at(viewX(x[i]), viewY(y[i]));
            const double distance = std::hypot(at.x() - pos.x(), at.y() - pos.y());
            // Strictly less, so a point exactly 8 pixels away is not taken, and on a tie the one
            // found earlier stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &curve;
                bestIndex = i;
                bestPoint = at;
            }
        }
        // A state reads out anywhere along the value it holds.
        if (curve.data.steps && count > 0) {
            // The held value is that of the last point at or before the pointer: with x at 10, 20,
            // 30 and a pointer at 24, `after` is 2 and index 1 is read. Both neighbours must have
            // a value, so nothing is read across a gap or beyond either end. Only the vertical
            // distance counts, and the mark sits at the pointer's x.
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
    // The point is in view coordinates, while the mark is placed in the scene's.
    m_hoverMark->setPos(mapToScene(bestPoint.toPoint()));
    m_hoverMark->show();
    setHoverText(hoverText(*best, bestIndex));
}

QString PlotView::hoverText(const Curve &curve, std::size_t index) const
{
    const PlotCurve &data = curve.data;
    const double y = data.y[index];
    QString value;
    // A level must equal the value exactly to lend its name; otherwise the number and unit are
    // shown.
    for (const auto &[level, name] : data.levels) {
        if (level == y)
            value = name;
    }
    if (value.isEmpty())
        value = valueText(y, data.unit);
    QString text = QStringLiteral("%1: %2").arg(data.name, value);
    const double x = data.x[index];
    if (m_axisKind == PlotAxis::Quantity)
        text += QStringLiteral(", %1: %2").arg(data.xName, valueText(x, data.xUnit));
    if (index < data.frame.size())
        text += tr(", frame %1").arg(data.frame[index]);
    PlotAxis kind = m_axisKind;
    double when = x;
    if (m_axisKind == PlotAxis::Quantity) {
        // Here x is not a time, so the moment comes from the curve's own times; a missing one
        // becomes NaN and the text ends without it.
        kind = data.timeKind;
        when = index < data.time.size() ? data.time[index] : std::nan("");
    }
    if (std::isnan(when))
        return text;
    if (kind == PlotAxis::RecordingTime) {
        text += QStringLiteral(", ") + QString::fromStdString(cw::recordingTimeText(when));
    } else if (kind == PlotAxis::ClockTime) {
        // The date is left out only on a clock axis whose view lies within one day. On a quantity
        // axis the view's limits are not times and cannot be compared, so the date is given.
        const bool withDate = m_axisKind != PlotAxis::ClockTime || !sameDay(m_from, m_to, m_options.localTime);
        text += QStringLiteral(", ") + clockText(when, m_options.localTime, withDate);
    }
    return text;
}

void PlotView::setHoverText(const QString &text)
{
    if (text == m_hoverText)
        return;
    // Stored before the handler runs, so the handler is called only on a change, and viewportEvent
    // sees the current text.
    m_hoverText = text;
    if (m_hoverHandler)
        m_hoverHandler(text);
}

} // namespace quenlar::plot
