// The record and spacecraft rules of "Read" and "Save", without any window:
// what a file's bytes leave in the panel, and what the panel writes.
#include "PanelRecord.h"

#include "SampleFrame.h"

#include <QtTest>

using namespace telemetry;
using namespace quenlar::test;
using Outcome = ReadResult::Outcome;
using Refusal = SaveResult::Refusal;
// QTest carries the columns of a data table in QVariant, so both enums must be declared as
// metatypes, at global scope and ahead of the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Refusal)

namespace {
// One record as a file would hold it, with `spacecraft` as its second line. The tag goes in front
// of the channel texts ("c1" becomes "xc1"), so that a test can tell which of two joined records
// filled the panel.
QByteArray record(const QByteArray &spacecraft, const QByteArray &tag = "")
{
    return joined(numberedLines(spacecraft, tag));
}

// A panel that can be written in full. The readings run from "1" to "16", so a reading that lands
// in another channel shows when the record is read back.
PanelTexts panelOf(const QString &spacecraft)
{
    PanelTexts panel;
    panel.spacecraft = spacecraft;
    for (int n = 1; n <= ChannelCount; ++n) {
        panel.code[n - 1] = QStringLiteral("iik");
        panel.reading[n - 1] = QString::number(n);
    }
    return panel;
}

// Built without a time zone, so this is local time. The expected header converts it with toUTC()
// as well, which keeps the test independent of the zone of the machine.
const QDateTime SavedAt(QDate(2024, 3, 20), QTime(12, 34, 56));
} // namespace

// QTest pairs each slot with the `_data` slot of the same name and runs it once per row.
// savedRecordReadsBack has no table and runs once.
class PanelRecordTest : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void wholeRecordsOfABrokenRead_data();
    void wholeRecordsOfABrokenRead();
    void save_data();
    void save();
    void savedRecordReadsBack();
};

void PanelRecordTest::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 0 stands for no spacecraft known yet, as at start-up; 12 or 13 is what an earlier read left
    // behind.
    QTest::addColumn<double>("known"); // SatelliteNumber before the read
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("spacecraft"); // the selector's text afterwards
    QTest::addColumn<double>("satellite");   // SatelliteNumber afterwards
    QTest::addColumn<QString>("code1");
    QTest::addColumn<QString>("reading16");

    const QByteArray rs12 = record("rs12");
    QTest::newRow("emptyFile") << QByteArray() << 0.0 << Outcome::NoRecord << "" << 0.0 << ""
                               << "";
    // An empty file clears the texts, but the number known before stays 13.
    QTest::newRow("emptyFileAfterRs13") << QByteArray() << 13.0 << Outcome::NoRecord << "" << 13.0 << ""
                                        << "";
    // Ctrl-Z (byte 26) ends the text. Nothing stands before it here, so this counts as an empty
    // file although "rs12" follows.
    QTest::newRow("ctrlZFirst") << QByteArray("\x1a"
                                              "h\nrs12\n")
                                << 0.0 << Outcome::NoRecord << "" << 0.0 << ""
                                << "";
    QTest::newRow("rs12") << rs12 << 0.0 << Outcome::Read << "RS 12" << 12.0 << "c1"
                          << "r16";
    // The carriage return must be gone before the second line is compared, since that match is
    // exact: "rs12 " with one trailing blank is already not recognised.
    QTest::newRow("rs13CarriageReturns") << joined(numberedLines("rs13"), "\r\n") << 0.0 << Outcome::Read << "RS 13"
                                         << 13.0 << "c1"
                                         << "r16";
    QTest::newRow("rs12AfterRs13") << rs12 << 13.0 << Outcome::Read << "RS 12" << 12.0 << "c1"
                                   << "r16";
    QTest::newRow("trailingBlankLinesAreNoRecord") << rs12 + "\n  \r\n\t\n"
                                                   << 0.0 << Outcome::Read << "RS 12" << 12.0 << "c1"
                                                   << "r16";
    // Records are read in turn and each overwrites the panel, so both the texts and the number
    // come from the second.
    QTest::newRow("twoRecordsLastWins") << rs12 + record("rs13", "x") << 0.0 << Outcome::Read << "RS 13" << 13.0
                                        << "xc1"
                                        << "xr16";
    // "RS 13" is the selector's spelling, not the file's, so it names no spacecraft. The number
    // stays 12 from the first record, while the selector text and the channels come from the
    // second.
    QTest::newRow("secondRecordNamesNone")
        << rs12 + record("RS 13", "x") << 0.0 << Outcome::Read << "RS 13" << 12.0 << "xc1"
        << "xr16";
    // In a file only the exact "rs12" and "rs13" set the number. With any of these spellings, the
    // outcome hangs on what was known before: with 0 the read is refused and the channels stay
    // empty, with 13 the record is taken and 13 kept. The selector shows the line as it stands in
    // both cases.
    for (const char *line : {"RS12", "RS 12", "rs12 ", ""}) {
        QTest::addRow("line2 '%s' at start", line)
            << record(line) << 0.0 << Outcome::UnknownSpacecraft << QString::fromLatin1(line) << 0.0 << ""
            << "";
        QTest::addRow("line2 '%s' after RS 13", line)
            << record(line) << 13.0 << Outcome::Read << QString::fromLatin1(line) << 13.0 << "c1"
            << "r16";
    }
    // Reading stops at the first record that is refused; the good one after it is never reached
    // and does not set the number.
    QTest::newRow("firstRecordFailsBeforeAKnownOne")
        << record("RS12") + rs12 << 0.0 << Outcome::UnknownSpacecraft << "RS12" << 0.0 << ""
        << "";

    // A file of blank lines alone is a record of blank lines, not an empty file.
    const QByteArray blanks("\n  \r\n\t\n");
    QTest::newRow("onlyBlankLinesAtStart") << blanks << 0.0 << Outcome::UnknownSpacecraft << "  " << 0.0 << ""
                                           << "";
    QTest::newRow("onlyBlankLinesAfterRs12") << blanks << 12.0 << Outcome::Read << "  " << 12.0 << "\t"
                                             << "";
    QTest::newRow("onlyBlanksWithoutLineEnd")
        << QByteArray("   ") << 0.0 << Outcome::UnknownSpacecraft << "" << 0.0 << ""
        << "";
    QTest::newRow("oneLineFeed") << QByteArray("\n") << 0.0 << Outcome::UnknownSpacecraft << "" << 0.0 << ""
                                 << "";
    // Unlike a Ctrl-Z at the very start, two empty lines come before it here, and these make a
    // record whose spacecraft is unknown.
    QTest::newRow("blankLinesBeforeCtrlZ") << QByteArray("\n\n\x1a"
                                                         "h\nrs12\n")
                                           << 0.0 << Outcome::UnknownSpacecraft << "" << 0.0 << ""
                                           << "";
}

