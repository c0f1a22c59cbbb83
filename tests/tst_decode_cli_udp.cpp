// quenlar-decode listening for audio sent to it over UDP on loopback, as
// SDR programs send it.

#include "DecodeCli.h"
#include "FrameTime.h"
#include "TelemetryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

using namespace quenlar::test;

namespace {

// quenlar-decode listening for UDP audio on loopback, its output gathered
// as it comes.
class Listener {
public:
    // Starts it on a free port with `arguments` after "--udp " and `where`
    // with the port for %1 ("127.0.0.1:%1");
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
        process.start(
            QStringLiteral(QUENLAR_DECODE), QStringList{QStringLiteral("--udp"), where.arg(port)} + arguments);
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
    QString where = QStringLiteral("127.0.0.1:%1");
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
// at `speed` times real time at most (0: as fast as the receiver takes it),
// and never further ahead of the receiver than it can hold: a slow build
// decodes slower than that pace, and a datagram the receiver's buffer has
// no room for is lost.
class PacedSender {
public:
    PacedSender(int port, int sampleRate, double speed, in_addr to = in_addr{htonl(INADDR_LOOPBACK)})
        : m_port(port)
        , m_socket(port, to)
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
        if (m_speed > 0)
            std::this_thread::sleep_until(m_begun
                + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(audioSeconds / m_speed)));
        const QDeadlineTimer deadline(60000);
        while (!quenlar::test::receiverKeepsUp(m_port) && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_socket.send(bytes);
    }

    // Until the receiver has taken every datagram sent; false when it has
    // not within a minute.
    bool drain() const
    {
        const QDeadlineTimer deadline(60000);
        while (quenlar::test::receiveQueueBytes(m_port) > 0)
            if (deadline.hasExpired())
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }

private:
    int m_port;
    quenlar::test::UdpSender m_socket;
    int m_rate;
    double m_speed;
    std::chrono::steady_clock::time_point m_begun;
};

} // namespace

class DecodeCliUdpTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    void initTestCase() { make(); }
    void udpAudio_data();
    void udpAudio();
    void udpPortInUse();
    void whoMaySend_data();
    void whoMaySend();
};

void DecodeCliUdpTest::udpAudio_data()
{
    QTest::addColumn<int>("rate"); // 0: the program's default, 48,000 Hz
    QTest::addColumn<QString>("format");
    // The first frame is printed before the rest is sent: sent at ten times
    // real time. The others are sent as fast as the program takes them.
    QTest::addColumn<bool>("live");
    QTest::newRow("48,000 Hz, each line as its frame is heard") << 0 << "lines" << true;
    QTest::newRow("raw 8,000 Hz, telemetry records with clock times") << 8000 << "telemetry" << false;
    QTest::newRow("raw 8,000 Hz, JSON with clock times") << 8000 << "json" << false;
}

// A recording sent as an SDR program sends it, with a few datagrams lost,
// a few swapped and one of odd length, all away from the frames: both
// frames come out, and Ctrl-C ends the program well.
void DecodeCliUdpTest::udpAudio()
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

    PacedSender sender(listener.port, sampleRate, live ? 10 : 0);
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
    // Ctrl-C once the program has taken all that was sent.
    QVERIFY2(sender.drain(), "the program did not take what was sent");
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
void DecodeCliUdpTest::udpPortInUse()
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

void DecodeCliUdpTest::whoMaySend_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("fromOtherAddresses");
    QTest::newRow("a port alone: the loopback") << "%1" << false;
    QTest::newRow("0.0.0.0: every address") << "0.0.0.0:%1" << true;
}

// The pass sent to another address of this machine, then to 127.0.0.1: a
// port alone takes only the second, 0.0.0.0 both. A datagram to an address
// no socket is bound on is dropped as it is sent, so what is printed tells.
void DecodeCliUdpTest::whoMaySend()
{
    QFETCH(QString, where);
    QFETCH(bool, fromOtherAddresses);
    Listener listener;
    listener.where = where;
    QString why;
    QVERIFY2(listener.start({QStringLiteral("--raw"), QStringLiteral("8000")}, why), qPrintable(why));
    const QString bound =
        (fromOtherAddresses ? QStringLiteral("0.0.0.0:%1") : QStringLiteral("127.0.0.1:%1")).arg(listener.port);
    QVERIFY2(listener.err.startsWith("quenlar-decode: listening for UDP audio on " + bound + " at 8000 Hz, "
                 + (fromOtherAddresses ? "sent from other machines too" : "sent from this machine only")),
        qPrintable(listener.err));

    const std::optional<in_addr> other = otherAddressOfThisMachine();
    const auto sendPass = [&](in_addr to) {
        PacedSender sender(listener.port, 8000, 0, to);
        for (qsizetype at = 0; at < passRaw.size(); at += PacedSender::DatagramBytes)
            if (!sender.send(passRaw.mid(at, PacedSender::DatagramBytes), 0))
                return false;
        return sender.drain();
    };
    if (other)
        QVERIFY(sendPass(*other));
    QVERIFY(sendPass(in_addr{htonl(INADDR_LOOPBACK)}));
    QCOMPARE(listener.interrupt(), 0);
    const QString pass = SampleLine + "\n" + otherLine + "\n";
    QCOMPARE(QString::fromUtf8(listener.out), other && fromOtherAddresses ? pass + pass : pass);
    if (!other)
        QSKIP("this machine has no address but the loopback's: only 127.0.0.1 was sent to");
}

QTEST_GUILESS_MAIN(DecodeCliUdpTest)
#include "tst_decode_cli_udp.moc"
