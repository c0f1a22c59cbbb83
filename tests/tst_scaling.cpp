// Screen scaling of the windows on faked screens: MulDiv's rounding, the
// contents scaling on its own, and the nine windows built on screens of
// several sizes and resolutions.

#include "Fixture.h"
#include "Scaling.h"
#include "WindowList.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"
#include "ui_QuenlarUnit1.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <climits>

using quenlar::test::Fixture;

namespace {

// A window set built on the given screen: the screen must be set before the
// windows are created, since each scales itself once, at creation.
struct ScreenFixture : Fixture {
    explicit ScreenFixture(QSize screen, int dpi = 96)
    {
        windows.reset();
        fake.screen = screen;
        fake.dpi = dpi;
        windows = std::make_unique<quenlar::WindowSet>();
    }
};

QList<QWidget *> controlsOf(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window))
        window = main->centralWidget();
    return window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

// Everything the scaling may touch, one line per window and per control.
QStringList snapshot()
{
    QStringList lines;
    for (QWidget *window : quenlar::existingWindows()) {
        lines << QStringLiteral("%1 %2,%3 %4x%5 %6")
                     .arg(window->objectName())
                     .arg(window->x())
                     .arg(window->y())
                     .arg(window->width())
                     .arg(window->height())
                     .arg(window->font().toString());
        for (QWidget *control : controlsOf(window)) {
            const QRect r = control->geometry();
            lines << QStringLiteral("  %1 %2,%3 %4x%5 %6")
                         .arg(control->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(control->font().toString());
        }
    }
    return lines;
}

QList<QRect> windowFrames()
{
    QList<QRect> frames;
    for (QWidget *window : quenlar::existingWindows())
        frames << QRect(window->pos(), window->size());
    return frames;
}

} // namespace

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    void mulDiv_data();
    void mulDiv();
    void scaleContentsKeepsControlsTouching();
    void scaleContentsFonts();
    void mainWindow_data();
    void mainWindow();
    void narrowScreenEndsAtSystemDefaultFont();
    void wideScreenKeepsControlsInsideWindows();
    void otherWindowsAt1024();
    void positionsNeverChange_data();
    void positionsNeverChange();
    void shortScreenCutsTallWindows();
    void designScreenChangesNothing();
    void higherResolutionTakesContentsBack();
};

void TestScaling::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 12 << 1600 << 800 << 24;
    QTest::newRow("rounds down below half") << 12 << 1024 << 800 << 15; // 15.36
    QTest::newRow("rounds up above half") << 409 << 1024 << 800 << 524; // 523.52
    QTest::newRow("half away from zero") << 1 << 1 << 2 << 1;
    QTest::newRow("one and a half") << 3 << 1 << 2 << 2;
    QTest::newRow("negative half") << -1 << 1 << 2 << -1;
    QTest::newRow("negative one and a half") << -3 << 1 << 2 << -2;
    QTest::newRow("negative divisor half") << 5 << 1 << -2 << -3;
    QTest::newRow("both negative") << -5 << 1 << -2 << 3;
    QTest::newRow("negative below half") << -5 << 1 << 4 << -1;    // -1.25
    QTest::newRow("negative above half") << -7 << 1 << 4 << -2;    // -1.75
    QTest::newRow("window off screen") << -2 << 1024 << 800 << -3; // -2.56
    QTest::newRow("zero") << 0 << 7 << 3 << 0;
    QTest::newRow("product beyond 32 bits") << INT_MAX << 4 << 8 << 1073741824;
    QTest::newRow("result beyond 32 bits") << INT_MAX << 4 << 2 << -1;
    QTest::newRow("division by zero") << 5 << 5 << 0 << -1;
}

void TestScaling::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(quenlar::MulDiv(a, b, c), expected);
}

void TestScaling::scaleContentsKeepsControlsTouching()
{
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    auto *left = new QPushButton(&window);
    left->setGeometry(5, 5, 30, 21); // right edge 35 touches the next
    auto *right = new QPushButton(&window);
    right->setGeometry(35, 5, 30, 21);
    auto *below = new QPushButton(&window);
    below->setGeometry(5, 26, 60, 20); // top edge touches the bottom of both

    quenlar::ScaleContents(&window, 3, 2);
    QCOMPARE(left->geometry(), QRect(8, 8, 53 - 8, 39 - 8)); // 7.5, 52.5 and 39 rounded
    QCOMPARE(right->geometry().left(), left->geometry().right() + 1);
    QCOMPARE(below->geometry().top(), left->geometry().bottom() + 1);
    QCOMPARE(right->geometry().right() + 1, quenlar::MulDiv(65, 3, 2));
    QCOMPARE(window.geometry(), QRect(50, 60, 400, 300));
}

