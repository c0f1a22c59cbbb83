// The keys and the Help menu a desktop program is expected to have: Ctrl+O,
// Ctrl+S and Ctrl+Q in the main window, Alt and a menu's first letter,
// Ctrl+P where a window prints, Escape to close a window that closes to
// hidden, F1 for the guide and About with the version.
#include "Fixture.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "FreqPln2Unit5.h"
#include "FreqPlnUnit4.h"
#include "HelpUnit12.h"
#include "LaunchDUnit3.h"
#include "LegendUnit8.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"
#include "WindowList.h"
#include "ui_HelpUnit12.h"
#include "ui_QuenlarUnit1.h"

#include <QMenuBar>
#include <QTextBrowser>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

class DesktopKeysTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowKeys();
    void escapeClosesWindows_data();
    void escapeClosesWindows();
    void printKeys_data();
    void printKeys();
    void helpAndAbout();
};

namespace {

// Shows a window, active as the user's would be, and presses a key in it.
void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    showWindow(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key(key), modifiers);
}

QWidget *windowNamed(const QString &name)
{
    const QHash<QString, QWidget *> windows{{"Launch", Form3}, {"Frequency plan RS 12", Form4},
        {"Frequency plan RS 13", Form5}, {"Answers", Form6}, {"Dashboard", Form7}, {"Legend", Form8},
        {"Read Error", Form9}};
    return windows.value(name);
}

} // namespace

void DesktopKeysTest::mainWindowKeys()
{
    Fixture f;
    // Ctrl+O is Read, Ctrl+S Save: each asks for its file (cancelled here).
    press(Form1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].title, QStringLiteral("Open a Radio Sputnik Telemetry File. *.txt"));
    Form1->ui->ComboBox17->setCurrentIndex(0);
    emit Form1->ui->ComboBox17->activated(0);
    press(Form1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.fake.dialogsShown.size(), 2);
    QCOMPARE(f.fake.dialogsShown[1].title, QStringLiteral("Save a Radio Sputnik Telemetry File. *.txt"));

    // Alt+F opens "Files", whose text stays as it is read.
    press(Form1, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(Form1->menuBar()->activeAction(), Form1->ui->Files1->menuAction());
    QCOMPARE(Form1->ui->Files1->title(), QStringLiteral("Files"));
    QTest::keyClick(Form1->ui->Files1, Qt::Key_Escape);
    Form1->menuBar()->setActiveAction(nullptr);

    // Escape leaves the main window open; Ctrl+Q ends the program as Quit does.
    press(Form1, Qt::Key_Escape);
    QVERIFY(Form1->isVisible());
    QVERIFY(!f.fake.endedWith);
    press(Form1, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(f.fake.endedWith, std::optional<int>(0));
}

void DesktopKeysTest::escapeClosesWindows_data()
{
    QTest::addColumn<QString>("window");
    for (const char *name :
        {"Launch", "Frequency plan RS 12", "Frequency plan RS 13", "Answers", "Dashboard", "Legend", "Read Error"})
        QTest::newRow(name) << name;
}

void DesktopKeysTest::escapeClosesWindows()
{
    QFETCH(QString, window);
    Fixture f;
    QWidget *w = windowNamed(window);
    press(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    // Hidden, not gone: it shows again as it was.
    QCOMPARE(existingWindows().count(w), 1);
}

void DesktopKeysTest::printKeys_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Answers") << "Answers";
    QTest::newRow("Dashboard") << "Dashboard";
    QTest::newRow("Legend") << "Legend";
}

void DesktopKeysTest::printKeys()
{
    QFETCH(QString, window);
    Fixture f;
    f.fake.printerPdf = f.path(QStringLiteral("page.pdf"));
    press(windowNamed(window), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(f.fake.errors, QStringList());
    QVERIFY(QFileInfo(f.fake.printerPdf).size() > 0);
}

void DesktopKeysTest::helpAndAbout()
{
    Fixture f;
    // F1 shows the guide, whose links lead to the other pages.
    press(Form1, Qt::Key_F1);
    TForm12 *help = TForm12::instance();
    QVERIFY(help->isVisible());
    QCOMPARE(help->shownPage(), QStringLiteral("using.md"));
    QVERIFY(help->ui->Text->toPlainText().startsWith(QStringLiteral("Using Quenlar")));
    help->ui->Text->setSource(QUrl(QStringLiteral("decoding.md")), QTextDocument::MarkdownResource);
    QCOMPARE(help->shownPage(), QStringLiteral("decoding.md"));
    QVERIFY(help->ui->Text->toPlainText().size() > 1000);
    QVERIFY(help->ui->BackButton->isEnabled());
    press(help, Qt::Key_Escape);
    QVERIFY(!help->isVisible());

    Form1->ui->AboutQuenlar1->trigger();
    QCOMPARE(f.fake.abouts.size(), 1);
    QVERIFY(f.fake.abouts[0].startsWith(QStringLiteral("About Quenlar\n")));
    QVERIFY(f.fake.abouts[0].contains(QStringLiteral("Quenlar " QUENLAR_VERSION)));
    QVERIFY(f.fake.abouts[0].contains(QStringLiteral("RS 12 and RS 13")));
    TForm12::destroyInstance();
}

QTEST_MAIN(DesktopKeysTest)
#include "tst_desktopkeys.moc"
