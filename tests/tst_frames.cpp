// The frames layer without a window: a frame's record, time and text said
// once; the Frames window's curves; and the hub decoding a generated
// recording through the real decoder module, listening to a scripted input
// and taking a decoder's text, as the windows see it through its signals.
#include "CwRecording.h"
#include "CwSynth.h"
#include "FrameHub.h"
#include "FrameRecord.h"
#include "LazyModule.h"
#include "PanelRecord.h"
#include "PlotCurves.h"
#include "RecentText.h"
#include "RecordingName.h"
#include "SampleFrame.h"
#include "ScriptedAudioInput.h"
#include "SeriesLoad.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <ctime>

using namespace quenlar;
using namespace quenlar::test;

namespace {

// A decode of a few minutes of audio ends well within this, also under the
// sanitizers on a busy machine: the wait is there for a hang, not for speed.
constexpr int DecodeEndsMs = 600000;

// Fills all 16 groups with five characters each, a code followed by its reading, as in iik and 82
// for iik82. Tests that need a missing group or a partial frame change the copy they get.
cw::Frame sampleFrame(int spacecraft, double startTime)
{
    cw::Frame frame;
    frame.spacecraft = spacecraft;
    frame.startTime = startTime;
    frame.endTime = startTime + 60;
    for (int n = 0; n < 16; ++n) {
        const QString group = SampleCodes[n] + SampleReadings[n];
        frame.groups[size_t(n)].present = true;
        for (int c = 0; c < 5; ++c)
            frame.groups[size_t(n)].characters[size_t(c)] = cw::FrameCharacter{group.at(c).toLatin1(), '?', 1};
    }
    return frame;
}

// Gives the real decoder module. Without it the decoding tests cannot run, so a failed load ends
// the whole program with the reason.
DecoderModule &module()
{
    QString why;
    DecoderModule *loaded = decoderModule(&why);
    if (!loaded)
        qFatal("%s", qPrintable(why));
    return *loaded;
}

// What a window subscribed to the hub sees, in order.
struct Listener {
    QStringList events;
    std::vector<FoundFrame> found;
    // Must be made before the decode or the listening starts, or it misses the first signal. Every
    // connection has context as its receiver, so all of them end when context is destroyed.
    explicit Listener(FrameHub &hub)
    {
        QObject::connect(&hub, &FrameHub::started, &context, [this](const QString &n) { events << "started " + n; });
        QObject::connect(&hub, &FrameHub::frameFound, &context, [this](const FoundFrame &f) {
            // The event and the frame are added together, so the nth "frame" in events belongs to
            // the nth entry in found.
            events << "frame";
            found.push_back(f);
        });
        QObject::connect(&hub, &FrameHub::decodeEnded, &context, [this](const QString &error, bool cancelled) {
            // A normal end has no error and was not cancelled, so it reads "ended " with nothing
            // after the space.
            events << QStringLiteral("ended %1%2").arg(error, cancelled ? "cancelled" : "");
        });
        QObject::connect(
            &hub, &FrameHub::listeningStopped, &context, [this](const QString &why) { events << "stopped " + why; });
    }
    // Declared last and so destroyed first: the connections are cut before the lists that the
    // lambdas write to are gone.
    QObject context;
};

} // namespace

class FramesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Local time away from UTC, so that taking one for the other shows.
        qputenv("TZ", "America/New_York");
        // The C library reads TZ again here, before any test asks for local time. New York is five
        // hours behind UTC in early March, so 10:15 UTC shows as 05:15.
        tzset();
    }
    void cleanup() { FrameHub::instance().reset(); }

    // A recording's name that holds its start gives each frame its clock
    // time: the record's header reads back as that instant.
    void aRecordingsNameGivesItsClock_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("start"); // invalid: none
        const QDateTime start(QDate(2023, 3, 2), QTime(10, 15), Qt::UTC);
        QTest::newRow("gqrx") << "gqrx_20230302_101500_145800000.wav" << start;
        QTest::newRow("satnogs") << "satnogs_1234567_2023-03-02T10-15-00.ogg" << start;
        QTest::newRow("anywhere") << "RS12 pass 20230302_101500 north.flac" << start;
        QTest::newRow("last of the year")
            << "20231231_235959.wav" << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("none") << "pass.wav" << QDateTime();
        QTest::newRow("no such day") << "gqrx_20230229_101500_145800000.wav" << QDateTime();
        QTest::newRow("more digits") << "rec120230302_101500.wav" << QDateTime();
        QTest::newRow("half of it") << "2023-03-02T10-15.wav" << QDateTime();
    }
    void aRecordingsNameGivesItsClock()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, start);
        const std::optional<long long> found = cw::recordingStartFromName(("/data/" + name).toStdString());
        QCOMPARE(found.has_value(), start.isValid());
        if (!found)
            return;
        QCOMPARE(*found, start.toMSecsSinceEpoch());
        const cw::Frame frame = sampleFrame(12, 61.26);
        const QDateTime clock = start.addMSecs(61300);
        QCOMPARE(cw::frameClock(frame, *found), clock.toMSecsSinceEpoch());
        const FoundFrame heard{frame, name, "/data/" + name, clock, true};
        // In UTC unless local time is chosen, New York's then (-05:00 in March,
        // -05:00 on New Year's Eve too): the header says which, and reads back
        // as the same instant either way.
        for (const cw::ClockZone zone : {cw::ClockZone::Utc, cw::ClockZone::Local}) {
            cw::setShownClockZone(zone);
            const bool utc = zone == cw::ClockZone::Utc;
            const QDateTime shown = utc ? clock.toUTC() : clock.toLocalTime();
            QCOMPARE(timeText(heard), shown.toString("HH:mm:ss") + (utc ? "" : " -05:00"));
            QCOMPARE(frameHeading(heard), "Frame at " + shown.toString("HH:mm:ss") + (utc ? " UTC: " : " -05:00: "));
            const QByteArray record = recordText(heard);
            const QByteArray header = record.left(record.indexOf('\r'));
            QCOMPARE(header,
                shown.toString("yyyy-MM-dd hh:mm:ss.3").toUtf8() + (utc ? "Z " : "-05:00 ") + name.toUtf8()
                    + " at 1:01.3");
            const telemetry::FrameTime back = telemetry::headerTime(header);
            QCOMPARE(back.kind, telemetry::FrameTime::Clock);
            QCOMPARE(back.ms, clock.toMSecsSinceEpoch());
            QCOMPARE(QString::fromStdString(cw::isoUtcText(back.ms)), clock.toString("yyyy-MM-ddThh:mm:ss") + ".3Z");
        }
        cw::setShownClockZone(cw::ClockZone::Utc);
    }

    // A header that names its zone is one instant wherever it is read: one
    // written in New York reads the same in Tokyo, in UTC or with its
    // offset; one without a zone, as headers were written before, is the
    // local time of where it is read.
    void aZonedHeaderIsOneInstantInEveryZone()
    {
        const qint64 ms = QDateTime(QDate(2023, 7, 14), QTime(18, 30, 5, 300), Qt::UTC).toMSecsSinceEpoch();
        const QByteArray utc = QByteArray::fromStdString(cw::stampText(ms, cw::Precision::Tenths, cw::ClockZone::Utc));
        const QByteArray local =
            QByteArray::fromStdString(cw::stampText(ms, cw::Precision::Tenths, cw::ClockZone::Local));
        QCOMPARE(utc, "2023-07-14 18:30:05.3Z");
        QCOMPARE(local, "2023-07-14 14:30:05.3-04:00");
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        for (const QByteArray &stamp : {utc, local}) {
            const telemetry::FrameTime back = telemetry::headerTime(stamp + " gqrx.wav at 1:01.3");
            QCOMPARE(back.kind, telemetry::FrameTime::Clock);
            QCOMPARE(back.ms, ms);
        }
        // Tokyo's clock (+09:00) at that instant, written without a zone.
        const telemetry::FrameTime old = telemetry::headerTime("2023-07-15 03:30:05.3 pass.wav at 1:01.3");
        qputenv("TZ", "America/New_York");
        tzset();
        QCOMPARE(old.ms, ms);
    }

    // The time a window shows, the time the table plots and the header the
    // record carries are one time, whatever its kind.
    void oneTimeForAFrame_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QDateTime>("heardAt");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("ms");
        const QDateTime clock(QDate(2023, 3, 2), QTime(10, 15, 7), Qt::LocalTime);
        QTest::newRow("in a recording") << 75.25 << QDateTime() << true << "1:15.3" << qint64(75300);
        QTest::newRow("just short of a half tenth") << 1.04951 << QDateTime() << true << "0:01.0" << qint64(1000);
        QTest::newRow("past an hour") << 3723.44 << QDateTime() << true << "1:02:03.4" << qint64(3723400);
        QTest::newRow("live") << 12.0 << clock << true << "15:15:07" << clock.toMSecsSinceEpoch();
        QTest::newRow("pasted text") << 0.0 << QDateTime() << false << "" << qint64(0);
    }
    void oneTimeForAFrame()
    {
        QFETCH(double, start);
        QFETCH(QDateTime, heardAt);
        QFETCH(bool, timed);
        QFETCH(QString, shown);
        QFETCH(qint64, ms);
        const FoundFrame found{sampleFrame(13, start), "pass.wav", "/data/pass.wav", heardAt, timed};
        QCOMPARE(timeText(found), shown);
        QCOMPARE(timeOf(found).ms, ms);
        if (timed && !heardAt.isValid()) {
            // The record read back names the same time.
            const QByteArray record = recordText(found);
            QVERIFY(record.startsWith("pass.wav at " + shown.toLatin1() + "\r\n"));
            const telemetry::FrameTime back = telemetry::headerTime(record.left(record.indexOf('\r')));
            QCOMPARE(back.kind, telemetry::FrameTime::Recording);
            QCOMPARE(back.ms, ms);
        }
    }

    // A frame found takes back the free text shown from its start on, a
    // little slack either side; what was heard after it is shown again.
    void aFrameTakesBackItsOwnText()
    {
        RecentText recent;
        int position = 0;
        for (double time : {1.0, 9.75, 10.2, 20.0, 30.1, 31.0}) {
            recent.shown(cw::TextCharacter{time, 'e', 1}, position);
            position += 2;
        }
        cw::Frame frame;
        frame.startTime = 10.0;
        frame.endTime = 30.0;
        const RecentText::Taken taken = recent.takeFor(frame);
        QCOMPARE(taken.from, std::optional<int>(2)); // from 9.75, within the slack
        QCOMPARE(taken.removed.size(), size_t(5));
        QCOMPARE(taken.after.size(), size_t(1)); // 30.1 is still the frame's
        QCOMPARE(taken.after[0].time, 31.0);
        // Taken once: a second frame finds nothing there.
        QVERIFY(!recent.takeFor(frame).from);
        // What is older than a frame can be is forgotten.
        recent.shown(cw::TextCharacter{40.0, 'e', 1}, 0);
        recent.forgetBefore(40.0 + RecentText::KeptSeconds + 1);
        QVERIFY(!recent.takeFor(frame).from);
    }

    // The record the table translates and the record the panel reads are
    // the same frame.
    void recordsAgree()
    {
        FoundFrame found{sampleFrame(13, 5), "pass.wav", {}, {}, true};
        found.frame.groups[4].present = false;
        const telemetry::TelemetryRecord record = recordOf(found);
        QCOMPARE(record.spacecraft, QStringLiteral("rs13"));
        QCOMPARE(record.code[0], QStringLiteral("iik"));
        QCOMPARE(record.reading[15], QStringLiteral("89"));
        QVERIFY(record.code[4].isEmpty());
        const telemetry::ReadResult read = telemetry::readForPanel(recordText(found), 0);
        QCOMPARE(read.outcome, telemetry::ReadResult::Outcome::Read);
        QCOMPARE(read.satelliteNumber, 13.0);
        QCOMPARE(read.panel.code[0], QStringLiteral("iik"));
        QCOMPARE(read.panel.code[4], QStringLiteral("???"));
        // Handed to the panel as texts, it reads as its record's lines do.
        for (const double known : {0.0, 12.0}) {
            const telemetry::ReadResult lines = telemetry::readForPanel(recordText(found), known);
            const telemetry::ReadResult texts = telemetry::readForPanel(panelRecord(found), known);
            QCOMPARE(texts.outcome, lines.outcome);
            QCOMPARE(texts.satelliteNumber, lines.satelliteNumber);
            QCOMPARE(texts.panel.spacecraft, lines.panel.spacecraft);
            QCOMPARE(texts.panel.code, lines.panel.code);
            QCOMPARE(texts.panel.reading, lines.panel.reading);
        }

        // As the decoder window writes it: a group not heard as dashes.
        std::string shown;
        for (const cw::FrameCharacter &c : shownCharacters(found.frame))
            shown += c.value;
        QCOMPARE(QString::fromStdString(shown).section(' ', 4, 6), QStringLiteral("imk46 ----- nnd00"));
        QVERIFY(shown.rfind("rs13 iik82", 0) == 0);
        QCOMPARE(frameHeading(found), QStringLiteral("Frame at 0:05.0: "));
        found.frame.partial = true;
        found.timed = false;
        QCOMPARE(frameHeading(found), QStringLiteral("Partial frame from pass.wav: "));
    }

    // Curves follow the axis: by number as listed, by time sorted, frames
    // timed otherwise left out.
    void curvesFollowTheAxis()
    {
        telemetry::FrameSeries series;
        const QDateTime t0(QDate(2023, 3, 2), QTime(10, 0), Qt::UTC);
        // Four kinds of entry: two with clock times, listed later one first, one timed within its
        // recording and one with no time. The axis chosen decides which of them make a curve.
        const std::vector<FoundFrame> frames{
            {sampleFrame(12, 0), "b", {}, t0.addSecs(120), true},
            {sampleFrame(12, 0), "a", {}, t0, true},
            {sampleFrame(12, 30), "c", {}, {}, true},
            {sampleFrame(12, 0), "d", {}, {}, false},
        };
        appendFrames(series, frames);
        QVERIFY(anyTimed(series));
        QCOMPARE(timeAxis(series), PlotAxis::ClockTime);

        const int power = firstPlottedColumn();
        QCOMPARE(telemetry::frameColumns().at(size_t(power)).title(), QStringLiteral("Power Supply (Volts)"));
        const std::vector<PlotCurve> byNumber = plotCurves(series, PlotAxis::FrameNumber, {power});
        QCOMPARE(byNumber.size(), size_t(1));
        // By number every frame counts, timed or not, in the order listed.
        QCOMPARE(byNumber[0].x, (std::vector<double>{1, 2, 3, 4}));
        QCOMPARE(byNumber[0].y[0], 20.5);

        // The same column asked for twice gives two curves; requests are not merged.
        const std::vector<PlotCurve> byClock = plotCurves(series, PlotAxis::ClockTime, {power, power});
        QCOMPARE(byClock.size(), size_t(2));
        // Sorted by time, the second frame comes before the first, and each point keeps its number
        // from the list. The other two have no clock time and are left out.
        QCOMPARE(byClock[0].frame, (std::vector<int>{2, 1}));
        // The clock axis is in milliseconds, so the two minutes between the frames are 120000.
        QCOMPARE(byClock[0].x[1] - byClock[0].x[0], 120000.0);

        telemetry::FrameSeries untimed;
        appendFrames(untimed, {frames[3]});
        QVERIFY(!anyTimed(untimed));
        // With nothing timed there is no time to plot by, and the axis falls back to frame
        // numbers.
        QCOMPARE(timeAxis(untimed), PlotAxis::FrameNumber);
    }

    // A recording decoded: the windows are told its start, each frame as
    // found (the list holding the same), then its end.
    void decodesARecording()
    {
        QTemporaryDir dir;
        std::mt19937_64 random(3);
        const std::vector<std::string> texts{cwsynth::randomFrame(random, 12), cwsynth::randomFrame(random, 13)};
        const QString path = writeRecording(dir.filePath("pass.wav"), texts);
        FrameHub &hub = FrameHub::instance();
        Listener seen(hub);
        QSignalSpy progress(&hub, &FrameHub::progressed);
        hub.holdSpeed(25.0);
        hub.decodeRecording(module(), path);
        QVERIFY(hub.decoding());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.decoding(), DecodeEndsMs);

        QCOMPARE(seen.events.first(), QStringLiteral("started pass.wav"));
        QCOMPARE(seen.events.last(), QStringLiteral("ended "));
        QCOMPARE(seen.found.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            QCOMPARE(cw::frameLine(seen.found[i].frame), texts[i]);
            QCOMPARE(seen.found[i].sourcePath, QFileInfo(path).absoluteFilePath());
        }
        QCOMPARE(hub.name(), QStringLiteral("pass.wav"));
        QCOMPARE(hub.frames().size(), texts.size());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toDouble(), progress.last().at(1).toDouble());
    }

    // A stereo recording with hiss on the left and the beacon on the right,
    // decoded and heard live: its frames are those of the beacon's channel
    // alone, each naming the channel.
    void readsTheChannelThatHoldsTheBeacon()
    {
        QTemporaryDir dir;
        std::mt19937_64 random(4);
        const std::vector<std::string> texts{cwsynth::randomFrame(random, 12), cwsynth::randomFrame(random, 13)};
        cwsynth::Spec spec;
        spec.wpm = 25;
        spec.toneHz = 800;
        spec.snrDb = 6;
        spec.seed = 3;
        const cwsynth::Recording beacon = cwsynth::synthesize(spec, texts);
        spec.seed = 4;
        const cwsynth::Recording stereo = interleaved({cwsynth::noiseOnly(spec, beacon.seconds()), beacon});
        spec.channels = 2;
        const QString path = dir.filePath("stereo.wav");
        QVERIFY(cwsynth::writeWav(path.toStdString(), stereo, spec));
        FrameHub &hub = FrameHub::instance();
        hub.decodeRecording(module(), path);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.decoding(), DecodeEndsMs);
        const auto lines = [&hub] {
            QStringList out;
            for (const FoundFrame &found : hub.frames())
                out << QString::fromStdString(cw::frameLine(found.frame))
                        + QStringLiteral(" on %1").arg(found.frame.audioChannel);
            return out;
        };
        const QStringList expected{
            QString::fromStdString(texts[0]) + " on 1", QString::fromStdString(texts[1]) + " on 1"};
        QCOMPARE(lines(), expected);

        auto owned = std::make_unique<ScriptedAudioInput>(8000, 2);
        ScriptedAudioInput *input = owned.get();
        hub.listen(module(), std::move(owned), [] { return QDateTime::currentDateTimeUtc(); });
        input->feed(stereo.samples);
        hub.stopListening();
        QCOMPARE(lines(), expected);
    }

    // With the decoder's category on, what the decoder decided goes to Qt's
    // log, each line naming the recording; off, as it starts, nothing does.
    void theDecoderTellsWhyWhenAsked_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off, as it starts") << false;
        QTest::newRow("quenlar.decoder.debug=true") << true;
    }
    void theDecoderTellsWhyWhenAsked()
    {
        QFETCH(bool, on);
        QTemporaryDir dir;
        std::mt19937_64 random(5);
        const QString path = writeRecording(dir.filePath("told.wav"), {cwsynth::randomFrame(random, 12)});
        static QStringList told;
        told.clear();
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
                if (QLatin1String(c.category) == QLatin1String("quenlar.decoder"))
                    told << m;
            });
        if (on)
            QLoggingCategory::setFilterRules(QStringLiteral("quenlar.decoder.debug=true"));
        FrameHub &hub = FrameHub::instance();
        hub.decodeRecording(module(), path);
        const bool ended = QTest::qWaitFor([&hub] { return !hub.decoding(); }, DecodeEndsMs);
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(before);
        QVERIFY(ended);
        QCOMPARE(hub.frames().size(), std::size_t(1));
        if (!on) {
            QCOMPARE(told, QStringList());
            return;
        }
        const QString prefix = QFileInfo(path).filePath() + QLatin1Char(' ');
        QVERIFY2(!told.filter(QStringLiteral(": frame taken: ")).isEmpty(), qPrintable(told.join('\n')));
        for (const QString &line : told)
            QVERIFY2(line.startsWith(prefix), qPrintable(line));
    }

    // Several recordings as one decode: in the order their names give, a
    // recording that is no audio named at the end and the others decoded.
    // They decode side by side, and the first, the longest, ends last: what
    // each holds is still told in their order.
    void aSetGoesOnPastABadRecording()
    {
        QTemporaryDir dir;
        std::mt19937_64 random(8);
        const std::vector<std::string> early{
            cwsynth::randomFrame(random, 12), cwsynth::randomFrame(random, 12), cwsynth::randomFrame(random, 12)};
        const std::string late = cwsynth::randomFrame(random, 13);
        const QString earlyPath = writeRecording(dir.filePath("b_20230302_101500.wav"), early);
        const QString latePath = writeRecording(dir.filePath("a_20230302_121500.wav"), {late});
        QFile bad(dir.filePath("notes.wav"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("these are no samples");
        bad.close();
        FrameHub &hub = FrameHub::instance();
        Listener seen(hub);
        QStringList order;
        QObject::connect(
            &hub, &FrameHub::recordingStarted, &seen.context, [&order](const QString &name, int index, int count) {
                order << QStringLiteral("%1 %2/%3").arg(name).arg(index + 1).arg(count);
            });
        hub.holdSpeed(25.0);
        hub.decodeRecordings(module(), {bad.fileName(), latePath, earlyPath});
        QCOMPARE(hub.recordingCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.decoding(), DecodeEndsMs);

        QCOMPARE(seen.events.first(), QStringLiteral("started 3 recordings"));
        QCOMPARE(order, (QStringList{"b_20230302_101500.wav 1/3", "a_20230302_121500.wav 2/3", "notes.wav 3/3"}));
        QCOMPARE(seen.found.size(), size_t(4));
        for (std::size_t i = 0; i < early.size(); ++i) {
            QCOMPARE(cw::frameLine(seen.found[i].frame), early[i]);
            QCOMPARE(seen.found[i].source, QStringLiteral("b_20230302_101500.wav"));
        }
        QCOMPARE(cw::frameLine(seen.found[3].frame), late);
        QCOMPARE(seen.found[3].sourcePath, QFileInfo(latePath).absoluteFilePath());
        QVERIFY(seen.found[2].heardAt < seen.found[3].heardAt);
        QCOMPARE(hub.frames().size(), size_t(4));
        const QString ended = seen.events.last();
        QVERIFY2(ended.startsWith("ended \"" + QFileInfo(bad).absoluteFilePath() + "\": "), qPrintable(ended));
        QCOMPARE(ended.count('\n'), 0);
    }

    // Read the Pass Together on two recordings without a clock time in their
    // names, of different passes: each is read as its own pass, as when it
    // is decoded alone (and as quenlar-decode --combine reads them).
    void untimedRecordingsAreEachTheirOwnPass()
    {
        QTemporaryDir dir;
        const auto [a, b] = twoUntimedPasses(dir.path());
        FrameHub &hub = FrameHub::instance();
        struct PassOn {
            FrameHub &hub;
            explicit PassOn(FrameHub &h)
                : hub(h)
            {
                hub.setReadPassTogether(true);
            }
            ~PassOn() { hub.setReadPassTogether(false); }
        } passOn(hub);
        const auto decoded = [&hub](const QStringList &paths) {
            QSignalSpy read(&hub, &FrameHub::passRead);
            hub.decodeRecordings(module(), paths);
            const bool ended = QTest::qWaitFor([&hub] { return !hub.decoding(); }, DecodeEndsMs);
            QStringList lines;
            if (!ended || read.count() != 1)
                return QStringList{QStringLiteral("the decode did not end with its pass read")};
            for (const FoundFrame &found : hub.frames())
                lines << found.source + QLatin1Char(' ') + QString::fromStdString(cw::frameLine(found.frame))
                        + (found.frame.partial ? QStringLiteral(" (partial)") : QString())
                        + (found.frame.readWithPass() ? QStringLiteral(" (read with its pass)") : QString());
            return lines;
        };
        const QStringList alone = decoded({a}) + decoded({b});
        QVERIFY(alone.size() >= 4);
        QCOMPARE(decoded({b, a}), alone);
    }

    // Ten frames faded 10 dB at -7 dB, as make_cw_test_recording --seed 10
    // --frames 10 --snr -7 --fade 10 keys them: alone, those keyed through
    // the troughs are missed; Read the Pass Together searches the slots
    // where its frames leave one, and shows every frame whole.
    void readThePassTogetherFindsTheFramesAFadeHid()
    {
        QTemporaryDir dir;
        std::mt19937_64 random(10);
        cwsynth::Spec spec;
        spec.sampleRate = 8000;
        spec.snrDb = -7;
        spec.fadeDb = 10;
        spec.seed = random();
        spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(random);
        spec.wpm = std::uniform_real_distribution<double>(15, 35)(random);
        std::vector<std::string> keyed;
        for (int i = 0; i < 10; ++i)
            keyed.push_back(cwsynth::randomFrame(random, random() % 2 ? 13 : 12));
        const QString path = dir.filePath(QStringLiteral("fades.wav"));
        QVERIFY(cwsynth::writeWav(path.toStdString(), cwsynth::synthesize(spec, keyed), spec));
        FrameHub &hub = FrameHub::instance();
        const auto whole = [&hub, &path](bool together) {
            hub.setReadPassTogether(together);
            hub.decodeRecordings(module(), {path});
            const bool ended = QTest::qWaitFor([&hub] { return !hub.decoding(); }, DecodeEndsMs);
            hub.setReadPassTogether(false);
            std::vector<double> starts;
            for (const FoundFrame &found : hub.frames())
                if (!found.frame.partial)
                    starts.push_back(found.frame.startTime);
            return ended ? starts : std::vector<double>{};
        };
        QVERIFY(whole(false).size() <= 5);
        const std::vector<double> together = whole(true);
        QCOMPARE(together.size(), keyed.size());
        for (std::size_t i = 1; i < together.size(); ++i)
            QVERIFY(together[i] > together[i - 1] + 40);
    }

    void aFileThatIsNoAudioEndsWithItsReason()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("notes.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are no samples");
        file.close();
        FrameHub &hub = FrameHub::instance();
        // Puts a frame in the list first, so that the empty list at the end shows that a new
        // decode clears the old frames even when it fails.
        hub.startFrames("before", {FoundFrame{sampleFrame(12, 0), "before", {}, {}, false}});
        Listener seen(hub);
        hub.decodeRecording(module(), file.fileName());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.decoding(), 20000);
        QVERIFY(seen.events.last().startsWith("ended "));
        // "ended " is six characters long, so anything longer has text after it.
        QVERIFY(seen.events.last().size() > 6);
        QVERIFY(hub.frames().empty());
    }

    // Live: frames carry the clock's time; stopping, or an input that
    // fails, is told once, with the reason when there is one.
    void listensLive()
    {
        QTemporaryDir dir;
        std::mt19937_64 random(5);
        const std::vector<std::string> texts{cwsynth::randomFrame(random, 13)};
        cwsynth::Spec spec;
        spec.wpm = 25;
        spec.toneHz = 700;
        spec.snrDb = 10;
        // The samples and the scripted input must have the same rate, 8000 on one channel, or the
        // tone and the keying speed would come out different.
        spec.sampleRate = 8000;
        const std::vector<float> samples = cwsynth::synthesize(spec, texts).samples;

        FrameHub &hub = FrameHub::instance();
        Listener seen(hub);
        const QDateTime clock(QDate(2023, 3, 2), QTime(10, 15), Qt::UTC);
        auto owned = std::make_unique<ScriptedAudioInput>(8000, 1);
        // Ownership passes to the hub in the call below, so this plain pointer is kept to feed the
        // input. It may be used just while the hub still holds the input.
        ScriptedAudioInput *input = owned.get();
        // The clock is passed in as a function that returns a fixed time, so heardAt can be
        // compared exactly instead of within a margin.
        hub.listen(module(), std::move(owned), [clock] { return clock; });
        QVERIFY(hub.listening());
        QCOMPARE(hub.listeningTo(), QStringLiteral("Test-Input"));
        input->feed(samples);
        hub.stopListening();
        QVERIFY(!hub.listening());
        // The order counts as well: the frame is told before the stop, so a window that closes its
        // list on "stopped" misses nothing.
        QCOMPARE(seen.events, (QStringList{"started CW Decoder", "frame", "stopped "}));
        QCOMPARE(cw::frameLine(seen.found[0].frame), texts[0]);
        QCOMPARE(seen.found[0].heardAt, clock);
        QCOMPARE(hub.frames().size(), size_t(1));

        // The first input was given away to the hub, so listening again takes a new one.
        owned = std::make_unique<ScriptedAudioInput>(8000, 1);
        input = owned.get();
        hub.listen(module(), std::move(owned), [clock] { return clock; });
        // The input fails by itself: the hub must stop listening and pass on the reason without a
        // call to stopListening.
        input->breakDown("The receiver went away.");
        QVERIFY(!hub.listening());
        QCOMPARE(seen.events.last(), QStringLiteral("stopped The receiver went away."));
        hub.stopListening(); // told once only
        QCOMPARE(seen.events.last(), QStringLiteral("stopped The receiver went away."));
    }

    // A decoder's text: all its frames make the list; all but the panel's
    // are told to the decoder window; a request for the panel reaches the
    // one who takes it.
    void takesTextAndHandsOnPanelRequests()
    {
        FrameHub &hub = FrameHub::instance();
        QSignalSpy told(&hub, &FrameHub::textFrames);
        hub.takeTextFrames({sampleFrame(12, 0), sampleFrame(13, 0), sampleFrame(12, 0)}, 1, "Pasted Text");
        QCOMPARE(hub.frames().size(), size_t(3));
        QVERIFY(!hub.frames()[0].timed);
        QCOMPARE(told.size(), 1);
        const auto others = told.first().at(0).value<std::vector<cw::Frame>>();
        QCOMPARE(others.size(), size_t(2));
        QCOMPARE(others[1].spacecraft, 12);

        std::vector<PanelRequest> taken;
        hub.toPanel(PanelRequest{{}, "y", {}, false, true}); // nobody takes it yet
        hub.setPanelTaker([&taken](const PanelRequest &r) { taken.push_back(r); });
        hub.toPanel(PanelRequest{panelRecord(hub.frames()[1]), "Pasted Text", {}, false, true});
        QCOMPARE(taken.size(), size_t(1));
        QVERIFY(taken[0].record.header.startsWith("Pasted Text at "));
        QCOMPARE(taken[0].record.spacecraft, "rs13");
        hub.setPanelTaker({});
    }

    // A file's frames read off the thread, whole or stopped.
    void loadsAFileOffTheThread()
    {
        QByteArray file;
        for (int i = 0; i < 2000; ++i)
            file += sampleLines().join("\r\n") + "\r\n";
        // The load starts without a separate call. The spy is connected just after, so the test
        // counts on finished arriving through the event loop, which runs inside wait.
        SeriesLoad load(file, "many.txt");
        QSignalSpy finished(&load, &SeriesLoad::finished);
        QVERIFY(finished.wait(20000));
        QVERIFY(load.error().isEmpty());
        // Each copy of the sample lines is one frame, so 2000 copies give 2000.
        QCOMPARE(load.takeSeries().size(), 2000);

        // Stopped: it asks every few thousand records.
        QByteArray longFile;
        // Ten times the file makes 20000 frames, long enough for the reader to ask several times
        // whether it should stop.
        for (int i = 0; i < 10; ++i)
            longFile += file;
        SeriesLoad stopped(longFile, "many.txt");
        // Cancelling does not wait. The load still ends with finished, which is the signal to wait
        // for before taking the series.
        stopped.cancel();
        QSignalSpy stoppedFinished(&stopped, &SeriesLoad::finished);
        QVERIFY(stoppedFinished.wait(20000));
        QVERIFY(stopped.cancelled());
        // How many frames were read before the stop depends on timing, so the check is just that
        // it fell short of the full 20000.
        QVERIFY(stopped.takeSeries().size() < 20000);
    }
};

// Creates a QCoreApplication, so the tests run without a display and still have the event loop
// that the hub's and the loader's signals need.
QTEST_GUILESS_MAIN(FramesTest)
#include "tst_frames.moc"
