// quenlar-decode, the program itself, on recordings generated into a
// temporary folder: its three output forms, its exit statuses and what it
// says about a file it cannot read; audio piped to it by another program
// and sent to it over UDP on loopback; clock times from recordings' names.

#include "CwRecording.h"
#include "CwSynth.h"
#include "Faults.h"
#include "FrameLog.h"
#include "FrameTime.h"
#include "LogQuery.h"
#include "PanelRecord.h"
#include "SampleFrame.h"
#include "TelemetryFile.h"
#include "UdpSender.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
Run decode(const QStringList &arguments, const QString &outputFile = QString(),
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

// Headerless 16-bit signed little-endian samples of the first channel, as
// SDR programs pipe and send them.
QByteArray rawSamples(const quenlar::cwsynth::Recording &recording)
{
    return quenlar::test::pcm16le(recording.samples.data(), recording.samples.size(), std::size_t(recording.channels));
}

// "2023-03-02T10:15:01.6Z" for ms since 1970 UTC, to the tenth.
QString isoUtc(qint64 ms)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.")) + QString::number(time.time().msec() / 100)
        + QLatin1Char('Z');
}

// quenlar-decode listening for UDP audio on loopback, its output gathered
// as it comes.
class Listener {
public:
    // Starts it on a free port with `arguments` after "--udp 127.0.0.1:PORT";
    // another port when the one picked was taken meanwhile. False and why
    // when it did not come to listen.
    bool start(const QStringList &arguments, QString &why)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!startOn(quenlar::test::freeUdpPort(), arguments, why))
                return false;
            if (waitFor([this] { return err.contains(QLatin1String("listening for UDP audio")); }))
                return true;
            process.waitForFinished(60000);
            read();
            if (!err.contains(QLatin1String("is in use by another program")))
                break;
        }
        why = QStringLiteral("it did not listen: status %1\n%2").arg(process.exitCode()).arg(err);
        return false;
    }

    bool startOn(int port, const QStringList &arguments, QString &why)
    {
        this->port = port;
        out.clear();
        err.clear();
        process.start(QStringLiteral(QUENLAR_DECODE),
            QStringList{QStringLiteral("--udp"), QStringLiteral("127.0.0.1:%1").arg(port)} + arguments);
        if (!process.waitForStarted()) {
            why = process.errorString();
            return false;
        }
        return true;
    }

    // Until `done` holds or the program has ended; a minute at most, only
    // so that a failure does not hang the test.
    bool waitFor(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(60000);
        for (;;) {
            read();
            if (done())
                return true;
            if (process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            process.waitForReadyRead(100);
        }
    }

    // What it has printed so far, without waiting.
    const QByteArray &poll()
    {
        process.waitForReadyRead(0);
        read();
        return out;
    }

    // SIGINT, as Ctrl-C sends it; the exit status, -1 for none.
    int interrupt()
    {
        ::kill(pid_t(process.processId()), SIGINT);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        read();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    ~Listener()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcess process;
    int port = 0;
    QByteArray out;
    QString err;

private:
    void read()
    {
        out += process.readAllStandardOutput();
        err += QString::fromUtf8(process.readAllStandardError());
    }
};

// Sends audio to a UDP port of loopback in datagrams of 1,024 bytes, paced
// at `speed` times real time at most, and never further ahead of the
// receiver than it can hold: a slow build decodes slower than that pace.
class PacedSender {
public:
    PacedSender(int port, int sampleRate, double speed)
        : m_port(port)
        , m_socket(port)
        , m_rate(sampleRate)
        , m_speed(speed)
        , m_begun(std::chrono::steady_clock::now())
    {
    }

    static constexpr int DatagramBytes = 1024;

    // The datagram of that index sends the audio from this second on.
    double secondsAt(int index) const { return double(index) * DatagramBytes / 2 / m_rate; }

    // Sends `bytes` as it is, once its turn in the audio's time has come and
    // the receiver has taken nearly all that was sent before.
    bool send(const QByteArray &bytes, double audioSeconds)
    {
        std::this_thread::sleep_until(m_begun
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(audioSeconds / m_speed)));
        const QDeadlineTimer deadline(60000);
        while (!quenlar::test::receiverKeepsUp(m_port) && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_socket.send(bytes);
    }

private:
    int m_port;
    quenlar::test::UdpSender m_socket;
    int m_rate;
    double m_speed;
    std::chrono::steady_clock::time_point m_begun;
};

} // namespace

class DecodeCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void linesFormat_data();
    void linesFormat();
    void aCutOffFrameIsNoLine();
    void aChangeOfSpeedLosesNoFrame_data();
    void aChangeOfSpeedLosesNoFrame();
    void telemetryFormatReadsBack();
    void jsonFormat();
    void jsonNamesAFileItCouldNotRead();
    void combineReadsAFadedPass();
    void combineFindsAPassTooWeakForItsSpeed();
    void exitStatus_data();
    void exitStatus();
    void unreadableFileMessage_data();
    void unreadableFileMessage();
    void helpAndVersion();
    void pipedInput_data();
    void pipedInput();
    void standardInputIsNamed();
    void udpAudio_data();
    void udpAudio();
    void udpPortInUse();
    void clockTimesFromNames_data();
    void clockTimesFromNames();
    void logsWhatItDecodes();
    void aLogCutShortIsANewLog();
    void aFullDiskOrReadOnlyFolderIsToldAndLoggingGoesOn();
    void aLogOfAnotherUserIsToldAndLeftAlone();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString expand(QString text) const;

    QTemporaryDir dir;
    QString otherLine; // an RS 13 frame of random status letters and digits
    std::vector<quenlar::cwsynth::Placement> passPlacements;
    QByteArray passRaw; // pass.wav's samples without a header, 8,000 Hz
    // The same frames at 48,000 Hz, as SDR programs send UDP audio.
    QByteArray pass48Raw;
    std::vector<quenlar::cwsynth::Placement> pass48Placements;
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
    const quenlar::cwsynth::Recording pass48 =
        synthesize(cleanSpec(48000), {SampleLine.toStdString(), Call.toStdString(), otherLine.toStdString()});
    pass48Raw = rawSamples(pass48);
    pass48Placements = pass48.placements;

    // Local time ahead of UTC by an hour and a half, here and in the program,
    // so that a local time taken for UTC or the other way round shows.
    qputenv("TZ", "QLT-1:30");
    tzset();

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

// Keying that changes speed, as recordings joined or a keyer turned make it:
// every frame after the change is read as if the recording began there.
void DecodeCliTest::aChangeOfSpeedLosesNoFrame_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<double>>("wpm");
    QTest::addColumn<int>("frames"); // the last texts are the frames
    std::mt19937_64 random(29);
    QStringList four;
    for (int i = 0; i < 4; ++i)
        four << QString::fromStdString(quenlar::cwsynth::randomFrame(random, 12 + i % 2));
    QTest::newRow("two frames at 18 WPM, two at 28") << four << QList<double>{18, 18, 28, 28} << 4;
    QTest::newRow("two frames at 30 WPM, two at 18") << four << QList<double>{30, 30, 18, 18} << 4;
    // Two minutes of a contact on the beacon's tone before it.
    QString contact;
    while (contact.size() < 330)
        contact += QStringLiteral("cq cq de dl1abc dl1abc k dl1abc de g4xyz ur rst 579 579 name john qth london "
                                  "hw cpy bk tnx fer call es rpt op john wx cloudy temp 5c ");
    QTest::newRow("a contact at 15 WPM, then the beacon at 25")
        << (QStringList{contact.trimmed()} << four.mid(0, 2)) << QList<double>{15, 25, 25} << 2;
}

void DecodeCliTest::aChangeOfSpeedLosesNoFrame()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<double>, wpm);
    QFETCH(int, frames);
    quenlar::cwsynth::Spec spec = cleanSpec();
    spec.snrDb = 0;
    std::vector<std::string> keyed;
    for (const QString &text : texts)
        keyed.push_back(text.toStdString());
    spec.textWpm.assign(wpm.begin(), wpm.end());
    const QString file = path(QStringLiteral("speeds.wav"));
    QVERIFY(quenlar::cwsynth::writeWav(file.toStdString(), quenlar::cwsynth::synthesize(spec, keyed), spec));
    const Run run = decode({file});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), texts.mid(texts.size() - frames).join(QLatin1Char('\n')) + QLatin1Char('\n'));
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

// Six frames whose readings drift, faded 10 dB at -6 dB: alone, their lines
// hold many wrong characters; read as a pass, far fewer, and JSON marks the
// characters the pass supplied. A clear recording reads the same either way.
// Characters of the frames keyed that the lines printed do not give, line
// by line; a line missing is wrong throughout.
int wrongIn(const QByteArray &out, const std::vector<std::string> &keyed)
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

