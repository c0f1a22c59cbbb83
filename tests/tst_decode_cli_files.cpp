// quenlar-decode, the program itself, on recordings generated into a
// temporary folder: its three output forms, a frame cut off, a file it could
// not read named in JSON, and clock times from recordings' names.

#include "DecodeCli.h"
#include "FrameTime.h"
#include "PanelRecord.h"
#include "TelemetryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ctime>

using namespace quenlar::test;

// Compares what runs of the decoder give with what was keyed into the recordings. initTestCase
// sets the time zone and calls make(), and Qt Test runs it ahead of the other slots, which then
// find their recordings through path(). The keyed truth they share is SampleLine, otherLine and
// passPlacements. The last lists frame, call, frame, so frame i of pass.wav lies at index 2 * i. A
// slot with a _data partner runs once for each row that partner adds.
class DecodeCliFilesTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    // The zone is set before any recording is made or decoded, so that the whole test runs under
    // one zone.
    void initTestCase()
    {
        // Local time away from UTC, for the program run here too, so that
        // taking one for the other shows.
        qputenv("TZ", "America/New_York");
        // Changing TZ in the environment does not by itself oblige the C library to take up the
        // new zone in a process already running; tzset makes it read the variable again.
        tzset();
        make();
    }
    void linesFormat_data();
    void linesFormat();
    void aCutOffFrameIsNoLine();
    void telemetryFormatReadsBack();
    void jsonFormat();
    void jsonNamesAFileItCouldNotRead();
    void clockTimesFromNames_data();
    void clockTimesFromNames();
};

// The expected text is written with placeholders, which linesFormat passes through expand() before
// it compares. The call keyed between the frames of pass.wav has no placeholder in its row, so
// printing it as a line would fail the test.
void DecodeCliFilesTest::linesFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lines");
    QTest::newRow("8 kHz mono, two frames and a call") << "pass.wav"
                                                       << "{sample}\n{other}\n";
    QTest::newRow("48 kHz stereo") << "stereo48.wav"
                                   << "{sample}\n";
    QTest::newRow("the Data Sample recording, whole") << "RS12_230302cw.Wav"
                                                      << "{sample}\n";
}

void DecodeCliFilesTest::linesFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, lines);
    const Run run = decode({path(file)});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), expand(lines));
    // No progress line where standard error is no terminal.
    QCOMPARE(run.err, QString());
    // Lines is the form given when no --format is named, so asking for it by name must yield the
    // same bytes.
    QCOMPARE(decode({QStringLiteral("--format"), QStringLiteral("lines"), path(file)}).out, run.out);
}

