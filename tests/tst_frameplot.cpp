// The frames plot: what its series hold (every point of a small curve,
// steps, gaps, the extremes of a thinned large one), its axes, zoom and pan,
// the hover readout and the exported images; and the module it lives in.
#include "FramePlotView.h"
#include "PlotModule.h"
#include "TimeTicks.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimeZone>
#include <QValueAxis>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace quenlar;
using namespace quenlar::plot;

using Runs = std::vector<std::vector<QPointF>>;
// The data tables below use these types as columns, and QTest::addColumn and QFETCH need each
// column type known to Qt's metatype system.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(quenlar::PlotAxis)
Q_DECLARE_METATYPE(QDateTime)

namespace {
// Stands for a missing reading in the y values; a curve is expected to break there instead of
// drawing through it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Numbers the points from 1, so x and frame agree: y {5, 6} gives x {1, 2} and frames {1, 2}.
// Tests that need other x values, levels or times set those fields on the result.
PlotCurve curve(const QString &name, const QString &unit, std::vector<double> y, bool steps = false)
{
    PlotCurve made;
    made.name = name;
    made.unit = unit;
    made.steps = steps;
    for (std::size_t i = 0; i < y.size(); ++i) {
        made.x.push_back(double(i + 1));
        made.frame.push_back(int(i + 1));
    }
    // Moved only after the loop, which still needs y.size().
    made.y = std::move(y);
    return made;
}

// Pairs x with y by index and takes its length from x, so y must be at least as long.
std::vector<QPointF> pointsOf(const PlotCurve &curve)
{
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < curve.x.size(); ++i)
        points.emplace_back(curve.x[i], curve.y[i]);
    return points;
}

// A random walk of `count` points with one spike.
PlotCurve largeCurve(std::size_t count, std::size_t spikeAt)
{
    // The fixed seed makes the walk repeat from run to run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 0.1);
    std::vector<double> y(count);
    double value = 20;
    for (double &each : y)
        each = value += step(random);
    // Must lie within count. The walk starts at 20 with steps of about 0.1, so 1000 stands far
    // above it. As curve() numbers from 1, the spike at index 54321 has x 54322.
    y[spikeAt] = 1000;
    return curve(QStringLiteral("Temperature"), QStringLiteral("Deg C"), std::move(y));
}

// Delivers the event synchronously, so its handlers have run by the time this returns and a test
// can check the result at once. The tests pass the viewport, where a graphics view takes its mouse
// input; with the default button a move counts as plain hovering.
void send(QWidget *to, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // On release the button is named as the one that changed but is no longer held, as Qt reports
    // it for a real release.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, to->mapToGlobal(pos), button, buttons, modifiers);
    QCoreApplication::sendEvent(to, &event);
}

// Holds a plot on screen for one test. Positions, plot areas and the number of points drawn depend
// on a real window size, so the constructor resizes and shows the view, then waits for it to be
// exposed.
class Shown {
public:
    explicit Shown(QSize size = QSize(800, 600))
    {
        view()->resize(size);
        view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    // Hands over the curves and lets the layout settle before returning, so callers can read axes
    // and positions straight away.
    void set(std::vector<PlotCurve> curves, PlotAxis axis = PlotAxis::FrameNumber)
    {
        plot.setCurves(std::move(curves), axis);
        // The chart lays its axes out on posted events.
        QCoreApplication::processEvents();
    }
    PlotView *view() const { return plot.view(); }
    // Initialised before the constructor's body, which already reaches the view through it.
    FramePlotView plot{nullptr};
};
} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class FramePlotTest : public QObject {
    Q_OBJECT
private slots:
    void smallCurveKeepsEveryPoint();
    void unitsShareAxes();
    void stepsAndGaps_data();
    void stepsAndGaps();
    void largeCurveKeepsEveryColumnsExtremes();
    void zoomingInShowsEveryPoint();
    void zoomAndPan_data();
    void zoomAndPan();
    void hoverReadsTheNearestValue_data();
    void hoverReadsTheNearestValue();
    void exportsPngAndSvg();
    void exportsAtTheSizeChosenWithATitle();
    void timeTicksAreRound_data();
    void timeTicksAreRound();
    void localTimeSaysItsOffset();
    void oneQuantityOverAnother();
    void aRangeOfOnesOwn();
    void legendNamesReadWhole();
    void loadsAsModule();
};

