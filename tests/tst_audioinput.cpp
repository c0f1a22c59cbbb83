// Listening to an audio input: the inputs offered, the default first; a
// capture that hears what plays into the sound server's null sink through
// the input remapped over its monitor, and a beacon frame decoded from it as
// it plays; and, with no input at all, one clear message. scripts/test starts
// the server with that input and sets QUENLAR_E2E=1.
#include "CwSynth.h"
#include "Decoder.h"
#include "Failure.h"
#include "FakePlatform.h"
#include "Platform.h"
#include "ProcessExit.h"
#include "ScriptedAudioInput.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

using namespace quenlar;
using namespace quenlar::test;

namespace {

constexpr double ToneHz = 700.0;

bool soundServerRuns()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

#define REQUIRE_SOUND_SERVER()                                                                                         \
    do {                                                                                                               \
        if (!soundServerRuns()) {                                                                                      \
            if (qEnvironmentVariableIntValue("QUENLAR_E2E") == 1)                                                      \
                QFAIL("QUENLAR_E2E=1 but no sound server answers (pactl info failed)");                                \
            QSKIP("no sound server; scripts/test starts one");                                                         \
        }                                                                                                              \
    } while (false)

// What pactl printed, or nothing when it failed.
std::optional<QString> pactl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Power of one frequency over a stretch of samples (Goertzel), per sample.
double powerAt(const std::vector<float> &x, double hz, int rate)
{
    const double coeff = 2 * std::cos(2 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = double(x.size());
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

// Everything an input delivered: its first channel, and the loudest level.
struct Capture {
    std::vector<float> first;
    double loudest = 0;
    int blocks = 0;
    QString failure;

    void attach(AudioInput &input)
    {
        const int channels = input.channels();
        input.samples = [this, &input, channels](const float *samples, std::size_t frames) {
            for (std::size_t i = 0; i < frames; ++i)
                first.push_back(samples[i * std::size_t(channels)]);
            loudest = std::max(loudest, input.level());
            ++blocks;
        };
        input.failed = [this](const QString &message) { failure = message; };
    }
    // The last `seconds` heard.
    std::vector<float> last(double seconds, int rate) const
    {
        const std::size_t n = std::min(first.size(), std::size_t(seconds * rate));
        return std::vector<float>(first.end() - std::ptrdiff_t(n), first.end());
    }
};

// Plays a file into the null sink; the player ends by itself.
class Player {
public:
    explicit Player(const QString &fileName)
    {
        m_process.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("qa"), fileName});
    }
    bool started() { return m_process.waitForStarted(5000); }
    ~Player()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

bool writeTone(const QString &path, double seconds)
{
    cwsynth::Spec spec;
    spec.sampleRate = 44100;
    spec.noise = false;
    cwsynth::Recording tone;
    tone.sampleRate = spec.sampleRate;
    for (int i = 0; i < int(seconds * spec.sampleRate); ++i)
        tone.samples.push_back(float(0.5 * std::sin(2 * M_PI * ToneHz * i / spec.sampleRate)));
    return cwsynth::writeWav(path.toStdString(), tone, spec);
}

// Run as a child with no sound server to reach: what the real platform
// offers and says.
int reportWithoutInputs()
{
    std::printf("inputs: %d\n", int(platform().audioInputs().size()));
    try {
        platform().openAudioInput(QString());
        std::printf("open: opened\n");
    } catch (const Failure &failure) {
        std::printf("open: %s\n", qPrintable(failure.message()));
    }
    return 0;
}

} // namespace

class AudioInputTest : public QObject {
    Q_OBJECT
private slots:
    void inputsListTheDefaultFirst();
    void noInputIsOneClearMessage();
    void noInputOnTheRealSystem();
    void levelIsTheLastBlocksRms();
    void testInputIsListed();
    void hearsWhatPlaysIntoTheSink_data();
    void hearsWhatPlaysIntoTheSink();
    void inputGoingAwayIsReported();
    void liveFrameIsDecoded();
};

void AudioInputTest::inputsListTheDefaultFirst()
{
    FakePlatform fake;
    fake.inputs = QList<AudioInputDevice>{
        {QStringLiteral("a"), QStringLiteral("Line In"), false},
        {QStringLiteral("b"), QStringLiteral("Microphone"), true},
        {QStringLiteral("c"), QStringLiteral("Headset"), false},
    };
    QStringList order;
    for (const AudioInputDevice &d : platform().audioInputs())
        order.append(d.id);
    QCOMPARE(order, (QStringList{"b", "a", "c"}));
}

void AudioInputTest::noInputIsOneClearMessage()
{
    FakePlatform fake;
    fake.inputs = QList<AudioInputDevice>{};
    QVERIFY(platform().audioInputs().isEmpty());
    try {
        platform().openAudioInput(QString());
        QFAIL("an input was opened where there is none");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), noAudioInputMessage());
    }
    QCOMPARE(fake.inputsOpened, QStringList{QString()});
    QVERIFY(fake.errors.isEmpty()); // the caller's entry point shows it, once
}

