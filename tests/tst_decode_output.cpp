// The output forms of quenlar-decode on frames built by hand: the beacon's
// line, the telemetry record that "Read" reads back, and the JSON document.

#include "Output.h"
#include "PanelRecord.h"
#include "SampleFrame.h"
#include "TelemetryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>

using namespace quenlar::cw;
using quenlar::test::SampleCodes;
using quenlar::test::SampleReadings;

namespace {

// Frames and text characters are made in memory, turned into the program's output by the cli
// functions, and checked against fixed text or read back through a parser. The helpers come first:
// sampleGroups gives the sixteen group texts, frameOf makes a frame of them, keyed makes free text
// with times, and parsedRun joins a JSON run and parses it. Telemetry records go back through
// parseRecords and readForPanel, JSON through Qt's own parser, so both the form and the content
// are tested. The tests share no state but the constant line below, which is what the sample
// groups must give with the call rs12 at both ends.
const QString SampleLine = QStringLiteral(
    "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12");

// A whole frame from its sixteen groups' texts, every character sure.
Frame frameOf(const QStringList &groups, int spacecraft = 12, double start = 1.6, double end = 38.2)
{
    // `groups` must hold at least sixteen texts of at least five characters each, since both are
    // indexed without a check. The defaults give a frame from 1.6 s to 38.2 s.
    Frame frame;
    frame.startTime = start;
    frame.endTime = end;
    frame.spacecraft = spacecraft;
    // The three measurements are chosen for their rounding to one decimal, which the JSON test
    // checks: 712.25 lies exactly between two tenths and comes out as 712.2, 24.96 becomes 25, and
    // 18.4 stays as it is.
    frame.toneHz = 712.25;
    frame.wpm = 24.96;
    frame.snrDb = 18.4;
    for (int g = 0; g < 16; ++g) {
        FrameGroup &group = frame.groups[size_t(g)];
        group.present = true;
        // Groups begin two seconds apart: with a start of 1.6, group 0 is at 2.1 s and group 15 at
        // 32.1 s, inside the default end of 38.2 s.
        group.time = start + 0.5 + 2 * g;
        // Confidence is 1.0 with '?' as the runner-up, which the JSON gives as null. A test that
        // wants a doubtful character overwrites one afterwards.
        for (int k = 0; k < 5; ++k)
            group.characters[size_t(k)] = FrameCharacter{groups[g].at(k).toLatin1(), '?', 1.0f};
    }
    return frame;
}

QStringList sampleGroups()
{
    // Code and reading are joined to five characters, "iik" and "82" to "iik82", the length that
    // frameOf indexes.
    QStringList groups;
    for (int n = 0; n < 16; ++n)
        groups << SampleCodes[n] + SampleReadings[n];
    return groups;
}

TextCharacter character(double time, char value, float confidence = 0.9f)
{
    // The default of 0.9 is what free text has in these tests, so a single character passed with a
    // lower value shows up in the confidence of its span.
    return TextCharacter{time, value, confidence};
}

// Free text keyed as `text` from `start`, one character every 0.4 s.
std::vector<TextCharacter> keyed(const std::string &text, double start)
{
    // Spaces are characters too and take their 0.4 s: "cq de ua3abc" has twelve, so from 1.0 s its
    // last one is at 1.0 + 11 * 0.4 = 5.4 s.
    std::vector<TextCharacter> out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out.push_back(character(start + 0.4 * double(i), text[i]));
    return out;
}

QJsonObject parsedRun(const std::vector<cli::FileResult> &files)
{
    // The pieces make one document only in this order: the start, each file, the end. The flag is
    // true for the first file alone, and with no files the end follows the start directly.
    std::string text = cli::jsonRunStart("1.0");
    for (std::size_t i = 0; i < files.size(); ++i)
        text += cli::jsonFile(files[i], i == 0);
    text += cli::jsonRunEnd();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // The parser's offset and the whole text are printed here because the caller gets only the
    // object, which is empty when the text did not parse.
    if (error.error != QJsonParseError::NoError)
        qWarning("%s\nat %d in:\n%s", qPrintable(error.errorString()), error.offset, text.c_str());
    return document.object();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row and fetches its values by
// column name, so names and types in QFETCH must match those in addColumn.
class DecodeOutputTest : public QObject {
    Q_OBJECT
private slots:
    void lineIsTheBeaconsForm_data();
    void lineIsTheBeaconsForm();
    void telemetryRecordReadsBack();
    void telemetryRecordsFollowEachOther();
    void timeText_data();
    void timeText();
    void jsonStringsParseBack_data();
    void jsonStringsParseBack();
    void jsonNumbers_data();
    void jsonNumbers();
    void jsonHoldsFramesAndFreeText();
    void jsonHoldsAFileThatCouldNotBeRead();
    void jsonClockTimes_data();
    void jsonClockTimes();
    void freeTextBreaksAtFramesAndPauses();
};

void DecodeOutputTest::lineIsTheBeaconsForm_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("spacecraft");
    QTest::addColumn<QString>("line");
    QTest::newRow("Data Sample frame") << sampleGroups() << 12 << SampleLine;
    // The first and the last group are put in upper case, so the expected line is unchanged only
    // if lowering reaches both ends of the frame.
    QStringList upper = sampleGroups();
    upper[0] = QStringLiteral("IIK82");
    upper[15] = QStringLiteral("MMD89");
    QTest::newRow("upper case comes out lower") << upper << 12 << SampleLine;
    QString rs13 = SampleLine;
    // Replaces both occurrences, the opening call and the closing one, since the spacecraft number
    // has to appear in each.
    rs13.replace(QLatin1String("rs12"), QLatin1String("rs13"));
    QTest::newRow("RS 13") << sampleGroups() << 13 << rs13;
}

void DecodeOutputTest::lineIsTheBeaconsForm()
{
    QFETCH(QStringList, groups);
    QFETCH(int, spacecraft);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(cli::frameLine(frameOf(groups, spacecraft))), line);
}

