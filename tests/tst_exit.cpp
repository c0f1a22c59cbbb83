// "Exit", "Quit" and the main window's close box end the real event loop with
// exit code 0, whatever other windows are shown.
#include "AnswersUnit6.h"
#include "ApplicationSetUp.h"
#include "DashBoardUnit7.h"
#include "QuenlarUnit1.h"
#include "WindowList.h"
#include "WindowSet.h"

#include <QtTest>

using namespace quenlar;

class ExitTest : public QObject {
    Q_OBJECT
private slots:
    void endsEventLoopWithCodeZero_data();
    void endsEventLoopWithCodeZero();
};

void ExitTest::endsEventLoopWithCodeZero_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Exit button") << 0;
    QTest::newRow("close box") << 1;
}

void ExitTest::endsEventLoopWithCodeZero()
{
    QFETCH(int, how);
    installFontSubstitutes();
    WindowSet windows;
    windows.showMain();
    showWindow(Form6);
    showWindow(Form7);
    QTimer::singleShot(0, Form1, [how] {
        if (how == 0)
            Form1->Button1Click();
        else
            Form1->close();
    });
    // A watchdog so a broken exit fails the test instead of hanging it.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

QTEST_MAIN(ExitTest)
#include "tst_exit.moc"
