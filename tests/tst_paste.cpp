// "Paste Frame" and "Import Decoder Text..." through the real windows: the
// frame of a decoder's text in the panel, as "Read" would have left it.
#include "Controls.h"
#include "Fixture.h"
#include "Panel.h"
#include "SampleFrame.h"

#include "AnswersUnit6.h"
#include "AutoLabel.h"
#include "DashBoardUnit7.h"
#include "DateTimeText.h"
#include "HandlerWiring.h"
#include "QuenlarUnit1.h"
#include "ui_DashBoardUnit7.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// The readings of all 16 channels before a frame has been put in the panel.
const QStringList Zeros(16, QStringLiteral("00"));
// A second frame, for texts of several frames.
const QStringList OtherCodes{
    "iis", "inu", "iag", "imo", "niw", "nnr", "nak", "nmd", "ais", "anu", "aag", "amo", "miw", "mnr", "mak", "mmg"};
// Paired with OtherCodes by position: the first group is "iis90", the last "mmg88".
const QStringList OtherReadings{
    "90", "01", "12", "34", "56", "78", "99", "10", "11", "22", "33", "44", "55", "66", "77", "88"};

// Code and reading are joined without a gap, as in "iik82". The separator goes between groups
// only, so an empty one gives an unbroken run of 80 characters.
QString groups(const QStringList &codes, const QStringList &readings, const QString &between = " ")
{
    QStringList out;
    for (int n = 0; n < 16; ++n)
        out << codes[n] + readings[n];
    return out.join(between);
}

// The Data Sample window's frame as the window shows it, line by line.
const QString DataSampleShown = QStringLiteral("rs12 \n"
                                               "iik82 ink00 iad07 imk46 \n"
                                               "nid46 nnd00 nad00 nmk00 \n"
                                               "aid29 ank24 aak38 amk32 \n"
                                               "mik45 mnk46 mak00 mmd89 \n"
                                               "rs12 \n");

QString caption()
{
    return child<QLabel>(Form1, "Label38")->text();
}

QString selectorNow()
{
    return child<QComboBox>(Form1, "ComboBox17")->currentText();
}

void pickSelector(int index)
{
    // Setting the index in code does not emit activated, which Qt sends for a user's choice, so
    // the signal is emitted by hand to run what is connected to it.
    child<QComboBox>(Form1, "ComboBox17")->setCurrentIndex(index);
    emit child<QComboBox>(Form1, "ComboBox17")->activated(index);
}

// Every label of the Answers window by name.
QMap<QString, QString> answersNow()
{
    // Keyed by object name, two runs can be compared whatever order the labels are found in.
    QMap<QString, QString> out;
    for (const AutoLabel *label : Form6->findChildren<AutoLabel *>())
        out.insert(label->objectName(), label->text());
    return out;
}
} // namespace

class PasteTest : public QObject {
    Q_OBJECT
private slots:
    void paste_data();
    void paste();
    void pastedFrameTranslatesAsRead();
    void importReadsFile();
    void importFailures_data();
    void importFailures();
};

