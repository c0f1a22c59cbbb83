/*
 * Tests Form6, the window that lists a translated telemetry frame: its labels and buttons as first
 * built, how they react to longer texts, and the ways the frame leaves it by clipboard, file or
 * Dashboard. Each test makes a Fixture first and only then touches Form6. Frames aren't decoded
 * here; the tests write values straight into the labels and click the buttons. A save takes its
 * file name from the fake platform's queue of dialog answers, which must be filled before the
 * click, and error messages are gathered in a list there instead of being shown.
 */
#include "Fixture.h"

#include "AnswersUnit6.h"
#include "DashBoardUnit7.h"
#include "WindowList.h"
#include "ui_AnswersUnit6.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

// Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs the
// latter once per row. Both must be declared as private slots to be found.
class AnswersTest : public QObject {
    Q_OBJECT
private slots:
    void initialLabels_data();
    void initialLabels();
    void labelStyles_data();
    void labelStyles();
    void buttonsInRowAndTabOrder();
    void closeHidesAndKeepsTexts();
    void longValueGrowsToTheRight();
    void dashShowsDashboardAndKeepsAnswersOpen();
    void clipboardHoldsTranslatedFrame();
    void saveWritesSameTextAsClipboard();
    void cancelledSaveWritesNothing();
    void saveFailureReportsAndKeepsEarlierFile_data();
    void saveFailureReportsAndKeepsEarlierFile();
};

// A sample of the labels, picked from the top of the window to the bottom; the total is checked
// apart, in initialLabels().
void AnswersTest::initialLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    const struct {
        const char *name, *text;
        int left, top;
    } rows[] = {
        {"Label106", "Data by Channel", 8, 0},
        {"Label28", "Transponder", 160, 0},
        {"Label1", "RS", 256, 0},
        {"Label2", "12/13", 288, 0},
        {"Label41", "1", 8, 16},
        {"Label3", "Telemetry Sampling Period", 56, 16},
        {"Label4", "00", 312, 16},
        {"Label5", "Minutes", 360, 16},
        {"Label6", "Power Supply", 56, 32},
        {"Label8", "Volts", 360, 32},
        {"Label46", "4", 8, 112},
        {"Label21", "15m Rx Uplink", 56, 112},
        {"Label24", "15m Rx AGC Voltage", 56, 128},
        {"Label23", "2m Rx Uplink", 56, 144},
        {"Label49", "7", 8, 208},
        {"Label37", "10m Beacon 1 Tx Power", 56, 208},
        {"Label43", "MIN/MAX", 232, 208},
        {"Label38", "00", 312, 208},
        {"Label42", "Watts", 360, 208},
        {"Label58", "MIN/MAX", 232, 240},
        {"Label56", "00", 312, 256},
        {"Label69", "11", 8, 336},
        {"Label71", "Temperature of 20 Volt Power Supply", 56, 352},
        {"Label82", "Send Memory Board Information via Beacon", 56, 400},
        {"Label88", "15m Robot RX Attenuator", 56, 432},
        {"Label104", "dB", 360, 432},
        {"Label105", "Volts", 360, 480},
        {"Label99", "16", 8, 496},
        {"Label100", "Special Command Channel Output power", 56, 496},
        {"Label101", "00", 312, 496},
        {"Label102", "ROBOT LOG", 56, 512},
        {"Label103", "00", 208, 512},
    };
    // The label's object name is also the row's name, so a failure says which label is wrong and
    // one row can be run alone.
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.text) << QPoint(r.left, r.top);
}

void AnswersTest::initialLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    Fixture f;
    auto *l = Form6->findChild<QLabel *>(name);
    // QVERIFY returns from the test when it fails, so a missing label is reported here and not
    // dereferenced below.
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), pos);
    // Sized to its text: never cut.
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(text));
    // Counts all labels at any depth, so adding or removing one in the window fails every row
    // until this number and the table are brought up to date.
    QCOMPARE(Form6->findChildren<QLabel *>().size(), 106);
    QVERIFY(!Form6->isVisible());
}

// One label for each kind of text; a kind is told by size and colour together, since captions and
// values share 8 points in black.
void AnswersTest::labelStyles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("heading") << "Label106" << 10 << QColor(Qt::blue);
    QTest::newRow("spacecraft") << "Label2" << 10 << QColor(Qt::blue);
    QTest::newRow("channel number") << "Label99" << 18 << QColor(Qt::red);
    QTest::newRow("caption") << "Label3" << 8 << QColor(Qt::black);
    QTest::newRow("value") << "Label103" << 8 << QColor(Qt::black);
    QTest::newRow("min/max") << "Label58" << 8 << QColor(Qt::black);
}

