/*
 * Checks the program's nine windows as they stand after start-up, and what happens when one of
 * them is closed. Each test, and each data row, builds its own Fixture before it touches a window.
 * The windows are then reached through existingWindows(), whose order the tests rely on, or
 * directly through the Form pointers.
 */
#include "Fixture.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "DataSampUnit2.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"
#include "WindowList.h"

#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void windowFrames_data();
    void windowFrames();
    void onlyMainWindowVisibleAfterStart();
    void exitEndsProgramWithCodeZero();
    void closingOtherWindowHidesIt();
};

void StartupTest::windowFrames_data()
{
    // A position in existingWindows(), so the rows must follow the order in which that list holds
    // the windows.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("Form1") << 0 << "Quenlar     QX9ZRT 2002" << QRect(363, 4, 409, 583);
    QTest::newRow("Form2") << 1 << "RS 12 Decoded CW Telemetry Data Sample" << QRect(181, 2, 421, 423);
    QTest::newRow("Form3") << 2 << "RS 12/13 Launch Data" << QRect(53, 205, 422, 332);
    QTest::newRow("Form4") << 3 << "RS Frequency Plans for Operation" << QRect(3, -2, 438, 588);
    QTest::newRow("Form5") << 4 << "RS Frequency Plans for Operation" << QRect(157, 1, 457, 586);
    QTest::newRow("Form6") << 5 << "Translated Radio Sputnik 12/13 CW Telemetry" << QRect(30, 0, 447, 592);
    QTest::newRow("Form7") << 6 << "RS Dashboard for Raadio Sputnik 12/13 by Velmar Dranwick QX9ZRT"
                           << QRect(46, 0, 728, 592);
    QTest::newRow("Form8") << 7 << "Legend" << QRect(-1, 47, 161, 380);
    QTest::newRow("Form9") << 8 << "Read ERROR !" << QRect(192, 97, 544, 164);
}

void StartupTest::windowFrames()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QRect, frame);
    Fixture f;
    // Checked before at(index), which must not be called with an index past the end; the rows go
    // up to 8.
    QCOMPARE(existingWindows().size(), 9);
    QWidget *w = existingWindows().at(index);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->pos(), frame.topLeft());
    QCOMPARE(w->size(), frame.size());
    QVERIFY(!w->windowIcon().isNull());
}

void StartupTest::onlyMainWindowVisibleAfterStart()
{
    Fixture f;
    f.windows->showMain();
    QList<QWidget *> visible;
    for (QWidget *w : existingWindows())
        if (w->isVisible())
            visible.append(w);
    QCOMPARE(visible, QList<QWidget *>{Form1});
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    QCOMPARE(existingWindows(), (QList<QWidget *>{Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9}));
}

void StartupTest::exitEndsProgramWithCodeZero()
{
    Fixture f;
    f.windows->showMain();
    showWindow(Form6);
    Form1->Button1Click();
    QCOMPARE(f.fake.endedWith, std::optional<int>(0));
    // Cleared so that the second check can only pass if closing the main window sets the code
    // again.
    f.fake.endedWith.reset();
    Form1->close();
    QCOMPARE(f.fake.endedWith, std::optional<int>(0));
}

void StartupTest::closingOtherWindowHidesIt()
{
    Fixture f;
    showWindow(Form3);
    QVERIFY(Form3->isVisible());
    Form3->close();
    QVERIFY(!Form3->isVisible());
    // The window is hidden but not deleted, so it stays in the list and its pointer remains
    // usable.
    QCOMPARE(existingWindows().size(), 9);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
