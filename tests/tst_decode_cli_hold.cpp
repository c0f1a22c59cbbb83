// quenlar-decode --tone and --wpm: the tone and the speed held, as the CW
// Decoder window's Hold holds them, on recordings that make_cw_test_recording
// keys; and --from and --to, the stretch of each file it holds to.

#include "DecodeCli.h"

using namespace quenlar::test;

namespace {

// A recording keyed by make_cw_test_recording with `options`, into `path`;
// the frames it keyed, or nothing when it failed.
std::vector<std::string> keyRecording(const QStringList &options, const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral(QUENLAR_MAKE_CW_TEST_RECORDING), options + QStringList{path});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    // "start end text" a line.
    std::vector<std::string> keyed;
    for (const QByteArray &line : tool.readAllStandardOutput().trimmed().split('\n'))
        keyed.push_back(line.split(' ').mid(2).join(' ').toStdString());
    return keyed;
}

} // namespace

class DecodeCliHoldTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    void initTestCase() { make(); }
    void aHeldToneAndSpeedReadWhatTheSearchCannot_data();
    void aHeldToneAndSpeedReadWhatTheSearchCannot();
    void whatIsHeldIsTheOnlyToneAndSpeed_data();
    void whatIsHeldIsTheOnlyToneAndSpeed();
    void aStretchOfEachFile();
};

void DecodeCliHoldTest::aHeldToneAndSpeedReadWhatTheSearchCannot_data()
{
    QTest::addColumn<QString>("seed");
    // A frame at 25 WPM on 700 Hz, 14 dB under the noise of a 3 kHz band:
    // too weak for the free search to find its tone and speed in.
    QTest::newRow("seed 2") << "2";
    QTest::newRow("seed 3") << "3";
}

void DecodeCliHoldTest::aHeldToneAndSpeedReadWhatTheSearchCannot()
{
    QFETCH(QString, seed);
    const QString weak = path("weak" + seed + ".wav");
    const std::vector<std::string> keyed =
        keyRecording({"--seed", seed, "--frames", "1", "--wpm", "25", "--tone", "700", "--snr", "-14"}, weak);
    QCOMPARE(keyed.size(), std::size_t(1));

    const Run searched = decode({weak});
    const Run held = decode({"--wpm", "25", "--tone", "700", weak});
    QVERIFY2(searched.status == 0, qPrintable(describe(searched)));
    QVERIFY2(held.status == 0 && held.err.isEmpty(), qPrintable(describe(held)));
    const int wrongFree = wrongIn(searched.out, keyed);
    const int wrongHeld = wrongIn(held.out, keyed);
    // Held, the frame is read, a few of its 88 characters amiss at most.
    QVERIFY2(wrongHeld <= 8, qPrintable(describe(held)));
    QVERIFY2(wrongFree > wrongHeld,
        qPrintable(
            QStringLiteral("free %1 wrong, held %2 wrong\n").arg(wrongFree).arg(wrongHeld) + describe(searched)));
    // What the free search found is told, nothing being printed.
    if (searched.out.isEmpty())
        QVERIFY2(
            searched.err.startsWith("quenlar-decode: " + weak + ": no frame found in 0:5"), qPrintable(searched.err));
}

void DecodeCliHoldTest::whatIsHeldIsTheOnlyToneAndSpeed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("found");
    // pass.wav is keyed at 25 WPM on 700 Hz, clean.
    QTest::newRow("its tone and speed") << QStringList{"--tone", "700", "--wpm", "25"} << true;
    QTest::newRow("its tone, as --tone=") << QStringList{"--tone=700.0"} << true;
    QTest::newRow("another tone") << QStringList{"--tone", "1500"} << false;
    QTest::newRow("another speed") << QStringList{"--wpm", "12"} << false;
    // A pass is looked for again at the speed its frames fit, unless held.
    QTest::newRow("another speed, as a pass") << QStringList{"--combine", "--wpm", "12"} << false;
    QTest::newRow("its speed, as a pass") << QStringList{"--combine", "--wpm", "25"} << true;
}

void DecodeCliHoldTest::whatIsHeldIsTheOnlyToneAndSpeed()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, found);
    const Run run = decode(arguments << path("pass.wav"));
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    if (found) {
        QCOMPARE(QString::fromUtf8(run.out), SampleLine + "\n" + otherLine + "\n");
        QCOMPARE(run.err, QString());
    } else {
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(path("pass.wav") + ": no frame found in"), qPrintable(describe(run)));
    }
}

// pass.wav's first frame, then a call, then its second: a stretch gives the
// frames within it, with their times in the whole recording.
void DecodeCliHoldTest::aStretchOfEachFile()
{
    const double between = (passPlacements[0].end + passPlacements[2].start) / 2;
    const QString cut = QString::number(between, 'f', 1);
    const Run first = decode({"--to", cut, path("pass.wav")});
    QVERIFY2(first.status == 0 && first.err.isEmpty(), qPrintable(describe(first)));
    QCOMPARE(QString::fromUtf8(first.out), SampleLine + "\n");

    // As M:SS, in the telemetry form: the header names the frame's time in
    // the recording, not in the stretch.
    const int whole = int(between);
    const QString asClock = QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    const Run second = decode({"--from", asClock, "--format", "telemetry", path("pass.wav")});
    QVERIFY2(second.status == 0 && second.err.isEmpty(), qPrintable(describe(second)));
    const QList<QByteArray> lines = second.out.split('\n');
    QVERIFY2(lines.size() > 2 && lines[1].trimmed() == otherLine.left(4).toUtf8(), second.out.constData());
    const QString header = QString::fromUtf8(lines[0]).trimmed();
    const double at = secondsOf(header.section(QStringLiteral(" at "), -1));
    QVERIFY2(std::abs(at - passPlacements[2].start) < 0.3, qPrintable(header));

    // A stretch with no frame says where it looked.
    const Run none = decode({"--from", "0:00.5", "--to", "1", path("pass.wav")});
    QVERIFY2(none.status == 0 && none.out.isEmpty(), qPrintable(describe(none)));
    QCOMPARE(none.err, "quenlar-decode: " + path("pass.wav") + ": no frame found from 0:00 to 0:01\n");
}

QTEST_GUILESS_MAIN(DecodeCliHoldTest)
#include "tst_decode_cli_hold.moc"
