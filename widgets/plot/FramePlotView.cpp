/*
 * Draws curves in a Qt Charts view as lines, as points or as a scatter of one quantity over
 * another, with axes that refit themselves to what is in view. setCurves builds the axes and
 * series and sets the full range across. After that, zooming, new options and resizing all end in
 * refresh, which thins the data to the view's width, fits the axes and refills the series. The
 * curves keep their whole data in m_curves, while the series hold just the thinned points. An Axis
 * is found by a curve's index into m_axes, so the axes must stand before any series is added.
 */
#include "FramePlotView.h"

#include "PlotLegend.h"
#include "PlotShared.h"
#include "Thinning.h"
#include "TimeText.h"
#include "TimeTicks.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsEllipseItem>
#include <QGraphicsLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QTimeZone>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlar::plot {
using namespace detail;
namespace {

// Distinct on white and to most colour-blind eyes (the Tableau 10 colours).
const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
    QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
constexpr qreal kLineWidth = 1.5;
// A curve with more points than half the columns is drawn with hairlines:
// wider lines are stroked as outlines, three times as slow to draw.
constexpr qreal kDenseLineWidth = 1;
// Beyond this many unbroken runs in view (a curve with a gap every few
// frames), the rest are drawn as points: a series per run would cost more
// than the drawing itself.
constexpr std::size_t kMostRuns = 400;
// A step in time this many frame periods wide parts two passes.
constexpr double kGapPeriods = 3;
constexpr qreal kMarkerSize = 5;

// 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double niceStep(double rough)
{
    // Written as a negation so that NaN is caught along with zero and negative values, none of
    // which has a usable logarithm.
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    // For 23 the power is 10 and the mantissa 2.3, which goes up to 2.5 and gives 25; for 0.7 the
    // power is 0.1 and the mantissa 7, which gives 1.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double mantissa = rough / power;
    const double nice = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 2.5 ? 2.5 : mantissa <= 5 ? 5 : 10;
    return nice * power;
}

// The printf format that shows every tick of `step` apart exactly.
QString labelFormat(double step)
{
    // Decimals are added until the step is whole when scaled: 0.25 becomes 2.5, then 25, so the
    // format is "%.2f", and 50 gives "%.0f". The tolerance is relative, to absorb rounding in the
    // powers of ten, and six decimals is the limit.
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
    // An axis with no point in view arrives as (infinity, -infinity) and gets 0 to 1; NaN ends up
    // here too.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // A flat curve has no height to divide into steps, so it is padded by 5% of its value or by
    // 0.5, whichever is more: 100 becomes 95 to 105.
    if (high - low <= 1e-9 * std::max(1.0, std::fabs(low))) {
        const double pad = std::max(std::fabs(low) * 0.05, 0.5);
        low -= pad;
        high += pad;
    }
    // With 3 to 47 over 300 pixels this asks for 5 ticks, a rough step of 8.8 becomes 10, and the
    // axis runs from 0 to 50 with 6 ticks.
    const int ticks = std::clamp(length / 60, 3, 10);
    const double step = niceStep((high - low) / ticks);
    const double from = std::floor(low / step) * step;
    const double to = std::ceil(high / step) * step;
    axis->setRange(from, to);
    // setOwnRange leaves the same axis on dynamic ticks, so the type has to be set back here for
    // the tick count to apply.
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(int(std::lround((to - from) / step)) + 1);
    axis->setLabelFormat(labelFormat(step));
}

// The widest step between frames a line is drawn across: a few frame
// periods (the median step) over time; none over frame number, where every
// frame follows the last.
double gapOf(const std::vector<double> &x, PlotAxis axis)
{
    // Infinity means that no step is wide enough to break a line.
    if (axis != PlotAxis::ClockTime && axis != PlotAxis::RecordingTime)
        return std::numeric_limits<double>::infinity();
    std::vector<double> steps;
    steps.reserve(x.size());
    // Repeated or backward x values are left out, as they would pull the median towards zero.
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i] > x[i - 1])
            steps.push_back(x[i] - x[i - 1]);
    }
    if (steps.empty())
        return std::numeric_limits<double>::infinity();
    // The median is not moved by the gaps themselves: steps of 1, 1, 1 and 60 give 1, and so a
    // widest step of 3. nth_element finds it without sorting the rest.
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
    return kGapPeriods * steps[steps.size() / 2];
}

} // namespace

