// Every form the program writes a frame in, byte for byte against the copies
// kept in tests/data/outputs: quenlar-decode's lines, telemetry records and
// JSON (alone and as a pass), the frame log's rows, the record "Read" reads
// back, and the Frames window's CSV. A change of form shows here as a diff;
// where it is meant, rewrite the copies with
//   QUENLAR_WRITE_OUTPUTS=1 ctest -R tst_outputs
// and commit them with the change.

#include "CwSynth.h"
#include "FrameSeries.h"
#include "LogQuery.h"
#include "TelemetryFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

using namespace quenlar;
using namespace telemetry;

namespace {

const QString Kept = QStringLiteral(QUENLAR_SOURCE_DIR "/tests/data/outputs/");

// `bytes` against the kept copy `name`, or written there when asked to.
void compareWithKept(const QString &name, const QByteArray &bytes)
{
    QFile kept(Kept + name);
    if (qEnvironmentVariableIsSet("QUENLAR_WRITE_OUTPUTS")) {
        QDir().mkpath(Kept);
        QVERIFY2(kept.open(QIODevice::WriteOnly), qPrintable(kept.errorString()));
        kept.write(bytes);
        return;
    }
    QVERIFY2(kept.open(QIODevice::ReadOnly), qPrintable(kept.fileName() + ": " + kept.errorString()));
    const QByteArray expected = kept.readAll();
    if (bytes == expected)
        return;
    // The first line that differs says more than two whole files.
    const QList<QByteArray> got = bytes.split('\n'), want = expected.split('\n');
    for (qsizetype i = 0; i < qMax(got.size(), want.size()); ++i) {
        const QByteArray a = got.value(i), b = want.value(i);
        if (a != b)
            QFAIL(qPrintable(QStringLiteral("%1, line %2:\n  written: %3\n  kept:    %4")
                                 .arg(name)
                                 .arg(i + 1)
                                 .arg(QString::fromUtf8(a.left(300)), QString::fromUtf8(b.left(300)))));
    }
}

} // namespace

class OutputsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void decodeForms_data();
    void decodeForms();
    void logRows();
    void recordsAndCsvReadBack();

private:
    // quenlar-decode in the folder of the recordings, so every name it
    // writes is the bare one.
    QByteArray decode(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // "--log" logs into $XDG_DATA_HOME/quenlar/frames.sqlite.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        // The telemetry header's clock is local time.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("QLT-1:30"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(QUENLAR_DECODE), arguments);
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning("quenlar-decode %s: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().data());
        return process.readAllStandardOutput();
    }

    QTemporaryDir dir;
    const QStringList recordings = {QStringLiteral("gqrx_20230302_101500_145800000.wav"), QStringLiteral("pass.wav")};
};

void OutputsTest::initTestCase()
{
    using namespace cwsynth;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    std::mt19937_64 random(35);

    // Two frames of each spacecraft, a call between them, and a frame cut
    // short; the recording's start in its name gives clock times.
    Spec clean;
    clean.toneHz = 700;
    clean.snrDb = 20;
    clean.seed = 7;
    const std::string cut = randomFrame(random, 12).substr(0, 60);
    const Recording first = synthesize(
        clean, {randomFrame(random, 12), "cq de ua3abc", randomFrame(random, 13), cut, randomFrame(random, 12)});
    QVERIFY(writeWav(dir.filePath(recordings[0]).toStdString(), first, clean));

    // A faded pass, where reading the frames as one changes characters.
    Spec faded;
    faded.toneHz = 900;
    faded.snrDb = -6;
    faded.fadeDb = 10;
    faded.seed = 35;
    const Recording pass = synthesize(faded, randomPass(random, 5, 13));
    QVERIFY(writeWav(dir.filePath(recordings[1]).toStdString(), pass, faded));
}

void OutputsTest::decodeForms_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("kept");
    QTest::newRow("lines") << QStringList{} << "decode.lines.txt";
    QTest::newRow("telemetry") << QStringList{"--format", "telemetry"} << "decode.telemetry.txt";
    QTest::newRow("json") << QStringList{"--format", "json"} << "decode.json";
    QTest::newRow("json, as a pass") << QStringList{"--format", "json", "--combine"} << "decode.combined.json";
    QTest::newRow("lines, as a pass") << QStringList{"--combine"} << "decode.combined.lines.txt";
}

void OutputsTest::decodeForms()
{
    QFETCH(QStringList, options);
    QFETCH(QString, kept);
    compareWithKept(kept, decode(options + recordings));
}

void OutputsTest::logRows()
{
    const QString log = dir.filePath(QStringLiteral("data/quenlar/frames.sqlite"));
    QFile::remove(log);
    decode(QStringList{QStringLiteral("--log"), QStringLiteral("--combine")} + recordings);
    // Every column but the time each addition was made and the key that
    // holds a frame once, which hashes the file's whole path.
    QByteArray rows;
    for (const char *query :
        {"SELECT id, kind, source FROM additions ORDER BY id",
            "SELECT id, addition, spacecraft, groups, frame, utc_ms, recording_ms, tone_hz_x10, wpm_x10, snr_db_x10, "
            "confidence_x1000 FROM frame_rows ORDER BY id",
            "SELECT id, spacecraft, frame, utc, utc_ms, recording_time, source, kind, tone_hz, wpm, snr_db, confidence "
            "FROM frames ORDER BY id"}) {
        rows += QByteArray(query) + '\n';
        for (const QString &row : test::queryLog(log, query))
            rows += row.toUtf8() + '\n';
    }
    compareWithKept(QStringLiteral("log.rows.txt"), rows);
}

// The records quenlar-decode writes, as "Read" takes them in and writes
// them again, and as the Frames window exports them.
void OutputsTest::recordsAndCsvReadBack()
{
    const QByteArray records =
        decode(QStringList{QStringLiteral("--format"), QStringLiteral("telemetry")} + recordings);
    QByteArray again;
    for (const TelemetryRecord &record : parseRecords(records))
        again += formatRecord(record);
    compareWithKept(QStringLiteral("records.again.txt"), again);
    compareWithKept(QStringLiteral("frames.csv"), FrameSeries::fromFile(records, QStringLiteral("decoded.txt")).csv());
}

QTEST_GUILESS_MAIN(OutputsTest)
#include "tst_outputs.moc"
