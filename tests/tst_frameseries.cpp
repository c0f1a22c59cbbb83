// Every frame of a file, translated: the Frames window's rows and CSV,
// window-free.
#include "ConversionRecorder.h"
#include "FrameSeries.h"
#include "SampleFrame.h"
#include "TimeText.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace telemetry;
using quenlar::test::joined;
using quenlar::test::sampleLines;

namespace {

// Titles are matched exactly. A misspelt one ends the whole run through qFatal, which does not
// return, so no value is needed after it. The result refers into the list frameColumns() hands
// out, which therefore has to outlive the call.
const FrameColumn &column(const QString &title)
{
    for (const FrameColumn &c : frameColumns())
        if (c.title() == title)
            return c;
    qFatal("no column %s", qPrintable(title));
}

// Where the Answers window shows each quantity after a conversion.
const QList<std::pair<QString, int>> AnswersLabels{{"Telemetry Sampling Period (Minutes)", 4},
    {"Power Supply (Volts)", 7}, {"2m Rx Attenuator (dB)", 10}, {"2m Tx Power (Watts)", 13},
    {"15m Rx Attenuator (dB)", 16}, {"10m Tx Power (Watts)", 19}, {"15m Rx Uplink", 22},
    {"15m Rx AGC Voltage (Volts)", 25}, {"2m Rx Uplink", 27}, {"2m Rx AGC Voltage (Volts)", 30},
    {"Special Command Station Channel", 33}, {"Special Command AGC Voltage (Volts)", 35},
    {"10m Beacon 1 Tx Power (Watts)", 38}, {"10m Beacon 1 MIN/MAX", 43}, {"Service Command Parameter 1", 40},
    {"10m Beacon 2 Tx Power (Watts)", 54}, {"10m Beacon 2 MIN/MAX", 58}, {"Service Command Parameter 2", 56},
    {"First Memory Board Status", 61}, {"Temperature of 10m Tx (Deg C)", 62}, {"Second Memory Board Status", 66},
    {"Temperature of 2m Tx (Deg C)", 67}, {"Information Stored in Memory Board 1", 72},
    {"Temperature of 20 Volt Power Supply (Deg C)", 73}, {"Information Stored in Memory Board 2", 78},
    {"Temperature of 9 Volt Power Supply (Deg C)", 79}, {"Send Memory Board Information via Beacon", 83},
    {"9 Volt Power Supply Control (Volts)", 85}, {"15m Robot RX Attenuator (dB)", 89},
    {"15m Robot RX AGC Voltage (Volts)", 91}, {"2m Robot RX Attenuator (dB)", 95}, {"2m Robot AGC Voltage (Volts)", 97},
    {"Special Command Channel Output power", 101}, {"ROBOT LOG", 103}};

// Three frames that between them reach both groups of every channel, every
// mode but one, negative and hexadecimal readings and the robot log's two texts.
const QList<QStringList> Codes{quenlar::test::SampleCodes,
    {"IIS", "INS", "IAS", "IMS", "NIS", "NNS", "NAS", "NMS", "AIS", "ANS", "AAS", "AMS", "MIS", "MNS", "MAS", "MMS"},
    {"iiu", "inu", "iau", "imu", "niu", "nnu", "nau", "nmu", "aiu", "anu", "aau", "amu", "miu", "mnu", "mau", "mmu"}};
// Row i goes with row i of Codes, and entry n is the reading of channel n + 1. Whole numbers may
// be signed or hexadecimal: "$1F" reads as 31, so the 2m transmitter power of the second frame
// comes to 3.1 watts.
const QList<QStringList> Readings{quenlar::test::SampleReadings,
    {"-7", "$1F", "99", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "80"},
    {"33", "30", "25", "0x10", "77", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "81"}};

QByteArray threeFrames()
{
    QByteArray file;
    // Only the middle frame is given as rs13, so a series that took one spacecraft for the whole
    // file would fail the Spacecraft checks.
    for (int i = 0; i < Codes.size(); ++i)
        file += joined(sampleLines(i == 1 ? "rs13" : "rs12", Codes[i], Readings[i]), "\r\n");
    return file;
}

// A small pass as a user keeps it: dated frames, one of them with a reading
// that is no number and a code the catalogue does not know, and a frame a
// decoder timed in its recording.
QByteArray smallPass()
{
    QList<QByteArray> first = sampleLines();
    first[0] = "Quenlar frame saved 2026-03-02 21:14:05";
    QList<QByteArray> second = sampleLines("rs12", Codes[1], Readings[1]);
    second[0] = "Quenlar frame saved 2026-03-02 21:14:20";
    second[3] = "8.2";    // channel 1's reading
    second[10] = "nix";   // channel 5's code
    second[33] = "1,000"; // channel 16's reading: a comma to quote
    QList<QByteArray> third = sampleLines("rs13", Codes[2], Readings[2]);
    // The quotation marks are there for the CSV, which has to double them inside a quoted field.
    // The end of the header, "at 1:02.5", is a place in a recording and not a clock time.
    third[0] = "pass \"7\".wav at 1:02.5";
    // The middle frame ends its lines with a bare line feed and the others with CR LF, so one file
    // mixes both endings.
    return joined(first, "\r\n") + joined(second, "\n") + joined(third, "\r\n");
}

} // namespace