// Seven points are far too few to thin, so they must come back unchanged and in order, the
// repeated 4 included.
void FramePlotTest::smallCurveKeepsEveryPoint()
{
    Shown shown;
    const PlotCurve small = curve(QStringLiteral("Voltage"), QStringLiteral("V"), {1, 3, 2, 5, 4, 4, 0});
    shown.set({small});
    QCOMPARE(shown.plot.drawnPoints(0), pointsOf(small));
}

// Curves with the same unit share one vertical axis, while a curve that names levels and one
// without a unit get their own.
void FramePlotTest::unitsShareAxes()
{
    Shown shown;
    PlotCurve state = curve(QStringLiteral("Transmitter"), {}, {0, 1, 1, 0}, true);
    // Given highest first, so that the label check below shows the axis sorting by value and not
    // by the order of this list.
    state.levels = {{1, QStringLiteral("ON")}, {0, QStringLiteral("OFF")}};
    shown.set({curve(QStringLiteral("Tx"), QStringLiteral("Deg C"), {20, 21, 22, 23}),
        curve(QStringLiteral("Rx"), QStringLiteral("Deg C"), {10, 11, 12, 13}),
        curve(QStringLiteral("Bus"), QStringLiteral("V"), {12, 13, 12, 13}), state,
        curve(QStringLiteral("Mode"), {}, {1, 2, 3, 2}, true)});
    PlotView *view = shown.view();
    QCOMPARE(view->verticalAxis(0), view->verticalAxis(1));
    QCOMPARE(view->verticalAxis(0)->titleText(), QStringLiteral("Deg C"));
    QCOMPARE(view->verticalAxis(2)->titleText(), QStringLiteral("V"));
    // A set of pointers counts the distinct axes: the two in Deg C share one, and V, the state and
    // Mode add three, so five curves give four.
    QSet<QValueAxis *> axes;
    for (int i = 0; i < 5; ++i)
        axes.insert(view->verticalAxis(i));
    QCOMPARE(axes.size(), 4);
    // Alternating sides.
    QCOMPARE(view->verticalAxis(0)->alignment(), Qt::AlignLeft);
    // Sides go by the order of the axes, not of the curves: curve 2 is on the second axis, so it
    // is on the right, and curve 3 on the third, back on the left.
    QCOMPARE(view->verticalAxis(2)->alignment(), Qt::AlignRight);
    QCOMPARE(view->verticalAxis(3)->alignment(), Qt::AlignLeft);
    // A state names its levels, in their order; one without levels counts.
    auto *levels = qobject_cast<QCategoryAxis *>(view->verticalAxis(3));
    QVERIFY(levels);
    QCOMPARE(levels->categoriesLabels(), QStringList({QStringLiteral("OFF"), QStringLiteral("ON")}));
    QVERIFY(!qobject_cast<QCategoryAxis *>(view->verticalAxis(4)));
    // The data within the value axes.
    QVERIFY(view->verticalAxis(0)->min() <= 10 && view->verticalAxis(0)->max() >= 23);

    // The x values 1 and 2 are read as milliseconds here. Only the kind of axis matters: times
    // need written labels, hence a category axis.
    shown.set({curve(QStringLiteral("Tx"), QStringLiteral("Deg C"), {20, 21})}, PlotAxis::ClockTime);
    QVERIFY(qobject_cast<QCategoryAxis *>(view->horizontalAxis()));
}

void FramePlotTest::stepsAndGaps_data()
{
    QTest::addColumn<bool>("steps");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<Runs>("runs");
    // Repeated values merge and each change adds a vertical: 0 is held from x 1 to 3, rises to 1
    // at 3, is held to 5 and drops there. Five readings give five corners.
    QTest::newRow("steps") << true << std::vector<double>{0, 0, 1, 1, 0}
                           << Runs{{{1, 0}, {3, 0}, {3, 1}, {5, 1}, {5, 0}}};
    // With no change at all, the first and last points remain, so the line still spans the whole
    // curve.
    QTest::newRow("held to the end") << true << std::vector<double>{2, 2, 2} << Runs{{{1, 2}, {3, 2}}};
    // The gap at x 3 splits the line into two runs, and neither reaches into it.
    QTest::newRow("gap in a line") << false << std::vector<double>{1, 2, NaN, 4, 5}
                                   << Runs{{{1, 1}, {2, 2}}, {{4, 4}, {5, 5}}};
    // A reading between two gaps is a run of one point, and a gap at the start leaves no empty run
    // behind.
    QTest::newRow("lone points") << false << std::vector<double>{NaN, 2, NaN, 4, 5, NaN, 7}
                                 << Runs{{{2, 2}}, {{4, 4}, {5, 5}}, {{7, 7}}};
    // A value is not held into a gap: the first run ends at x 2, straight after its rise to 1, and
    // the next starts at x 4.
    QTest::newRow("gap in steps") << true << std::vector<double>{0, 1, NaN, 1, 1}
                                  << Runs{{{1, 0}, {2, 0}, {2, 1}}, {{4, 1}, {5, 1}}};
}

