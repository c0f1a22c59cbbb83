// The telemetry text format on its own: lines, records, spacecraft line,
// file names and the writer, without any window.
#include "TelemetryFile.h"

#include "SampleFrame.h"

#include <QtTest>

using namespace telemetry;
using namespace quenlar::test;

namespace {
} // namespace

class TelemetryFileTest : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void blankLineInsideRecordShiftsLaterLines();
    void anyByteIsSafe();
    void spacecraftLine_data();
    void spacecraftLine();
    void fileNameWithoutFolder_data();
    void fileNameWithoutFolder();
    void formattedRecordReadsBack();
    void canHoldRefusesLineBreaking();
};

void TelemetryFileTest::records_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastCode1");
    QTest::addColumn<QString>("lastClosing");

    const QByteArray lf = joined(numberedLines());
    QTest::newRow("emptyFileHasNoRecord") << QByteArray() << 0 << ""
                                          << "";
    // With no record before them, blank lines are a record of blank lines.
    QTest::newRow("onlyBlankLinesAreARecord") << QByteArray("\n  \r\n\t\n") << 1 << "\t"
                                              << "";
    // A single line of blanks fills only the header, so code and closing stay empty.
    QTest::newRow("onlyBlanksWithoutLineEnd") << QByteArray("   ") << 1 << ""
                                              << "";
    QTest::newRow("lineFeeds") << lf << 1 << "c1"
                               << "closing";
    QTest::newRow("carriageReturnLineFeeds") << joined(numberedLines(), "\r\n") << 1 << "c1"
                                             << "closing";
    // The last line counts even though no line feed ends it.
    QTest::newRow("noLastLineEnd") << lf.chopped(1) << 1 << "c1"
                                   << "closing";
    // 34 of the 35 lines: the record is still returned, with an empty closing line.
    QTest::newRow("noClosingLine") << joined(numberedLines().mid(0, 34)) << 1 << "c1"
                                   << "";
    QTest::newRow("oneLineIsAPartialRecord") << QByteArray("just a header") << 1 << ""
                                             << "";
    // After a complete record, lines holding nothing but blanks, tabs or carriage returns do not
    // start another one.
    QTest::newRow("trailingBlankLinesAreNoRecord") << lf + "\n   \r\n\n\t \n"
                                                   << 1 << "c1"
                                                   << "closing";
    // The line feed is part of the replaced text, so a longer code that merely begins with c1 is
    // left alone.
    QTest::newRow("twoRecordsLastWins") << lf + joined(numberedLines()).replace("c1\n", "C1X\n") << 2 << "C1X"
                                        << "closing";
    QTest::newRow("partialSecondRecord") << lf + "h2\nrs13\nnew1\n"
                                         << 2 << "new1"
                                         << "";
    // Byte 0x1A ends the input: the complete second record behind it is not read.
    QTest::newRow("ctrlZEndsTheFile") << lf + "\x1a" + lf << 1 << "c1"
                                      << "closing";
    // The part of the line before the 0x1A is kept, so the code is "ii"; the rest of that line and
    // the line after it are gone.
    QTest::newRow("ctrlZInsideALine") << QByteArray("h\nrs12\nii\x1akk\nmore\n") << 1 << "ii"
                                      << "";
    // Carriage returns are dropped wherever they stand, not only before a line feed: "i", "ik" and
    // the two at the end become "iik".
    QTest::newRow("loneCarriageReturnDropped") << QByteArray("h\nrs12\ni\rik\r\r\n") << 1 << "iik"
                                               << "";
}

void TelemetryFileTest::records()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QString, lastCode1);
    QFETCH(QString, lastClosing);
    const std::vector<TelemetryRecord> records = parseRecords(bytes);
    QCOMPARE(int(records.size()), count);
    const qsizetype lines = bytes.count('\n') + 1;
    // An upper bound, rounded up, that holds for every row: no input may give more records than
    // its lines can fill. Two full records have 70 line feeds, so lines is 71 and the bound (71 +
    // 34) / 35 = 3.
    QVERIFY(qsizetype(records.size()) <= (lines + LinesPerRecord - 1) / LinesPerRecord);
    // back() must not be called on an empty vector, so the row without records leaves its last two
    // columns unchecked.
    if (count > 0) {
        QCOMPARE(records.back().code[0], lastCode1);
        QCOMPARE(records.back().closing, lastClosing);
    }
}

// Records are cut purely by counting lines, and a blank line inside one counts like any other. The
// blank at index 4 takes the place of c2, so from there each line lands one field late: c2 is read
// as a reading, r2 as the third code, and r16 in the closing line's place.
void TelemetryFileTest::blankLineInsideRecordShiftsLaterLines()
{
    QList<QByteArray> lines = numberedLines();
    lines.insert(4, QByteArray()); // after reading 1
    const std::vector<TelemetryRecord> records = parseRecords(joined(lines));
    // The pushed-out closing line starts a second, partial record.
    QCOMPARE(int(records.size()), 2);
    const TelemetryRecord &first = records.front();
    QCOMPARE(first.code[0], QStringLiteral("c1"));
    QCOMPARE(first.reading[0], QStringLiteral("r1"));
    QCOMPARE(first.code[1], QString());
    QCOMPARE(first.reading[1], QStringLiteral("c2"));
    QCOMPARE(first.code[2], QStringLiteral("r2"));
    QCOMPARE(first.closing, QStringLiteral("r16"));
    QCOMPARE(records.back().header, QStringLiteral("closing"));
}

