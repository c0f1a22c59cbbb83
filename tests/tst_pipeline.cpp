// The decode pipeline both front ends use: reports handed on in the inputs'
// order whatever order they end in, a decoder's failure kept to its input,
// a cancelled set, the processors it may use, and a set of recordings
// without clock times read as passes, each its own, here and in
// quenlar-decode --combine.
#include "AudioFile.h"
#include "CwRecording.h"
#include "FrameRecord.h"
#include "Pass.h"
#include "Pipeline.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <stdexcept>

using namespace quenlar;

namespace {

// A decoder with no engine behind it: input i reports `i` as free text and a
// frame starting at i seconds. Input 0 ends only once input 1 has ended, so
// the later input is always done first; "fail" throws.
class ScriptedDecoder : public cw::InputDecoder {
public:
    cw::InputOutcome decode(std::size_t index, const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, std::optional<double>) override
    {
        if (path == "fail")
            throw std::runtime_error("no audio here");
        cw::TextCharacter c;
        c.value = char('0' + index);
        events.text(c);
        cw::Frame f;
        f.startTime = double(index);
        events.frame(f);
        progress(1, 2);
        std::unique_lock<std::mutex> hold(lock);
        if (index == 0 && waitForSecond)
            ended.wait(hold, [this] { return secondEnded; });
        if (index == 1) {
            secondEnded = true;
            ended.notify_all();
        }
        cw::InputOutcome outcome;
        outcome.seconds = 2;
        return outcome;
    }
    bool findsPassFrames(std::size_t) const override { return false; }