void FramePlotTest::stepsAndGaps()
{
    QFETCH(bool, steps);
    QFETCH(std::vector<double>, y);
    QFETCH(Runs, runs);
    Shown shown;
    shown.set({curve(QStringLiteral("Mode"), {}, y, steps)});
    QCOMPARE(shown.view()->drawnRuns(0), runs);
}

// Thinning may drop points but not what the eye would see: for each pixel column, the lowest and
// highest values drawn must equal those of the full data.
void FramePlotTest::largeCurveKeepsEveryColumnsExtremes()
{
    Shown shown;
    const std::size_t count = 100000, spike = 54321;
    const PlotCurve large = largeCurve(count, spike);
    shown.set({large});
    const std::vector<QPointF> drawn = shown.plot.drawnPoints(0);
    const int width = shown.view()->viewport()->width();
    // Allows four points for each pixel column and a few over: at a width of 800 that is 3208 in
    // place of 100000. The check after it makes sure the curve was not thinned below one point per
    // column.
    QVERIFY2(drawn.size() <= std::size_t(4 * width + 8), qPrintable(QString::number(drawn.size())));
    QVERIFY(drawn.size() >= std::size_t(width));
    // Each column's lowest and highest points are among those drawn.
    const double from = large.x.front(), to = large.x.back();
    std::map<int, std::pair<double, double>> columns;
    for (std::size_t i = 0; i < count; ++i) {
        // Maps x to a pixel column. At a width of 800, x 54322 gives 54321 / 99999 * 800 = 434.57,
        // so column 434. The last point comes out at width itself, and min keeps rounding from
        // going beyond that.
        const int column = std::min(int((large.x[i] - from) / (to - from) * width), width);
        // A new column starts with this value as both its lowest and highest; for a known column
        // try_emplace changes nothing, and the next line widens the pair.
        auto [it, added] = columns.try_emplace(column, large.y[i], large.y[i]);
        it->second = {std::min(it->second.first, large.y[i]), std::max(it->second.second, large.y[i])};
    }
    std::map<int, std::pair<double, double>> drawnColumns;
    for (const QPointF &point : drawn) {
        // Must stay the same formula as in the loop above, or the two maps would sort points into
        // different columns and could not be compared.
        const int column = std::min(int((point.x() - from) / (to - from) * width), width);
        auto [it, added] = drawnColumns.try_emplace(column, point.y(), point.y());
        it->second = {std::min(it->second.first, point.y()), std::max(it->second.second, point.y())};
    }
    QCOMPARE(drawnColumns, columns);
    // The maps hold only y values, so this also ties the spike to its exact x.
    QVERIFY(std::find(drawn.begin(), drawn.end(), QPointF(large.x[spike], 1000)) != drawn.end());
}

// Thinning depends on the range in view: a narrow range must bring back the original points, and
// leaving it must thin them again.
void FramePlotTest::zoomingInShowsEveryPoint()
{
    Shown shown;
    const std::size_t spike = 54321;
    const PlotCurve large = largeCurve(100000, spike);
    shown.set({large});
    const double at = large.x[spike];
    shown.view()->setXRange(at - 150, at + 150);
    // Every point in view and one either side, as they are.
    const std::vector<QPointF> all = pointsOf(large);
    // The range 54172 to 54472 holds 301 points, indices spike - 150 to spike + 150. One more on
    // each side lets the line run past both edges, which makes 303; the end iterator is exclusive,
    // hence 152.
    const std::vector<QPointF> expected(all.begin() + long(spike) - 151, all.begin() + long(spike) + 152);
    QCOMPARE(shown.plot.drawnPoints(0), expected);
    shown.plot.resetZoom();
    // The full range is in view again, so far fewer than the 100000 points may be drawn.
    QVERIFY(shown.plot.drawnPoints(0).size() < 5000);
}

