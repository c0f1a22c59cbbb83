#pragma once
// What the tests of quenlar-decode, the program itself, share: running it,
// and the recordings they run it on, generated into a temporary folder.
// Each part of those tests is a program of its own, so that ctest runs the
// parts side by side.

#include "CwRecording.h"
#include "CwSynth.h"
#include "UdpSender.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace quenlar::test {

inline const QString SampleLine = QStringLiteral(
    "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12");
inline const QString Call = QStringLiteral("cq de ua3abc");

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the program to its end; standard output into `outputFile` when named.
inline Run decode(const QStringList &arguments, const QString &outputFile = QString(),
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(QUENLAR_DECODE), arguments);
    Run run;
    if (!process.waitForStarted() || !process.waitForFinished(300000)) {
        run.err = process.errorString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

inline QString describe(const Run &run)
{
    return QStringLiteral("status %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.status)
        .arg(QString::fromUtf8(run.out.left(3000)), run.err);
}

inline cwsynth::Spec cleanSpec(int sampleRate = 8000, int channels = 1)
{
    cwsynth::Spec spec;
    spec.sampleRate = sampleRate;
    spec.channels = channels;
    spec.toneHz = 700;
    spec.wpm = 25;
    spec.snrDb = 20;
    spec.seed = 7;
    return spec;
}

// "m:ss.s" or "h:mm:ss.s" back to seconds.
inline double secondsOf(const QString &text)
{
    double seconds = 0;
    for (const QString &part : text.split(QLatin1Char(':')))
        seconds = seconds * 60 + part.toDouble();
    return seconds;
}

// Headerless 16-bit signed little-endian samples of the first channel, as
// SDR programs pipe and send them.
inline QByteArray rawSamples(const cwsynth::Recording &recording)
{
    return pcm16le(recording.samples.data(), recording.samples.size(), std::size_t(recording.channels));
}

// "2023-03-02T10:15:01.6Z" for ms since 1970 UTC, to the tenth.
inline QString isoUtc(qint64 ms)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.")) + QString::number(time.time().msec() / 100)
        + QLatin1Char('Z');
}

// Characters of the frames keyed that the lines printed do not give, line
// by line; a line missing is wrong throughout.
inline int wrongIn(const QByteArray &out, const std::vector<std::string> &keyed)
{
    const QList<QByteArray> lines = out.trimmed().split('\n');
    int wrong = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const QByteArray line = i < std::size_t(lines.size()) ? lines[qsizetype(i)] : QByteArray();
        for (std::size_t k = 0; k < keyed[i].size(); ++k)
            wrong += qsizetype(k) >= line.size() || line[qsizetype(k)] != keyed[i][k];
    }
    return wrong;
}

// The recordings and files the tests run the program on, in a temporary
// folder of their own.
class DecodeCliFiles {
public:
    // Makes them all; a failure fails the test case that called it.
    void make()
    {
        using namespace cwsynth;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        std::mt19937_64 random(13);
        otherLine = QString::fromStdString(randomFrame(random, 13));

        // Two frames with a call keyed between them.
        const Spec spec = cleanSpec();
        const Recording pass =
            synthesize(spec, {SampleLine.toStdString(), Call.toStdString(), otherLine.toStdString()});
        passPlacements = pass.placements;
        QVERIFY(writeWav(path("pass.wav").toStdString(), pass, spec));

        const Spec one = cleanSpec();
        QVERIFY(writeWav(path("one.wav").toStdString(), synthesize(one, {SampleLine.toStdString()}), one));

        const Spec stereo = cleanSpec(48000, 2);
        QVERIFY(writeWav(path("stereo48.wav").toStdString(), synthesize(stereo, {SampleLine.toStdString()}), stereo));

        // The recording ends in the middle of the frame, after its tenth group.
        Recording cut = synthesize(spec, {SampleLine.toStdString()});
        const Placement &frame = cut.placements.front();
        const double end = frame.start + (frame.end - frame.start) * 11 / 18;
        cut.samples.resize(std::size_t(end * spec.sampleRate) * std::size_t(spec.channels));
        QVERIFY(writeWav(path("cut.wav").toStdString(), cut, spec));

        Spec slow = cleanSpec();
        slow.sampleRate = 4000;
        QVERIFY(writeWav(path("4k.wav").toStdString(), synthesize(slow, {"e"}), slow));

        QFile notes(path("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("rs12 iik82 ink00, typed by hand\n");
        notes.close();
        QFile empty(path("empty.wav"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.wav")));

        passRaw = rawSamples(pass);
        QFile raw(path("pass.raw"));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(passRaw + QByteArray(1, '\x7f')); // half a sample at the end
        raw.close();
        const Recording pass48 =
            synthesize(cleanSpec(48000), {SampleLine.toStdString(), Call.toStdString(), otherLine.toStdString()});
        pass48Raw = rawSamples(pass48);
        pass48Placements = pass48.placements;

        // Local time ahead of UTC by an hour and a half, here and in the
        // program, so that a local time taken for UTC or the other way
        // round shows.
        qputenv("TZ", "QLT-1:30");
        tzset();

        // The program's own recording: it ends 0.6 s after the closing call.
        QVERIFY(QFile::copy(QStringLiteral(QUENLAR_DATA_SAMPLE_RECORDING), path(QStringLiteral("RS12_230302cw.Wav"))));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // {name} is the file of that name in the temporary folder; {sample} and
    // {other} the frames' lines.
    QString expand(QString text) const
    {
        text.replace(QLatin1String("{sample}"), SampleLine).replace(QLatin1String("{other}"), otherLine);
        static const QRegularExpression name(QStringLiteral("\\{([a-z0-9]+\\.[a-z]+)\\}"));
        QRegularExpressionMatch m;
        while ((m = name.match(text)).hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(), path(m.captured(1)));
        return text;
    }

    QTemporaryDir dir;
    QString otherLine; // an RS 13 frame of random status letters and digits
    std::vector<cwsynth::Placement> passPlacements;
    QByteArray passRaw; // pass.wav's samples without a header, 8,000 Hz
    // The same frames at 48,000 Hz, as SDR programs send UDP audio.
    QByteArray pass48Raw;
    std::vector<cwsynth::Placement> pass48Placements;
};

} // namespace quenlar::test