    bool waitForSecond = true;

private:
    std::mutex lock;
    std::condition_variable ended;
    bool secondEnded = false;
};

// Every report, as a line: "input what".
struct Told {
    QStringList lines;
    std::vector<cw::InputEnd> ends;
    cw::InputReports reports()
    {
        cw::InputReports r;
        r.text = [this](std::size_t i, const cw::TextCharacter &c) {
            lines << QStringLiteral("%1 text %2").arg(i).arg(c.value);
        };
        r.frame = [this](std::size_t i, const cw::Frame &f) {
            lines << QStringLiteral("%1 frame %2").arg(i).arg(f.startTime);
        };
        r.progress = [this](std::size_t i, double done, double total) {
            lines << QStringLiteral("%1 progress %2/%3").arg(i).arg(done).arg(total);
        };
        r.ended = [this](std::size_t i, const cw::InputEnd &end) {
            lines << QStringLiteral("%1 ended %2").arg(i).arg(QString::fromStdString(end.outcome.error));
            ends.push_back(end);
        };
        return r;
    }
};

// The engine itself, as quenlar-decode gives it, finding each pass.
class EngineDecoder : public cw::InputDecoder {
public:
    cw::InputOutcome decode(std::size_t, const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, std::optional<double> heldWpm) override
    {
        std::function<void(cw::Decoder &)> hold;
        if (heldWpm)
            hold = [wpm = *heldWpm](cw::Decoder &decoder) { decoder.setSpeed(wpm); };
        const cw::FileInfo info = cw::decodeFile(path, events, progress, hold);
        cw::InputOutcome outcome;
        outcome.seconds = info.seconds;
        return outcome;
    }
    bool findsPassFrames(std::size_t) const override { return true; }
};

// Each frame as --combine prints it, partial ones marked.
QStringList linesOf(const std::vector<cw::Frame> &frames)
{
    QStringList lines;
    for (const cw::Frame &f : frames)
        lines << QString::fromStdString(cw::frameLine(f)) + (f.partial ? QStringLiteral(" (partial)") : QString());
    return lines;
}

QByteArray combined(const QStringList &files)
{
    QProcess process;
    process.start(QStringLiteral(QUENLAR_DECODE), QStringList{QStringLiteral("--combine")} + files);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("quenlar-decode: %s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

struct Ran {
    QByteArray out, err;
};

Ran decodeRun(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUENLAR_DECODE), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("quenlar-decode: %s", process.readAllStandardError().constData());
    return {process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class PipelineTest : public QObject {
    Q_OBJECT

private slots:
    // The second input ends first; what it reported waits for the first's end.
    void reportsComeInTheInputsOrder()
    {
        ScriptedDecoder decoder;
        Told told;
        cw::DecodePipeline pipeline(decoder, {"first", "second", "third"}, told.reports(), 3);
        pipeline.run();
        QCOMPARE(told.lines,
            (QStringList{"0 text 0", "0 frame 0", "0 progress 1/2", "0 ended ", "1 text 1", "1 frame 1",
                "1 progress 1/2", "1 ended ", "2 text 2", "2 frame 2", "2 progress 1/2", "2 ended "}));
        QCOMPARE(told.ends[1].frames.size(), std::size_t(1));
        QVERIFY(told.ends[1].begun && !told.ends[1].refound && !pipeline.cancelled());
    }

    // A decoder that throws fails its input alone, on its own thread.
    void aFailureStaysWithItsInput()
    {
        ScriptedDecoder decoder;
        decoder.waitForSecond = false;
        Told told;
        cw::DecodePipeline pipeline(decoder, {"first", "fail", "third"}, told.reports(), 2);
        pipeline.run();
        QCOMPARE(
            told.lines.filter(QStringLiteral("ended")), (QStringList{"0 ended ", "1 ended no audio here", "2 ended "}));
        QVERIFY(told.lines.contains(QStringLiteral("2 frame 2")));
    }

    // Cancelled before any began: each input ends unbegun, in order.
    void aCancelledSetEndsEachInputUnbegun()
    {
        ScriptedDecoder decoder;
        Told told;
        cw::DecodePipeline pipeline(decoder, {"first", "second"}, told.reports());
        pipeline.cancel();
        pipeline.run();
        QCOMPARE(told.lines, (QStringList{"0 ended ", "1 ended "}));
        QVERIFY(!told.ends[0].begun && told.ends[0].outcome.cancelled && !told.ends[1].begun);
    }

    // The processors the process may use, as taskset sets them, not the machine's.
    void startsADecoderPerProcessorAllowed()
    {
        cpu_set_t before;
        QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
        QCOMPARE(cw::allowedProcessors(), std::size_t(CPU_COUNT(&before)));
        int first = 0;
        while (!CPU_ISSET(first, &before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const std::size_t allowed = cw::allowedProcessors();
        QCOMPARE(sched_setaffinity(0, sizeof before, &before), 0);
        QCOMPARE(allowed, std::size_t(1));
    }

    // Two recordings without a clock time in their names, of different
    // passes: each is read as its own pass, not as one pass chained after the
    // other, which would read them otherwise.
    void untimedRecordingsAreEachTheirOwnPass()
    {
        QTemporaryDir dir;
        const auto [a, b] = test::twoUntimedPasses(dir.path());
        EngineDecoder decoder;
        Told told;
        cw::DecodePipeline pipeline(decoder, {a.toStdString(), b.toStdString()}, told.reports());
        pipeline.run();
        QCOMPARE(told.ends.size(), std::size_t(2));
        const std::vector<cw::Frame> heardA = told.ends[0].frames, heardB = told.ends[1].frames;
        QVERIFY(!heardA.empty() && !heardB.empty());

        std::vector<std::vector<cw::Frame>> read{heardA, heardB};
        cw::readInputsAsPasses(read, {std::nullopt, std::nullopt});
        QCOMPARE(linesOf(read[0]), linesOf(cw::readPass(heardA)));
        QCOMPARE(linesOf(read[1]), linesOf(cw::readPass(heardB)));

        // The recordings are such that it matters: chained a minute apart,
        // one pass reads them otherwise.
        std::vector<cw::Frame> chained = heardA;
        std::vector<double> starts;
        double end = 0;
        for (const cw::Frame &f : heardA) {
            starts.push_back(f.startTime);
            end = std::max(end, f.endTime);
        }
        for (const cw::Frame &f : heardB) {
            chained.push_back(f);
            starts.push_back(f.startTime + end + 60);
        }
        QVERIFY(linesOf(cw::readPass(chained, starts)) != linesOf(read[0]) + linesOf(read[1]));

        // quenlar-decode --combine reads them so too.
        const QByteArray both = combined({a, b});
        QVERIFY(!both.isEmpty());
        QCOMPARE(both, combined({a}) + combined({b}));
    }

    // --diagnostics tells on standard error what the decoder decided, each
    // line naming its file, and prints the frames as it does without.
    void diagnosticsTellWhatWasDecided()
    {
        QTemporaryDir dir;
        cwsynth::Spec spec;
        spec.toneHz = 800;
        spec.wpm = 25;
        spec.snrDb = 6;
        spec.seed = 3;
        std::mt19937_64 random(3);
        const QString file = dir.filePath(QStringLiteral("heard.wav"));
        QVERIFY(
            cwsynth::writeWav(file.toStdString(), cwsynth::synthesize(spec, cwsynth::randomPass(random, 2, 12)), spec));
        const Ran plain = decodeRun({file});
        const Ran told = decodeRun({QStringLiteral("--diagnostics"), QStringLiteral("--combine"), file});
        QCOMPARE(told.out, decodeRun({QStringLiteral("--combine"), file}).out);
        QCOMPARE(plain.err, QByteArray());
        const QStringList lines = QString::fromUtf8(told.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(
                line.startsWith(QStringLiteral("quenlar-decode: ") + file + QStringLiteral(": ")), qPrintable(line));
        const auto count = [&lines](const char *what) { return lines.filter(QLatin1String(what)).size(); };
        QVERIFY2(count("s: tone found at ") >= 1, told.err.constData());
        QVERIFY2(count("s: speed taken: 2") >= 1, told.err.constData());
        QCOMPARE(count("s: frame taken: "), plain.out.count('\n'));
        QCOMPARE(count("its pass's frames "), 1);
    }
};

QTEST_GUILESS_MAIN(PipelineTest)
#include "tst_pipeline.moc"