// The view starts 400 frames wide, centred on 401. Plus halves that width and minus doubles it,
// both about the centre; the arrows move by a tenth, 40 frames. One wheel notch keeps four fifths,
// 320 frames. Dragging by 100 frames to the right brings earlier frames in, so 201 becomes 101.
void FramePlotTest::zoomAndPan_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // The data runs over frames 1..1001, starting at 201..601 in view.
    QTest::newRow("plus key") << QStringLiteral("+") << 301.0 << 501.0;
    QTest::newRow("minus key") << QStringLiteral("-") << 1.0 << 801.0;
    QTest::newRow("right key") << QStringLiteral("right") << 241.0 << 641.0;
    QTest::newRow("left key") << QStringLiteral("left") << 161.0 << 561.0;
    QTest::newRow("home key") << QStringLiteral("home") << 1.0 << 1001.0;
    QTest::newRow("wheel at the centre") << QStringLiteral("wheel") << 241.0 << 561.0;
    QTest::newRow("drag a range") << QStringLiteral("drag") << 301.0 << 401.0;
    QTest::newRow("shift drag pans") << QStringLiteral("shift drag") << 101.0 << 501.0;
    QTest::newRow("middle drag pans") << QStringLiteral("middle drag") << 101.0 << 501.0;
}

void FramePlotTest::zoomAndPan()
{
    QFETCH(QString, action);
    QFETCH(double, from);
    QFETCH(double, to);
    Shown shown;
    std::vector<double> y(1001);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::sin(i / 20.0);
    shown.set({curve(QStringLiteral("Sine"), {}, y)});
    PlotView *view = shown.view();
    view->setXRange(201, 601);
    // The plot area must be laid out before it is read below, as each mouse position is worked out
    // from it.
    QCoreApplication::processEvents();
    const QRectF plot = view->chart()->plotArea(); // the scene is the view's
    // Turns a frame into a viewport position, for example 401 into the middle: (401 - 201) / 400 =
    // 0.5. It holds only while 201 to 601 is in view, so positions are taken before the first
    // event is sent.
    const auto at = [&](double frame) {
        return QPointF(plot.left() + (frame - 201) / 400 * plot.width(), plot.center().y());
    };
    QWidget *viewport = view->viewport();
    if (action == QLatin1String("+"))
        QTest::keyClick(view, Qt::Key_Plus);
    else if (action == QLatin1String("-"))
        QTest::keyClick(view, Qt::Key_Minus);
    else if (action == QLatin1String("right"))
        QTest::keyClick(view, Qt::Key_Right);
    else if (action == QLatin1String("left"))
        QTest::keyClick(view, Qt::Key_Left);
    else if (action == QLatin1String("home"))
        QTest::keyClick(view, Qt::Key_Home);
    else if (action == QLatin1String("wheel")) {
        const QPointF pos = at(401);
        // An angle delta of 120 is one notch of a common mouse wheel, turned away from the user.
        QWheelEvent wheel(pos, viewport->mapToGlobal(pos), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    } else {
        // A plain left drag selects a range to zoom to; with Shift, or with the middle button, the
        // same gesture pans.
        const bool pan = action != QLatin1String("drag");
        const Qt::MouseButton button = action == QLatin1String("middle drag") ? Qt::MiddleButton : Qt::LeftButton;
        const Qt::KeyboardModifiers modifiers =
            action == QLatin1String("shift drag") ? Qt::ShiftModifier : Qt::NoModifier;
        const QPointF start = pan ? at(401) : at(301), end = pan ? at(501) : at(401);
        send(viewport, QEvent::MouseButtonPress, start, button, modifiers);
        // The drag arrives in two moves. A pan that added the whole distance from the press at
        // each move would shift by 50 and then 100, ending at 51 to 451 instead of 101 to 501.
        send(viewport, QEvent::MouseMove, (start + end) / 2, button, modifiers);
        send(viewport, QEvent::MouseMove, end, button, modifiers);
        send(viewport, QEvent::MouseButtonRelease, end, button, modifiers);
    }
    const auto [shownFrom, shownTo] = view->xRange();
    // A pixel's worth either way for the mouse.
    const double pixel = 400 / plot.width();
    QVERIFY2(std::fabs(shownFrom - from) <= pixel && std::fabs(shownTo - to) <= pixel,
        qPrintable(QStringLiteral("%1 .. %2").arg(shownFrom).arg(shownTo)));
}

void FramePlotTest::hoverReadsTheNearestValue_data()
{
    QTest::addColumn<PlotAxis>("axis");
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The time of point 16 in the test, which starts its clock 16 steps of 15 seconds earlier; the
    // two dates must change together.
    const QDateTime noon(QDate(2023, 3, 2), QTime(12, 3, 5), QTimeZone::utc());
    QTest::newRow("frames") << PlotAxis::FrameNumber << false << 0 << 16
                            << QStringLiteral("Temperature of 10m Tx: 21.50 Deg C, frame 17");
    // Point 16 lies 16 * 15 = 240 seconds into the recording, which reads 4:00.0.
    QTest::newRow("recording") << PlotAxis::RecordingTime << false << 0 << 16
                               << QStringLiteral("Temperature of 10m Tx: 21.50 Deg C, frame 17, 4:00.0");
    QTest::newRow("clock") << PlotAxis::ClockTime << false << 0 << 16
                           << QStringLiteral("Temperature of 10m Tx: 21.50 Deg C, frame 17, 12:03:05 UTC");
    // The expected text is built from the machine's own time zone, so this row does not depend on
    // where the tests run.
    QTest::newRow("local clock") << PlotAxis::ClockTime << true << 0 << 16
                                 << QStringLiteral("Temperature of 10m Tx: 21.50 Deg C, frame 17, %1 %2")
                                        .arg(noon.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                                            zoneName(double(noon.toMSecsSinceEpoch()), true));
    // Index 25 falls within the ON stretch, 20 to 29. A state reads as the name of its level, with
    // neither number nor unit.
    QTest::newRow("state level") << PlotAxis::FrameNumber << false << 1 << 25
                                 << QStringLiteral("Transmitter: ON, frame 26");
}

void FramePlotTest::hoverReadsTheNearestValue()
{
    QFETCH(PlotAxis, axis);
    QFETCH(bool, local);
    // This local hides the curve() helper, so the curves below are filled field by field.
    QFETCH(int, curve);
    QFETCH(int, index);
    QFETCH(QString, text);
    const double start =
        QDateTime(QDate(2023, 3, 2), QTime(12, 3, 5), QTimeZone::utc()).toMSecsSinceEpoch() - 16 * 15000.0;
    PlotCurve temperature, state;
    temperature.name = QStringLiteral("Temperature of 10m Tx");
    temperature.unit = QStringLiteral("Deg C");
    state.name = QStringLiteral("Transmitter");
    state.steps = true;
    state.levels = {{0, QStringLiteral("OFF")}, {1, QStringLiteral("ON")}};
    for (int i = 0; i < 40; ++i) {
        // The unit of x follows the axis: frame numbers from 1, seconds from the start of the
        // recording, or milliseconds since the epoch.
        const double x = axis == PlotAxis::FrameNumber ? i + 1
            : axis == PlotAxis::RecordingTime          ? i * 15.0
                                                       : start + i * 15000.0;
        for (PlotCurve *each : {&temperature, &state}) {
            each->x.push_back(x);
            each->frame.push_back(i + 1);
        }
        // Only point 16 has 21.5; its neighbours have 18 and 20, so the text shows whether the
        // right point was picked.
        temperature.y.push_back(i == 16 ? 21.5 : 18 + (i % 3));
        state.y.push_back(i >= 20 && i < 30 ? 1 : 0);
    }
    Shown shown;
    PlotOptions options;
    options.localTime = local;
    shown.plot.setOptions(options);
    shown.set({temperature, state}, axis);
    QStringList texts;
    shown.plot.setHoverHandler([&](const QString &said) { texts << said; });
    QWidget *viewport = shown.view()->viewport();
    const QPointF point = shown.view()->positionOf(curve, std::size_t(index));
    // Slightly off the point, since the readout must find the nearest value and not need an exact
    // hit.
    send(viewport, QEvent::MouseMove, point + QPointF(1, -2));
    QCOMPARE(texts, QStringList{text});
    // Far from both curves, in the corner: leaving a point is reported once, as an empty string,
    // which lets a listener clear its text.
    send(viewport, QEvent::MouseMove, QPointF(2, 2));
    QCOMPARE(texts, QStringList({text, QString()}));
}

void FramePlotTest::exportsPngAndSvg()
{
    Shown shown(QSize(640, 480));
    shown.set({curve(QStringLiteral("Bus voltage"), QStringLiteral("V"), {12.5, 13.1, 12.8, 13.4})});
    QImage image;
    // With no size given, the image takes the size of the view.
    QVERIFY(image.loadFromData(shown.plot.exportImage("png"), "PNG"));
    QCOMPARE(image.size(), QSize(640, 480));
    const QByteArray svg = shown.plot.exportImage("svg");
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("Bus voltage (V)"));
    // The curve: three lines, in its colour.
    QVERIFY2(svg.count("stroke=\"#1f77b4\"") >= 3, svg.constData());
    // An unknown format gives empty data, not an image in some other format.
    QVERIFY(shown.plot.exportImage("bmp").isEmpty());
}