void TestScaling::scaleContentsFonts()
{
    QWidget window;
    window.resize(400, 300);
    window.setFont(QFont(QStringLiteral("Arial"), 8));
    auto *ownSize = new QLabel(QStringLiteral("own"), &window);
    ownSize->setGeometry(10, 10, 40, 20);
    QFont twelve;
    twelve.setPointSize(12);
    ownSize->setFont(twelve);
    auto *boldOnly = new QLabel(QStringLiteral("bold"), &window);
    QFont bold;
    bold.setBold(true);
    boldOnly->setFont(bold); // a font of its own, but not its size
    auto *follower = new QPushButton(QStringLiteral("follows"), &window);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 40, 60, 21);
    QFont ten;
    ten.setPointSize(10);
    edit->setFont(ten);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(10, 70, 60, 24);

    quenlar::ScaleContents(&window, 1024, 800);
    QCOMPARE(window.font().pointSize(), 10);   // 10.24
    QCOMPARE(ownSize->font().pointSize(), 15); // 15.36
    QCOMPARE(boldOnly->font().pointSize(), 10);
    QVERIFY(boldOnly->font().bold());
    QCOMPARE(follower->font().pointSize(), 10);
    QCOMPARE(edit->font().pointSize(), 13); // 12.8
    // Edit fields and combo boxes take the height their font gives them.
    QCOMPARE(edit->height(), edit->sizeHint().height());
    QCOMPARE(combo->height(), combo->sizeHint().height());
    QCOMPARE(edit->geometry().topLeft(), QPoint(13, 51));
    QCOMPARE(edit->width(), 77); // 89.6 - 12.8
    QCOMPARE(window.size(), QSize(400, 300));
}

void TestScaling::mainWindow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("windowFont");
    QTest::addColumn<int>("twelvePointControl");
    QTest::newRow("800 x 600, the design") << QSize(800, 600) << QSize(409, 583) << 8 << 12;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(523, 746) << 10 << 15;
    QTest::newRow("800 x 480, cut to height") << QSize(800, 480) << QSize(409, 480) << 8 << 12;
    // Fonts grow with their controls, not four times over.
    QTest::newRow("1600 x 1200") << QSize(1600, 1200) << QSize(818, 1166) << 16 << 24;
    // Wider than 4:3: the contents follow the height ratio, 1.8.
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(981, 1049) << 14 << 22;
}

void TestScaling::mainWindow()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(int, windowFont);
    QFETCH(int, twelvePointControl);
    ScreenFixture f(screen);
    QCOMPARE(Form1->size(), window);
    QCOMPARE(Form1->pos(), QPoint(363, 4));
    QCOMPARE(Form1->font().pointSize(), windowFont);
    QCOMPARE(Form1->ui->Label37->font().pointSize(), twelvePointControl);
    QVERIFY(Form1->ui->Label37->font().bold());
}

void TestScaling::narrowScreenEndsAtSystemDefaultFont()
{
    ScreenFixture f(QSize(640, 480));
    QCOMPARE(Form1->size(), QSize(327, 466));
    QCOMPARE(Form1->ui->Label37->geometry().topLeft(), QPoint(64, 19));
    const int systemDefault = QApplication::font().pointSize();
    for (QWidget *window : quenlar::existingWindows())
        for (QWidget *control : controlsOf(window))
            QVERIFY2(control->font().pointSize() == systemDefault,
                qPrintable(window->objectName() + QLatin1Char('.') + control->objectName()));
    // The menu bar keeps the system's menu font.
    QCOMPARE(Form1->menuBar()->font().pointSize(), QApplication::font(Form1->menuBar()).pointSize());
    // The edit fields keep the height their new font gives them.
    QCOMPARE(Form1->ui->Edit1->height(), Form1->ui->Edit1->sizeHint().height());
}