// The base view takes ownership of the new chart, the scene that of the hover mark, and the
// viewport that of the rubber band, so none of them is deleted by hand.
PlotView::PlotView(QWidget *parent)
    : QChartView(new QChart, parent)
{
    QChart *plot = chart();
    plot->setTheme(QChart::ChartThemeLight);
    plot->setAnimationOptions(QChart::NoAnimation);
    plot->setBackgroundRoundness(0);
    plot->setMargins(QMargins(6, 4, 6, 4));
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    // Our own legend: Qt Charts' cuts names short to keep to one line.
    plot->legend()->hide();
    m_legend = std::make_unique<PlotLegend>(plot);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    // Mouse events reach a scroll area through its viewport, which needs tracking of its own to
    // report moves with no button held.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setToolTip(tr("Wheel or +/−: zoom in and out. Drag: zoom to a range.\n"
                  "Shift+drag, middle button drag or ←/→: pan. Home: the whole range."));

    m_hoverMark = new QGraphicsEllipseItem(-4.5, -4.5, 9, 9);
    // Well above the chart's own items, so that the mark is not hidden behind a curve.
    m_hoverMark->setZValue(1000);
    m_hoverMark->setBrush(Qt::white);
    m_hoverMark->hide();
    scene()->addItem(m_hoverMark);
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
}

// Defined here because deleting m_legend needs the full PlotLegend type, which PlotLegend.h brings
// in.
PlotView::~PlotView() = default;

// Empties the chart for a new set of curves. The series go first, deleted by the chart, and then
// the axes they were attached to.
void PlotView::clear()
{
    QChart *plot = chart();
    plot->removeAllSeries();
    for (QAbstractAxis *axis : plot->axes()) {
        // removeAxis hands the axis back to the caller, so it must be deleted here; m_xAxis is
        // among them and dangles until it is reset below.
        plot->removeAxis(axis);
        delete axis;
    }
    m_curves.clear();
    m_axes.clear();
    m_xAxis = nullptr;
}