// The program itself, its sound server out of reach: no input listed, and
// the same message.
void AudioInputTest::noInputOnTheRealSystem()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-without-inputs")});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("inputs: 0\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("open: ") + noAudioInputMessage() + '\n'), qPrintable(out));
}

void AudioInputTest::levelIsTheLastBlocksRms()
{
    ScriptedAudioInput input(8000, 2);
    std::vector<double> levels;
    input.samples = [&](const float *, std::size_t) { levels.push_back(input.level()); };
    QCOMPARE(input.level(), 0.0);
    std::vector<float> block(2 * 800);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = float(0.5 * std::sin(2 * M_PI * ToneHz * double(i / 2) / 8000)); // whole cycles
    input.feed(block);
    input.feed(std::vector<float>(2 * 800, 0.0f));
    QCOMPARE(levels.size(), std::size_t(2));
    QVERIFY2(std::abs(levels[0] - 0.5 / std::sqrt(2.0)) < 1e-3, qPrintable(QString::number(levels[0])));
    QCOMPARE(levels[1], 0.0);
}

void AudioInputTest::testInputIsListed()
{
    REQUIRE_SOUND_SERVER();
    const QList<AudioInputDevice> inputs = platform().audioInputs();
    QVERIFY(!inputs.isEmpty());
    QCOMPARE(inputs.first().description, QStringLiteral("Test-Input"));
    QVERIFY(inputs.first().isDefault);
    for (qsizetype i = 1; i < inputs.size(); ++i)
        QVERIFY(!inputs[i].isDefault);
}

void AudioInputTest::hearsWhatPlaysIntoTheSink_data()
{
    QTest::addColumn<bool>("byName");
    QTest::newRow("default input") << false;
    QTest::newRow("chosen from the list") << true;
}

void AudioInputTest::hearsWhatPlaysIntoTheSink()
{
    QFETCH(bool, byName);
    REQUIRE_SOUND_SERVER();
    QString id;
    if (byName) {
        for (const AudioInputDevice &d : platform().audioInputs())
            if (d.description == QStringLiteral("Test-Input"))
                id = d.id;
        QVERIFY(!id.isEmpty());
    }
    std::unique_ptr<AudioInput> input = platform().openAudioInput(id);
    QVERIFY(input);
    QCOMPARE(input->description(), QStringLiteral("Test-Input"));
    const int rate = input->sampleRate();
    QVERIFY2(rate >= 8000 && rate <= 96000, qPrintable(QString::number(rate)));
    QVERIFY(input->channels() >= 1);
    Capture capture;
    capture.attach(*input);

    // Nothing plays yet: the input delivers silence, and says so.
    QTRY_VERIFY_WITH_TIMEOUT(capture.first.size() > std::size_t(rate / 2), 10000);
    QVERIFY2(capture.loudest < 0.01, qPrintable(QString::number(capture.loudest)));

    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeTone(tone, 3));
    Player player(tone);
    QVERIFY(player.started());
    // A tone of 0.5 peak is 0.35 RMS; the sink passes it at full volume.
    QTRY_VERIFY_WITH_TIMEOUT(capture.loudest > 0.2, 10000);
    const std::size_t toneFrom = capture.first.size();
    QTRY_VERIFY_WITH_TIMEOUT(capture.first.size() > toneFrom + std::size_t(0.6 * rate), 10000);
    const std::vector<float> heard = capture.last(0.1, rate);
    const double at = powerAt(heard, ToneHz, rate);
    const double beside = powerAt(heard, ToneHz * 1.5, rate);
    QVERIFY2(at > 0.01 && at > 100 * beside, qPrintable(QString("%1 at the tone, %2 beside").arg(at).arg(beside)));
    // At the rate the input reports: the tone's pitch from its rising zero
    // crossings over the last half second.
    const std::vector<float> pitch = capture.last(0.5, rate);
    int rising = 0, firstRise = -1, lastRise = -1;
    for (std::size_t i = 1; i < pitch.size(); ++i) {
        if (pitch[i - 1] < 0 && pitch[i] >= 0) {
            ++rising;
            lastRise = int(i);
            if (firstRise < 0)
                firstRise = int(i);
        }
    }
    QVERIFY(rising > 100);
    const double hz = (rising - 1) * double(rate) / (lastRise - firstRise);
    QVERIFY2(std::abs(hz - ToneHz) < 5, qPrintable(QString::number(hz)));
    QVERIFY(capture.failure.isEmpty());

    // Stopped, it calls back no more.
    input->stop();
    const int blocks = capture.blocks;
    QTest::qWait(300);
    QCOMPARE(capture.blocks, blocks);
}