void DecodeOutputTest::telemetryRecordReadsBack()
{
    // The path has directories, but the header expected below holds only the file name, its case
    // kept, and the frame's start of 1.6 s as 0:01.6.
    const std::string record = cli::telemetryRecord(frameOf(sampleGroups()), "/home/op/passes/RS12_230302cw.Wav");
    const QByteArray bytes = QByteArray::fromStdString(record);
    // Every line of the record ends in CR LF, the last included, so the count of line ends equals
    // the count of lines. Without the last one, a record appended to this one would run into its
    // closing line.
    QCOMPARE(bytes.count("\r\n"), telemetry::LinesPerRecord);
    QVERIFY(bytes.endsWith("\r\n"));

    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(bytes);
    QCOMPARE(records.size(), size_t(1));
    const telemetry::TelemetryRecord &r = records.front();
    QCOMPARE(r.header, QStringLiteral("RS12_230302cw.Wav at 0:01.6"));
    QCOMPARE(r.spacecraft, QStringLiteral("rs12"));
    QCOMPARE(r.closing, QStringLiteral("rs12"));
    for (int n = 0; n < 16; ++n) {
        QCOMPARE(r.code[size_t(n)], SampleCodes[n]);
        QCOMPARE(r.reading[size_t(n)], SampleReadings[n]);
    }

    // "Read" takes it as a frame of RS 12.
    const telemetry::ReadResult read = telemetry::readForPanel(bytes, 0);
    QCOMPARE(read.outcome, telemetry::ReadResult::Outcome::Read);
    QCOMPARE(read.satelliteNumber, 12.0);
    // The panel keeps a group's letters and digits apart: "iik82" gives the code "iik", and the
    // last group, "mmd89", gives the reading "89".
    QCOMPARE(read.panel.code[0], QStringLiteral("iik"));
    QCOMPARE(read.panel.reading[15], QStringLiteral("89"));
}

void DecodeOutputTest::telemetryRecordsFollowEachOther()
{
    QStringList other = sampleGroups();
    // Takes the place of "iad07", so the third group tells the two records apart, as does the
    // spacecraft number.
    other[2] = QStringLiteral("iag12");
    // Records are simply joined, with nothing between them. The second starts at 3725.04 s, which
    // is 3600 + 2 * 60 + 5.04, hence 1:02:05.0 in its header.
    const QByteArray bytes = QByteArray::fromStdString(cli::telemetryRecord(frameOf(sampleGroups()), "a.wav")
        + cli::telemetryRecord(frameOf(other, 13, 3725.04), "a.wav"));
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(bytes);
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[1].header, QStringLiteral("a.wav at 1:02:05.0"));
    QCOMPARE(records[1].spacecraft, QStringLiteral("rs13"));
    QCOMPARE(records[1].code[2], QStringLiteral("iag"));
    QCOMPARE(records[1].reading[2], QStringLiteral("12"));
    QCOMPARE(records[1].closing, QStringLiteral("rs13"));

    // With two frames in the file the panel gets the later one: number 13 and the code "iag" are
    // found only in the second record.
    const telemetry::ReadResult read = telemetry::readForPanel(bytes, 0);
    QCOMPARE(read.outcome, telemetry::ReadResult::Outcome::Read);
    QCOMPARE(read.satelliteNumber, 13.0);
    QCOMPARE(read.panel.code[2], QStringLiteral("iag"));
}

