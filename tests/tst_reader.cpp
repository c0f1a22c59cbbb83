// "Read" on real files in a temporary folder, through the real windows.
#include "Controls.h"
#include "Fixture.h"
#include "SampleFrame.h"

#include "DashBoardUnit7.h"
#include "Failure.h"
#include "QuenlarUnit1.h"
#include "Unit9.h"
#include "WindowList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <unistd.h>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// The text of the number fields while no record has been written to the panel. Rows for failed and
// empty reads expect it unchanged.
const QStringList Zeros(16, QStringLiteral("00"));

// What the panel holds: the code fields, the number fields, the selector.
struct Panel {
    // Position n - 1 holds field n, so codes[0] and readings[0] belong to channel 1.
    QStringList codes, readings;
    QString selector;
};

// Takes a copy of the panel's text, so that sixteen fields compare in one QCOMPARE. Field numbers
// run from 1 to 16, both included.
Panel panelNow()
{
    Panel p;
    for (int n = 1; n <= 16; ++n) {
        p.codes << Form1->codeField(n)->currentText();
        p.readings << Form1->numberField(n)->text();
    }
    p.selector = child<QComboBox>(Form1, "ComboBox17")->currentText();
    return p;
}

// Acts as a pick by the user. QComboBox emits activated only on user interaction, so
// setCurrentIndex alone would not reach a handler of that signal. The index is set first, so a
// handler already finds the new item. Index 0 picks RS 12 and index 1 picks RS 13.
void pickSelector(int index)
{
    child<QComboBox>(Form1, "ComboBox17")->setCurrentIndex(index);
    emit child<QComboBox>(Form1, "ComboBox17")->activated(index);
}

