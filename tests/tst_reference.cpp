// The fixed reference windows: launch data and the two frequency plans.
#include "Controls.h"
#include "Fixture.h"

#include "AutoLabel.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "LaunchDUnit3.h"
#include "WindowList.h"

#include <QPushButton>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

// Compares the texts, places, fonts and buttons of three fixed windows with literal values, and
// checks how the windows open and close one another. Form3 holds the launch data, Form4 the RS 12
// plan and Form5 the RS 13 plan. The data functions name a label and its expected look, and the
// test finds that label by object name in a fresh Fixture. The later tests click the real buttons
// and watch which windows are visible, since a closed window must stay alive for the next showing.
class ReferenceTest : public QObject {
    Q_OBJECT
private slots:
    void launchRows_data();
    void launchRows();
    void launchCloseAndShowAgain();
    void planTexts_data();
    void planTexts();
    void planButtons();
    void rs13OpensOverRs12AndBothStay();
    void rs12FromRs13Mirrors();
    void closingOnePlanLeavesTheOther();
};

static QPushButton *button(QWidget *window, const QString &name)
{
    return child<QPushButton>(window, name);
}

// The next control that the Tab key reaches.
static QWidget *nextTabStop(QWidget *from)
{
    // The focus chain also runs through labels and other widgets that Tab skips, so those without
    // the TabFocus bit are passed over. The chain is a ring: coming back to the start ends the
    // loop, and the start itself is returned when no other stop exists.
    QWidget *w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus))
        w = w->nextInFocusChain();
    return w;
}

// Asks for AutoLabel and not plain QLabel, so the label's type is part of what is looked up.
static AutoLabel *labelOf(QWidget *window, const QString &name)
{
    return child<AutoLabel>(window, name);
}

void ReferenceTest::launchRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    // The order matters: the position in this table decides which labels a row is compared with
    // and how far down they stand.
    const char *rows[][2] = {
        {"Name", "Radio Sputnik (RS) 12/13"},
        {"NASA Catalog No.", "21089"},
        {"Launched", "February 5, 1991"},
        {"Primary Spacecraft", "Cosmos 2123 - ( Russian Nav Sat )"},
        {"Orbit", "Polar LEO ( Low Earth Orbit ) 1000 km"},
        {"Period", "105 minutes"},
        {"Inclination", "83 degrees"},
        {"Modes", "A, K, T"},
        {"Beacon Power", "0.45 Watt  Low / 1.2 Watt High"},
        {"Transponder", "8 Watts Max"},
    };
    // Rows are numbered from 1 to match the label names, and the caption also serves as the name
    // of the test row.
    for (int i = 0; i < 10; ++i)
        QTest::newRow(rows[i][0]) << i + 1 << rows[i][0] << rows[i][1];
}

void ReferenceTest::launchRows()
{
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    Fixture f;
    AutoLabel *c = labelOf(Form3, QStringLiteral("Label%1").arg(row));
    // Values are named ten above their captions. Row 9, the beacon power, pairs Label9 with
    // Label19.
    AutoLabel *v = labelOf(Form3, QStringLiteral("Label%1").arg(row + 10));
    QCOMPARE(c->text(), caption);
    QCOMPARE(v->text(), value);
    // Rows are 24 pixels apart starting at 16, so row 1 is at 16 and row 10 at 16 + 216 = 232.
    // Caption and value share the same top.
    const int top = 16 + 24 * (row - 1);
    QCOMPARE(c->pos(), QPoint(8, top));
    QCOMPARE(v->pos(), QPoint(152, top));
    for (AutoLabel *l : {c, v}) {
        QVERIFY(l->font().bold());
        QCOMPARE(l->font().pointSize(), 10);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Sized to its text, never cut.
        QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(l->text()));
    }
}