void DecodeOutputTest::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // `text` is the form with tenths, `clock` the one with whole seconds.
    QTest::addColumn<QString>("clock");
    QTest::newRow("start") << 0.0 << "0:00.0"
                           << "0:00";
    QTest::newRow("a second and a half") << 1.6 << "0:01.6"
                                         << "0:01";
    // The two forms differ here: tenths are rounded before the split into minutes, so 59.96
    // becomes 60.0 and carries to 1:00.0 rather than showing 0:60.0, while whole seconds drop the
    // fraction and stay at 0:59.
    QTest::newRow("rounds up to the minute") << 59.96 << "1:00.0"
                                             << "0:59";
    QTest::newRow("minutes") << 750.0 << "12:30.0"
                             << "12:30";
    // 3723.44 is 3600 + 2 * 60 + 3.44. Hours appear only once there are some, and the minutes then
    // take two digits.
    QTest::newRow("past an hour") << 3723.44 << "1:02:03.4"
                                  << "1:02:03";
    QTest::newRow("before the start") << -2.0 << "0:00.0"
                                      << "0:00";
    // NaN is given as the start, like a negative time, so the text still has the form of a time.
    QTest::newRow("no number") << double(NAN) << "0:00.0"
                               << "0:00";
}

void DecodeOutputTest::timeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QFETCH(QString, clock);
    QCOMPARE(QString::fromStdString(recordingTimeText(seconds)), text);
    // Without a second argument the text has tenths; Precision::Seconds asks for the short form.
    QCOMPARE(QString::fromStdString(recordingTimeText(seconds, Precision::Seconds)), clock);
}

void DecodeOutputTest::jsonStringsParseBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("RS12_230302cw.Wav") << "RS12_230302cw.Wav";
    QTest::newRow("quotes and backslashes") << QByteArray("a \"b\" \\c") << "a \"b\" \\c";
    // The literals are split because a hex escape in C++ takes all the hex digits that follow it:
    // "\x01e" in one piece would be a single escape, not a control character and an e.
    QTest::newRow("control characters") << QByteArray("a\nb\tc\rd\x01"
                                                      "e\x1a"
                                                      "f\x7f")
                                        << QStringLiteral("a\nb\tc\rd\x01"
                                                          "e\x1a"
                                                          "f\x7f");
    // Characters of two, three and four bytes, which must come through unchanged.
    QTest::newRow("UTF-8") << QByteArray("D\xc3\xa4mmerung \xe2\x86\x92 \xf0\x9f\x93\xa1")
                           << QString::fromUtf8("D\xc3\xa4mmerung \xe2\x86\x92 \xf0\x9f\x93\xa1");
    // Bytes that form no character each become U+FFFD: one for the lone ff, one for c3 with no
    // continuation byte after it, and three for ed a0 80, the encoding of a surrogate, which UTF-8
    // does not allow. The letters between them survive.
    QTest::newRow("bytes that are no UTF-8") << QByteArray("a\xff"
                                                           "b\xc3"
                                                           "c\xed\xa0\x80"
                                                           "d")
                                             << QString::fromUtf8("a\xef\xbf\xbd"
                                                                  "b\xef\xbf\xbd"
                                                                  "c\xef\xbf\xbd"
                                                                  "\xef\xbf\xbd\xef\xbf\xbd"
                                                                  "d");
}

void DecodeOutputTest::jsonStringsParseBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string quoted = cli::jsonString(bytes.toStdString());
    // The string is put into an array because a QJsonDocument has an array or an object at its
    // top, not a bare string.
    const QByteArray document = "[" + QByteArray::fromStdString(quoted) + "]";
    // Decoding turns an invalid byte into U+FFFD, so encoding again gives the same bytes only when
    // the text was valid. This is checked before the parser sees it, to tell a bad encoding from
    // bad JSON.
    QVERIFY2(QString::fromUtf8(document).toUtf8() == document, "the JSON text is no valid UTF-8");
    QJsonParseError error;
    const QJsonArray array = QJsonDocument::fromJson(document, &error).array();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + ": " + document));
    QCOMPARE(array.at(0).toString(), text);
}