// The tests share no members, but they do share process-wide state: the TZ variable, the shown
// clock zone and the default locale. A test that changes the zone or the locale sets it back,
// because the others expect UTC and the C locale. Qt Test runs a slot once for each row that the
// slot of the same name ending in _data adds.
class TestFrameSeries : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. Without it the expected local times, such as
    // "+01:00" in winter, would hold only on machines set to a zone like Berlin's.
    void initTestCase()
    {
        // Dates in headers without a zone are local time: the fixture's
        // headers are Berlin's, its CSV their UTC.
        qputenv("TZ", "Europe/Berlin");
    }

    // Clock texts are UTC unless local time is chosen; local ones, worked out
    // an hour at a time, read as the zone's own clock with its offset then,
    // across both changes of summer time, a day's end and times before
    // 1970: to whole seconds (cut) and to the tenth (rounded).
    void clockTextsAreUtcOrTheZonesLocalTime()
    {
        using quenlar::cw::ClockZone;
        // Berlin changes its clocks at 01:00 UTC on both dates: from 02:00 to 03:00 in March, and
        // from 03:00 back to 02:00 in October. The New Year window takes in midnight in both
        // zones, as Berlin's falls at 23:00 UTC.
        const qint64 springForward = QDateTime(QDate(2023, 3, 26), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 fallBack = QDateTime(QDate(2023, 10, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 newYear = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // The sign is taken apart from the size, so that hours and minutes are both split from a
        // positive number. An offset of 3600 seconds gives 60 minutes and reads "+01:00".
        const auto offset = [](const QDateTime &t) {
            const int minutes = std::abs(t.offsetFromUtc()) / 60;
            return QStringLiteral("%1%2:%3")
                .arg(t.offsetFromUtc() < 0 ? '-' : '+')
                .arg(minutes / 60, 2, 10, QChar('0'))
                .arg(minutes % 60, 2, 10, QChar('0'));
        };
        for (const ClockZone zone : {ClockZone::Utc, ClockZone::Local}) {
            // clockTimeText and clockStampText take no zone and follow this setting, while
            // stampText is handed its zone below.
            quenlar::cw::setShownClockZone(zone);
            for (const qint64 around : {springForward, fallBack, newYear, qint64(-86400000 * 3)}) {
                // The step is one millisecond short of ten minutes, so the times drift off the
                // whole second: the first ends in .000, the next in .999, then .998. Those just
                // under a second tell cutting from rounding, since 09:59.999 is cut to 09:59 but
                // rounds to 10:00.0.
                for (qint64 ms = around - 2 * 3600000; ms <= around + 2 * 3600000; ms += 599999) {
                    const QDateTime at =
                        QDateTime::fromMSecsSinceEpoch(ms, zone == ClockZone::Utc ? Qt::UTC : Qt::LocalTime);
                    const QString digits = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                    // The two texts differ only in the zone's mark: the first leaves UTC unmarked
                    // and puts a space before a local offset, the second adds "Z" or the offset
                    // with no space.
                    QCOMPARE(clockTimeText(ms), zone == ClockZone::Utc ? digits : digits + ' ' + offset(at));
                    QCOMPARE(clockStampText(ms), zone == ClockZone::Utc ? digits + 'Z' : digits + offset(at));
                    // Half a tenth and more rounds up, before 1970 too.
                    const qint64 halfUp = ms + 50;
                    // Integer division cuts towards zero, so 99 is taken off a negative value
                    // first to make it round down. For -60 ms, halfUp is -10, then -109 / 100
                    // gives -1 and the result is -100 ms. Without the 99 it would be 0, though -60
                    // lies nearer to -100.
                    const QDateTime tenth =
                        QDateTime::fromMSecsSinceEpoch((halfUp >= 0 ? halfUp : halfUp - 99) / 100 * 100, at.timeSpec());
                    // The time is already a whole number of tenths, so msec() / 100 is exactly the
                    // one digit wanted.
                    const QString tenths = tenth.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss."))
                        + QString::number(tenth.time().msec() / 100);
                    // The offset is that of the rounded time, which can lie across a change of the
                    // clocks. The thirteenth time tried falls 12 ms before the March change: cut,
                    // it reads 01:59:59 at +01:00, but rounded it is 03:00:00.0 at +02:00.
                    QCOMPARE(QString::fromStdString(quenlar::cw::stampText(ms, quenlar::cw::Precision::Tenths, zone)),
                        zone == ClockZone::Utc ? tenths + 'Z' : tenths + offset(tenth));
                    // localClockText is local by definition and carries no offset, so it can be
                    // compared only in the pass where the expected digits are local too.
                    if (zone == ClockZone::Local)
                        QCOMPARE(
                            QString::fromStdString(quenlar::cw::localClockText(ms, quenlar::cw::Precision::Tenths)),
                            tenths);
                }
            }
        }
        quenlar::cw::setShownClockZone(ClockZone::Utc);
    }

    void cellsAreWhatTheConversionShows()
    {
        // The same codes and readings go two ways: here as the bytes of a file through
        // FrameSeries, and below straight into runConversion, whose answers the recorder keeps.
        // The cells have to agree with those answers text for text.
        const FrameSeries series = FrameSeries::fromFile(threeFrames(), "pass.txt");
        QCOMPARE(series.size(), 3);
        for (int frame = 0; frame < 3; ++frame) {
            // State and recorder are made anew for each frame, so an answer left over from the
            // frame before cannot hide one that was not given.
            ConversionState state;
            quenlar::test::ConversionRecorder run;
            run.codes = Codes[frame];
            run.readings = Readings[frame];
            runConversion(state, QStringLiteral("pass.txt"), run);
            for (const auto &[title, label] : AnswersLabels)
                QVERIFY2(series.text(frame, column(title)) == run.answers.value(label),
                    qPrintable(QStringLiteral("frame %1, %2: %3 against %4")
                                   .arg(frame + 1)
                                   .arg(title, series.text(frame, column(title)), run.answers.value(label))));
            // The mode is not among the numbered answers. The recorder keeps it with the
            // dashboard's labels, so it is compared apart from the table.
            QCOMPARE(series.text(frame, column("Mode")), run.labels.value(ModeDashboardLabel));
            QVERIFY(!series.hasProblems(frame));
        }
        QCOMPARE(series.text(0, column("Spacecraft")), QStringLiteral("RS 12"));
        QCOMPARE(series.text(1, column("Spacecraft")), QStringLiteral("RS 13"));
        QCOMPARE(series.text(2, column("Source")), QStringLiteral("pass.txt"));
    }

    void numbersFollowTheTexts()
    {
        const FrameSeries series = FrameSeries::fromFile(threeFrames(), "pass.txt");
        // The supply is a quarter of channel 1's reading, so 82 gives 20.5 volts and -7 gives
        // -1.75. QCOMPARE allows doubles a small relative error, but that leaves no room around
        // zero: where 0.0 is expected below, the number must be exactly zero.
        QCOMPARE(series.number(0, column("Power Supply (Volts)")), 82 / 4.0);
        QCOMPARE(series.number(1, column("Power Supply (Volts)")), -7 / 4.0);
        QCOMPARE(series.number(1, column("2m Tx Power (Watts)")), 31 / 10.0);
        QCOMPARE(series.number(0, column("Telemetry Sampling Period (Minutes)")), 10.0);
        QCOMPARE(series.number(1, column("Telemetry Sampling Period (Minutes)")), 90.0);
        QCOMPARE(series.number(1, column("10m Beacon 1 Tx Power (Watts)")), 1.2);
        QCOMPARE(series.number(2, column("10m Beacon 1 MIN/MAX")), 0.0);
        QCOMPARE(series.number(1, column("15m Robot RX Attenuator (dB)")), -10.0);
        QCOMPARE(series.number(2, column("15m Robot RX Attenuator (dB)")), 0.0);
        // States with named levels plot at their level.
        const FrameColumn &uplink = column("15m Rx Uplink");
        QCOMPARE(series.number(2, uplink), 1.0);
        // The number of a state is also the position of its text in the column's levels, so level
        // 1 has to hold the very text the cell shows.
        QCOMPARE(uplink.levels.at(1).second, series.text(2, uplink));
        const FrameColumn &mode = column("Mode");
        // The mode's text may go on after the name of its level, so only its beginning is
        // compared.
        QVERIFY(series.text(2, mode).startsWith(mode.levels.at(size_t(series.number(2, mode))).second));
        QCOMPARE(series.number(2, column("ROBOT LOG")), 1.0);
    }

    void whatCannotBeTranslatedIsMarkedNotDropped()
    {
        const FrameSeries series = FrameSeries::fromFile(smallPass(), "pass.txt");
        QCOMPARE(series.size(), 3);
        QVERIFY(!series.hasProblems(0));
        QVERIFY(series.hasProblems(1));
        // Problems are listed in channel order and parted by "; ", each with its channel's number
        // and letters and the offending text as it was written. Neither a decimal point nor a
        // thousands comma is accepted in a reading.
        QCOMPARE(series.text(1, column("Problems")),
            QStringLiteral("Channel 1 (II): '8.2' is not a valid integer value; "
                           "Channel 5 (NI): the code 'nix' is not known; "
                           "Channel 16 (MM): '1,000' is not a valid integer value"));
        // A reading that cannot be used leaves an empty cell and a number that is NaN. A zero here
        // would pass for a measured 0 volts.
        QCOMPARE(series.text(1, column("Power Supply (Volts)")), QString());
        QVERIFY(std::isnan(series.number(1, column("Power Supply (Volts)"))));
        QCOMPARE(series.text(1, column("2m Rx Uplink")), QString());
        QCOMPARE(series.text(1, column("Mode")), QString());
        // The rest of the frame is translated as usual.
        QCOMPARE(series.text(1, column("Telemetry Sampling Period (Minutes)")), QStringLiteral("90"));
        QCOMPARE(series.text(1, column("2m Tx Power (Watts)")), QStringLiteral("3.10"));
        // The record comes back as it stands in the file.
        QCOMPARE(series.record(1).reading[0], QStringLiteral("8.2"));
        // The arrays of a record count from 0, so channel 5 is entry 4.
        QCOMPARE(series.record(1).code[4], QStringLiteral("nix"));
        // The sample's own header is dropped by mid(1) and the recording's header put in its
        // place, which gives the third frame of smallPass() byte for byte.
        QCOMPARE(series.recordBytes(2),
            joined(sampleLines("rs13", Codes[2], Readings[2]).mid(1), "\r\n").prepend("pass \"7\".wav at 1:02.5\r\n"));
    }

    void recordsAreTheOnesReadFinds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("frames");
        const QByteArray one = joined(sampleLines());
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one") << one << 1;
        QTest::newRow("no closing line") << joined(sampleLines().mid(0, 34)) << 1;
        QTest::newRow("blank lines after") << one + "\n \r\n\n" << 1;
        // The byte 0x1A ends the file even in mid-content, so the second whole frame after it is
        // not read.
        QTest::newRow("Ctrl-Z ends it") << one + "\x1a" + one << 1;
        // Blank lines count differently by where they stand: after a frame they add nothing, but a
        // file of nothing else yields one frame.
        QTest::newRow("blank lines alone") << QByteArray("\n\n\n") << 1;
        // The third frame breaks off after its header, spacecraft and first code, and is counted
        // all the same.
        QTest::newRow("two and a cut third") << one + one + "x\nrs12\niik\n" << 3;
    }
    void recordsAreTheOnesReadFinds()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, frames);
        QCOMPARE(FrameSeries::fromFile(file, "f.txt").size(), frames);
    }

    // A header's time as the table shows it in UTC and in local time (here
    // Berlin's): one without a zone is local time, as such headers were
    // always written; one with "Z" or an offset is that instant anywhere.
    void headerTimes_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        const auto clock = [](const char *name, const char *header, const char *utc, const char *local) {
            QTest::newRow(name) << QByteArray(header) << int(FrameTime::Clock) << QString(utc) << QString(local);
        };
        clock("saved", "Quenlar frame saved 2026-03-02 21:14:05", "2026-03-02 20:14:05", "2026-03-02 21:14:05 +01:00");
        clock("ISO with T and fraction", "2026-12-16T07:05:09.250 heard", "2026-12-16 06:05:09",
            "2026-12-16 07:05:09 +01:00");
        // Missing seconds are taken as zero, and a carriage return left at the end of the header
        // does no harm.
        clock("minutes only", "pass of 2026-12-16 07:05\r", "2026-12-16 06:05:00", "2026-12-16 07:05:00 +01:00");
        // Either side of the clocks going forward and back in Berlin, and inside.
        clock("before summer time", "2026-03-29 01:59:59", "2026-03-29 00:59:59", "2026-03-29 01:59:59 +01:00");
        // This and the row before are one second apart as instants, 00:59:59 and 01:00:00 UTC,
        // although the local clock jumps from 01:59:59 to 03:00:00.
        clock("summer time", "2026-03-29 03:00:00", "2026-03-29 01:00:00", "2026-03-29 03:00:00 +02:00");
        // The hour that comes twice is taken as its second time, in winter time.
        clock("hour of the change back", "2026-10-25 02:30:00", "2026-10-25 01:30:00", "2026-10-25 02:30:00 +01:00");
        clock("UTC", "2026-03-02 21:14:05Z heard", "2026-03-02 21:14:05", "2026-03-02 22:14:05 +01:00");
        // The header holds a clock time, digits in a file name and a place in the recording. The
        // clock time wins, and its fraction is not shown.
        clock("UTC with a fraction", "2023-03-02 10:15:01.6Z gqrx_20230302_101500_145800000.wav at 0:01.6",
            "2023-03-02 10:15:01", "2023-03-02 11:15:01 +01:00");
        clock("an offset", "2023-03-02 05:15:01.6-05:00 gqrx.wav at 0:01.6", "2023-03-02 10:15:01",
            "2023-03-02 11:15:01 +01:00");
        // The offset is taken off to reach UTC: 12:00 less 5:30 is 06:30, which Berlin's summer
        // clock shows as 08:30.
        clock("an offset after minutes", "2026-07-01T12:00+05:30", "2026-07-01 06:30:00", "2026-07-01 08:30:00 +02:00");
        // Local time reads 02:30 here as in the row for the hour of the change back, but this is
        // the first 02:30, an hour earlier. Only the offset tells the two apart.
        clock("a UTC instant in summer time", "2026-10-25 00:30:00Z", "2026-10-25 00:30:00",
            "2026-10-25 02:30:00 +02:00");
        // A lone "-5" is not a full offset, so it is passed over and the time is taken as local.
        clock("not an offset", "2026-03-02 21:14:05-5 heard", "2026-03-02 20:14:05", "2026-03-02 21:14:05 +01:00");
        // Without an instant there is nothing to convert, so one text serves for both zones.
        const auto none = [](const char *name, const char *header, int kind, const char *shown) {
            QTest::newRow(name) << QByteArray(header) << kind << QString(shown) << QString(shown);
        };
        none("no such day", "2026-02-30 10:00:00", FrameTime::None, "");
        none("no such hour", "2026-02-03 24:00:00", FrameTime::None, "");
        none("in a recording", "pass.wav at 1:02.5", FrameTime::Recording, "1:02.5");
        none("hours in a recording", "x at 2:03:04.5\r", FrameTime::Recording, "2:03:04.5");
        // The seconds need two digits, and as the next row shows, the time must be the last thing
        // in the header.
        none("not a time", "look at 1:2", FrameTime::None, "");
        none("text after", "x at 1:02.5 more", FrameTime::None, "");
        none("nothing", "RS 12 frame of 2 March 2023", FrameTime::None, "");
    }
    void headerTimes()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, kind);
        QFETCH(QString, utc);
        QFETCH(QString, local);
        QList<QByteArray> lines = sampleLines();
        lines[0] = header;
        const FrameSeries series = FrameSeries::fromFile(joined(lines), "f.txt");
        QCOMPARE(int(series.time(0).kind), kind);
        QCOMPARE(series.text(0, column("Time")), utc);
        quenlar::cw::setShownClockZone(quenlar::cw::ClockZone::Local);
        // The text is fetched before the zone is set back and compared only afterwards. A failed
        // QCOMPARE leaves the function at once, and would otherwise leave local time set for the
        // rows that follow.
        const QString shownLocal = series.text(0, column("Time"));
        quenlar::cw::setShownClockZone(quenlar::cw::ClockZone::Utc);
        QCOMPARE(shownLocal, local);
    }

    void csvIsTheFixtureInAnyLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        // German writes a decimal comma. A CSV that followed the default locale would turn 20.50
        // into 20,50 and split or quote the field.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void csvIsTheFixtureInAnyLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const QByteArray written = FrameSeries::fromFile(smallPass(), "pass.txt").csv();
        // The locale is set back before the first check that can leave the function.
        QLocale::setDefault(QLocale::c());
        QFile fixture(QStringLiteral(QUENLAR_SOURCE_DIR "/tests/data/small_pass.csv"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so line ends and quoting count as well as the values.
        QCOMPARE(written, fixture.readAll());
    }

    void csvReadsBackWithAStandardParser()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const FrameSeries series = FrameSeries::fromFile(smallPass(), "pass.txt");
        QTemporaryDir dir;
        QFile file(dir.filePath("pass.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(series.csv());
        // Closing writes out what is still buffered, so the other process sees the whole file.
        file.close();

        // Python's csv module, strict about RFC 4180 quoting, prints each row's
        // column count, then the power supply, 10m temperature and problems.
        QProcess parser;
        // The file's path reaches the script as sys.argv[1]. Opening with newline='' leaves the
        // line ends to the csv module, and strict=True makes bad quoting an error, which shows as
        // a non-zero exit code. The fourth value printed is the Source cell.
        parser.start(python,
            {"-c", R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))
head = rows[0]
for row in rows[1:]:
    print(len(row) == len(head), row[head.index('Power Supply (Volts)')],
          row[head.index('Temperature of 10m Tx (Deg C)')], row[head.index('Source')], sep='|')
)",
                file.fileName()});
        QVERIFY(parser.waitForFinished());
        QCOMPARE(parser.exitCode(), 0);
        const QStringList rows = QString::fromUtf8(parser.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), series.size());
        for (int frame = 0; frame < series.size(); ++frame) {
            const QStringList fields = rows[frame].split('|');
            QCOMPARE(fields[0], QStringLiteral("True"));
            const double supply = series.number(frame, column("Power Supply (Volts)"));
            // A number that is NaN has to come back as an empty field, as for the frame whose
            // supply reading is "8.2". Others are written with two decimals.
            QCOMPARE(fields[1], std::isnan(supply) ? QString() : QString::number(supply, 'f', 2));
            QCOMPARE(fields[2].toDouble(), series.number(frame, column("Temperature of 10m Tx (Deg C)")));
            QCOMPARE(fields[3], QStringLiteral("pass.txt"));
        }
    }

    void appendedFramesKeepTheirTexts()
    {
        FrameSeries series;
        TelemetryRecord record;
        record.spacecraft = "rs13";
        for (int n = 0; n < 16; ++n) {
            record.code[size_t(n)] = Codes[0][n];
            record.reading[size_t(n)] = Readings[0][n];
        }
        // Entry 3 is channel 4. With code and reading both empty, the channel gives the single
        // problem "missing", and the supply from channel 1 is still translated.
        record.code[3].clear(); // a group the decoder did not hear
        record.reading[3].clear();
        // 62500 ms into the recording is shown as 1:02.5.
        series.append(record, {FrameTime::Recording, 62500}, "pass.wav");
        series.append(record, {FrameTime::Clock, 0}, "CW Decoder");
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.text(0, column("Time")), QStringLiteral("1:02.5"));
        QCOMPARE(series.sourceName(1), QStringLiteral("CW Decoder"));
        QCOMPARE(series.text(0, column("Spacecraft")), QStringLiteral("RS 13"));
        QCOMPARE(series.text(0, column("Problems")), QStringLiteral("Channel 4 (IM): missing"));
        QCOMPARE(series.text(1, column("Power Supply (Volts)")), QStringLiteral("20.50"));
        QCOMPARE(series.record(1).code[0], QStringLiteral("iik"));
    }

    // A frame line (as the frame log keeps it) reads as its record does:
    // every cell the same, whether kept as its status letters alone or whole;
    // and so do its groups run together.
    void framesLinesReadAsTheirRecords_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Each group is a code of three letters followed by its reading, so "iik82" is code iik
        // with reading 82.
        const QByteArray groups =
            "iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89";
        QTest::newRow("as the beacon sends it") << "rs12 " + groups + " rs12";
        QTest::newRow("no known spacecraft") << "rs14 " + groups + " rs14";
        QTest::newRow("every status letter")
            << QByteArray("rs13 iis00 ind99 iar07 img46 niu46 nnk00 naw00 nmo00 ais29 and24 aar38 amg32 "
                          "miu45 mnk46 maw00 mmo89 rs13");
        QTest::newRow("letters no code holds, upper case")
            << QByteArray("rs12 iix82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                          "mik45 mnk46 mak00 MMD89 rs12");
        // These readings do not fit two digits, so the groups are not all five characters long and
        // the form without spaces is not tried for this row.
        QTest::newRow("readings beyond two digits")
            << QByteArray("rs12 iik8200 ink-7 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                          "mik45 mnk46 mak00 mmd255 rs12");
        QTest::newRow("no reading") << QByteArray("rs12 iik8x ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 "
                                                  "ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12");
        // Two spaces in a row make an empty word when the line is split, so the groups after the
        // gap keep their channels.
        QTest::newRow("a group not heard")
            << QByteArray("rs13 iik82  iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                          "mik45 mnk46 mak00 mmd89 rs13");
        QTest::newRow("a reading cut short")
            << QByteArray("rs13 iik8 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 "
                          "amk32 mik45 mnk46 mak00 mmd89 rs13");
    }
    void framesLinesReadAsTheirRecords()
    {
        QFETCH(QByteArray, line);
        const QList<QByteArray> words = line.split(' ');
        TelemetryRecord record;
        record.spacecraft = QString::fromLatin1(words.front());
        record.closing = QString::fromLatin1(words.back());
        for (int n = 0; n < 16; ++n) {
            record.code[size_t(n)] = QString::fromLatin1(words[n + 1].left(3));
            record.reading[size_t(n)] = QString::fromLatin1(words[n + 1].mid(3));
        }
        FrameSeries series;
        // Frame 0, built from the record, is the one the frames from the line and from the joined
        // groups are measured against.
        series.append(record, {FrameTime::Clock, 1677752100000}, "gqrx.wav");
        series.appendLine(line, {FrameTime::Clock, 1677752100000}, "gqrx.wav");
        const int spacecraft = words.front() == "rs13" ? 13 : 12;
        const QList<QByteArray> groups = words.mid(1, 16);
        // Groups run together have no separators and no spacecraft words. They can stand for the
        // line only if all sixteen are five characters long and both ends name the same known
        // spacecraft; otherwise the series stays at two frames.
        if (words.size() == 18 && words.front() == words.back() && words.front() != "rs14"
            && std::all_of(groups.begin(), groups.end(), [](const QByteArray &g) { return g.size() == 5; }))
            series.appendGroups(groups.join(), spacecraft, {FrameTime::Clock, 1677752100000}, "gqrx.wav");
        for (int frame = 1; frame < series.size(); ++frame) {
            // Every cell but the frame's number.
            for (size_t c = 1; c < frameColumns().size(); ++c) {
                QCOMPARE(series.text(frame, frameColumns()[c]), series.text(0, frameColumns()[c]));
                const double number = series.number(frame, frameColumns()[c]);
                // NaN does not equal even itself, so a cell without a number needs the second
                // test.
                QVERIFY(number == series.number(0, frameColumns()[c]) || std::isnan(number));
            }
            QCOMPARE(series.record(frame).code, series.record(0).code);
            QCOMPARE(series.record(frame).reading, series.record(0).reading);
            QCOMPARE(series.record(frame).spacecraft, record.spacecraft);
            const QByteArray bytes = series.recordBytes(frame);
            // The header written for a frame that came without one must give back the same instant
            // when it is read again.
            QCOMPARE(headerTime(bytes.left(bytes.indexOf('\r'))).ms, 1677752100000);
        }
    }

    // Frames read as logged, put in time order: clock times first, the
    // rest after them, each keeping its readings, however they are kept.
    void sortedByClock()
    {
        const QByteArray groups =
            "iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89";
        // The reading 1234 is too wide for two digits. It shows as 308.50 volts, a quarter of
        // 1234, and so marks its frame among the others after sorting.
        const QByteArray wide = "rs12 iik1234 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                                "mik45 mnk46 mak00 mmd89 rs12";
        FrameSeries series;
        series.appendLine("rs12 " + groups + " rs12", {FrameTime::Clock, 30000}, "c.wav");
        series.appendLine("rs13 " + groups + " rs13", {}, "Pasted Text");
        series.appendLine(wide, {FrameTime::Clock, 10000}, "a.wav");
        // At 5000 this is the smallest number of all, but it counts from the start of a recording
        // and cannot be set against clock times, so the frame goes after them.
        series.appendLine("rs12 " + groups + " rs12", {FrameTime::Recording, 5000}, "r.wav");
        series.appendLine("rs13 " + groups + " rs13", {FrameTime::Clock, 10000}, "b.wav");
        series.sortByClock();
        QStringList order;
        for (int frame = 0; frame < series.size(); ++frame)
            order << series.sourceName(frame) + " " + series.text(frame, column("Power Supply (Volts)"));
        // Equal times keep the order in which they were appended, a.wav before b.wav, and so do
        // the two frames without a clock time.
        QCOMPARE(
            order, (QStringList{"a.wav 308.50", "b.wav 20.50", "c.wav 20.50", "Pasted Text 20.50", "r.wav 20.50"}));
        QCOMPARE(series.record(0).reading[0], QStringLiteral("1234"));
    }

    // A log's frames come from many thousands of recordings: past the
    // 65,536th each frame keeps its own one's name, a name met again too.
    void everyFrameKeepsItsOwnSource()
    {
        const QByteArray groups = "iik82ink00iad07imk46nid46nnd00nad00nmk00aid29ank24aak38amk32mik45mnk46mak00mmd89";
        // This is more than the 65,536 values that 16 bits can number. If sources were counted in
        // so few, frame 65,536 would come back as r0.wav.
        constexpr int Sources = 70000;
        FrameSeries series;
        for (int n = 0; n < Sources; ++n)
            series.appendGroups(groups, 12, {FrameTime::Clock, n * 1000LL}, QString("r%1.wav").arg(n));
        // Two names are met again, one from the start and one from beyond the 65,536th, and by
        // both ways of appending.
        series.appendGroups(groups, 13, {}, "r3.wav");
        series.appendLine("rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 "
                          "mak00 mmd89 rs12",
            {}, "r69999.wav");
        QCOMPARE(series.size(), Sources + 2);
        for (int n = 0; n < Sources; ++n)
            if (series.sourceName(n) != QString("r%1.wav").arg(n))
                QFAIL(qPrintable(QString("frame %1 came from %2").arg(n).arg(series.sourceName(n))));
        QCOMPARE(series.sourceName(Sources), QStringLiteral("r3.wav"));
        QCOMPARE(series.sourceName(Sources + 1), QStringLiteral("r69999.wav"));
        QCOMPARE(series.text(Sources - 1, column("Source")), QStringLiteral("r69999.wav"));
    }

    void aLongBuildStopsWhenAsked()
    {
        QByteArray file;
        for (int i = 0; i < 20000; ++i)
            file += joined(sampleLines());
        int calls = 0;
        // The callback is given the share done so far and answers whether to go on. The first call
        // returns true as 1 < 2, the second false, and a third would show in the count.
        const FrameSeries stopped = FrameSeries::fromFile(file, "f.txt", [&calls](double done) {
            // QVERIFY leaves its function with a bare return, which a lambda returning bool does
            // not allow, so it gets a lambda of its own that returns nothing.
            [&] { QVERIFY(done > 0 && done <= 1); }();
            return ++calls < 2;
        });
        QCOMPARE(calls, 2);
        // Stopping keeps the frames read up to then: some, but not all.
        QVERIFY(stopped.size() > 0 && stopped.size() < 20000);
        // With no callback the build runs to its end. The limit checked below is 128 bytes a
        // frame, 2,560,000 for the 20,000.
        const FrameSeries whole = FrameSeries::fromFile(file, "f.txt");
        QCOMPARE(whole.size(), 20000);
        // Packed: far under a kilobyte a frame beyond the file.
        QVERIFY(whole.bytesUsed() < 128u * 20000);
    }
};

// This main makes an application object without a window system, so the tests run without a
// display. The include after it brings in the meta-object code, needed because a class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestFrameSeries)
#include "tst_frameseries.moc"
