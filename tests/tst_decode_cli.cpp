// quenlar-decode, the program itself, on recordings generated into a
// temporary folder: its three output forms, its exit statuses and what it
// says about a file it cannot read.

#include "CwSynth.h"
#include "PanelRecord.h"
#include "SampleFrame.h"
#include "TelemetryFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString SampleLine = QStringLiteral(
    "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12");
const QString Call = QStringLiteral("cq de ua3abc");

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the program to its end; standard output into `outputFile` when named.
Run decode(const QStringList &arguments, const QString &outputFile = QString())
{
    QProcess process;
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

QString describe(const Run &run)
{
    return QStringLiteral("status %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.status)
        .arg(QString::fromUtf8(run.out.left(3000)), run.err);
}

quenlar::cwsynth::Spec cleanSpec(int sampleRate = 8000, int channels = 1)
{
    quenlar::cwsynth::Spec spec;
    spec.sampleRate = sampleRate;
    spec.channels = channels;
    spec.toneHz = 700;
    spec.wpm = 25;
    spec.snrDb = 20;
    spec.seed = 7;
    return spec;
}

// "m:ss.s" or "h:mm:ss.s" back to seconds.
double secondsOf(const QString &text)
{
    double seconds = 0;
    for (const QString &part : text.split(QLatin1Char(':')))
        seconds = seconds * 60 + part.toDouble();
    return seconds;
}

} // namespace

class DecodeCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void linesFormat_data();
    void linesFormat();
    void aCutOffFrameIsNoLine();
    void telemetryFormatReadsBack();
    void jsonFormat();
    void jsonNamesAFileItCouldNotRead();
    void exitStatus_data();
    void exitStatus();
    void unreadableFileMessage_data();
    void unreadableFileMessage();
    void helpAndVersion();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString expand(QString text) const;

    QTemporaryDir dir;
    QString otherLine; // an RS 13 frame of random status letters and digits
    std::vector<quenlar::cwsynth::Placement> passPlacements;
};

void DecodeCliTest::initTestCase()
{
    using namespace quenlar::cwsynth;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    std::mt19937_64 random(13);
    otherLine = QString::fromStdString(randomFrame(random, 13));

    // Two frames with a call keyed between them.
    const Spec spec = cleanSpec();
    const Recording pass = synthesize(spec, {SampleLine.toStdString(), Call.toStdString(), otherLine.toStdString()});
    passPlacements = pass.placements;
    QVERIFY(writeWav(path("pass.wav").toStdString(), pass, spec));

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

    // The program's own recording: it ends 0.6 s after the closing call.
    QVERIFY(QFile::copy(QStringLiteral(QUENLAR_DATA_SAMPLE_RECORDING), path(QStringLiteral("RS12_230302cw.Wav"))));
}

// {name} is the file of that name in the temporary folder; {sample} and
// {other} the frames' lines.
QString DecodeCliTest::expand(QString text) const
{
    text.replace(QLatin1String("{sample}"), SampleLine).replace(QLatin1String("{other}"), otherLine);
    static const QRegularExpression name(QStringLiteral("\\{([a-z0-9]+\\.[a-z]+)\\}"));
    QRegularExpressionMatch m;
    while ((m = name.match(text)).hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), path(m.captured(1)));
    return text;
}

void DecodeCliTest::linesFormat_data()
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

void DecodeCliTest::linesFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, lines);
    const Run run = decode({path(file)});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), expand(lines));
    // No progress line where standard error is no terminal.
    QCOMPARE(run.err, QString());
    QCOMPARE(decode({QStringLiteral("--format"), QStringLiteral("lines"), path(file)}).out, run.out);
}

void DecodeCliTest::aCutOffFrameIsNoLine()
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
    QVERIFY2(!frames.isEmpty(), qPrintable(describe(json)));
    const QStringList sample = SampleLine.split(QLatin1Char(' ')).mid(1, 16);
    for (const QJsonValue &value : frames) {
        const QJsonObject frame = value.toObject();
        QCOMPARE(frame.value("partial").toBool(), true);
        QCOMPARE(frame.value("spacecraft").toInt(), 12);
        const QJsonArray groups = frame.value("groups").toArray();
        QCOMPARE(groups.size(), 16);
        for (int g = 0; g < 8; ++g) {
            QCOMPARE(groups.at(g).toObject().value("present").toBool(), true);
            QCOMPARE(groups.at(g).toObject().value("text").toString(), sample[g]);
        }
        QCOMPARE(groups.at(15).toObject().value("present").toBool(), false);
    }
}