void TelemetryFileTest::anyByteIsSafe()
{
    QByteArray bytes("h\nrs12\n");
    // The explicit length 4 keeps the zero byte and the k behind it, which a plain C string would
    // lose.
    bytes += QByteArray("ii\0k", 4) + "\n\xff\xfe\xc3\x28\n";
    const std::vector<TelemetryRecord> records = parseRecords(bytes);
    QCOMPARE(int(records.size()), 1);
    QCOMPARE(records[0].code[0], QString(QStringLiteral("ii") + QChar(0) + QStringLiteral("k")));
    // Each byte becomes the one character of the same value. These bytes are not valid UTF-8, so
    // decoding them that way would not give this text.
    QCOMPARE(records[0].reading[0], QString::fromLatin1("\xff\xfe\xc3\x28"));
}

// A number other than 0 comes only from the exact lower-case "rs12" or "rs13", once carriage
// returns are dropped. Any other line is shown unchanged with number 0, even "RS 12", which looks
// just like the shown form of rs12.
void TelemetryFileTest::spacecraftLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("number");
    QTest::newRow("rs12") << QByteArray("rs12") << "RS 12" << 12;
    QTest::newRow("rs13") << QByteArray("rs13") << "RS 13" << 13;
    QTest::newRow("carriageReturnDropped") << QByteArray("rs\r13") << "RS 13" << 13;
    QTest::newRow("upperCase") << QByteArray("RS12") << "RS12" << 0;
    QTest::newRow("withBlank") << QByteArray("RS 12") << "RS 12" << 0;
    QTest::newRow("trailingBlank") << QByteArray("rs12 ") << "rs12 " << 0;
    QTest::newRow("leadingBlank") << QByteArray(" rs13") << " rs13" << 0;
    QTest::newRow("empty") << QByteArray() << "" << 0;
}

void TelemetryFileTest::spacecraftLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    QFETCH(int, number);
    const Spacecraft s = spacecraftOf(line);
    QCOMPARE(s.shown, shown);
    QCOMPARE(s.number, number);
    // The two functions must agree on the number for the same line.
    QCOMPARE(spacecraftNumber(line), number);
}

void TelemetryFileTest::fileNameWithoutFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("unixFolder") << "/tmp/x/rstelem1.txt"
                                << "rstelem1.txt";
    QTest::newRow("backslashFolder") << "C:\\VelmarsPrograms02a\\RS12_13\\rs.txt"
                                     << "rs.txt";
    QTest::newRow("mixedSlashes") << "/a\\b/c\\d.txt"
                                  << "d.txt";
    // A colon after a drive letter separates the name even without a slash, while the colon in the
    // "/tmp/a:b.txt" row belongs to the name.
    QTest::newRow("driveColon") << "C:rs.txt"
                                << "rs.txt";
    QTest::newRow("colonInUnixName") << "/tmp/a:b.txt"
                                     << "a:b.txt";
    QTest::newRow("bareName") << "rs.txt"
                              << "rs.txt";
}

void TelemetryFileTest::fileNameWithoutFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    // The namespace is needed: inside this method the bare name would find the test method itself.
    QCOMPARE(telemetry::fileNameWithoutFolder(path), name);
}

// Writes a record and parses it again, with values that a careless reader or writer would change:
// a leading blank, an empty line, mixed case and a character above 127.
void TelemetryFileTest::formattedRecordReadsBack()
{
    TelemetryRecord record;
    record.header = QStringLiteral("saved");
    record.spacecraft = QStringLiteral("rs13");
    record.closing = QStringLiteral("rs13");
    for (int n = 0; n < ChannelCount; ++n) {
        record.code[n] = n % 2 ? QStringLiteral("IIK") : QStringLiteral("iik");
        // The four readings repeat by n % 4, so channels 1, 5, 9 and 13 have an empty reading,
        // which must come back as a line of its own and not be skipped.
        record.reading[n] = QStringList{
            QStringLiteral(" 7"), QStringLiteral(""), QStringLiteral("$FF"), QString::fromLatin1("\xe9")}[n % 4];
    }
    const QByteArray bytes = formatRecord(record);
    // Every line, the closing one included, ends in carriage return and line feed.
    QCOMPARE(bytes.count("\r\n"), LinesPerRecord);
    const std::vector<TelemetryRecord> back = parseRecords(bytes);
    QCOMPARE(int(back.size()), 1);
    QCOMPARE(back[0].header, record.header);
    QCOMPARE(back[0].spacecraft, record.spacecraft);
    QVERIFY(back[0].code == record.code);
    QVERIFY(back[0].reading == record.reading);
    QCOMPARE(back[0].closing, record.closing);
}

// canHold tells whether a text would survive being written as one line. A line feed would split
// it, a carriage return would be dropped on reading, character 26 would end the file, and the euro
// sign does not fit in one Latin-1 byte.
void TelemetryFileTest::canHoldRefusesLineBreaking()
{
    QVERIFY(canHold(QStringLiteral(" iik 82 ")));
    QVERIFY(canHold(QString::fromLatin1("\xff")));
    QVERIFY(!canHold(QStringLiteral("a\nb")));
    QVERIFY(!canHold(QStringLiteral("a\rb")));
    QVERIFY(!canHold(QString(QChar(26))));
    QVERIFY(!canHold(QStringLiteral("\u20ac")));
}

// No application object is created; the tests here use only text and bytes.
QTEST_APPLESS_MAIN(TelemetryFileTest)
#include "tst_telemetryfile.moc"