void AnswersTest::labelStyles()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    QFETCH(QColor, colour);
    Fixture f;
    auto *l = Form6->findChild<QLabel *>(name);
    QCOMPARE(l->font().pointSize(), pointSize);
    QVERIFY(l->font().bold());
    QCOMPARE(l->palette().color(QPalette::WindowText), colour);
    // The family follows from the size: the 10-point rows expect MS Sans Serif, the 8 and 18-point
    // ones Arial. family() returns what was asked for, not what the system put in its place, so
    // neither font has to be installed.
    QCOMPARE(l->font().family(), QString(pointSize == 10 ? "MS Sans Serif" : "Arial"));
}

void AnswersTest::buttonsInRowAndTabOrder()
{
    Fixture f;
    const Ui::TForm6 &u = *Form6->ui;
    const QList<QPushButton *> order{u.Button1, u.Button2, u.Button3, u.Button4, u.Button5};
    const QStringList captions{"Close", "Save", "Clipboard", "Print", "Dash"};
    // Left, top, width, height. The left edges are 88 apart (8, 96, 184, 272, 360), while the
    // widths differ, so the gaps do too: 7 pixels after the first button, 5 after the third.
    const QList<QRect> places{
        {8, 528, 81, 17}, {96, 528, 81, 17}, {184, 528, 83, 17}, {272, 528, 83, 17}, {360, 528, 67, 17}};
    for (int i = 0; i < order.size(); ++i) {
        QCOMPARE(order[i]->text(), captions[i]);
        QCOMPARE(order[i]->geometry(), places[i]);
        // The last button has no successor in the list, so where the chain goes from there is left
        // open. The chain holds widgets that take no focus as well, so anything placed between two
        // buttons fails this.
        if (i + 1 < order.size())
            QCOMPARE(order[i]->nextInFocusChain(), order[i + 1]);
    }
}

void AnswersTest::closeHidesAndKeepsTexts()
{
    Fixture f;
    showWindow(Form6);
    // "90" differs from the "00" the label starts with, so a window that reset its texts on
    // closing or showing would be caught below.
    Form6->ui->Label4->setText("90");
    Form6->ui->Button1->click();
    QVERIFY(!Form6->isVisible());
    QVERIFY(f.fake.errors.isEmpty());
    showWindow(Form6);
    QCOMPARE(Form6->ui->Label4->text(), QString("90"));
}

void AnswersTest::longValueGrowsToTheRight()
{
    Fixture f;
    showWindow(Form6); // a hidden window's controls learn their new size when it is shown
    // Label13 starts at 312 and its unit, Label14, at 360: the long text needs more than the 48
    // pixels between them.
    AutoLabel *value = Form6->ui->Label13;
    const QString longText = QStringLiteral("1,234,567,890.50");
    value->setText(longText);
    // The left edge stays put, so all the growth goes to the right.
    QCOMPARE(value->pos(), QPoint(312, 64));
    QVERIFY(value->width() >= value->fontMetrics().horizontalAdvance(longText));
    // Its unit moves aside instead of being covered, and comes back.
    QVERIFY(Form6->ui->Label14->x() > value->geometry().right());
    value->setText("0.00");
    QCOMPARE(value->pos(), QPoint(312, 64));
    QCOMPARE(Form6->ui->Label14->pos(), QPoint(360, 64));
    // Measured against the long text, to show that the label shrinks again and doesn't keep its
    // largest width.
    QVERIFY(value->width() < value->fontMetrics().horizontalAdvance(longText));
}

void AnswersTest::dashShowsDashboardAndKeepsAnswersOpen()
{
    Fixture f;
    showWindow(Form6);
    Form6->ui->Button5->click();
    QVERIFY(f.fake.errors.isEmpty());
    QVERIFY(Form7->isVisible());
    QVERIFY(Form6->isVisible());
}

// The first five lines of the frame's text, shared by the clipboard and save tests. Four fields
// with tabs between them: channel, quantity, value, unit; the spacecraft line leaves the first and
// last empty. A caller must first set Label2 to "12", Label4 to "90" and Label7 to "20.50"; the
// "00" values are those the window starts with.
static QStringList expectedLines()
{
    return {
        "\tTransponder RS\t12\t",
        "1\tTelemetry Sampling Period\t90\tMinutes",
        "1\tPower Supply\t20.50\tVolts",
        "2\t2m Rx Attenuator\t00\tdB",
        "2\t2m Tx Power\t00\tWatts",
    };
}

