// The plot written out: an image at the size and scale chosen, with a title
// naming what it shows; and the module's face of the widget.
#include "FramePlotView.h"

#include "PlotLegend.h"
#include "PlotShared.h"
#include "TimeText.h"
#include "TimeTicks.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlar::plot {
using namespace detail;

// Looks only at the first curve, whose x must ascend for the binary searches below. The text is
// empty when there is no curve, no point, or no point in view.
QString PlotView::rangeText() const
{
    const QString dash = QStringLiteral(" \u2013 ");
    if (m_curves.empty() || pointCount(m_curves.front().data) == 0)
        return {};
    PlotAxis kind = m_axisKind;
    // The first and last frames in view, not the view's margins.
    const std::vector<double> &x = m_curves.front().data.x;
    // Both ends are inclusive. With x at 1, 2, 3, 4 and a view of 1.5 to 3, `first` is at 2 and
    // `last` one past 3, giving 2 to 3. A view of 2.2 to 2.8 holds no point, so the two meet and
    // the text is empty.
    const auto first = std::lower_bound(x.begin(), x.end(), m_from);
    const auto last = std::upper_bound(x.begin(), x.end(), m_to);
    if (first >= last)
        return {};
    double from = *first, to = *(last - 1);
    if (m_axisKind == PlotAxis::Quantity) {
        // The frames' times, whatever their values.
        kind = m_curves.front().data.timeKind;
        // Starts as an inverted range, so if all times are NaN, `from` stays above `to` and the
        // check after the loop returns nothing. The whole curve is scanned here, not just the part
        // in view.
        from = std::numeric_limits<double>::infinity();
        to = -from;
        for (double t : m_curves.front().data.time) {
            if (!std::isnan(t)) {
                from = std::min(from, t);
                to = std::max(to, t);
            }
        }
        if (!(from <= to))
            return {};
    }
    switch (kind) {
    case PlotAxis::ClockTime: {
        const bool local = m_options.localTime;
        const QString first = clockText(from, local, true);
        // The end repeats the date only when it falls on another day than the start.
        const QString last = clockText(to, local, !sameDay(from, to, local));
        // The zone once, at the end.
        return first.left(first.lastIndexOf(QLatin1Char(' '))) + dash + last;
    }
    case PlotAxis::RecordingTime:
        return tr("%1%2%3 of the recording")
            .arg(QString::fromStdString(cw::recordingTimeText(std::max(from, 0.0), cw::Precision::Seconds)), dash,
                QString::fromStdString(cw::recordingTimeText(std::max(to, 0.0), cw::Precision::Seconds)));
    case PlotAxis::FrameNumber:
        return tr("frames %1%2%3").arg(std::ceil(from)).arg(dash).arg(std::floor(to));
    default:
        return {};
    }
}

QByteArray PlotView::exportImage(const QByteArray &format)
{
    return exportImage(PlotExport{format, size(), 1, {}});
}

QByteArray PlotView::exportImage(const PlotExport &spec) const
{
    if (spec.format != "png" && spec.format != "svg")
        return {};
    // A missing or empty size falls back to the widget's own.
    const QSize pixels = spec.size.isValid() && !spec.size.isEmpty() ? spec.size : size();
    // The plot is laid out at the pixel size divided by the scale and then painted up to full
    // size: 1600 x 1200 at scale 2 is laid out as 800 x 600, so text and lines come out twice as
    // large. The floor of 80 x 60 leaves a small image some room for layout.
    const double scale = std::clamp(spec.scale, 0.25, 8.0);
    const QSize logical(std::max(int(std::lround(pixels.width() / scale)), 80),
        std::max(int(std::lround(pixels.height() / scale)), 60));

    // Drawn afresh at its own size, so that what is on screen stays as it is.
    PlotView copy;
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    // Assigned before setCurves runs, so whatever that reads from the options is already this
    // view's.
    copy.m_options = m_options;
    std::vector<PlotCurve> curves;
    for (const Curve &curve : m_curves)
        curves.push_back(curve.data);
    copy.setCurves(std::move(curves), m_axisKind);
    QString title = spec.title;
    // Taken from this view, because the copy does not yet show the same range. A title "Pass"
    // becomes "Pass — frames 1 – 20"; without a title the range stands alone.
    const QString range = rangeText();
    if (!range.isEmpty())
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + range;
    copy.m_legend->setTitle(title);
    copy.resize(logical);
    copy.show();
    // Delivers the events that resizing and showing have queued, so the range, legend and curves
    // below are worked out at the final size. The second call does the same for what those steps
    // queue, before anything is painted.
    QCoreApplication::sendPostedEvents();
    copy.setXRange(m_from, m_to);
    copy.layOutLegend();
    copy.refresh();
    QCoreApplication::sendPostedEvents();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRectF target(QPointF(0, 0), QSizeF(pixels));
    if (spec.format == "png") {
        QImage image(pixels, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, and this format has no transparency.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        copy.render(&painter, target, copy.viewport()->rect());
        painter.end();
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(pixels);
        // Equal to the size, so one drawing unit is one pixel and `target` fits both formats.
        svg.setViewBox(QRect(QPoint(0, 0), pixels));
        svg.setTitle(title.isEmpty() ? tr("Frames") : title);
        // Declared after `svg`, so it is destroyed first at the end of the block; that finishes
        // the document before `bytes` is returned.
        QPainter painter(&svg);
        painter.setRenderHint(QPainter::Antialiasing);
        copy.render(&painter, target, copy.viewport()->rect());
    }
    return bytes;
}

// With a parent, Qt's parent owns the view and may delete it first. The QPointer then turns null,
// which is why the methods below test it before use.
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

QByteArray FramePlotView::exportImage(const PlotExport &spec) const
{
    return m_view ? m_view->exportImage(spec) : QByteArray();
}

void FramePlotView::setOptions(const PlotOptions &options)
{
    if (m_view)
        m_view->setOptions(options);
}

std::pair<double, double> FramePlotView::yRange() const
{
    return m_view ? m_view->yRange() : std::pair<double, double>(0, 1);
}

std::vector<QString> FramePlotView::legendNames() const
{
    return m_view ? m_view->legendNames() : std::vector<QString>();
}

void FramePlotView::setHoverHandler(std::function<void(const QString &)> handler)
{
    if (m_view)
        m_view->setHoverHandler(std::move(handler));
}

std::vector<std::vector<QPointF>> FramePlotView::drawnRuns(int curve) const
{
    return m_view ? m_view->drawnRuns(curve) : std::vector<std::vector<QPointF>>();
}

std::vector<QPointF> FramePlotView::drawnPoints(int curve) const
{
    // Joins the runs in order and drops the breaks between them: runs of two points and one point
    // give three points.
    std::vector<QPointF> points;
    if (m_view) {
        for (const auto &run : m_view->drawnRuns(curve))
            points.insert(points.end(), run.begin(), run.end());
    }
    return points;
}

} // namespace quenlar::plot