void FramePlotTest::exportsAtTheSizeChosenWithATitle()
{
    Shown shown(QSize(640, 480));
    shown.set({curve(QStringLiteral("Bus voltage"), QStringLiteral("V"), {12.5, 13.1, 12.8, 13.4})});
    QImage image;
    // The size is that of the finished image: the 2 passed after it must not multiply 1500 by
    // 1000.
    QVERIFY(image.loadFromData(shown.plot.exportImage(PlotExport{"png", QSize(1500, 1000), 2, "Bus voltage"}), "PNG"));
    QCOMPARE(image.size(), QSize(1500, 1000));
    // Drawn afresh: what is on screen stays.
    QCOMPARE(shown.view()->size(), QSize(640, 480));
    const QByteArray svg = shown.plot.exportImage(PlotExport{"svg", QSize(900, 500), 1, "Bus voltage, pass.txt"});
    QVERIFY(svg.contains("viewBox=\"0 0 900 500\""));
    // The range in view is added after the title, here frames 1 to 4 for the four points.
    QVERIFY2(QString::fromUtf8(svg).contains(QStringLiteral("Bus voltage, pass.txt \u2014 frames 1 \u2013 4")),
        svg.constData());
}

void FramePlotTest::timeTicksAreRound_data()
{
    QTest::addColumn<bool>("clock");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("title");
    const auto utc = [](int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2023, 3, day), QTime(hour, minute, second), QTimeZone::utc());
    };
    // Steps of two minutes, starting at the first even minute inside the range and not at
    // 10:15:01. The range lies within one day, so the date goes into the title once.
    QTest::newRow("a pass: whole minutes")
        << true << utc(2, 10, 15, 1) << utc(2, 10, 25, 58) << QStringList{"10:16", "10:18", "10:20", "10:22", "10:24"}
        << QStringLiteral("UTC, 2 Mar 2023");
    // Across midnight the time alone would be ambiguous, so the labels carry the date and the
    // title drops it. The next step, 12:00 on 3 March, is past the end.
    QTest::newRow("two days: hours") << true << utc(2, 10, 15) << utc(3, 10, 20)
                                     << QStringList{"2 Mar 12:00", "2 Mar 18:00", "3 Mar 00:00", "3 Mar 06:00"}
                                     << QStringLiteral("UTC");
    // Ticks seven days apart at midnight; 20 March still counts because the range ends at 10:20
    // that day.
    QTest::newRow("a season: days") << true << utc(2, 10, 15) << utc(20, 10, 20)
                                    << QStringList{"6 Mar", "13 Mar", "20 Mar"} << QStringLiteral("UTC");
    // Over a recording, in seconds from its start.
    const QDateTime zero = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    // 657 seconds is 10:57, so the two-minute ticks end at 10:00.
    QTest::newRow("a recording: m:ss") << false << zero << zero.addSecs(657)
                                       << QStringList{"0:00", "2:00", "4:00", "6:00", "8:00", "10:00"}
                                       << QStringLiteral("Time in recording (m:ss)");
    // Five-minute steps from 3000 to 4800 seconds. Hours appear only from 3600 on, so 55:00 is
    // followed by 1:00:00.
    QTest::newRow("a long recording") << false << zero.addSecs(3000) << zero.addSecs(5000)
                                      << QStringList{"50:00", "55:00", "1:00:00", "1:05:00", "1:10:00", "1:15:00",
                                             "1:20:00"}
                                      << QStringLiteral("Time in recording (m:ss)");
}