// Makes an empty series on the curve's two axes, which must already be on the chart. The chart
// owns it; the caller stores the pointer in the curve's runs or dots.
QLineSeries *PlotView::addSeries(Curve &curve, bool legend)
{
    auto *series = new QLineSeries;
    series->setName(legendName(curve.data));
    // A series can be attached to an axis only once both belong to the same chart.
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

// Replaces everything shown and goes back to the whole range. The data is moved out of `curves` by
// makeVerticalAxes, so whatever is read from the parameter must be read before that call.
void PlotView::setCurves(std::vector<PlotCurve> curves, PlotAxis axis)
{
    clear();
    m_axisKind = axis;
    QChart *plot = chart();

    if (axis == PlotAxis::ClockTime || axis == PlotAxis::RecordingTime) {
        // Ticks where a clock reads round, labelled as the table writes times.
        auto *times = new QCategoryAxis;
        times->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        m_xAxis = times;
    } else {
        auto *values = new QValueAxis;
        if (axis == PlotAxis::FrameNumber)
            values->setTitleText(tr("Frame"));
        else if (!curves.empty())
            values->setTitleText(legendName(curves.front().xName, curves.front().xUnit));
        m_xAxis = values;
    }
    plot->addAxis(m_xAxis, Qt::AlignBottom);
    makeVerticalAxes(curves);

    std::vector<std::pair<QString, QColor>> entries;
    for (Curve &curve : m_curves) {
        // One run series is made even for a curve without points, since positionOf relies on
        // runs.front(). Further ones are added by refresh when gaps call for them.
        curve.runs.push_back(addSeries(curve, true));
        curve.dots = addSeries(curve, false);
        // The dots are a line series whose pen draws no line but still carries the curve's colour,
        // with its markers switched on.
        QPen dotPen(curve.color, kLineWidth, Qt::NoPen);
        curve.dots->setPen(dotPen);
        curve.dots->setPointsVisible(true);
        curve.dots->setMarkerSize(kMarkerSize);
        entries.emplace_back(legendName(curve.data), curve.color);
    }
    m_legend->setEntries(entries);
    // The first curve's steps set the gap for all of them.
    m_gap = m_curves.empty() ? std::numeric_limits<double>::infinity() : gapOf(m_curves.front().data.x, axis);

    // The whole range of every curve's frames.
    double from = std::numeric_limits<double>::infinity(), to = -from;
    // Taking the first and last x as the extremes requires each curve's x to be in ascending
    // order.
    for (const Curve &curve : m_curves) {
        if (pointCount(curve.data) > 0) {
            from = std::min(from, curve.data.x.front());
            to = std::max(to, curve.data.x[pointCount(curve.data) - 1]);
        }
    }
    // No curve had a point, so the bounds are still infinite and the wrong way round.
    if (!(from <= to)) {
        from = 0;
        to = 1;
    }
    // A single position has no width to draw across, so it is widened by an amount that suits the
    // kind of axis.
    if (to - from <= 0) {
        const double pad = m_axisKind == PlotAxis::ClockTime ? 30000
            : m_axisKind == PlotAxis::Quantity               ? std::max(std::fabs(from) * 0.05, 0.5)
                                                             : 1;
        from -= pad;
        to += pad;
    } else if (m_axisKind != PlotAxis::FrameNumber) {
        // Points at the ends clear of the axes.
        const double pad = (to - from) * 0.02;
        from -= pad;
        to += pad;
    }
    // The full range bounds later zooming and panning in setXRange; the current one starts out
    // equal to it.
    m_fullFrom = m_from = from;
    m_fullTo = m_to = to;
    layOutLegend();
    refresh();
}

// Moves each PlotCurve into m_curves with its colour and the index of its axis, making axes as
// they are needed. For units V, A, V the first and third curves share axis 0, and the second has
// axis 1 on the right.
void PlotView::makeVerticalAxes(std::vector<PlotCurve> &curves)
{
    QChart *plot = chart();
    // Curves of one unit share an axis; each state has one of its own.
    std::vector<QString> axisUnits;
    // The index of the curve each axis was made for. It serves for m_curves as well, because the
    // loop adds one curve there per round.
    std::vector<int> axisCurves;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Curve curve;
        curve.data = std::move(curves[i]);
        // The colours start again after the last, so the eleventh curve has the first one's.
        curve.color = kColours[i % std::size(kColours)];
        int shared = -1;
        // A step curve skips the search and so gets an axis of its own; the test on the axis's
        // first curve keeps others from joining that axis.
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
                // Values beyond the named levels widen the range so that they are still drawn; NaN
                // marks a missing value and is passed over.
                for (std::size_t k = 0; k < pointCount(data); ++k) {
                    if (!std::isnan(data.y[k])) {
                        low = std::min(low, data.y[k]);
                        high = std::max(high, data.y[k]);
                    }
                }
                // Half a level is left free at both ends: levels 0 to 2 give an axis from -0.5 to
                // 2.5. The start is set before the categories, which must follow in ascending
                // order, hence the sorting.
                levels->setStartValue(low - 0.5);
                for (const auto &[value, name] : sorted) {
                    // Category axes know their levels by name: one each.
                    if (!levels->categoriesLabels().contains(name))
                        levels->append(name, value);
                }
                levels->setRange(low - 0.5, high + 0.5);
                made.axis = levels;
                // Marks the axis as one that fitAxes leaves alone and ownRangeAxis passes over.
                made.fixed = true;
            } else {
                made.axis = new QValueAxis;
            }
            made.axis->setTitleText(data.unit.isEmpty() && data.steps ? data.name : data.unit);
            made.axis->setLabelsColor(curve.color.darker(130));
            made.axis->setTitleBrush(curve.color.darker(130));
            made.axis->setLinePenColor(curve.color);
            // Grid lines come from the first axis alone; those of several scales would not
            // coincide.
            made.axis->setGridLineVisible(m_axes.empty());
            // Axes alternate between the sides: first left, second right, third left again.
            plot->addAxis(made.axis, m_axes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            curve.axis = int(m_axes.size());
            m_axes.push_back(made);
            axisUnits.push_back(data.unit);
            axisCurves.push_back(int(i));
        }
        m_curves.push_back(std::move(curve));
    }
}