// An input unplugged while listening: told once, and the capture ends.
void AudioInputTest::inputGoingAwayIsReported()
{
    REQUIRE_SOUND_SERVER();
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                     QStringLiteral("master=qa.monitor"), QStringLiteral("source_name=qa_gone"),
                                     QStringLiteral("source_properties=device.description=Unplugged-Input")})
                               .value_or(QString());
    QVERIFY2(!module.isEmpty(), "the second test input could not be made");
    auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), module}); });
    QString id;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const AudioInputDevice &d : platform().audioInputs())
                if (d.description == QStringLiteral("Unplugged-Input"))
                    id = d.id;
            return !id.isEmpty();
        }(),
        10000);
    std::unique_ptr<AudioInput> input = platform().openAudioInput(id);
    Capture capture;
    capture.attach(*input);
    QTRY_VERIFY_WITH_TIMEOUT(capture.blocks > 0, 10000);

    unload.dismiss();
    QVERIFY(pactl({QStringLiteral("unload-module"), module}));
    QTRY_VERIFY_WITH_TIMEOUT(!capture.failure.isEmpty(), 10000);
    QVERIFY2(capture.failure.contains(QStringLiteral("\"Unplugged-Input\"")), qPrintable(capture.failure));
    const int blocks = capture.blocks;
    QTest::qWait(300);
    QCOMPARE(capture.blocks, blocks);
}

// A beacon frame played into the sink is decoded from the default input as
// it arrives, without the input being ended first.
void AudioInputTest::liveFrameIsDecoded()
{
    REQUIRE_SOUND_SERVER();
    std::mt19937_64 random(14);
    const std::string frame = cwsynth::randomFrame(random, 12);
    cwsynth::Spec spec;
    spec.sampleRate = 22050;
    spec.wpm = 36;
    spec.snrDb = 20;
    spec.toneHz = 800;
    spec.leadSeconds = 1;
    spec.tailSeconds = 3;
    const cwsynth::Recording recording = cwsynth::synthesize(spec, {frame});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("beacon.wav"));
    QVERIFY(cwsynth::writeWav(file.toStdString(), recording, spec));

    std::unique_ptr<AudioInput> input = platform().openAudioInput(QString());
    std::vector<cw::Frame> frames;
    std::string text;
    cw::Events events;
    events.frame = [&](const cw::Frame &f) { frames.push_back(f); };
    events.text = [&](const cw::TextCharacter &c) { text += c.value; };
    cw::Decoder decoder(input->sampleRate(), input->channels(), events);
    input->samples = [&](const float *samples, std::size_t n) { decoder.process(samples, n); };
    QString failure;
    input->failed = [&](const QString &message) { failure = message; };

    Player player(file);
    QVERIFY(player.started());
    // The frame is told some seconds after it ends: the input goes on
    // delivering (silence once the player is done) while the test waits.
    QTRY_VERIFY_WITH_TIMEOUT(!frames.empty(), int(recording.seconds() * 1000) + 20000);
    input->stop();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(frames.size(), std::size_t(1));
    QVERIFY(!frames[0].partial);
    QCOMPARE(frames[0].spacecraft, 12);
    QCOMPARE(QString::fromStdString(frames[0].text()), QString::fromStdString(frame));
    // The characters came as they were keyed, most of them right even
    // before the frame could be placed.
    const QStringList groups = QString::fromStdString(frame).split(' ');
    const QString heard = QString::fromStdString(text);
    const auto found = std::count_if(groups.begin(), groups.end(), [&](const QString &g) { return heard.contains(g); });
    QVERIFY2(found >= groups.size() / 2, text.c_str());
}

// Ends like the program does: Qt 6.4's PulseAudio engine can abort while the
// libraries unload, after every test has run.
int main(int argc, char *argv[])
{
    int result = 0;
    {
        QApplication application(argc, argv);
        if (argc > 1 && qstrcmp(argv[1], "--report-without-inputs") == 0) {
            result = reportWithoutInputs();
        } else {
            AudioInputTest test;
            QTEST_SET_MAIN_SOURCE_PATH
            result = QTest::qExec(&test, argc, argv);
        }
    }
    std::fflush(stdout);
    quenlar::endProcess(result);
}

#include "tst_audioinput.moc"
