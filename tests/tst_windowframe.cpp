// A window's designed width and height include its frame: on an X screen
// whose window manager frames the windows, each window's outer size is its
// designed size and its frame's corner stands at its designed place. Run by
// run_under_openbox.sh; the offscreen platform has no frames to check.
#include "Controls.h"
#include "Fixture.h"

#include "ApplicationSetUp.h"
#include "WindowList.h"

#include <QGuiApplication>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
} // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outerSizeAndPlace_data();
    void outerSizeAndPlace();
    void shownAgainKeepsItsSize();
};

void WindowFrameTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void WindowFrameTest::outerSizeAndPlace_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    // Designed for an 800 x 600 screen, so nothing is scaled on this one.
    QTest::newRow("main window") << "TForm1" << QPoint(363, 4) << QSize(409, 583);
    QTest::newRow("Data Sample") << "TForm2" << QPoint(181, 2) << QSize(421, 423);
    QTest::newRow("Launch Data") << "TForm3" << QPoint(53, 205) << QSize(422, 332);
    QTest::newRow("RS 12 plan") << "TForm4" << QPoint(3, -2) << QSize(438, 588);
    QTest::newRow("RS 13 plan") << "TForm5" << QPoint(157, 1) << QSize(457, 586);
    QTest::newRow("Answers") << "TForm6" << QPoint(30, 0) << QSize(447, 592);
    QTest::newRow("Dashboard") << "TForm7" << QPoint(46, 0) << QSize(728, 592);
    QTest::newRow("Legend") << "TForm8" << QPoint(-1, 47) << QSize(161, 380);
    QTest::newRow("Read Error") << "TForm9" << QPoint(192, 97) << QSize(544, 164);
}

void WindowFrameTest::outerSizeAndPlace()
{
    QFETCH(QString, window);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);

    Fixture f;
    QWidget *shown = windowNamed(window);
    showWindow(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // The window manager frames the window: the frame is known, and real.
    QTRY_VERIFY(shown->frameGeometry().size() != shown->size());
    QTRY_COMPARE(shown->frameGeometry().size(), size);
    QCOMPARE(shown->frameGeometry().topLeft(), place);
    QCOMPARE(shown->pos(), place);
    QVERIFY(shown->width() < size.width() && shown->height() < size.height());

    // What the frame takes is what the design left for it: every control
    // still lies inside the window.
    for (QWidget *control : shown->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(shown) || control->isWindow() || !control->parentWidget()->isVisibleTo(shown))
            continue;
        const QRect inWindow(control->mapTo(shown, QPoint(0, 0)), control->size());
        QVERIFY2(shown->rect().contains(inWindow),
            qPrintable(control->objectName()
                + QStringLiteral(" at %1,%2 %3x%4 in %5x%6")
                      .arg(inWindow.x())
                      .arg(inWindow.y())
                      .arg(inWindow.width())
                      .arg(inWindow.height())
                      .arg(shown->width())
                      .arg(shown->height())));
    }
}

void WindowFrameTest::shownAgainKeepsItsSize()
{
    Fixture f;
    QWidget *launch = windowNamed(QStringLiteral("TForm3"));
    showWindow(launch);
    QVERIFY(QTest::qWaitForWindowExposed(launch));
    QTRY_COMPARE(launch->frameGeometry().size(), QSize(422, 332));
    const QSize inner = launch->size();
    launch->close();
    showWindow(launch);
    QVERIFY(QTest::qWaitForWindowExposed(launch));
    QTRY_COMPARE(launch->frameGeometry().size(), QSize(422, 332));
    QCOMPARE(launch->size(), inner);
}

QTEST_MAIN(WindowFrameTest)
#include "tst_windowframe.moc"