void DecodeOutputTest::jsonNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimals") << 1.6 << 3 << "1.6";
    // 712.25 is exact in binary, a true tie, and goes to the even digit: 712.2, not 712.3.
    QTest::newRow("rounded") << 712.25 << 1 << "712.2";
    QTest::newRow("whole") << 2.0 << 3 << "2";
    // Rounds to -6.0, and the trailing zero is then left out with its point.
    QTest::newRow("negative") << -6.04 << 1 << "-6";
    // Rounds to zero from below; the sign must go too, or the output would be "-0".
    QTest::newRow("negative zero") << -0.0001 << 1 << "0";
    // JSON has no number for NaN or infinity, so null stands in for both.
    QTest::newRow("not a number") << double(NAN) << 1 << "null";
    QTest::newRow("infinite") << double(INFINITY) << 1 << "null";
}

void DecodeOutputTest::jsonNumbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(cli::jsonNumber(value, decimals)), text);
}

void DecodeOutputTest::jsonHoldsFramesAndFreeText()
{
    cli::FileResult file;
    file.path = "/passes/pass 1.wav";
    file.info = FileInfo{8000, 1, 95.5};

    Frame whole = frameOf(sampleGroups(), 12, 10.0, 46.0);
    // The last character of "imk46": still a 6, but with 1 as the runner-up and a low confidence.
    // The frame's text stays the sample line, while its confidence must drop.
    whole.groups[3].characters[4] = FrameCharacter{'6', '1', 0.25f};
    Frame partial = frameOf(sampleGroups(), 12, 60.0, 90.0);
    partial.partial = true;
    // Groups 10 to 15 are reset to a default FrameGroup, as not heard.
    for (int g = 10; g < 16; ++g)
        partial.groups[size_t(g)] = FrameGroup{};
    file.frames = {whole, partial};

    // Free text before the first frame; the frames' own characters, which
    // the decoder reports as text too; free text between the frames.
    file.text = keyed("cq de ua3abc", 1.0);
    // From 10.0 to 13.6 s, within the first frame's 10 to 46 s, so it must not appear as free
    // text. The "73" at 50 s lies between the frames and must, and the last text, from 60 s, falls
    // within the partial frame.
    for (const auto &c : keyed("rs12 iik82", 10.0))
        file.text.push_back(c);
    for (const auto &c : keyed("73", 50.0))
        file.text.push_back(c);
    for (const auto &c : keyed("rs12 iik", 60.0))
        file.text.push_back(c);

    const QJsonObject run = parsedRun({file});
    QCOMPARE(run.value("program").toString(), QStringLiteral("quenlar-decode"));
    const QJsonArray files = run.value("files").toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject f = files.at(0).toObject();
    QCOMPARE(f.value("file").toString(), QStringLiteral("/passes/pass 1.wav"));
    QCOMPARE(f.value("sampleRate").toDouble(), 8000.0);
    QCOMPARE(f.value("channels").toInt(), 1);
    QCOMPARE(f.value("seconds").toDouble(), 95.5);
    QVERIFY(!f.contains("error"));

    const QJsonArray frames = f.value("frames").toArray();
    QCOMPARE(frames.size(), 2);
    const QJsonObject first = frames.at(0).toObject();
    QCOMPARE(first.value("start").toDouble(), 10.0);
    QCOMPARE(first.value("end").toDouble(), 46.0);
    QCOMPARE(first.value("spacecraft").toInt(), 12);
    QCOMPARE(first.value("partial").toBool(), false);
    QCOMPARE(first.value("text").toString(), SampleLine);
    QCOMPARE(first.value("toneHz").toDouble(), 712.2);
    QCOMPARE(first.value("wpm").toDouble(), 25.0);
    QCOMPARE(first.value("snrDb").toDouble(), 18.4);
    // The frame's confidence is that of its least certain character: the other 79 are at 1.0, so
    // an average would give about 0.99.
    QCOMPARE(first.value("confidence").toDouble(), 0.25);
    const QJsonArray groups = first.value("groups").toArray();
    QCOMPARE(groups.size(), 16);
    for (int g = 0; g < 16; ++g) {
        const QJsonObject group = groups.at(g).toObject();
        // The channel is the base code in lower case, not the letters as keyed: group 10 has the
        // text "aak38" and the channel "aa".
        QCOMPARE(group.value("channel").toString(), quenlar::test::BaseCodes[g].toLower());
        QCOMPARE(group.value("present").toBool(), true);
        QCOMPARE(group.value("text").toString(), sampleGroups()[g]);
        QCOMPARE(group.value("characters").toArray().size(), 5);
    }
    const QJsonObject doubtful = groups.at(3).toObject().value("characters").toArray().at(4).toObject();
    QCOMPARE(doubtful.value("value").toString(), QStringLiteral("6"));
    QCOMPARE(doubtful.value("runnerUp").toString(), QStringLiteral("1"));
    QCOMPARE(doubtful.value("confidence").toDouble(), 0.25);
    const QJsonObject sure = groups.at(0).toObject().value("characters").toArray().at(0).toObject();
    QCOMPARE(sure.value("value").toString(), QStringLiteral("i"));
    // A '?' as the runner-up means there is none, and is written as null instead of a string.
    QVERIFY(sure.value("runnerUp").isNull());
    QCOMPARE(sure.value("confidence").toDouble(), 1.0);

    const QJsonObject second = frames.at(1).toObject();
    QCOMPARE(second.value("partial").toBool(), true);
    const QJsonArray partGroups = second.value("groups").toArray();
    // A partial frame still lists sixteen groups, so an index means the same channel in any frame.
    // A missing one keeps its channel name but has no characters.
    QCOMPARE(partGroups.size(), 16);
    QCOMPARE(partGroups.at(9).toObject().value("present").toBool(), true);
    QCOMPARE(partGroups.at(10).toObject().value("present").toBool(), false);
    QCOMPARE(partGroups.at(10).toObject().value("channel").toString(), QStringLiteral("aa"));
    QVERIFY(!partGroups.at(10).toObject().contains("characters"));

    const QJsonArray text = f.value("freeText").toArray();
    // Only the two texts outside the frames are left of the four that were put in.
    QCOMPARE(text.size(), 2);
    QCOMPARE(text.at(0).toObject().value("text").toString(), QStringLiteral("cq de ua3abc"));
    QCOMPARE(text.at(0).toObject().value("start").toDouble(), 1.0);
    QCOMPARE(text.at(0).toObject().value("end").toDouble(), 5.4);
    // The confidence is a float, and 0.9f widened to double is not close enough to 0.9 for
    // QCOMPARE; rounding to a few decimals on output makes them equal.
    QCOMPARE(text.at(0).toObject().value("confidence").toDouble(), 0.9);
    QCOMPARE(text.at(1).toObject().value("text").toString(), QStringLiteral("73"));
    QCOMPARE(text.at(1).toObject().value("start").toDouble(), 50.0);
}