// Each row holds the clipboard text and the complete state expected afterwards, including what
// must stay untouched.
void PasteTest::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("pickBefore"); // selector item picked by the user first, -1 none
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<double>("satellite");
    QTest::addColumn<QString>("source"); // Label38 afterwards
    QTest::addColumn<QStringList>("messages");

    const QString sample = groups(SampleCodes, SampleReadings);
    const QString other = groups(OtherCodes, OtherReadings);
    const QString pasted = QStringLiteral("Pasted Text");

    // Line breaks and the blanks at the line ends must not disturb the groups.
    QTest::newRow("dataSampleAsShown") << DataSampleShown << -1 << SampleCodes << SampleReadings << "RS 12" << 12.0
                                       << pasted << QStringList{};
    // Neither capitals nor missing separators matter: "RS13IIK82INK00..." gives the same
    // lower-case codes, and the call still sets 13.
    QTest::newRow("upperCaseRunTogetherRs13")
        << ("RS13" + groups(SampleCodes, SampleReadings, "") + "RS13").toUpper() << -1 << SampleCodes << SampleReadings
        << "RS 13" << 13.0 << pasted << QStringList{};
    // Four groups of five characters and a blank take 24 places, so mid(24) starts at the fifth
    // group. The first four are typed out with breaks, a comma and a stray 5 among them. With no
    // call, the number stays 0.
    QTest::newRow("noisySplitWithoutCall")
        << "vvv de ? iik8\n2 e ink00, iad07 5 imk4\n6 " + sample.mid(24) + " ar" << -1 << SampleCodes << SampleReadings
        << "RS 12/13" << 0.0 << pasted << QStringList{};
    // Neither "r?12" nor "rs1?" counts as a call, so the spacecraft picked beforehand, item 1 or
    // RS 13, is kept.
    QTest::newRow("garbledCallKeepsRs13Picked") << "r?12 " + sample + " rs1?" << 1 << SampleCodes << SampleReadings
                                                << "RS 13" << 13.0 << pasted << QStringList{};

    // Copies of the expected lists, in which the channels that cannot be placed get their start
    // values back.
    QStringList codes = SampleCodes, readings = SampleReadings;
    codes[10] = BaseCodes[10];
    readings[10] = QStringLiteral("00");
    // Index 10 is "aak38". Its tens digit is unreadable here, so the whole group is left out, code
    // included, while the other 15 are filled in.
    QTest::newRow("groupNotPlacedIsLeft")
        << "rs12 " + QString(sample).replace("aak38", "aak?8") + " rs12" << -1 << codes << readings << "RS 12" << 12.0
        << pasted << QStringList{"The group of channel AA could not be placed; its fields were left as they were."};
    // These changes add to the one at index 10 above. The earlier row is unaffected, as it holds
    // its own copy of the lists.
    codes[0] = BaseCodes[0];
    readings[0] = QStringLiteral("00");
    codes[9] = BaseCodes[9];
    readings[9] = QStringLiteral("00");
    // Three ways to lose a group: an e as third letter, the group missing, and a digit missing.
    // The message names the channels in panel order and switches to the plural.
    QTest::newRow("threeGroupsNotPlaced")
        << "rs12 " + QString(sample).replace("iik82", "iie82").replace("ank24", "").replace("aak38", "aak3") + " rs12"
        << -1 << codes << readings << "RS 12" << 12.0 << pasted
        << QStringList{"The groups of channels II, AN, AA could not be placed; their fields were left as they were."};

    // The last complete frame wins, and its own call goes with it: RS 13, not the 12 of the first.
    QTest::newRow("lastOfTwoFrames") << "rs12 " + sample + " rs12\nrs13 " + other + " rs13" << -1 << OtherCodes
                                     << OtherReadings << "RS 13" << 13.0 << pasted << QStringList{};
    // Five groups are too few for a frame, so the complete one before it is used, and the later
    // "rs12" does not change the spacecraft.
    QTest::newRow("lastFrameCutShort") << "rs13 " + other + " rs13 rs12 iik82 ink00 iad07 imk46 nid46" << -1
                                       << OtherCodes << OtherReadings << "RS 13" << 13.0 << pasted << QStringList{};

    const QString start = QStringLiteral("Telemetry Filename");
    // The text has a 12 and ordinary words, which must not be mistaken for a call or for groups.
    QTest::newRow("noFrame") << "Hello, I said 12 times: no frame here." << -1 << BaseCodes << Zeros << "RS 12/13"
                             << 0.0 << start
                             << QStringList{"The pasted text holds no telemetry frame; nothing was changed."};
    QTest::newRow("emptyClipboard") << "" << -1 << BaseCodes << Zeros << "RS 12/13" << 0.0 << start
                                    << QStringList{"The pasted text holds no telemetry frame; nothing was changed."};
    // Four groups get a message of their own, with "complete" in it. Nothing is taken over, not
    // even the readable call.
    QTest::newRow("onlyPartOfAFrame") << "rs12 iik82 ink00 iad07 imk46" << -1 << BaseCodes << Zeros << "RS 12/13" << 0.0
                                      << start
                                      << QStringList{
                                             "The pasted text holds no complete telemetry frame; nothing was changed."};
}

void PasteTest::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(int, pickBefore);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, readings);
    QFETCH(QString, selector);
    QFETCH(double, satellite);
    QFETCH(QString, source);
    QFETCH(QStringList, messages);

    Fixture f;
    f.windows->showMain();
    if (pickBefore >= 0)
        pickSelector(pickBefore);
    // The table holds only the main window's caption, so the dashboard's label is noted here to
    // show that a failed paste leaves it alone.
    const QString dashboardBefore = Form7->ui->Label43->text();
    f.fake.clipboard = clipboard;

    Form1->PasteFrame1Click();

    QCOMPARE(codesNow(), codes);
    QCOMPARE(readingsNow(), readings);
    QCOMPARE(selectorNow(), selector);
    QCOMPARE(Form1->conversion.SatelliteNumber, satellite);
    QCOMPARE(caption(), source);
    // After a successful paste both windows name the same source.
    QCOMPARE(Form7->ui->Label43->text(), source == QLatin1String("Pasted Text") ? source : dashboardBefore);
    QCOMPARE(f.fake.messages, messages);
    QVERIFY(f.fake.errors.isEmpty());
    QCOMPARE(f.fake.beeps, 0);
    for (const QString &code : Form1->conversion.ChannelCode)
        QVERIFY(code.isEmpty()); // like "Read", pasting runs no change handler of a code field
}