// A missing label gives a null string, so the caller's comparison fails with a message instead of
// the test crashing on a null pointer.
QString dashboardSource()
{
    auto *label = Form7->findChild<QLabel *>(QStringLiteral("Label43"));
    return label ? label->text() : QString();
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. Each
// test builds its own Fixture before it touches the forms, and queues the file dialog's answers
// before the click that uses them up.
class ReaderTest : public QObject {
    Q_OBJECT
private slots:
    void readsFile_data();
    void readsFile();
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void cancelChangesNothing();
    void dialogSettingsBeforeEachUse();
    void readFailureAfterOpenIsReported();
    void emptyFileKeepsEarlierFileName();
    void readErrorWindow();
};

void ReaderTest::readsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pickBefore"); // selector item picked by the user first, -1 none
    // True expects one beep, the error window, and codes and readings left as they were. The
    // selector is no part of that promise: it takes the file's spacecraft text even when the read
    // fails.
    QTest::addColumn<bool>("readError");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<double>("satellite");

    const QByteArray lf = joined(sampleLines());
    QTest::newRow("carriageReturnLineFeed")
        << joined(sampleLines(), "\r\n") << -1 << false << SampleCodes << SampleReadings << "RS 12" << 12.0;
    QTest::newRow("lineFeedOnly") << lf << -1 << false << SampleCodes << SampleReadings << "RS 12" << 12.0;
    QTest::newRow("noClosingLine") << joined(sampleLines().mid(0, 34)) << -1 << false << SampleCodes << SampleReadings
                                   << "RS 12" << 12.0;
    // Were these blanks taken as a second record, they would empty the fields that the first
    // record has just filled.
    QTest::newRow("trailingBlankLinesAreNoRecord") << lf + "\n  \r\n\n"
                                                   << -1 << false << SampleCodes << SampleReadings << "RS 12" << 12.0;

    QStringList upper;
    for (const QString &code : SampleCodes)
        upper << code.toUpper();
    const QStringList second{
        "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16"};
    QTest::newRow("upperCaseCodes") << joined(sampleLines("rs12", upper)) << -1 << false << upper << SampleReadings
                                    << "RS 12" << 12.0;
    // Records are applied in file order, and the last one wins for the spacecraft as well: 12 from
    // the first record gives way to 13.
    QTest::newRow("twoRecordsShowTheSecond")
        << lf + joined(sampleLines("rs13", upper, second)) << -1 << false << upper << second << "RS 13" << 13.0;

    // A blank line after reading 1 moves every later line one field on.
    QList<QByteArray> shifted = sampleLines();
    // Index 4 held code 2. After the insertion code 2 is blank, and the old code 2 at index 5
    // lands in reading 2, because 2 * 2 + 1 = 5. In the same way reading 15 ends up in code 16,
    // and code 16 in reading 16.
    shifted.insert(4, QByteArray());
    QStringList shiftedCodes, shiftedReadings;
    for (int n = 1; n <= 16; ++n) {
        shiftedCodes << QString::fromLatin1(shifted.value(2 * n));
        shiftedReadings << QString::fromLatin1(shifted.value(2 * n + 1));
    }
    // Checks the expected lists themselves, not the program: if the sample's line order changed,
    // the row below would no longer test a shift.
    QCOMPARE(shiftedReadings[1], QStringLiteral("ink"));
    // The closing line pushed out starts a second record, which has no
    // spacecraft line of its own: it still passes, as RS 12 is known by then.
    QTest::newRow("blankLineInsideRecord")
        << joined(shifted.mid(0, 35)) << -1 << false << shiftedCodes << shiftedReadings << "RS 12" << 12.0;

    // Only the exact text "rs12" sets the spacecraft; capitals, an inner space or a trailing space
    // do not. At the start SatelliteNumber is 0, so such a line makes the read fail. After RS 13
    // was picked the number stays 13, and the same file is read in full. In both cases the
    // selector shows the line as it stands in the file.
    for (const char *line : {"RS12", "RS 12", "rs12 "}) {
        QTest::addRow("line2 '%s' at start", line)
            << joined(sampleLines(line)) << -1 << true << BaseCodes << Zeros << QString::fromLatin1(line) << 0.0;
        QTest::addRow("line2 '%s' after picking RS 13", line) << joined(sampleLines(line)) << 1 << false << SampleCodes
                                                              << SampleReadings << QString::fromLatin1(line) << 13.0;
    }
    // A spacecraft line that is recognized overrides the user's pick, so the number goes from 13
    // to 12.
    QTest::newRow("rs12 after picking RS 13") << lf << 1 << false << SampleCodes << SampleReadings << "RS 12" << 12.0;
    // No bytes means no record: nothing changes, and it does not count as a read error either.
    QTest::newRow("emptyFile") << QByteArray() << -1 << false << BaseCodes << Zeros << "RS 12/13" << 0.0;
    // Blank lines alone are no empty file: a record whose spacecraft line is blank.
    const QByteArray blanks("\n  \r\n\t\n");
    QTest::newRow("onlyBlankLinesAtStart") << blanks << -1 << true << BaseCodes << Zeros << "  " << 0.0;
    QStringList blankCodes(16, QString());
    blankCodes[0] = QStringLiteral("\t");
    QTest::newRow("onlyBlankLinesAfterPickingRS13")
        << blanks << 1 << false << blankCodes << QStringList(16, QString()) << "  " << 13.0;

    QList<QByteArray> odd = sampleLines();
    // The explicit length of 4 is needed: without it the array would end at the NUL byte. The row
    // expects the NUL to survive inside the field.
    odd[2] = QByteArray("ii\0k", 4);
    odd[3] = "\xff\xfe\xc3\x28";
    QStringList oddCodes = SampleCodes, oddReadings = SampleReadings;
    oddCodes[0] = QStringLiteral("ii") + QChar(0) + QStringLiteral("k");
    // Each byte becomes one character, as in Latin-1. Decoding as UTF-8 would put replacement
    // characters in place of these bytes.
    oddReadings[0] = QString::fromLatin1("\xff\xfe\xc3\x28");
    QTest::newRow("nulBytesAndInvalidUtf8") << joined(odd) << -1 << false << oddCodes << oddReadings << "RS 12" << 12.0;
    QTest::newRow("tenMegabyteSingleLine")
        << QByteArray(10 * 1024 * 1024, 'x') << -1 << true << BaseCodes << Zeros << "" << 0.0;
}