// Lays the legend out for the chart's present width and makes the top margin tall enough for it. A
// legend 17.2 pixels high gives a top margin of 4 + 18 = 22.
void PlotView::layOutLegend()
{
    // The legend and title stand in the chart's top margin, across its width.
    const double width = std::max(chart()->size().width(), 100.0) - 12;
    const double height = m_legend->layOut(6, 3, width);
    const QMargins margins(6, 4 + int(std::ceil(height)), 6, 4);
    // Setting margins makes the chart lay itself out again, so equal ones are not set.
    if (chart()->margins() != margins)
        chart()->setMargins(margins);
}

// Without curves the options are just kept; the refresh at the end of setCurves applies them.
void PlotView::setOptions(const PlotOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    if (!m_curves.empty())
        refresh();
}

// The axis that a range chosen by the user applies to: that of the first curve not on fixed
// levels, or -1 when there is none.
int PlotView::ownRangeAxis() const
{
    for (const Curve &curve : m_curves) {
        if (!m_axes[std::size_t(curve.axis)].fixed)
            return curve.axis;
    }
    return -1;
}

std::pair<double, double> PlotView::yRange() const
{
    const int axis = ownRangeAxis();
    if (axis < 0)
        return {0, 1};
    const QValueAxis *values = m_axes[std::size_t(axis)].axis;
    return {values->min(), values->max()};
}

std::vector<QString> PlotView::legendNames() const
{
    return m_legend->names();
}

void PlotView::resetZoom()
{
    setXRange(m_fullFrom, m_fullTo);
}

// Moves the view across, kept within the full range and no narrower than a limit for the kind of
// axis. Reversed, empty, NaN and infinite ranges are ignored.
void PlotView::setXRange(double from, double to)
{
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to))
        return;
    const double full = m_fullTo - m_fullFrom;
    const double narrowest = m_axisKind == PlotAxis::FrameNumber ? 4
        : m_axisKind == PlotAxis::RecordingTime                  ? 2
        : m_axisKind == PlotAxis::ClockTime                      ? 2000
                                                                 : full / 1000;
    // The lower limit is itself capped by the full range, because std::clamp needs its bounds in
    // order even when the whole recording is shorter than the narrowest view.
    const double span = std::clamp(to - from, std::min(narrowest, full), full);
    const double centre = (from + to) / 2;
    // A range past the end is shifted back without changing its width: asking for 90 to 130 of 0
    // to 100 gives a span of 40 around 110, which becomes 60 to 100.
    from = std::clamp(centre - span / 2, m_fullFrom, m_fullTo - span);
    to = from + span;
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    refresh();
}

namespace {
// The range of an axis as the user chose it, with ticks at round steps.
void setOwnRange(QValueAxis *axis, double low, double high, int length)
{
    // The range is kept exactly as given and the ticks are placed inside it: 3 to 17 with a step
    // of 5 has its anchor at 5 and ticks at 5, 10 and 15.
    axis->setRange(low, high);
    const double step = niceStep((high - low) / std::clamp(length / 60, 3, 10));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(std::ceil(low / step) * step);
    axis->setTickInterval(step);
    axis->setLabelFormat(labelFormat(step));
}
} // namespace