// A frame that breaks off is left out of the two forms made of whole frames, and that is no
// failure: the lines run still ends with status 0. JSON can say that a frame is partial, so it is
// the form that carries it.
void DecodeCliFilesTest::aCutOffFrameIsNoLine()
{
    const Run lines = decode({path("cut.wav")});
    QVERIFY2(lines.status == 0, qPrintable(describe(lines)));
    QCOMPARE(lines.out, QByteArray());
    const Run telemetry = decode({QStringLiteral("--format=telemetry"), path("cut.wav")});
    QCOMPARE(telemetry.out, QByteArray());

    // JSON gives it, marked partial, with the groups it has.
    const Run json = decode({QStringLiteral("--format"), QStringLiteral("json"), path("cut.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonArray frames =
        QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject().value("frames").toArray();
    // With no frames the loop below would check nothing and pass, so an empty array has to fail
    // here.
    QVERIFY2(!frames.isEmpty(), qPrintable(describe(json)));
    // Word 0 of the line is the spacecraft and the last word is the closing; mid(1, 16) takes the
    // sixteen groups between them, so that sample[g] is group g.
    const QStringList sample = SampleLine.split(QLatin1Char(' ')).mid(1, 16);
    for (const QJsonValue &value : frames) {
        const QJsonObject frame = value.toObject();
        QCOMPARE(frame.value("partial").toBool(), true);
        QCOMPARE(frame.value("spacecraft").toInt(), 12);
        const QJsonArray groups = frame.value("groups").toArray();
        // A cut frame still lists all sixteen groups, so a group's index keeps its meaning and the
        // missing ones are marked instead of dropped.
        QCOMPARE(groups.size(), 16);
        for (int g = 0; g < 8; ++g) {
            QCOMPARE(groups.at(g).toObject().value("present").toBool(), true);
            QCOMPARE(groups.at(g).toObject().value("text").toString(), sample[g]);
        }
        // The first eight groups must be there and the last must not. Groups 8 to 14 are left
        // unchecked, so the test does not pin the exact group at which the recording ends.
        QCOMPARE(groups.at(15).toObject().value("present").toBool(), false);
    }
}

// Sends the telemetry form through a file and back through the parser, then compares it field by
// field with the keyed lines. The line ends are counted first, since a parser may accept more than
// one kind.
void DecodeCliFilesTest::telemetryFormatReadsBack()
{
    const QString output = path("rstelem1.txt");
    const Run run = decode({QStringLiteral("--format"), QStringLiteral("telemetry"), path("pass.wav")}, output);
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QFile file(output);
    // Opened without QIODevice::Text, which would turn each CR LF into a bare LF on reading and
    // leave nothing for the count below to find.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("\r\n"), 2 * telemetry::LinesPerRecord);

    // The reader's own parser gives back both frames.
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(bytes);
    // The loop indexes records[0] and records[1]; QCOMPARE returns from the test on a mismatch, so
    // a short result never reaches it.
    QCOMPARE(records.size(), size_t(2));
    const QStringList expected[2] = {SampleLine.split(QLatin1Char(' ')), otherLine.split(QLatin1Char(' '))};
    // The header names the recording without its folder, unlike the "file" value in JSON, which is
    // the path as it was given.
    static const QRegularExpression header(QStringLiteral("^pass\\.wav at ([0-9:.]+)$"));
    for (int i = 0; i < 2; ++i) {
        const telemetry::TelemetryRecord &r = records[size_t(i)];
        QCOMPARE(r.spacecraft, expected[i].first());
        for (int n = 0; n < 16; ++n) {
            // Group n is word n + 1, after the spacecraft. Its first three characters are the code
            // and the rest the reading, so a group of five characters splits into three and two.
            QCOMPARE(r.code[size_t(n)], expected[i][n + 1].left(3));
            QCOMPARE(r.reading[size_t(n)], expected[i][n + 1].mid(3));
        }
        QCOMPARE(r.closing, expected[i].last());
        // The header says where in the recording the frame starts.
        const QRegularExpressionMatch m = header.match(r.header);
        QVERIFY2(m.hasMatch(), qPrintable(r.header));
        const double start = passPlacements[size_t(2 * i)].start;
        QVERIFY2(qAbs(secondsOf(m.captured(1)) - start) < 0.3, qPrintable(r.header + " for " + QString::number(start)));
    }

    // "Read" takes the file and shows its last frame, of RS 13.
    const telemetry::ReadResult read = telemetry::readForPanel(bytes, 0);
    QCOMPARE(read.outcome, telemetry::ReadResult::Outcome::Read);
    QCOMPARE(read.satelliteNumber, 13.0);
    // The first group's code and the last group's reading stand for the whole panel; a shift by
    // one group would show in either.
    QCOMPARE(read.panel.code[0], expected[1][1].left(3));
    QCOMPARE(read.panel.reading[15], expected[1][16].mid(3));
}

// Checks the values a clean recording should give: exact for text and counts, within a margin for
// what is measured from the sound. A tone of 700 Hz may come out between 685 and 715, and 25 WPM
// between 22.5 and 27.5.
void DecodeCliFilesTest::jsonFormat()
{
    const Run run = decode({QStringLiteral("--format"), QStringLiteral("json"), path("pass.wav")});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + describe(run)));
    const QJsonArray files = document.object().value("files").toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject file = files.at(0).toObject();
    QCOMPARE(file.value("file").toString(), path("pass.wav"));
    QCOMPARE(file.value("sampleRate").toInt(), 8000);
    QCOMPARE(file.value("channels").toInt(), 1);

    const QJsonArray frames = file.value("frames").toArray();
    QCOMPARE(frames.size(), 2);
    const QString lines[2] = {SampleLine, otherLine};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject frame = frames.at(i).toObject();
        const quenlar::cwsynth::Placement &placed = passPlacements[size_t(2 * i)];
        QCOMPARE(frame.value("text").toString(), lines[i]);
        QCOMPARE(frame.value("partial").toBool(), false);
        QCOMPARE(frame.value("spacecraft").toInt(), i == 0 ? 12 : 13);
        QVERIFY2(qAbs(frame.value("start").toDouble() - placed.start) < 0.3, qPrintable(describe(run)));
        QVERIFY2(qAbs(frame.value("end").toDouble() - placed.end) < 0.3, qPrintable(describe(run)));
        QVERIFY2(qAbs(frame.value("toneHz").toDouble() - 700) < 15, qPrintable(describe(run)));
        QVERIFY2(qAbs(frame.value("wpm").toDouble() - 25) < 2.5, qPrintable(describe(run)));
        // No level is expected here, just a number: isDouble() is false when the key is missing or
        // holds null.
        QVERIFY(frame.value("snrDb").isDouble());
        const QJsonArray groups = frame.value("groups").toArray();
        QCOMPARE(groups.size(), 16);
        for (int g = 0; g < 16; ++g) {
            const QJsonObject group = groups.at(g).toObject();
            // Section 0 is the spacecraft, so group 0 is section 1 and group 15 is section 16.
            QCOMPARE(group.value("text").toString(), lines[i].section(QLatin1Char(' '), g + 1, g + 1));
            const QJsonArray characters = group.value("characters").toArray();
            QCOMPARE(characters.size(), 5);
            for (const QJsonValue &c : characters) {
                const double confidence = c.toObject().value("confidence").toDouble(-1);
                QVERIFY(confidence >= 0 && confidence <= 1);
            }
        }
    }

    // The call between the frames is kept as free text, the frames are not.
    const QJsonArray text = file.value("freeText").toArray();
    QCOMPARE(text.size(), 1);
    QCOMPARE(text.at(0).toObject().value("text").toString(), Call);
    QVERIFY(qAbs(text.at(0).toObject().value("start").toDouble() - passPlacements[1].start) < 0.3);
}