void FramePlotTest::timeTicksAreRound()
{
    QFETCH(bool, clock);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, labels);
    QFETCH(QString, title);
    // Clock ranges are given in milliseconds since the epoch, recording ranges in seconds from the
    // start.
    const Ticks ticks = clock ? clockTicks(double(from.toMSecsSinceEpoch()), double(to.toMSecsSinceEpoch()), 8, false)
                              : recordingTicks(from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0, 8);
    QStringList shown;
    for (const Tick &tick : ticks.ticks)
        shown << tick.label;
    QCOMPARE(shown, labels);
    QCOMPARE(ticks.title, title);

    // The plot's axis holds them, over a curve across the range.
    PlotCurve across = curve(QStringLiteral("Voltage"), QStringLiteral("V"), {1, 2});
    // Replaces the x values 1 and 2 set by curve(), in the unit that the chosen axis expects.
    across.x = clock ? std::vector<double>{double(from.toMSecsSinceEpoch()), double(to.toMSecsSinceEpoch())}
                     : std::vector<double>{from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0};
    Shown plot;
    plot.set({across}, clock ? PlotAxis::ClockTime : PlotAxis::RecordingTime);
    auto *axis = qobject_cast<QCategoryAxis *>(plot.view()->horizontalAxis());
    QVERIFY(axis);
    QCOMPARE(axis->titleText(), title);
    // Without this, an axis with no labels would pass the loop at the end.
    QVERIFY(!axis->categoriesLabels().isEmpty());
    // Labels of the forms above, as many as the plot's width takes.
    QStringList forms;
    for (const QString &label : labels) {
        // Escaped before the replacements, which would otherwise be escaped too. In "2 Mar 12:00"
        // each number then becomes \d+ and the month a pattern for three letters, so any date and
        // time of that form matches.
        QString form = QRegularExpression::escape(label);
        form.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("\\d+"));
        form.replace(QRegularExpression(QStringLiteral("[A-Z][a-z][a-z]")), QStringLiteral("[A-Z][a-z][a-z]"));
        forms << form;
    }
    // Anchored, so a label must match one form from start to end and not merely contain it.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(forms.join('|')));
    for (const QString &label : axis->categoriesLabels())
        QVERIFY2(pattern.match(label).hasMatch(), qPrintable(label));
}