void DecodeOutputTest::jsonHoldsAFileThatCouldNotBeRead()
{
    cli::FileResult bad;
    bad.path = "notes.txt";
    bad.error = "not an audio file this program can read";
    cli::FileResult empty;
    empty.path = "quiet.wav";
    empty.info = FileInfo{48000, 2, 3};
    // The unreadable file comes first, to show that its entry carries the error in place of frames
    // and that the next file still follows it in the list.
    const QJsonArray files = parsedRun({bad, empty}).value("files").toArray();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).toObject().value("file").toString(), QStringLiteral("notes.txt"));
    QCOMPARE(
        files.at(0).toObject().value("error").toString(), QStringLiteral("not an audio file this program can read"));
    QVERIFY(!files.at(0).toObject().contains("frames"));
    QCOMPARE(files.at(1).toObject().value("channels").toInt(), 2);
    QCOMPARE(files.at(1).toObject().value("frames").toArray().size(), 0);
    QCOMPARE(files.at(1).toObject().value("freeText").toArray().size(), 0);

    // A run of no file at all is still one document.
    QCOMPARE(parsedRun({}).value("files").toArray().size(), 0);
}

void DecodeOutputTest::jsonClockTimes_data()
{
    // 2023-03-02 10:15:00 UTC
    const qint64 start = 1677752100000;
    QTest::addColumn<qint64>("recordingStart"); // -1: none
    QTest::addColumn<QList<qint64>>("frameClocks");
    QTest::addColumn<QStringList>("utc"); // each frame's; none where empty
    QTest::newRow("no clock time") << qint64(-1) << QList<qint64>{} << QStringList{};
    // With no clock of their own, frames are timed from the recording's start plus their place in
    // it: 10:15:00 and 1.64 s give 10:15:01.6, and 60.0 s gives 10:16:00.0.
    QTest::newRow("the recording's start, frames at 1.64 s and 60.0 s")
        << start << QList<qint64>{} << QStringList{"2023-03-02T10:15:01.6Z", "2023-03-02T10:16:00.0Z"};
    // Heard over UDP: each frame its own clock time, the start as first heard.
    QTest::newRow("each frame's own") << start << QList<qint64>{start + 1649, start + 61000}
                                      << QStringList{"2023-03-02T10:15:01.6Z", "2023-03-02T10:16:01.0Z"};
}