// One unreadable file makes the status 1 but does not stop the run: the output is still a single
// valid document, its entries in the order of the arguments, with the good file decoded in full.
void DecodeCliFilesTest::jsonNamesAFileItCouldNotRead()
{
    const Run run = decode({QStringLiteral("--format"), QStringLiteral("json"), path("notes.txt"), path("pass.wav")});
    QCOMPARE(run.status, 1);
    QJsonParseError error;
    const QJsonArray files = QJsonDocument::fromJson(run.out, &error).object().value("files").toArray();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + describe(run)));
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).toObject().value("file").toString(), path("notes.txt"));
    QVERIFY(files.at(0).toObject().value("error").toString().contains(QLatin1String("not an audio file")));
    QVERIFY(!files.at(1).toObject().contains("error"));
    QCOMPARE(files.at(1).toObject().value("frames").toArray().size(), 2);
}

// Rows differ in how the name writes the time and in the other digits around it, which must not be
// taken for it. Under New York time, five hours behind UTC in December, 23:59:45 on 31 December
// read as local would become 04:59:45 UTC on 1 January 2024, so mixing up the zones changes even
// the year.
void DecodeCliFilesTest::clockTimesFromNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("start"); // invalid: none in the name
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    QTest::newRow("gqrx") << "gqrx_20230302_101500_145800000.wav" << utc(2023, 3, 2, 10, 15, 0);
    QTest::newRow("SatNOGS") << "satnogs_1234567_2023-03-02T10-15-00.wav" << utc(2023, 3, 2, 10, 15, 0);
    // Local time is in the next year by then.
    QTest::newRow("anywhere in the name, near midnight")
        << "RS12 pass 20231231_235945.wav" << utc(2023, 12, 31, 23, 59, 45);
    QTest::newRow("no time in the name") << "pass.wav" << QDateTime();
}