void FramePlotTest::localTimeSaysItsOffset()
{
    // A null result means the variable was not set, unlike one set to an empty value; the two are
    // restored differently below.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    const double from = double(QDateTime(QDate(2023, 3, 2), QTime(10, 15, 1), QTimeZone::utc()).toMSecsSinceEpoch());
    const Ticks ticks = clockTicks(from, from + 657000, 8, true);
    // 120 days on is 30 June, when New York is on summer time. The offset must be that of the
    // range shown: 10:15:01 UTC is 05:15:01 in March but 06:15:01 in June.
    const Ticks summer = clockTicks(from + 120 * 86400000.0, from + 120 * 86400000.0 + 657000, 8, true);
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave later tests in the wrong time zone.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    QCOMPARE(ticks.title, QStringLiteral("Local time (UTC-05:00), 2 Mar 2023"));
    QCOMPARE(ticks.ticks.front().label, QStringLiteral("05:16"));
    QCOMPARE(summer.title, QStringLiteral("Local time (UTC-04:00), 30 Jun 2023"));
    QCOMPARE(summer.ticks.front().label, QStringLiteral("06:16"));
}

// Each point a frame, with its time when pointed at; no line joins them.
void FramePlotTest::oneQuantityOverAnother()
{
    // Only the name and unit come from curve(); its empty y leaves x and frame empty for the loop
    // to fill.
    PlotCurve temperature = curve(QStringLiteral("Temperature of 10m Tx"), QStringLiteral("Deg C"), {});
    temperature.xName = QStringLiteral("Power Supply");
    temperature.xUnit = QStringLiteral("Volts");
    temperature.timeKind = PlotAxis::ClockTime;
    const double start = double(QDateTime(QDate(2023, 3, 2), QTime(12, 3, 5), QTimeZone::utc()).toMSecsSinceEpoch());
    for (int i = 0; i < 30; ++i) {
        temperature.x.push_back(10 + i / 4.0);
        temperature.y.push_back(i % 7);
        // Frames run backwards, so the readout must take the number from this field: point 3 is
        // frame 27, not 4.
        temperature.frame.push_back(30 - i);
        temperature.time.push_back(start + i * 20000.0);
    }
    Shown shown;
    shown.set({temperature}, PlotAxis::Quantity);
    const Runs runs = shown.view()->drawnRuns(0);
    // One run for each point means that nothing is joined.
    QCOMPARE(runs.size(), std::size_t(30));
    QCOMPARE(runs[3], std::vector<QPointF>{QPointF(10.75, 3)});
    QCOMPARE(qobject_cast<QValueAxis *>(shown.view()->horizontalAxis())->titleText(),
        QStringLiteral("Power Supply (Volts)"));
    QStringList texts;
    shown.plot.setHoverHandler([&](const QString &said) { texts << said; });
    send(shown.view()->viewport(), QEvent::MouseMove, shown.view()->positionOf(0, 3) + QPointF(1, 1));
    // Point 3 has x 10 + 3 / 4 = 10.75 and y 3, and its time is 3 * 20 seconds after 12:03:05.
    QCOMPARE(texts,
        QStringList{QStringLiteral(
            "Temperature of 10m Tx: 3.00 Deg C, Power Supply: 10.75 Volts, frame 27, 2023-03-02 12:04:05 UTC")});
}