void DecodeCliTest::telemetryFormatReadsBack()
{
    const QString output = path("rstelem1.txt");
    const Run run = decode({QStringLiteral("--format"), QStringLiteral("telemetry"), path("pass.wav")}, output);
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("\r\n"), 2 * telemetry::LinesPerRecord);

    // The reader's own parser gives back both frames.
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(bytes);
    QCOMPARE(records.size(), size_t(2));
    const QStringList expected[2] = {SampleLine.split(QLatin1Char(' ')), otherLine.split(QLatin1Char(' '))};
    static const QRegularExpression header(QStringLiteral("^pass\\.wav at ([0-9:.]+)$"));
    for (int i = 0; i < 2; ++i) {
        const telemetry::TelemetryRecord &r = records[size_t(i)];
        QCOMPARE(r.spacecraft, expected[i].first());
        for (int n = 0; n < 16; ++n) {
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
    QCOMPARE(read.panel.code[0], expected[1][1].left(3));
    QCOMPARE(read.panel.reading[15], expected[1][16].mid(3));
}

void DecodeCliTest::jsonFormat()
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
        QVERIFY(frame.value("snrDb").isDouble());
        const QJsonArray groups = frame.value("groups").toArray();
        QCOMPARE(groups.size(), 16);
        for (int g = 0; g < 16; ++g) {
            const QJsonObject group = groups.at(g).toObject();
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

void DecodeCliTest::jsonNamesAFileItCouldNotRead()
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

void DecodeCliTest::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // what standard error says, in part

    QTest::newRow("no file") << QStringList{} << 2 << ""
                             << "no audio file named";
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "{pass.wav}"} << 2 << ""
                                    << "unknown option '--frobnicate'";
    QTest::newRow("unknown format") << QStringList{"--format", "xml", "{pass.wav}"} << 2 << ""
                                    << "unknown format 'xml'";
    QTest::newRow("format without its value") << QStringList{"{pass.wav}", "--format"} << 2 << ""
                                              << "--format needs a value";
    QTest::newRow("missing file") << QStringList{"{missing.wav}"} << 1 << ""
                                  << "quenlar-decode: {missing.wav}: there is no such file";
    QTest::newRow("no audio") << QStringList{"{notes.txt}"} << 1 << ""
                              << "quenlar-decode: {notes.txt}: not an audio file";
    QTest::newRow("a bad file, then a good one")
        << QStringList{"{notes.txt}", "{pass.wav}"} << 1 << "{sample}\n{other}\n"
        << "{notes.txt}: not an audio file";
    QTest::newRow("a good file, then a missing one")
        << QStringList{"{pass.wav}", "{missing.wav}"} << 1 << "{sample}\n{other}\n"
        << "{missing.wav}: there is no such";
    QTest::newRow("two good files") << QStringList{"{stereo48.wav}", "{pass.wav}"} << 0
                                    << "{sample}\n{sample}\n{other}\n"
                                    << "";
    QTest::newRow("a file named like an option") << QStringList{"--", "--format"} << 1 << ""
                                                 << "quenlar-decode: --format: there is no such file";
}

void DecodeCliTest::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    for (QString &a : arguments)
        a = expand(a);
    const Run run = decode(arguments);
    QVERIFY2(run.status == status, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), expand(out));
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(expand(err)), qPrintable(describe(run)));
    if (status == 2)
        QVERIFY2(run.err.contains(QLatin1String("Try 'quenlar-decode --help'")), qPrintable(describe(run)));
}

void DecodeCliTest::unreadableFileMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no audio") << "notes.txt"
                              << "not an audio file this program can read (libsndfile says: ";
    QTest::newRow("missing") << "missing.wav"
                             << "there is no such file";
    QTest::newRow("empty") << "empty.wav"
                           << "the file is empty";
    QTest::newRow("a folder") << "folder.wav"
                              << "it is a folder, not an audio file";
    QTest::newRow("sample rate too low")
        << "4k.wav"
        << "its sample rate is 4,000 Hz; the decoder takes 8,000 to 96,000 Hz (resample it first)";
}

// One line naming the file and saying why.
void DecodeCliTest::unreadableFileMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const Run run = decode({path(file)});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY2(run.err.startsWith(QStringLiteral("quenlar-decode: %1: %2").arg(path(file), reason)), qPrintable(run.err));
}

void DecodeCliTest::helpAndVersion()
{
    const Run help = decode({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.startsWith("Usage: quenlar-decode "), help.out.constData());
    for (const char *word : {"--format", "lines", "telemetry", "json", "Exit status"})
        QVERIFY2(help.out.contains(word), word);
    QCOMPARE(help.err, QString());

    const Run version = decode({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^quenlar-decode \\(Quenlar\\) [0-9]+\\.[0-9]+\n$"))
                 .match(QString::fromUtf8(version.out))
                 .hasMatch(),
        version.out.constData());
}

QTEST_GUILESS_MAIN(DecodeCliTest)
#include "tst_decode_cli.moc"