// A recording's start in its name gives each frame its clock time: in UTC,
// marked "Z", in the telemetry header, which the program's reader takes back
// whatever the local zone; in UTC in JSON.
void DecodeCliFilesTest::clockTimesFromNames()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, start);
    const QString file = path(name);
    // The row without a time uses pass.wav itself, which is already there. QFile::copy does not
    // overwrite and returns false when the target exists, so copying in that case would fail the
    // test.
    if (!QFile::exists(file))
        QVERIFY(QFile::copy(path("pass.wav"), file));
    // The 0 for a name without a time is a filler: both loops below leave the pass with continue
    // before they use startMs.
    const qint64 startMs = start.isValid() ? start.toMSecsSinceEpoch() : 0;

    const Run telemetryRun = decode({QStringLiteral("--format"), QStringLiteral("telemetry"), file});
    QVERIFY2(telemetryRun.status == 0, qPrintable(describe(telemetryRun)));
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(telemetryRun.out);
    QCOMPARE(records.size(), size_t(2));
    static const QRegularExpression header(QStringLiteral("^(.*) at ([0-9:.]+)$"));
    for (int i = 0; i < 2; ++i) {
        const QString text = records[size_t(i)].header;
        const QRegularExpressionMatch m = header.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        // Rounds to whole tenths of a second in integer milliseconds, which keeps floating-point
        // error out of the exact comparisons below: 12.3 s becomes 123 tenths, then 12300 ms.
        const qint64 offset = qRound64(secondsOf(m.captured(2)) * 10) * 100;
        QVERIFY2(qAbs(offset - passPlacements[size_t(2 * i)].start * 1000) < 300, qPrintable(text));
        const telemetry::FrameTime time = telemetry::headerTime(text.toUtf8());
        // Without a start in the name, the header begins with the name alone, and its time is read
        // back as a place in the recording, not as a clock time.
        if (!start.isValid()) {
            QCOMPARE(m.captured(1), name);
            QCOMPARE(time.kind, telemetry::FrameTime::Recording);
            continue;
        }
        const qint64 clock = startMs + offset;
        // left(21) keeps the nineteen characters up to the seconds, the point and one digit. The
        // starts are whole seconds and the offset a multiple of 100 ms, so the two digits cut are
        // zeros: 10:15:00 and 12300 ms give 10:15:12.3.
        const QString utc =
            QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).left(21);
        QCOMPARE(m.captured(1), utc + "Z " + name);
        QCOMPARE(time.kind, telemetry::FrameTime::Clock);
        QCOMPARE(time.ms, clock);
    }

    const Run json = decode({QStringLiteral("--format"), QStringLiteral("json"), file});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonObject object = QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject();
    QCOMPARE(object.value("file").toString(), file);
    // The key is left out altogether when the name holds no time, rather than given empty; "utc"
    // in each frame follows the same rule.
    QCOMPARE(object.contains("recordingStart"), start.isValid());
    const QJsonArray frames = object.value("frames").toArray();
    QCOMPARE(frames.size(), 2);
    for (const QJsonValue &value : frames) {
        const QJsonObject frame = value.toObject();
        QCOMPARE(frame.contains("utc"), start.isValid());
        if (!start.isValid())
            continue;
        QCOMPARE(object.value("recordingStart").toString(), isoUtc(startMs));
        // The frame's start to the tenth; "start" itself is given to the thousandth.
        const QString utc = frame.value("utc").toString();
        const qint64 ms = QDateTime::fromString(utc, Qt::ISODateWithMs).toMSecsSinceEpoch();
        // Rounding to the tenth can move the clock time by 50 ms and rounding "start" to the
        // thousandth by another half, so 51 ms covers both.
        QVERIFY2(utc.endsWith(QLatin1Char('Z')) && qAbs(ms - (startMs + frame.value("start").toDouble() * 1000)) <= 51,
            qPrintable(utc + " for a frame at " + QString::number(frame.value("start").toDouble())));
        // Writing the parsed time out again must give the same string, which holds the program to
        // the exact form isoUtc writes and not just to something Qt can parse.
        QCOMPARE(utc, isoUtc(ms));
    }
}

// The test shows no windows, so it runs on a QCoreApplication and needs no display. The .moc file
// is included after it because a Q_OBJECT class declared in a .cpp file needs its generated code
// in the same file.
QTEST_GUILESS_MAIN(DecodeCliFilesTest)
#include "tst_decode_cli_files.moc"