void AnswersTest::clipboardHoldsTranslatedFrame()
{
    Fixture f;
    Form6->ui->Label2->setText("12");
    Form6->ui->Label4->setText("90");
    Form6->ui->Label7->setText("20.50");
    Form6->ui->Label38->setText("1.20");
    Form6->ui->Label43->setText("MAX");
    Form6->ui->Label103->setText("More Than 32 Robot QSOs Logged");
    Form6->ui->Button3->click();
    QVERIFY(f.fake.errors.isEmpty());
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    // The text ends with a line end, so split() returns one more, empty, string: 34 in all, with
    // the quantities at 1 to 32 and the empty one at 33.
    QCOMPARE(lines.size(), 1 + 32 + 1); // spacecraft, 32 quantities, the final line end
    QCOMPARE(lines.mid(0, 5), expectedLines());
    QCOMPARE(lines[13], QString("7\t10m Beacon 1 Tx Power MAX\t1.20\tWatts"));
    QCOMPARE(lines[14], QString("7\tService Command Parameter 1\t00\t"));
    QCOMPARE(lines[29], QString("15\t2m Robot RX Attenuator\t00\tdB"));
    QCOMPARE(lines[32], QString("16\tROBOT LOG\tMore Than 32 Robot QSOs Logged\t"));
    QCOMPARE(lines[33], QString());
    // A quantity without a unit still has its last tab, so each line has the same four columns
    // when pasted into a table. The empty string at 33 is left out.
    for (const QString &line : lines.mid(0, 33))
        QCOMPARE(line.count('\t'), 3);
}

void AnswersTest::saveWritesSameTextAsClipboard()
{
    Fixture f;
    Form6->ui->Label2->setText("12");
    Form6->ui->Label4->setText("90");
    Form6->ui->Label7->setText("20.50");
    const QString target = f.path("answers.txt");
    // The target exists already, so this also shows that a save replaces the old content and
    // doesn't append to it.
    f.writeFile("answers.txt", "an earlier file\n");
    f.fake.dialogAnswers.append(target);
    Form6->ui->Button2->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].defaultSuffix, QString("txt"));
    QVERIFY(f.fake.dialogsShown[0].filter.startsWith("Text Files (*.txt)"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // Compared with the window's own text as a whole, then with fixed lines, so a mistake that
    // frameText() and the file share would still show in the first five.
    QCOMPARE(written, Form6->frameText());
    QCOMPARE(written.split('\n').mid(0, 5), expectedLines());
    // Hidden files are listed too, so a temporary file named after the target would raise the
    // count above 1.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).filter("answers").size(), 1); // no leftovers
}

void AnswersTest::cancelledSaveWritesNothing()
{
    Fixture f;
    // Taken after the Fixture is made, so whatever that puts into the folder is in both listings.
    const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Form6->ui->Button2->click(); // no answer queued: the dialog is cancelled
    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].defaultSuffix, QString("txt"));
    QVERIFY(f.fake.errors.isEmpty());
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// Three ways for a write to fail: the path leads through a file, the target itself is a folder, or
// the folder admits no change.
void AnswersTest::saveFailureReportsAndKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder is a regular file") << "fileAsFolder";
    QTest::newRow("target is a folder") << "targetIsFolder";
    QTest::newRow("folder cannot be written") << "immutableFolder";
}

void AnswersTest::saveFailureReportsAndKeepsEarlierFile()
{
    QFETCH(QString, kind);
    Fixture f;
    QString target;
    QString earlier; // a file that must stay whole
    const QByteArray earlierContent = "an earlier file\n";
    bool immutable = false;
    if (kind == "fileAsFolder") {
        earlier = f.writeFile("plain.txt", earlierContent);
        target = earlier + "/answers.txt";
    } else if (kind == "targetIsFolder") {
        QVERIFY(QDir(f.dir.path()).mkdir("answers.txt"));
        target = f.path("answers.txt");
        // The folder must exist before this file can go into it. Its content shows that the failed
        // save didn't clear the folder away to make room.
        earlier = f.writeFile("answers.txt/inside.txt", earlierContent);
    } else {
        QVERIFY(QDir(f.dir.path()).mkdir("locked"));
        earlier = f.writeFile("locked/answers.txt", earlierContent);
        // Here the file to be overwritten is itself the one that must survive.
        target = earlier;
        // Tests run as root, for whom permissions do not stop a write; the
        // immutable attribute does.
        immutable = QProcess::execute("chattr", {"+i", f.path("locked")}) == 0;
        // Skips this row alone. The attribute wasn't set in that case, so there is nothing to
        // undo.
        if (!immutable)
            QSKIP("the immutable attribute is not available here");
    }
    f.fake.dialogAnswers.append(target);
    Form6->ui->Button2->click();
    // Lifted before the first check: a failing QCOMPARE returns at once and would leave behind a
    // folder whose content can't be deleted.
    if (immutable)
        QProcess::execute("chattr", {"-i", f.path("locked")});
    QCOMPARE(f.fake.errors.size(), 1);
    // Only the start is compared, with the full path in quotes; what follows may differ from one
    // kind of failure to the next.
    QVERIFY2(f.fake.errors[0].startsWith(QStringLiteral("Cannot save file \"%1\".").arg(target)),
        qPrintable(f.fake.errors[0]));
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlierContent);
}

QTEST_MAIN(AnswersTest)
#include "tst_answers.moc"