void DecodeCliTest::combineReadsAFadedPass()
{
    using namespace quenlar::cwsynth;
    std::mt19937_64 random(21);
    const std::vector<std::string> keyed = randomPass(random, 6);
    Spec spec = cleanSpec();
    spec.toneHz = 900;
    spec.snrDb = -6;
    spec.fadeDb = 10;
    spec.pauseSeconds = 15;
    spec.seed = 11;
    QVERIFY(writeWav(path("faded.wav").toStdString(), synthesize(spec, keyed), spec));

    const auto wrongCharacters = [&keyed](const QByteArray &out) { return wrongIn(out, keyed); };
    const Run alone = decode({path("faded.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("faded.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    const int before = wrongCharacters(alone.out), after = wrongCharacters(combined.out);
    QVERIFY2(before >= 10 && after * 3 <= before * 2,
        qPrintable(QStringLiteral("%1 -> %2\n").arg(before).arg(after) + describe(alone) + describe(combined)));

    const Run json = decode({QStringLiteral("--combine"), QStringLiteral("--format=json"), path("faded.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonArray frames =
        QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject().value("frames").toArray();
    QCOMPARE(frames.size(), qsizetype(keyed.size()));
    int fromPass = 0, fromFrame = 0;
    for (const QJsonValue &frame : frames) {
        bool passed = false;
        for (const QJsonValue &group : frame.toObject().value("groups").toArray())
            for (const QJsonValue &c : group.toObject().value("characters").toArray()) {
                const QString source = c.toObject().value("source").toString();
                QVERIFY2(source == "pass" || source == "frame", qPrintable(source));
                (source == "pass" ? fromPass : fromFrame) += 1;
                passed = passed || source == "pass";
            }
        QCOMPARE(frame.toObject().value("pass").toBool(), passed);
    }
    QVERIFY(fromPass > 0 && fromFrame > fromPass);

    // Two stations' recordings of one pass, -9 dB each with its own noise and
    // fading, named by the same start: read together, fewer characters are
    // wrong than with each station's pass read alone.
    spec.snrDb = -9;
    QVERIFY(writeWav(path("one_20230302_101500.wav").toStdString(), synthesize(spec, keyed), spec));
    spec.seed = 12;
    QVERIFY(writeWav(path("two_2023-03-02T10-15-00.wav").toStdString(), synthesize(spec, keyed), spec));
    const QStringList stations{path("one_20230302_101500.wav"), path("two_2023-03-02T10-15-00.wav")};
    const Run first = decode({QStringLiteral("--combine"), stations[0]});
    const Run second = decode({QStringLiteral("--combine"), stations[1]});
    const Run both = decode({QStringLiteral("--combine"), stations[0], stations[1]});
    QVERIFY2(both.status == 0, qPrintable(describe(both)));
    const QList<QByteArray> lines = both.out.trimmed().split('\n');
    QCOMPARE(lines.size(), qsizetype(2 * keyed.size()));
    const int apart = wrongCharacters(first.out) + wrongCharacters(second.out);
    const int together = wrongCharacters(lines.mid(0, qsizetype(keyed.size())).join('\n'))
        + wrongCharacters(lines.mid(qsizetype(keyed.size())).join('\n'));
    QVERIFY2(together * 3 <= apart * 2, qPrintable(QStringLiteral("%1 apart, %2 together").arg(apart).arg(together)));

    // A clear recording: the pass changes nothing, and JSON without it has no marks.
    const Run clear = decode({QStringLiteral("--combine"), path("pass.wav")});
    QCOMPARE(clear.out, decode({path("pass.wav")}).out);
    QVERIFY(!decode({QStringLiteral("--format=json"), path("pass.wav")}).out.contains("\"source\""));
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

// At -15 dB noise breaks the marks into what looks like fast keying, and the
// speed the keying gives fits no frame: alone, next to nothing is printed.
// The pass's frames fit one speed, and --combine finds them at it.
void DecodeCliTest::combineFindsAPassTooWeakForItsSpeed()
{
    const quenlar::test::WeakPass weak = quenlar::test::weakPass();
    const std::vector<std::string> &keyed = weak.keyed;
    QVERIFY(quenlar::cwsynth::writeWav(
        path("weak.wav").toStdString(), quenlar::cwsynth::synthesize(weak.spec, keyed), weak.spec));
    const Run alone = decode({path("weak.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("weak.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    int characters = 0;
    for (const std::string &k : keyed)
        characters += int(k.size());
    const int before = wrongIn(alone.out, keyed), after = wrongIn(combined.out, keyed);
    QVERIFY2(before > characters / 2 && after * 10 <= characters
            && combined.out.trimmed().split('\n').size() == qsizetype(keyed.size()),
        qPrintable(QStringLiteral("%1 -> %2 of %3\n").arg(before).arg(after).arg(characters) + describe(alone)
            + describe(combined)));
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
    // More files than cores, decoded side by side: printed and told in the
    // order given, the long one first though it ends last.
    QTest::newRow("several files side by side")
        << QStringList{"{pass.wav}", "{one.wav}", "{missing.wav}", "{stereo48.wav}", "{cut.wav}", "{one.wav}"} << 1
        << "{sample}\n{other}\n{sample}\n{sample}\n{sample}\n"
        << "{missing.wav}: there is no such";
    QTest::newRow("a file named like an option") << QStringList{"--", "--format"} << 1 << ""
                                                 << "quenlar-decode: --format: there is no such file";
    QTest::newRow("--combine with --udp") << QStringList{"--combine", "--udp", "7355"} << 2 << ""
                                          << "--combine reads the frames of files";
    QTest::newRow("--udp with a file") << QStringList{"--udp", "7355", "{pass.wav}"} << 2 << ""
                                       << "--udp listens for audio; it takes no file";
    QTest::newRow("--udp without its value") << QStringList{"--udp"} << 2 << ""
                                             << "--udp needs a port to listen on";
    QTest::newRow("--udp port out of range") << QStringList{"--udp", "70000"} << 2 << ""
                                             << "port 70000 is out of range";
    QTest::newRow("--udp port no number") << QStringList{"--udp=127.0.0.1:gqrx"} << 2 << ""
                                          << "'gqrx' is no port";
    QTest::newRow("--udp address without port") << QStringList{"--udp", "127.0.0.1:"} << 2 << ""
                                                << "'' is no port";
    QTest::newRow("--raw rate too low") << QStringList{"--raw", "4000", "{pass.raw}"} << 2 << ""
                                        << "--raw takes a sample rate in Hz from 8000 to 96000, not '4000'";
    QTest::newRow("--raw rate too high") << QStringList{"--raw=96001", "{pass.raw}"} << 2 << ""
                                         << "not '96001'";
    QTest::newRow("--raw rate no number") << QStringList{"--raw", "24k", "{pass.raw}"} << 2 << ""
                                          << "not '24k'";
    QTest::newRow("--raw without its value") << QStringList{"{pass.raw}", "--raw"} << 2 << ""
                                             << "--raw needs a sample rate";
    QTest::newRow("standard input twice") << QStringList{"-", "-"} << 2 << ""
                                          << "standard input ('-') named more than once";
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

void DecodeCliTest::pipedInput_data()
{
    QTest::addColumn<QStringList>("sox"); // a sox child's arguments, piped in; none: no sox
    QTest::addColumn<QString>("input");   // a file as standard input
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("WAV on standard input from its file") << QStringList{} << "{pass.wav}" << QStringList{"-"};
    QTest::newRow("WAV from sox through a pipe")
        << QStringList{"{pass.wav}", "-t", "wav", "-"} << "" << QStringList{"-"};
    QTest::newRow("raw 24,000 Hz from sox through a pipe") << QStringList{"{pass.wav}", "-t", "raw", "-e", "signed",
        "-b", "16", "-c", "1", "-r", "24000", "-"} << "" << QStringList{"--raw", "24000", "-"};
    QTest::newRow("raw 8,000 Hz file, half a sample at its end")
        << QStringList{} << "" << QStringList{"--raw", "8000", "{pass.raw}"};
    QTest::newRow("raw file on standard input") << QStringList{} << "{pass.raw}" << QStringList{"--raw=8000", "-"};
}

// Audio from another program or a file without a header gives the frames
// that decoding the WAV file gives.
void DecodeCliTest::pipedInput()
{
    QFETCH(QStringList, sox);
    QFETCH(QString, input);
    QFETCH(QStringList, arguments);
    for (QString &a : sox)
        a = expand(a);
    for (QString &a : arguments)
        a = expand(a);

    QProcess source;
    QProcess decoder;
    if (!sox.isEmpty()) {
        source.setStandardOutputProcess(&decoder);
        source.start(QStringLiteral("sox"), sox);
        QVERIFY2(source.waitForStarted(), qPrintable("sox (scripts/setup installs it): " + source.errorString()));
    }
    if (!input.isEmpty())
        decoder.setStandardInputFile(expand(input));
    decoder.start(QStringLiteral(QUENLAR_DECODE), arguments);
    QVERIFY2(decoder.waitForStarted(), qPrintable(decoder.errorString()));
    if (!sox.isEmpty()) {
        QVERIFY(source.waitForFinished(300000));
        QVERIFY2(source.exitCode() == 0, source.readAllStandardError().constData());
    }
    QVERIFY(decoder.waitForFinished(300000));
    const QByteArray out = decoder.readAllStandardOutput();
    const QString err = QString::fromUtf8(decoder.readAllStandardError());
    QVERIFY2(decoder.exitStatus() == QProcess::NormalExit && decoder.exitCode() == 0,
        qPrintable(QString::number(decoder.exitCode()) + "\n" + err));
    QCOMPARE(QString::fromUtf8(out), expand(QStringLiteral("{sample}\n{other}\n")));
    QCOMPARE(out, decode({path("pass.wav")}).out);
    QCOMPARE(err, QString());
}

// Standard input is "-" in JSON and "standard input" where people read it.
void DecodeCliTest::standardInputIsNamed()
{
    const auto fromStandardInput = [](const QStringList &arguments, const QString &file) {
        QProcess process;
        process.setStandardInputFile(file);
        process.start(QStringLiteral(QUENLAR_DECODE), arguments);
        Run run;
        if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit)
            run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    };

    const Run telemetryRun = fromStandardInput({"--format", "telemetry", "-"}, path("pass.wav"));
    QVERIFY2(telemetryRun.status == 0, qPrintable(describe(telemetryRun)));
    const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(telemetryRun.out);
    QCOMPARE(records.size(), size_t(2));
    for (const telemetry::TelemetryRecord &r : records)
        QVERIFY2(QRegularExpression(QStringLiteral("^standard input at [0-9]+:[0-9]{2}\\.[0-9]$"))
                     .match(r.header)
                     .hasMatch(),
            qPrintable(r.header));

    const Run json = fromStandardInput({"--format", "json", "-"}, path("pass.wav"));
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonObject file = QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject();
    QCOMPARE(file.value("file").toString(), QStringLiteral("-"));
    QCOMPARE(file.value("frames").toArray().size(), 2);

    const Run notAudio = fromStandardInput({"-"}, path("notes.txt"));
    QCOMPARE(notAudio.status, 1);
    QVERIFY2(notAudio.err.startsWith(QLatin1String("quenlar-decode: standard input: not an audio file")),
        qPrintable(notAudio.err));
}

void DecodeCliTest::udpAudio_data()
{
    QTest::addColumn<int>("rate"); // 0: the program's default, 48,000 Hz
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("live"); // the first frame is printed before the rest is sent
    QTest::newRow("48,000 Hz, each line as its frame is heard") << 0 << "lines" << true;
    QTest::newRow("raw 8,000 Hz, telemetry records with clock times") << 8000 << "telemetry" << false;
    QTest::newRow("raw 8,000 Hz, JSON with clock times") << 8000 << "json" << false;
}

// A recording sent as an SDR program sends it, with a few datagrams lost,
// a few swapped and one of odd length, all away from the frames: both
// frames come out, and Ctrl-C ends the program well.
void DecodeCliTest::udpAudio()
{
    QFETCH(int, rate);
    QFETCH(QString, format);
    QFETCH(bool, live);
    const int sampleRate = rate > 0 ? rate : 48000;
    const QByteArray &audio = rate > 0 ? passRaw : pass48Raw;
    const auto &placements = rate > 0 ? passPlacements : pass48Placements;
    const quenlar::cwsynth::Placement frames[2] = {placements[0], placements[2]};
    const double audioSeconds = double(audio.size()) / 2 / sampleRate;

    Listener listener;
    QStringList arguments{QStringLiteral("--format"), format};
    if (rate > 0)
        arguments << QStringLiteral("--raw") << QString::number(rate);
    QString why;
    QVERIFY2(listener.start(arguments, why), qPrintable(why));

    PacedSender sender(listener.port, sampleRate, 10);
    const int count = int((audio.size() + PacedSender::DatagramBytes - 1) / PacedSender::DatagramBytes);
    const auto indexAt = [&](double seconds) { return int(seconds * sampleRate * 2 / PacedSender::DatagramBytes); };
    // Datagrams i and i + 1 lie half a second or more from either frame.
    const auto quiet = [&](int i) {
        const double from = sender.secondsAt(i), to = sender.secondsAt(i + 2);
        return std::all_of(std::begin(frames), std::end(frames),
            [&](const auto &f) { return to < f.start - 0.5 || from > f.end + 0.5; });
    };
    const QList<int> lost{indexAt(0.1), indexAt(frames[0].end + 1.0), indexAt(frames[1].end + 0.7)};
    const QList<int> swapped{indexAt(0.3), indexAt(frames[0].end + 1.6), indexAt(placements[1].start + 1.0)};
    const int odd = indexAt(0.6);
    for (int i : lost + swapped + QList<int>{odd})
        QVERIFY2(quiet(i), qPrintable(QStringLiteral("datagram %1 is near a frame").arg(i)));
    const qint64 begun = QDateTime::currentMSecsSinceEpoch();
    // Live: the first frame's line comes out while the second frame is still
    // being sent, long before the audio ends (the decoder decides on a frame
    // some seconds of audio after its end).
    bool printedWhileSending = false;
    for (int i = 0; i < count; ++i) {
        // Before the second frame ends, the decoder has had all of the
        // first and the seconds after it that it decides on: its line is
        // waited for, however slowly this build decodes.
        if (live && !printedWhileSending && sender.secondsAt(i + 1) >= frames[1].end) {
            const QDeadlineTimer deadline(60000);
            while (!(printedWhileSending = listener.poll().contains(SampleLine.toUtf8())) && !deadline.hasExpired()
                && listener.process.state() == QProcess::Running)
                listener.process.waitForReadyRead(100);
        }
        const int which = swapped.contains(i) ? i + 1 : swapped.contains(i - 1) ? i - 1 : i;
        QByteArray datagram = audio.mid(qsizetype(which) * PacedSender::DatagramBytes, PacedSender::DatagramBytes);
        if (i == odd)
            datagram.append('\x55'); // half a sample, left out
        if (!lost.contains(i))
            QVERIFY2(sender.send(datagram, sender.secondsAt(i)), std::strerror(errno));
        if (live && !printedWhileSending && sender.secondsAt(i + 1) < frames[1].end)
            printedWhileSending = listener.poll().contains(SampleLine.toUtf8());
    }
    if (live) {
        QVERIFY2(printedWhileSending, qPrintable("the first frame was not printed as it came:\n" + listener.out));
        // The sender has stopped: the time without audio is silence, and the
        // last frame comes out without a stop.
        const QDeadlineTimer deadline(60000);
        while (!listener.poll().contains(otherLine.toUtf8()) && !deadline.hasExpired()
            && listener.process.state() == QProcess::Running)
            listener.process.waitForReadyRead(100);
        QVERIFY2(listener.out.contains(otherLine.toUtf8()),
            qPrintable("the last frame waited for the stop:\n" + listener.out));
    }
    QCOMPARE(listener.interrupt(), 0);
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    const QString name = QStringLiteral("UDP 127.0.0.1:%1").arg(listener.port);
    QVERIFY2(listener.err.startsWith(QStringLiteral("quenlar-decode: listening for UDP audio on 127.0.0.1:%1 at %2 Hz")
                                         .arg(listener.port)
                                         .arg(sampleRate))
            && listener.err.count(QLatin1Char('\n')) == 1,
        qPrintable(listener.err));

    // A frame's clock time: when it was heard less how long ago in the audio
    // it began, so no earlier than its place in the audio sent from the
    // start allows and no later than the end.
    const auto checkClock = [&](qint64 ms, const quenlar::cwsynth::Placement &f) {
        const qint64 earliest = begun + qint64((f.start - audioSeconds) * 1000) - 1000;
        QVERIFY2(ms >= earliest && ms <= ended + 1000,
            qPrintable(QStringLiteral("%1 not within %2 to %3").arg(isoUtc(ms), isoUtc(earliest), isoUtc(ended))));
    };
    const QString lines[2] = {SampleLine, otherLine};
    if (format == QLatin1String("lines")) {
        QCOMPARE(QString::fromUtf8(listener.out), SampleLine + "\n" + otherLine + "\n");
    } else if (format == QLatin1String("telemetry")) {
        const std::vector<telemetry::TelemetryRecord> records = telemetry::parseRecords(listener.out);
        QCOMPARE(records.size(), size_t(2));
        for (int i = 0; i < 2; ++i) {
            const telemetry::TelemetryRecord &r = records[size_t(i)];
            QCOMPARE(r.spacecraft, lines[i].left(4));
            QVERIFY2(r.header.contains(" " + name + " at "), qPrintable(r.header));
            const telemetry::FrameTime time = telemetry::headerTime(r.header.toUtf8());
            QCOMPARE(time.kind, telemetry::FrameTime::Clock);
            checkClock(time.ms, frames[i]);
        }
    } else {
        QJsonParseError error;
        const QJsonObject file =
            QJsonDocument::fromJson(listener.out, &error).object().value("files").toArray().at(0).toObject();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + listener.out));
        QCOMPARE(file.value("file").toString(), name);
        QCOMPARE(file.value("sampleRate").toInt(), sampleRate);
        QVERIFY(file.value("recordingStart").isString());
        QStringList whole;
        for (const QJsonValue &value : file.value("frames").toArray()) {
            const QJsonObject frame = value.toObject();
            if (frame.value("partial").toBool())
                continue;
            const QDateTime utc = QDateTime::fromString(frame.value("utc").toString(), Qt::ISODateWithMs);
            QVERIFY2(utc.isValid() && utc.timeSpec() == Qt::UTC, qPrintable(frame.value("utc").toString()));
            whole << frame.value("text").toString();
            if (whole.size() <= 2)
                checkClock(utc.toMSecsSinceEpoch(), frames[whole.size() - 1]);
        }
        QCOMPARE(whole, QStringList({SampleLine, otherLine}));
    }
}

// A second program on the port says so and ends; the first listens on.
void DecodeCliTest::udpPortInUse()
{
    Listener first;
    QString why;
    QVERIFY2(first.start({}, why), qPrintable(why));
    for (const QString &where : {QStringLiteral("127.0.0.1:%1"), QStringLiteral("%1")}) {
        const Run second = decode({QStringLiteral("--udp"), where.arg(first.port)});
        QVERIFY2(second.status == 1, qPrintable(describe(second)));
        QCOMPARE(second.out, QByteArray());
        QCOMPARE(second.err,
            QStringLiteral("quenlar-decode: cannot listen for UDP audio: port %1 is in use by another program\n")
                .arg(first.port));
    }
    QCOMPARE(first.process.state(), QProcess::Running);
    QCOMPARE(first.interrupt(), 0);
    QCOMPARE(first.out, QByteArray()); // nothing heard, nothing pending
}

void DecodeCliTest::clockTimesFromNames_data()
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

// A recording's start in its name gives each frame its clock time: local in
// the telemetry header, which the program's reader takes back, UTC in JSON.
void DecodeCliTest::clockTimesFromNames()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, start);
    const QString file = path(name);
    if (!QFile::exists(file))
        QVERIFY(QFile::copy(path("pass.wav"), file));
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
        const qint64 offset = qRound64(secondsOf(m.captured(2)) * 10) * 100;
        QVERIFY2(qAbs(offset - passPlacements[size_t(2 * i)].start * 1000) < 300, qPrintable(text));
        const telemetry::FrameTime time = telemetry::headerTime(text.toUtf8());
        if (!start.isValid()) {
            QCOMPARE(m.captured(1), name);
            QCOMPARE(time.kind, telemetry::FrameTime::Recording);
            continue;
        }
        const qint64 clock = startMs + offset;
        const QString local = QDateTime::fromMSecsSinceEpoch(clock, Qt::LocalTime)
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                  .left(21);
        QCOMPARE(m.captured(1), local + " " + name);
        QCOMPARE(time.kind, telemetry::FrameTime::Clock);
        QCOMPARE(time.ms, clock);
    }

    const Run json = decode({QStringLiteral("--format"), QStringLiteral("json"), file});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonObject object = QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject();
    QCOMPARE(object.value("file").toString(), file);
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
        QVERIFY2(utc.endsWith(QLatin1Char('Z')) && qAbs(ms - (startMs + frame.value("start").toDouble() * 1000)) <= 51,
            qPrintable(utc + " for a frame at " + QString::number(frame.value("start").toDouble())));
        QCOMPARE(utc, isoUtc(ms));
    }
}

// --log adds the frames decoded to the frame log, once; a log that is not
// ours is left as it is, told, and the frames are printed all the same.
void DecodeCliTest::logsWhatItDecodes()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    for (int again = 0; again < 2; ++again) {
        const Run run = decode({"--log", path("pass.wav")});
        QVERIFY2(run.status == 0, qPrintable(describe(run)));
        QCOMPARE(queryLog(log, "SELECT kind, source, frame FROM frames ORDER BY id"),
            (QStringList{"decoded|pass.wav|" + SampleLine, "decoded|pass.wav|" + otherLine}));
    }
    // Another recording of the same frame is another source.
    const Run json = decode({"--log", "--format", "json", path("stereo48.wav"), path("pass.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    QCOMPARE(queryLog(log, "SELECT COUNT(*) FROM frames"), QStringList{"3"});
    QCOMPARE(queryLog(log, "SELECT recording_time > 0 AND tone_hz > 600 AND wpm > 20 FROM frames WHERE id = 3"),
        QStringList{"1"});

    const QString otherHome = path(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherHome + QStringLiteral("/quenlar")));
    QFile notLog(otherHome + QStringLiteral("/quenlar/frames.sqlite"));
    QVERIFY(notLog.open(QIODevice::WriteOnly));
    notLog.write("frames by hand\n");
    notLog.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome));
    const Run refused = decode({"--log", path("pass.wav")});
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(refused.status, 1);
    QCOMPARE(QString::fromUtf8(refused.out), SampleLine + "\n" + otherLine + "\n");
    QCOMPARE(refused.err,
        QStringLiteral("quenlar-decode: frames are not logged: %1 is damaged (file is not a "
                       "database); the log is left as it is\n")
            .arg(notLog.fileName()));
    QVERIFY(notLog.open(QIODevice::ReadOnly));
    QCOMPARE(notLog.readAll(), QByteArray("frames by hand\n"));
}

// A first write cut short, by `touch` of the log's path or by a kill at any
// point of the first run's file I/O: the next run logs every frame and ends
// well.
void DecodeCliTest::aLogCutShortIsANewLog()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("cut short"));
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/quenlar")));
    QFile touched(log);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const Run after = decode({"--log", path("one.wav")}, QString(), environment);
    QVERIFY2(after.status == 0 && after.err.isEmpty(), qPrintable(describe(after)));
    QCOMPARE(queryLog(log, "SELECT frame FROM frames"), QStringList{SampleLine});

    const QString countFile = path(QStringLiteral("points"));
    QDir(home).removeRecursively();
    QProcessEnvironment counting = quenlar::test::crashEnvironment(0, countFile);
    counting.insert(QStringLiteral("XDG_DATA_HOME"), home);
    QCOMPARE(decode({"--log", path("one.wav")}, QString(), counting).status, 0);
    QFile counted(countFile);
    QVERIFY(counted.open(QIODevice::ReadOnly));
    const long points = counted.readAll().trimmed().toLong();
    QVERIFY(points > 10);
    // Every third point: the log's own tests kill its writers at every one.
    for (long at = 1; at <= points; at += 3) {
        const QByteArray where = "killed at point " + QByteArray::number(at) + " of " + QByteArray::number(points);
        QDir(home).removeRecursively();
        QProcessEnvironment crashing = quenlar::test::crashEnvironment(at, countFile);
        crashing.insert(QStringLiteral("XDG_DATA_HOME"), home);
        const Run killed = decode({"--log", path("one.wav")}, QString(), crashing);
        QVERIFY2(killed.status == -1, where + ": " + describe(killed).toUtf8());
        const Run next = decode({"--log", path("one.wav")}, QString(), environment);
        QVERIFY2(next.status == 0 && next.err.isEmpty(), where + ": " + describe(next).toUtf8());
        QVERIFY2(queryLog(log, "SELECT frame FROM frames") == QStringList{SampleLine}, where.constData());
        QVERIFY2(queryLog(log, "PRAGMA integrity_check") == QStringList{"ok"}, where.constData());
    }
}

// The log's folder on a small disk that fills up, then turns read-only:
// told once each time, the frames printed all the same and those logged
// before still there; once the disk has room, the next run logs its frames.
void DecodeCliTest::aFullDiskOrReadOnlyFolderIsToldAndLoggingGoesOn()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("small disk"));
    quenlar::test::SmallDisk disk(home, 512);
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(disk.error()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    const QString both = SampleLine + "\n" + otherLine + "\n";
    const Run first = decode({"--log", path("pass.wav")}, QString(), environment);
    QVERIFY2(first.status == 0, qPrintable(describe(first)));

    QVERIFY(disk.fill());
    const Run full = decode({"--log", path("stereo48.wav"), path("pass.wav")}, QString(), environment);
    QCOMPARE(full.status, 1);
    QCOMPARE(QString::fromUtf8(full.out), SampleLine + "\n" + both);
    QVERIFY2(full.err.startsWith("quenlar-decode: frames are not logged for now: ") && full.err.count('\n') == 1
            && (full.err.contains("database or disk is full") || full.err.contains("No space left on device"))
            && full.err.endsWith("; they are logged once it can be written\n"),
        qPrintable(full.err));
    // Readable as the Frame Log window reads it.
    QCOMPARE(quenlar::framelog::FrameLog(log.toStdString(), quenlar::framelog::FrameLog::ReadOnly).count(), 2LL);

    QVERIFY(disk.makeRoom());
    QCOMPARE(queryLog(log, "SELECT COUNT(*) FROM frames"), QStringList{"2"});
    QCOMPARE(queryLog(log, "PRAGMA integrity_check"), QStringList{"ok"});
    QVERIFY(disk.setReadOnly(true));
    const Run readOnly = decode({"--log", path("stereo48.wav")}, QString(), environment);
    QCOMPARE(readOnly.status, 1);
    QCOMPARE(QString::fromUtf8(readOnly.out), SampleLine + "\n");
    QCOMPARE(readOnly.err,
        "quenlar-decode: frames are not logged for now: cannot write to the folder " + home
            + "/quenlar: Read-only file system; they are logged once it can be written\n");

    QVERIFY(disk.setReadOnly(false));
    for (int again = 0; again < 2; ++again) {
        const Run room = decode({"--log", path("stereo48.wav"), path("pass.wav")}, QString(), environment);
        QVERIFY2(room.status == 0 && room.err.isEmpty(), qPrintable(describe(room)));
    }
    QCOMPARE(queryLog(log, "SELECT source, COUNT(*) FROM frames GROUP BY source ORDER BY source"),
        (QStringList{"pass.wav|2", "stereo48.wav|1"}));
}

// The log owned by another user, in a folder this one may write: told
// once, the frames printed, the file as it was.
void DecodeCliTest::aLogOfAnotherUserIsToldAndLeftAlone()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("runs the program as another user: needs root and setpriv");
    const QString home = path(QStringLiteral("another user"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/quenlar")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    QCOMPARE(decode({"--log", path("one.wav")}, QString(), environment).status, 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The recordings readable, the log's folder writable by all, the log by its owner alone.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), all));
    QVERIFY(QFile::setPermissions(home, all));
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/quenlar"), all | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(path("pass.wav"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QProcess nobody;
    nobody.setProcessEnvironment(environment);
    nobody.start(setpriv,
        {"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(QUENLAR_DECODE), "--log",
            path("pass.wav")});
    QVERIFY(nobody.waitForFinished(120000));
    const QString err = QString::fromUtf8(nobody.readAllStandardError());
    QCOMPARE(nobody.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(nobody.readAllStandardOutput()), SampleLine + "\n" + otherLine + "\n");
    QCOMPARE(err,
        "quenlar-decode: frames are not logged for now: cannot write to " + log
            + ": Permission denied; they are logged once it can be written\n");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(DecodeCliTest)
#include "tst_decode_cli.moc"