void TestScaling::wideScreenKeepsControlsInsideWindows()
{
    ScreenFixture f(QSize(1920, 1080));
    // The player bar is part of the Data Sample window once "Play CW
    // Recording " has shown it; it must fit then too.
    Form2->Button1Click();

    // What is checked: in each window, every widget at any depth that is
    // shown with the window (hidden ones, such as the main window's two
    // hidden buttons, are not), except separate windows such as a combo
    // box's list. Each must be one of the kinds listed here, so that a new
    // kind of control gets listed and checked on purpose, and each window
    // must hold the kinds listed for it.
    const QStringList kinds{
        "QMenuBar", "QLabel", "QLineEdit", "QComboBox", "QAbstractButton", "PictureBox", "MediaPlayerBar"};
    const struct {
        QWidget *window;
        QStringList holds;
    } windows[] = {
        {Form1, {"QMenuBar", "QLabel", "QComboBox", "QLineEdit", "QAbstractButton", "PictureBox"}},
        {Form2, {"QLabel", "QAbstractButton", "MediaPlayerBar"}},
        {Form3, {"QLabel", "QAbstractButton"}},
        {Form4, {"QLabel", "QAbstractButton"}},
        {Form5, {"QLabel", "QAbstractButton"}},
        {Form6, {"QLabel", "QAbstractButton"}},
        {Form7, {"QLabel", "QLineEdit", "QAbstractButton", "PictureBox"}},
        {Form8, {"QLabel", "QAbstractButton", "PictureBox"}},
        {Form9, {"QLabel", "QAbstractButton"}},
    };
    for (const auto &[window, holds] : windows) {
        QVERIFY(window);
        QSet<QString> found;
        const QWidget *surface =
            qobject_cast<QMainWindow *>(window) ? static_cast<QMainWindow *>(window)->centralWidget() : nullptr;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->window() != window || !widget->isVisibleTo(window) || widget == surface)
                continue;
            const QString where = window->objectName() + QLatin1Char('.') + widget->objectName() + QLatin1Char(' ')
                + QLatin1String(widget->metaObject()->className());
            const auto kind = std::find_if(
                kinds.begin(), kinds.end(), [widget](const QString &k) { return widget->inherits(qPrintable(k)); });
            QVERIFY2(kind != kinds.end(), qPrintable(where + QStringLiteral(" is of no listed kind")));
            found << *kind;
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            QVERIFY2(window->rect().contains(inWindow),
                qPrintable(where
                    + QStringLiteral(" at %1,%2 %3x%4 is outside the window's %5x%6")
                          .arg(inWindow.x())
                          .arg(inWindow.y())
                          .arg(inWindow.width())
                          .arg(inWindow.height())
                          .arg(window->width())
                          .arg(window->height())));
        }
        for (const QString &kind : holds)
            QVERIFY2(found.contains(kind), qPrintable(window->objectName() + QStringLiteral(" shows no ") + kind));
    }
}

void TestScaling::otherWindowsAt1024()
{
    ScreenFixture f(QSize(1024, 768));
    QCOMPARE(Form7->size(), QSize(931, 757));
    QCOMPARE(Form9->size(), QSize(696, 209));
}

void TestScaling::positionsNeverChange_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("dpi");
    QTest::newRow("640 x 480") << QSize(640, 480) << 96;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << 96;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 96;
    QTest::newRow("800 x 400") << QSize(800, 400) << 96;
    QTest::newRow("800 x 600 at 144 dpi") << QSize(800, 600) << 144;
}

void TestScaling::positionsNeverChange()
{
    QFETCH(QSize, screen);
    QFETCH(int, dpi);
    QList<QPoint> design;
    {
        ScreenFixture f(QSize(800, 600));
        for (QWidget *window : quenlar::existingWindows())
            design << window->pos();
    }
    ScreenFixture f(screen, dpi);
    QList<QPoint> now;
    for (QWidget *window : quenlar::existingWindows())
        now << window->pos();
    QCOMPARE(now.size(), 9);
    QCOMPARE(now, design);
    QCOMPARE(now.first(), QPoint(363, 4));
    QCOMPARE(now.last(), QPoint(192, 97));
}

void TestScaling::shortScreenCutsTallWindows()
{
    QList<QRect> design;
    {
        ScreenFixture f(QSize(800, 600));
        design = windowFrames();
    }
    ScreenFixture f(QSize(800, 480));
    const QList<QRect> now = windowFrames();
    QCOMPARE(now.size(), design.size());
    for (int i = 0; i < design.size(); ++i) {
        QCOMPARE(now[i].topLeft(), design[i].topLeft());
        QCOMPARE(now[i].width(), design[i].width());
        QCOMPARE(now[i].height(), qMin(design[i].height(), 480));
    }
    QCOMPARE(Form9->size(), QSize(544, 164)); // short enough already
    QCOMPARE(Form4->height(), 480);
}

void TestScaling::designScreenChangesNothing()
{
    ScreenFixture f(QSize(800, 600));
    QCOMPARE(Form1->size(), QSize(409, 583));
    QCOMPARE(Form7->size(), QSize(728, 592));
    // Running the routine again on every window leaves every window, control
    // and font exactly as it was.
    const QStringList before = snapshot();
    for (QWidget *window : quenlar::existingWindows())
        quenlar::ScaleFormToScreen(window, quenlar::DesignSettings{});
    QCOMPARE(snapshot(), before);
    QVERIFY(before.size() > 250);
}

void TestScaling::higherResolutionTakesContentsBack()
{
    // Qt reports 96 logical dpi on a screen set to 120 and scales by itself;
    // a platform that reports more still gets its contents taken back.
    ScreenFixture f(QSize(800, 600), 120);
    QCOMPARE(Form1->size(), QSize(409, 583));
    QCOMPARE(Form1->ui->Label37->geometry().topLeft(), QPoint(64, 19)); // 80, 24 at 96/120
    QCOMPARE(Form1->ui->Label37->font().pointSize(), 10);               // 9.6
    QCOMPARE(Form1->font().pointSize(), 6);                             // 6.4
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