void DecodeOutputTest::jsonClockTimes()
{
    QFETCH(qint64, recordingStart);
    QFETCH(QList<qint64>, frameClocks);
    QFETCH(QStringList, utc);
    cli::FileResult file;
    // The name contains a date and time, yet the row without a clock time expects none in the
    // output: the JSON takes it from the fields below, not from the name.
    file.path = "gqrx_20230302_101500_145800000.wav";
    file.info = FileInfo{48000, 1, 95.5};
    Frame partial = frameOf(sampleGroups(), 13, 60.0, 90.0);
    partial.partial = true;
    // The second frame is partial, and its clock time is expected all the same.
    file.frames = {frameOf(sampleGroups(), 12, 1.64, 38.0), partial};
    // Left unset for -1, so that the key is absent from the JSON rather than holding a time before
    // 1970.
    if (recordingStart >= 0)
        file.recordingStart = recordingStart;
    // Clock times belong to frames by index, so a filled list has one for each frame, in the same
    // order.
    file.frameClocks.assign(frameClocks.begin(), frameClocks.end());

    const QJsonObject f = parsedRun({file}).value("files").toArray().at(0).toObject();
    QCOMPARE(f.contains("recordingStart"), recordingStart >= 0);
    if (recordingStart >= 0)
        QCOMPARE(f.value("recordingStart").toString(), QStringLiteral("2023-03-02T10:15:00.0Z"));
    const QJsonArray frames = f.value("frames").toArray();
    QCOMPARE(frames.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject frame = frames.at(i).toObject();
        QCOMPARE(frame.contains("utc"), !utc.isEmpty());
        if (!utc.isEmpty())
            QCOMPARE(frame.value("utc").toString(), utc[i]);
        // The fields that were there before stay as they were.
        QCOMPARE(frame.value("start").toDouble(), i == 0 ? 1.64 : 60.0);
        QCOMPARE(frame.value("groups").toArray().size(), 16);
    }
    QCOMPARE(f.value("sampleRate").toInt(), 48000);
}

void DecodeOutputTest::freeTextBreaksAtFramesAndPauses()
{
    // The double space and the one at the end are there to be tidied: the span must read "cq cq
    // de".
    std::vector<TextCharacter> characters = keyed("cq cq  de ", 0.0);
    // The last character before this is the space at 3.6 s, so the silence is SpanPause + 0.9 s,
    // long enough to break the text whatever the constant is.
    for (const auto &c : keyed("ua3abc", 4.0 + cli::SpanPause + 0.5))
        characters.push_back(c);
    // Half a second after the frame's end at 29.5 s, so it is free text again and starts a span of
    // its own.
    for (const auto &c : keyed("k", 30.0))
        characters.push_back(c);
    // One second after the k is no break, so both make the span "kx", with no space put between
    // them. Its low confidence becomes the span's, since the lowest counts.
    characters.push_back(character(31.0, 'x', 0.1f));
    std::vector<Frame> frames{frameOf(sampleGroups(), 12, 20.0, 29.5)};
    frames.front().partial = true;

    const std::vector<cli::TextSpan> spans = cli::freeText(characters, frames);
    QCOMPARE(spans.size(), size_t(3));
    QCOMPARE(QString::fromStdString(spans[0].text), QStringLiteral("cq cq de"));
    QCOMPARE(QString::fromStdString(spans[1].text), QStringLiteral("ua3abc"));
    QCOMPARE(QString::fromStdString(spans[2].text), QStringLiteral("kx"));
    QCOMPARE(spans[2].start, 30.0);
    QCOMPARE(spans[2].end, 31.0);
    QCOMPARE(spans[2].confidence, 0.1f);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(DecodeOutputTest)
#include "tst_decode_output.moc"