void FramePlotTest::aRangeOfOnesOwn()
{
    Shown shown;
    shown.set({curve(QStringLiteral("Tx"), QStringLiteral("Deg C"), {20, 21, 22, 23}),
        curve(QStringLiteral("Bus"), QStringLiteral("V"), {12, 13, 12, 13})});
    PlotView *view = shown.view();
    // Kept to check that removing the chosen range brings back exactly the fitted one.
    const std::pair<double, double> fitted = view->yRange();
    PlotOptions options;
    options.yRange = std::make_pair(-10.0, 40.0);
    shown.plot.setOptions(options);
    // The first quantity's axis takes it; the others stay fitted.
    QCOMPARE(view->verticalAxis(0)->min(), -10.0);
    QCOMPARE(view->verticalAxis(0)->max(), 40.0);
    // The voltage goes up to 13, so an axis end below 20 shows that it did not take the 40.
    QVERIFY(view->verticalAxis(1)->max() < 20);
    options.yRange.reset();
    shown.plot.setOptions(options);
    QCOMPARE(view->yRange(), fitted);
}

void FramePlotTest::legendNamesReadWhole()
{
    Shown shown(QSize(340, 260));
    std::vector<PlotCurve> curves;
    std::vector<QString> names;
    // Two of the names differ only in their last character, so cutting them short would make them
    // look the same.
    for (const char *name : {"10m Tx Power", "Information Stored in Memory Board 1",
             "Information Stored in Memory Board 2", "Temperature of 10m Tx"}) {
        curves.push_back(curve(QString::fromLatin1(name), QStringLiteral("Watts"), {1, 2, 3}));
        names.push_back(QString::fromLatin1(name) + QStringLiteral(" (Watts)"));
    }
    shown.set(curves);
    QCOMPARE(shown.plot.legendNames(), names);
    // They take lines of their own above the plot, which moves down to make room.
    QVERIFY(shown.view()->chart()->plotArea().top() > 3 * shown.view()->fontMetrics().height());
}

// Runs the plot through the module's interface alone, without showing a window; curves set this
// way must still give their points.
void FramePlotTest::loadsAsModule()
{
    QString why;
    PlotModule *module = plotModule(&why);
    QVERIFY2(module, qPrintable(why));
    // Made without a parent, so the unique_ptr alone owns the plot; the module pointer is not
    // deleted here.
    const std::unique_ptr<FramePlot> plot = module->makePlot(nullptr);
    QVERIFY(plot->widget());
    const PlotCurve small = curve(QStringLiteral("Voltage"), QStringLiteral("V"), {1, 2, 3});
    plot->setCurves({small}, PlotAxis::FrameNumber);
    QCOMPARE(plot->drawnPoints(0), pointsOf(small));
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FramePlotTest)
#include "tst_frameplot.moc"