void ReferenceTest::launchCloseAndShowAgain()
{
    Fixture f;
    showWindow(Form3);
    QVERIFY(Form3->isVisible());
    QCOMPARE(button(Form3, "Button1")->text(), QStringLiteral("Close"));
    QCOMPARE(button(Form3, "Button1")->geometry(), QRect(168, 264, 75, 25));
    button(Form3, "Button1")->click();
    QVERIFY(!Form3->isVisible());
    // The second showing must find the same window with its texts still filled in, which the check
    // of Label19 confirms.
    showWindow(Form3);
    QVERIFY(Form3->isVisible());
    QCOMPARE(labelOf(Form3, "Label19")->text(), QStringLiteral("0.45 Watt  Low / 1.2 Watt High"));
    Form3->close(); // the frame's close box: hidden, not destroyed
    QVERIFY(!Form3->isVisible());
    // The list still has the same pointer at index 2, counted from 0, so the window object
    // outlived the close.
    QCOMPARE(existingWindows().at(2), static_cast<QWidget *>(Form3));
    QVERIFY(f.fake.errors.isEmpty());
}

void ReferenceTest::planTexts_data()
{
    QTest::addColumn<int>("plan");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QColor>("colour");
    const QColor white(Qt::white), aqua(0, 255, 255);
    // Both plans share one layout and differ here only in the title. The plan number starts each
    // row name, which keeps the names of the two passes apart.
    for (int plan : {12, 13}) {
        const QByteArray p = QByteArray::number(plan);
        QTest::newRow(p + " title") << plan << "Label12" << QString("RS %1").arg(plan) << QPoint(168, 0) << white;
        QTest::newRow(p + " Mode A") << plan << "Label1"
                                     << "Mode A" << QPoint(24, 32) << white;
        QTest::newRow(p + " Mode K") << plan << "Label24"
                                     << "Mode K" << QPoint(24, 192) << white;
        QTest::newRow(p + " Mode T") << plan << "Label23"
                                     << "Mode T" << QPoint(24, 352) << white;
        QTest::newRow(p + " band A") << plan << "Label35"
                                     << "2m Up, 10m Down" << QPoint(136, 40) << aqua;
        QTest::newRow(p + " band K") << plan << "Label36"
                                     << "15m Up, 10m Down" << QPoint(136, 200) << aqua;
        QTest::newRow(p + " band T") << plan << "Label37"
                                     << "15m Up, 2m Down" << QPoint(136, 360) << aqua;
        QTest::newRow(p + " A service 1") << plan << "Label2"
                                          << "CW Telemetry Beacon" << QPoint(24, 64) << white;
        QTest::newRow(p + " K service 4") << plan << "Label28"
                                          << "Uplink USB, CW" << QPoint(24, 296) << white;
        QTest::newRow(p + " T service 5") << plan << "Label17"
                                          << "Downlink USB, CW" << QPoint(24, 480) << white;
    }
    // Every frequency of one mode of each plan, and samples of the others.
    const char *rs13k[] = {
        "29.458 MHz", "21.138 MHz", "29.504 MHz", "21.260 MHz - 21.300 MHz", "29.460 MHz - 29.500 MHz"};
    // The K frequencies are Label30 to Label34 at tops 224 to 320. The fourth, at 224 + 72 = 296,
    // stands level with the service name in Label28.
    for (int r = 0; r < 5; ++r)
        QTest::newRow(QByteArray("13 K row ") + QByteArray::number(r + 1))
            << 13 << QString("Label%1").arg(30 + r) << rs13k[r] << QPoint(200, 224 + 24 * r) << white;
    const char *rs12t[] = {
        "145.912 MHz", "21.129 MHz", "145.959 MHz", "21.210 MHz - 21.250 MHz", "145.910 MHz - 145.950 MHz"};
    // The T frequencies are Label18 to Label22 at tops 384 to 480. The last is level with the
    // downlink name in Label17.
    for (int r = 0; r < 5; ++r)
        QTest::newRow(QByteArray("12 T row ") + QByteArray::number(r + 1))
            << 12 << QString("Label%1").arg(18 + r) << rs12t[r] << QPoint(200, 384 + 24 * r) << white;
    // The A block starts at 64, so its fourth row is at 64 + 72 = 136.
    QTest::newRow("12 A uplink") << 12 << "Label10"
                                 << "145.910 MHz - 145.950 MHz" << QPoint(200, 136) << white;
    QTest::newRow("13 A beacon") << 13 << "Label7"
                                 << "29.458 MHz" << QPoint(200, 64) << white;
    QTest::newRow("13 T downlink") << 13 << "Label22"
                                   << "145.960 MHz - 146.000 MHz" << QPoint(200, 480) << white;
}