// The same frame is translated twice, once read from a file and once pasted, and the answers must
// agree label by label.
void PasteTest::pastedFrameTranslatesAsRead()
{
    // Declared outside the block so that it outlives the first fixture, which is gone before the
    // second one is built; the pasted run then starts without the fields of the first.
    QMap<QString, QString> read;
    {
        Fixture f;
        f.windows->showMain();
        // The dialog's answer must be queued before the click that opens the dialog.
        f.fake.dialogAnswers << f.writeFile(QStringLiteral("rstelem1.txt"), joined(sampleLines()));
        Form1->Button3Click();
        Form1->Button2Click();
        read = answersNow();
    }

    Fixture f;
    f.windows->showMain();
    f.fake.clipboard = DataSampleShown;
    // The clock is set before the paste, since that is the moment the dashboard has to show later.
    f.fake.clock = QDateTime(QDate(2024, 3, 20), QTime(12, 34, 56));
    Form1->PasteFrame1Click();
    Form1->Button2Click();
    QVERIFY(Form6->isVisible());
    QCOMPARE(answersNow(), read);
    QCOMPARE(Form7->ui->Label43->text(), QStringLiteral("Pasted Text"));

    // "Dash" dates the pasted frame by when it was pasted.
    f.fake.clock = QDateTime(QDate(2024, 3, 21), QTime(8, 0, 0));
    Form1->Button7Click();
    // The clock has moved on to 8:00 the next day, so a label filled with the time of the click
    // would fail here.
    QCOMPARE(Form7->ui->Label44->text(), telemetry::dateTimeText(QDateTime(QDate(2024, 3, 20), QTime(12, 34, 56))));
    QVERIFY(f.fake.errors.isEmpty());
}

void PasteTest::importReadsFile()
{
    Fixture f;
    f.windows->showMain();
    // A log as a decoder may leave it: clock times, the call sent twice, double blanks between
    // groups and a further line after the frame. The digits of "12:01" must not end up in a
    // reading.
    const QString path = f.writeFile(QStringLiteral("decoder log.txt"),
        "12:01 vvv de rs13 rs13 " + groups(SampleCodes, SampleReadings, "  ").toLatin1()
            + " rs13 e e\r\n12:02 qrt\r\n");
    f.fake.dialogAnswers << path;

    Form1->ImportDecoderText1Click();

    QCOMPARE(f.fake.dialogsShown.size(), 1);
    QCOMPARE(f.fake.dialogsShown[0].title, QStringLiteral("Import Decoder Text"));
    QVERIFY(f.fake.dialogsShown[0].filter.startsWith(QStringLiteral("Text Files (*.txt)")));
    QCOMPARE(codesNow(), SampleCodes);
    QCOMPARE(readingsNow(), SampleReadings);
    QCOMPARE(selectorNow(), QStringLiteral("RS 13"));
    QCOMPARE(Form1->conversion.SatelliteNumber, 13.0);
    // The labels show the bare file name, while lastReadFile below keeps the absolute path.
    QCOMPARE(caption(), QStringLiteral("decoder log.txt"));
    QCOMPARE(Form7->ui->Label43->text(), QStringLiteral("decoder log.txt"));
    QCOMPARE(Form1->lastReadFile, QFileInfo(path).absoluteFilePath());
    QVERIFY(f.fake.errors.isEmpty());
    QVERIFY(f.fake.messages.isEmpty());
}

// The kind decides what is at the path when the dialog returns. An unreadable path gives an error
// box, a readable text without a frame just a message, and a cancelled dialog neither.
void PasteTest::importFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("errorBox");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "cancel" << false << "";
    QTest::newRow("missingFile") << "missing" << true << "";
    QTest::newRow("folder") << "folder" << true << "";
    QTest::newRow("noFrame") << "noFrame" << false
                             << "The file \"notes.txt\" holds no telemetry frame; nothing was changed.";
}

void PasteTest::importFailures()
{
    QFETCH(QString, kind);
    QFETCH(bool, errorBox);
    QFETCH(QString, message);

    Fixture f;
    f.windows->showMain();
    // This only names the path; in the "missing" row nothing is created there.
    const QString path = f.path(QStringLiteral("notes.txt"));
    if (kind == QLatin1String("cancel"))
        f.fake.dialogAnswers << std::nullopt;
    else
        f.fake.dialogAnswers << path;
    // A folder bearing the file's name exists but cannot be read as a file.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("notes.txt")));
    if (kind == QLatin1String("noFrame"))
        f.writeFile(QStringLiteral("notes.txt"), "73 and good DX\n");

    guarded([] { Form1->ImportDecoderText1Click(); });

    // Whatever the failure, the panel, the selector and the caption must be as they were at the
    // start.
    QCOMPARE(codesNow(), BaseCodes);
    QCOMPARE(readingsNow(), Zeros);
    QCOMPARE(selectorNow(), QStringLiteral("RS 12/13"));
    QCOMPARE(caption(), QStringLiteral("Telemetry Filename"));
    QCOMPARE(f.fake.errors.size(), errorBox ? 1 : 0);
    // The error text has to contain the path, so that the user can tell which file failed.
    if (errorBox)
        QVERIFY2(f.fake.errors[0].contains(path), qPrintable(f.fake.errors[0]));
    // Comparing the whole list also proves that no message appears beside an error box or after
    // cancelling.
    QCOMPARE(f.fake.messages, message.isEmpty() ? QStringList{} : QStringList{message});
}

// The windows are widgets, so this main creates the QApplication they need before the tests run.
QTEST_MAIN(PasteTest)
#include "tst_paste.moc"