// Redraws for the current range and options in a fixed order: thin the data, empty the series, fit
// the axes, then fill the series again.
void PlotView::refresh()
{
    // Columns by the view's width: a little finer than the plot's pixels.
    const int columns = std::max(viewport()->width(), 100);
    if (m_axisKind == PlotAxis::Quantity) {
        // Half the view's size each way, so 800 by 600 pixels are thinned on a grid of 400 by 300.
        drawScatter(columns / 2, std::max(viewport()->height(), 100) / 2);
        return;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Starts reversed so that the first point sets both ends; an axis that gets no point stays
    // that way, which setRoundRange recognises.
    std::vector<std::pair<double, double>> ranges(m_axes.size(), {inf, -inf});
    struct Thinned {
        std::vector<QList<QPointF>> runs;
        QList<QPointF> dots;
    };
    const bool lines = m_options.style != PlotStyle::Points;
    std::vector<Thinned> thinned(m_curves.size());
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        const PlotCurve &data = m_curves[c].data;
        const auto thin = data.steps ? thinSteps : thinLine;
        auto &range = ranges[std::size_t(m_curves[c].axis)];
        for (QList<QPointF> &run : thin(data.x.data(), data.y.data(), pointCount(data), m_from, m_to, columns, m_gap)) {
            for (const QPointF &point : run) {
                range.first = std::min(range.first, point.y());
                range.second = std::max(range.second, point.y());
            }
            // A run of one point has no line to draw, so it becomes a dot whatever the style.
            if (!lines || run.size() == 1 || thinned[c].runs.size() >= kMostRuns)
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
    // The value axes follow what is in view; a state's levels stay, and so
    // does a range of the user's own.
    fitAxes(ranges);
    const bool marked = m_options.style == PlotStyle::LinesAndPoints;
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        Curve &curve = m_curves[c];
        qsizetype points = 0;
        for (const QList<QPointF> &run : thinned[c].runs)
            points += run.size();
        // At 800 columns the thin pen starts from 401 points, counted over all the curve's runs in
        // view.
        const QPen pen(curve.color, points > columns / 2 ? kDenseLineWidth : kLineWidth);
        for (std::size_t r = 0; r < thinned[c].runs.size(); ++r) {
            // Series are added as more runs appear and kept for later; those beyond the present
            // number of runs stay empty.
            if (r == curve.runs.size())
                curve.runs.push_back(addSeries(curve, false));
            // Pens, and the markers below, are set only when they differ, since a change makes the
            // series redraw.
            if (curve.runs[r]->pen() != pen)
                curve.runs[r]->setPen(pen);
            curve.runs[r]->replace(thinned[c].runs[r]);
        }
        for (QLineSeries *series : curve.runs) {
            if (series->pointsVisible() != marked) {
                series->setMarkerSize(kMarkerSize);
                series->setPointsVisible(marked);
            }
        }
        if (!thinned[c].dots.isEmpty())
            curve.dots->replace(thinned[c].dots);
    }

    // The curves may have moved under a pointer that stands still, so what it hovers over is
    // worked out again.
    if (m_pointerInside)
        hoverAt(m_pointer);
    else
        setHoverText({});
}

// The value axes to the ranges in view, but a range of the user's own; and
// the axis across to the view.
void PlotView::fitAxes(const std::vector<std::pair<double, double>> &ranges)
{
    // -1 matches no axis, so without a chosen range all the axes that are not fixed follow the
    // data.
    const int own = m_options.yRange ? ownRangeAxis() : -1;
    for (std::size_t a = 0; a < m_axes.size(); ++a) {
        if (int(a) == own)
            setOwnRange(m_axes[a].axis, m_options.yRange->first, m_options.yRange->second, viewport()->height());
        else if (!m_axes[a].fixed)
            setRoundRange(m_axes[a].axis, ranges[a].first, ranges[a].second, viewport()->height());
    }
    updateHorizontalAxis(viewport()->width());
}

void PlotView::drawScatter(int columns, int rows)
{
    // One quantity over another: each frame a point, the vertical axes
    // fitted to the points within the range across.
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> ranges(m_axes.size(), {inf, -inf});
    for (const Curve &curve : m_curves) {
        const double *x = curve.data.x.data();
        const std::size_t count = pointCount(curve.data);
        auto &range = ranges[std::size_t(curve.axis)];
        // The binary search for the first point in view needs x in ascending order.
        for (std::size_t i = std::lower_bound(x, x + count, m_from) - x; i < count && x[i] <= m_to; ++i) {
            if (!std::isnan(curve.data.y[i])) {
                range.first = std::min(range.first, curve.data.y[i]);
                range.second = std::max(range.second, curve.data.y[i]);
            }
        }
    }
    // Must come before the thinning below, which reads the fitted ends of each axis to place its
    // grid.
    fitAxes(ranges);
    for (Curve &curve : m_curves) {
        for (QLineSeries *series : curve.runs) {
            if (series->count() > 0)
                series->clear();
        }
        const QValueAxis *axis = m_axes[std::size_t(curve.axis)].axis;
        const QRectF range(m_from, axis->min(), m_to - m_from, axis->max() - axis->min());
        curve.dots->replace(
            thinScatter(curve.data.x.data(), curve.data.y.data(), pointCount(curve.data), range, QSize(columns, rows)));
    }
    if (m_pointerInside)
        hoverAt(m_pointer);
    else
        setHoverText({});
}

void PlotView::updateHorizontalAxis(int plotWidth)
{
    // A category axis is a value axis too: asked first.
    if (auto *times = qobject_cast<QCategoryAxis *>(m_xAxis)) {
        // Room for a label of the form shown, and some space between.
        const QFontMetrics metrics(times->labelsFont());
        // Labels carry the date when the view spans more than one day, and need more room then.
        // With labels of 60 pixels and 40 of space, 800 pixels take at most 8 ticks.
        const bool clock = m_axisKind == PlotAxis::ClockTime;
        const int labelWidth = metrics.horizontalAdvance(clock && !sameDay(m_from, m_to, m_options.localTime)
                                       ? QStringLiteral("28 Mar 00:00")
                                       : QStringLiteral("00:00:00"))
            + 40;
        const int most = std::clamp(plotWidth / labelWidth, 2, 16);
        const Ticks ticks =
            clock ? clockTicks(m_from, m_to, most, m_options.localTime) : recordingTicks(m_from, m_to, most);
        // The old categories are removed before the start value is set, so that it applies to an
        // empty axis. The list walked is a copy, so removing while looping is harmless.
        for (const QString &label : times->categoriesLabels())
            times->remove(label);
        times->setStartValue(m_from);
        for (const Tick &tick : ticks.ticks) {
            // A category ends at its value and so must lie above the start; a tick exactly at the
            // left edge is left out.
            if (tick.at > m_from && tick.at <= m_to)
                times->append(tick.label, tick.at);
        }
        times->setRange(m_from, m_to);
        times->setTitleText(ticks.title);
    } else if (auto *values = qobject_cast<QValueAxis *>(m_xAxis)) {
        values->setRange(m_from, m_to);
        const int ticks = std::clamp(plotWidth / 110, 2, 16);
        double step = niceStep((m_to - m_from) / ticks);
        // Frame numbers are whole, so zooming in far does not bring a step finer than one frame.
        if (m_axisKind == PlotAxis::FrameNumber)
            step = std::max(step, 1.0);
        values->setTickType(QValueAxis::TicksDynamic);
        // Anchored at zero, the ticks stay on multiples of the step and move along with the curves
        // when the view is panned.
        values->setTickAnchor(0);
        values->setTickInterval(step);
        values->setLabelFormat(labelFormat(step));
    }
}

// The plot area goes from chart to scene to viewport coordinates, the ones valueAt takes its x in.
QRectF PlotView::plotRect() const
{
    const QRectF scene = chart()->mapRectToScene(chart()->plotArea());
    return viewportTransform().mapRect(scene);
}

// The x value under a viewport position, by proportion: with the plot 400 wide from 50 and a range
// of 0 to 100, position 150 gives 25. Positions outside the plot give values outside the range,
// and a plot without width gives the middle.
double PlotView::valueAt(double viewX) const
{
    const QRectF plot = plotRect();
    if (plot.width() <= 0)
        return (m_from + m_to) / 2;
    return m_from + (viewX - plot.left()) / plot.width() * (m_to - m_from);
}

// Works from the full data, so a point left out by thinning has a position too. The first run
// series merely tells the chart which axes to use. An index out of range throws.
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

// What the series hold now, after thinning: one entry for each filled line run and one for each
// dot, in order of their first x.
std::vector<std::vector<QPointF>> PlotView::drawnRuns(int curve) const
{
    const Curve &drawn = m_curves.at(std::size_t(curve));
    std::vector<std::vector<QPointF>> runs;
    for (const QLineSeries *series : drawn.runs) {
        // Spare series are empty and must be skipped, as the sort below reads the first point of
        // each run.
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

// The base class resizes the chart first, since layOutLegend reads its new width; the refresh
// follows because the thinning and the number of ticks depend on the view's size.
void PlotView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    layOutLegend();
    if (!m_curves.empty())
        refresh();
}

} // namespace quenlar::plot