void ReferenceTest::planTexts()
{
    QFETCH(int, plan);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    QFETCH(QColor, colour);
    Fixture f;
    // Form4 and Form5 have different types, so one side is cast to give the conditional a common
    // type.
    QWidget *window = plan == 12 ? static_cast<QWidget *>(Form4) : Form5;
    AutoLabel *l = labelOf(window, label);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), pos);
    QCOMPARE(l->palette().color(QPalette::WindowText), colour);
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(text));
    // Band captions are regular 13 px text; everything else is bold.
    const bool band = colour != QColor(Qt::white);
    QCOMPARE(l->font().bold(), !band);
    // The headings are told apart by their text: "Mode A" or "RS 12" needs 14 points, "CW
    // Telemetry Beacon" 10. At 96 dpi, 10 points come to about 13 pixels.
    const bool large = text.startsWith("Mode") || text.startsWith("RS 1");
    QCOMPARE(l->font().pointSize(), large ? 14 : 10);
}

// The two plans mirror each other: the button leading to the other plan is on the right in Form4
// and on the left in Form5, so the places are compared window by window.
void ReferenceTest::planButtons()
{
    Fixture f;
    QCOMPARE(button(Form4, "Button1")->text(), QStringLiteral("Close"));
    QCOMPARE(button(Form4, "Button1")->geometry(), QRect(80, 512, 81, 25));
    QCOMPARE(button(Form4, "Button2")->text(), QStringLiteral("RS 13 >>"));
    QCOMPARE(button(Form4, "Button2")->geometry(), QRect(256, 512, 83, 25));
    QCOMPARE(button(Form5, "Button2")->text(), QStringLiteral("<< RS 12"));
    QCOMPARE(button(Form5, "Button2")->geometry(), QRect(80, 512, 83, 25));
    QCOMPARE(button(Form5, "Button1")->text(), QStringLiteral("Close"));
    QCOMPARE(button(Form5, "Button1")->geometry(), QRect(272, 512, 75, 25));
    // "Close" first in the keyboard order, also where it stands second.
    QCOMPARE(nextTabStop(button(Form5, "Button1")), static_cast<QWidget *>(button(Form5, "Button2")));
    QCOMPARE(nextTabStop(button(Form4, "Button1")), static_cast<QWidget *>(button(Form4, "Button2")));
}

void ReferenceTest::rs13OpensOverRs12AndBothStay()
{
    Fixture f;
    showWindow(Form4);
    button(Form4, "Button2")->click();
    QVERIFY(Form4->isVisible());
    QVERIFY(Form5->isVisible());
    // Compared as a difference, so the check is about how the windows lie to each other. Form5
    // starts 154 pixels further right and leaves that much of Form4 uncovered on the left.
    QCOMPARE(Form5->pos() - Form4->pos(), QPoint(154, 3));
    // Again while open: still one window, still both shown.
    button(Form4, "Button2")->click();
    QVERIFY(Form4->isVisible() && Form5->isVisible());
    QVERIFY(f.fake.errors.isEmpty());
}

// Starts from Form5, which shows that neither plan depends on the other having been opened first.
void ReferenceTest::rs12FromRs13Mirrors()
{
    Fixture f;
    showWindow(Form5);
    button(Form5, "Button2")->click();
    QVERIFY(Form4->isVisible());
    QVERIFY(Form5->isVisible());
}

// Closes each plan once while the other is open. The second half matters most: Form5 was opened
// from Form4 and must stay when Form4 closes.
void ReferenceTest::closingOnePlanLeavesTheOther()
{
    Fixture f;
    showWindow(Form4);
    button(Form4, "Button2")->click();
    button(Form5, "Button1")->click();
    QVERIFY(!Form5->isVisible());
    QVERIFY(Form4->isVisible());
    // Brings back the window closed a moment ago, so both are open again before Form4 is closed.
    button(Form4, "Button2")->click();
    button(Form4, "Button1")->click();
    QVERIFY(!Form4->isVisible());
    QVERIFY(Form5->isVisible());
}

// Gives this source a main of its own, so it is built as a separate test program.
QTEST_MAIN(ReferenceTest)
#include "tst_reference.moc"