// Goes through one row: an optional pick, one read, then the panel, the remembered state and the
// signs of an error.
void ReaderTest::readsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pickBefore);
    QFETCH(bool, readError);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, readings);
    QFETCH(QString, selector);
    QFETCH(double, satellite);

    Fixture f;
    f.windows->showMain();
    if (pickBefore >= 0)
        pickSelector(pickBefore);
    // Taken before the read, because a failed or empty read must leave this caption as it was.
    const QString captionBefore = child<QLabel>(Form1, "Label38")->text();
    const QString path = f.writeFile(QStringLiteral("rstelem1.txt"), content);
    f.fake.dialogAnswers << path;

    Form1->Button3Click();

    const Panel p = panelNow();
    QCOMPARE(p.codes, codes);
    QCOMPARE(p.readings, readings);
    QCOMPARE(p.selector, selector);
    QCOMPARE(Form1->conversion.SatelliteNumber, satellite);
    QCOMPARE(f.fake.beeps, readError ? 1 : 0);
    QCOMPARE(Form9->isVisible(), readError);
    QVERIFY(f.fake.errors.isEmpty());
    for (const QString &code : Form1->conversion.ChannelCode)
        QVERIFY(code.isEmpty()); // reading never touches the remembered codes

    // Three outcomes are told apart here. An empty file gives no error and yet writes nothing, so
    // !readError alone would wrongly expect a new caption and a new lastReadFile for it.
    const bool recordWritten = !readError && !content.isEmpty();
    QCOMPARE(child<QLabel>(Form1, "Label38")->text(), recordWritten ? QStringLiteral("rstelem1.txt") : captionBefore);
    QCOMPARE(Form1->lastReadFile, recordWritten ? path : QString());
    if (recordWritten)
        QCOMPARE(dashboardSource(), QStringLiteral("rstelem1.txt"));
}

void ReaderTest::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missingFile") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("noReadPermission") << "noPermission";
}

// Whatever keeps the file from opening, the outcome is the same: a beep and the error window, no
// exception, and a panel still in its starting state.
void ReaderTest::fileThatCannotBeOpened()
{
    QFETCH(QString, kind);
    Fixture f;
    QString path = f.path(QStringLiteral("rstelem1.txt"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("rstelem1.txt")));
    } else if (kind == QLatin1String("noPermission")) {
        // Root bypasses permission bits, so the file would open and the checks below would fail.
        if (geteuid() == 0)
            QSKIP("root reads files whatever their permissions say");
        f.writeFile(QStringLiteral("rstelem1.txt"), joined(sampleLines()));
        // Leaves the owner write permission only, so the file exists but cannot be opened for
        // reading.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    f.fake.dialogAnswers << path;
    Form1->Button3Click();

    QCOMPARE(f.fake.beeps, 1);
    QVERIFY(Form9->isVisible());
    const Panel p = panelNow();
    QCOMPARE(p.codes, BaseCodes);
    QCOMPARE(p.readings, Zeros);
    QCOMPARE(p.selector, QStringLiteral("RS 12/13"));
    QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("Telemetry Filename"));
    QCOMPARE(Form1->conversion.SatelliteNumber, 0.0);
    QVERIFY(Form1->lastReadFile.isEmpty());
}

// The first read gives the panel something to lose; the second answer, std::nullopt, stands for a
// cancelled dialog.
void ReaderTest::cancelChangesNothing()
{
    Fixture f;
    const QString path = f.writeFile(QStringLiteral("first.txt"), joined(sampleLines()));
    f.fake.dialogAnswers << path << std::nullopt;
    Form1->Button3Click();
    Form1->Button3Click(); // cancelled
    QCOMPARE(f.fake.dialogsShown.size(), 2);
    QCOMPARE(f.fake.beeps, 0);
    QVERIFY(!Form9->isVisible());
    QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("first.txt"));
    QCOMPARE(Form1->OpenDialog1.FileName, QStringLiteral("rstelem1.txt"));
    QCOMPARE(Form1->lastReadFile, path); // the file date still follows the file shown
    QCOMPARE(panelNow().readings, SampleReadings);
}

// The first answer names first.txt, so a dialog that kept its last choice would offer that name
// the second time.
void ReaderTest::dialogSettingsBeforeEachUse()
{
    Fixture f;
    const QString path = f.writeFile(QStringLiteral("first.txt"), joined(sampleLines()));
    f.fake.dialogAnswers << path << std::nullopt;
    Form1->Button3Click();
    Form1->Button3Click();
    for (const FileDialogSettings &s : f.fake.dialogsShown) {
        QCOMPARE(s.title, QStringLiteral("Open a Radio Sputnik Telemetry File. *.txt"));
        QCOMPARE(s.fileName, QStringLiteral("rstelem1.txt")); // never the file read last
        QCOMPARE(s.filter, QStringLiteral("Text Files (*.txt);;All Files (*)"));
        QCOMPARE(s.defaultSuffix, QStringLiteral("txt"));
        // "C:\VelmarsPrograms02a\RS12_13" does not exist here, and the
        // file read lies in the working folder, which is not remembered.
        QCOMPARE(s.directory, dialogStartFolder());
    }
}