void PanelRecordTest::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, known);
    QFETCH(Outcome, outcome);
    QFETCH(QString, spacecraft);
    QFETCH(double, satellite);
    QFETCH(QString, code1);
    QFETCH(QString, reading16);

    const ReadResult result = readForPanel(bytes, known);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.panel.spacecraft, spacecraft);
    QCOMPARE(result.satelliteNumber, satellite);
    QCOMPARE(result.panel.code[0], code1);
    QCOMPARE(result.panel.reading[ChannelCount - 1], reading16);
    // The rows look at the first code and the last reading only; a refused or absent record must
    // leave all channels empty.
    if (outcome != Outcome::Read) {
        for (int n = 0; n < ChannelCount; ++n)
            QVERIFY(result.panel.code[n].isEmpty() && result.panel.reading[n].isEmpty());
    }
}

void PanelRecordTest::wholeRecordsOfABrokenRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray one = record("rs12");
    const QByteArray two = one + record("rs13", "x");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    // Only the final line feed is missing, yet the record is dropped: its last line counts once
    // its end has arrived.
    QTest::newRow("partOfTheFirst") << one.left(one.size() - 1) << QByteArray();
    QTest::newRow("oneWhole") << one << one;
    QTest::newRow("oneWholeAndALine") << one + "header\n" << one;
    QTest::newRow("oneWholeAndAPartialLine") << one + "hea" << one;
    QTest::newRow("twoWhole") << two << two;
    // The bytes kept are an unchanged front part of the input, so the CR LF ends stay as they
    // were.
    QTest::newRow("carriageReturns") << joined(numberedLines("rs12"), "\r\n") + "h\r\n"
                                     << joined(numberedLines("rs12"), "\r\n");
}

void PanelRecordTest::wholeRecordsOfABrokenRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, kept);
    QCOMPARE(wholeRecords(bytes), kept);
}

void PanelRecordTest::save_data()
{
    QTest::addColumn<double>("satellite");
    QTest::addColumn<QString>("selector");
    // The sign picks the field and the size the channel, counted from 1: -9 is the code of channel
    // 9, stored at index 8.
    QTest::addColumn<int>("badChannel"); // 0: every text can be written
    QTest::addColumn<QString>("badText");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QByteArray>("spacecraftLine");

    // SatelliteNumber decides when it names a spacecraft, the selector else.
    QTest::newRow("known12") << 12.0 << "RS 13" << 0 << "" << Refusal::None << QByteArray("rs12");
    QTest::newRow("known13") << 13.0 << "anything" << 0 << "" << Refusal::None << QByteArray("rs13");
    QTest::newRow("selector RS 12") << 0.0 << "RS 12" << 0 << "" << Refusal::None << QByteArray("rs12");
    // Saving accepts the file's spelling in the selector too, whereas reading accepts no "RS 12"
    // in a file.
    QTest::newRow("selector rs12") << 0.0 << "rs12" << 0 << "" << Refusal::None << QByteArray("rs12");
    QTest::newRow("selector RS 13") << 0.0 << "RS 13" << 0 << "" << Refusal::None << QByteArray("rs13");
    QTest::newRow("selector rs13") << 0.0 << "rs13" << 0 << "" << Refusal::None << QByteArray("rs13");
    QTest::newRow("selector at start") << 0.0 << "RS 12/13" << 0 << "" << Refusal::UnknownSpacecraft << QByteArray();
    QTest::newRow("selector RS12") << 0.0 << "RS12" << 0 << "" << Refusal::UnknownSpacecraft << QByteArray();
    QTest::newRow("selector empty") << 0.0 << "" << 0 << "" << Refusal::UnknownSpacecraft << QByteArray();
    QTest::newRow("line feed in reading 5") << 12.0 << "" << 5 << "8\n2" << Refusal::TextNotWritable << QByteArray();
    QTest::newRow("carriage return in code 1")
        << 12.0 << "" << -1 << "ii\rk" << Refusal::TextNotWritable << QByteArray();
    QTest::newRow("ctrl-Z in reading 16")
        << 13.0 << "" << 16 << QString(QChar(26)) << Refusal::TextNotWritable << QByteArray();
    QTest::newRow("euro in code 9") << 13.0 << "" << -9 << "\u20ac" << Refusal::TextNotWritable << QByteArray();
    // U+00E9 fits in one Latin-1 byte; the euro sign above, U+20AC, does not.
    QTest::newRow("latin-1 is fine") << 13.0 << "" << 3 << "\u00e9" << Refusal::None << QByteArray("rs13");
    // Both faults are present, and the spacecraft's is the one reported.
    QTest::newRow("spacecraft is asked first") << 0.0 << "" << 2 << "\n" << Refusal::UnknownSpacecraft << QByteArray();
}

void PanelRecordTest::save()
{
    QFETCH(double, satellite);
    QFETCH(QString, selector);
    QFETCH(int, badChannel); // negative: the code field of that channel, positive: its number field
    QFETCH(QString, badText);
    QFETCH(Refusal, refusal);
    QFETCH(QByteArray, spacecraftLine);

    PanelTexts panel = panelOf(selector);
    if (badChannel > 0)
        panel.reading[badChannel - 1] = badText;
    else if (badChannel < 0)
        panel.code[-badChannel - 1] = badText;

    const SaveResult result = saveFromPanel(panel, satellite, SavedAt);
    QCOMPARE(result.refusal, refusal);
    switch (refusal) {
    case Refusal::None: {
        QCOMPARE(result.message(), QString());
        // A record has 35 lines: the header, the spacecraft, 16 codes and 16 readings, and the
        // spacecraft again. Each ends with a line feed, so the split gives 36 parts, the last one
        // empty.
        const QList<QByteArray> lines = result.bytes.split('\n');
        QCOMPARE(lines.size(), LinesPerRecord + 1); // every line ends with CR LF
        // The time of saving in UTC, marked so.
        QCOMPARE(lines[0], "Quenlar frame saved " + SavedAt.toUTC().toString("yyyy-MM-dd hh:mm:ss").toLatin1() + "Z\r");
        QCOMPARE(lines[1], spacecraftLine + "\r");
        QCOMPARE(lines[34], spacecraftLine + "\r");
        QCOMPARE(lines[35], QByteArray());
        break;
    }
    case Refusal::UnknownSpacecraft:
        // A refusal hands back no bytes at all, so there is no half record to write.
        QVERIFY(result.bytes.isEmpty());
        QCOMPARE(result.message(),
            QStringLiteral("The spacecraft is not known: pick RS 12 or RS 13 in the selector before saving."));
        break;
    case Refusal::TextNotWritable:
        QVERIFY(result.bytes.isEmpty());
        QCOMPARE(result.channel, qAbs(badChannel));
        QCOMPARE(result.message(),
            QStringLiteral("Channel %1 holds a character that a telemetry text file cannot "
                           "hold (a line end, Ctrl-Z or a letter beyond Latin-1); nothing was "
                           "saved.")
                .arg(qAbs(badChannel)));
        break;
    }
}

void PanelRecordTest::savedRecordReadsBack()
{
    // The texts below are edge cases that must survive the round trip: blanks around a code, an
    // empty reading, and the highest Latin-1 character, 0xFF, which must come back as one
    // character.
    PanelTexts panel = panelOf(QStringLiteral("RS 13"));
    panel.code[0] = QStringLiteral(" IIK ");
    panel.reading[1] = QString();
    panel.reading[2] = QString::fromLatin1("\xff");
    // With 0 as the number, the selector's "RS 13" has to decide, and the file gets "rs13".
    const SaveResult saved = saveFromPanel(panel, 0, SavedAt);
    QCOMPARE(saved.refusal, Refusal::None);

    // Read right after start-up, the saved file gives the panel back.
    const ReadResult back = readForPanel(saved.bytes, 0);
    QCOMPARE(back.outcome, Outcome::Read);
    QCOMPARE(back.satelliteNumber, 13.0);
    QCOMPARE(back.panel.spacecraft, QStringLiteral("RS 13"));
    QVERIFY(back.panel.code == panel.code);
    QVERIFY(back.panel.reading == panel.reading);
}

// These rules work on bytes and strings alone, so the test runs without an application object.
QTEST_APPLESS_MAIN(PanelRecordTest)
#include "tst_panelrecord.moc"