// Unlike a file that cannot be opened, a failure while reading leaves Button3Click as a Failure
// exception, with neither beep nor error window. A direct call lets the test catch it and check
// its message.
void ReaderTest::readFailureAfterOpenIsReported()
{
    // Opening this works; reading its first bytes fails with an I/O error.
    Fixture f;
    f.fake.dialogAnswers << QStringLiteral("/proc/self/mem");
    try {
        Form1->Button3Click();
        QFAIL("no failure reported");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("Reading the telemetry file \"/proc/self/mem\" failed: ")),
            qPrintable(failure.message()));
    }
    QCOMPARE(f.fake.beeps, 0);
    QVERIFY(!Form9->isVisible());
    QCOMPARE(panelNow().readings, Zeros);
    QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("Telemetry Filename"));

    // Through the button, the failure lands in the standard error box.
    f.fake.dialogAnswers << QStringLiteral("/proc/self/mem");
    // A real click takes the path through the event handling, where the failure is recorded in the
    // fake's errors instead of reaching the test.
    child<QPushButton>(Form1, "Button3")->click();
    QCOMPARE(f.fake.errors.size(), 1);
}

// Here the panel already holds a record, so the caption, the path and the readings must all stay
// those of first.txt.
void ReaderTest::emptyFileKeepsEarlierFileName()
{
    Fixture f;
    const QString first = f.writeFile(QStringLiteral("first.txt"), joined(sampleLines()));
    const QString empty = f.writeFile(QStringLiteral("empty.txt"), QByteArray());
    f.fake.dialogAnswers << first << empty;
    Form1->Button3Click();
    Form1->Button3Click();
    QCOMPARE(child<QLabel>(Form1, "Label38")->text(), QStringLiteral("first.txt"));
    QCOMPARE(Form1->lastReadFile, first);
    QCOMPARE(panelNow().readings, SampleReadings);
    QCOMPARE(f.fake.beeps, 0);
}

// Covers the window's texts and layout first, then its life over repeated failures.
void ReaderTest::readErrorWindow()
{
    Fixture f;
    QCOMPARE(child<QLabel>(Form9, "Label1")->text(),
        QStringLiteral("Text File Read Error. The Filename could not be found."));
    QCOMPARE(child<QLabel>(Form9, "Label3")->text(), QStringLiteral("or"));
    QCOMPARE(child<QLabel>(Form9, "Label2")->text(), QStringLiteral("The Data format was invalid."));
    QCOMPARE(child<QPushButton>(Form9, "Button1")->text(), QStringLiteral("Close."));
    QCOMPARE(child<QLabel>(Form9, "Label1")->font().pointSize(), 12);
    QVERIFY(child<QLabel>(Form9, "Label1")->font().bold());
    QCOMPARE(child<QLabel>(Form9, "Label1")->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    QCOMPARE(child<QLabel>(Form9, "Label1")->pos(), QPoint(48, 16));
    QCOMPARE(child<QPushButton>(Form9, "Button1")->geometry(), QRect(224, 88, 75, 25));

    // Two failures in a row: one window, in front.
    f.fake.dialogAnswers << f.path(QStringLiteral("none.txt")) << f.path(QStringLiteral("none.txt"));
    Form1->Button3Click();
    Form1->Button3Click();
    QCOMPARE(f.fake.beeps, 2);
    QVERIFY(Form9->isVisible());
    // The count of windows shows that the second failure reused the window and did not create
    // another.
    QCOMPARE(existingWindows().size(), 9);

    child<QPushButton>(Form9, "Button1")->click();
    QVERIFY(!Form9->isVisible());
    // After its button has hidden it, a further failure must bring the window back with its text
    // intact.
    f.fake.dialogAnswers << f.path(QStringLiteral("none.txt"));
    Form1->Button3Click();
    QVERIFY(Form9->isVisible());
    QCOMPARE(child<QLabel>(Form9, "Label2")->text(), QStringLiteral("The Data format was invalid."));
}

QTEST_MAIN(ReaderTest)
#include "tst_reader.moc"
