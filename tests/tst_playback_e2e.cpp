// The recording played through the real audio path into a sound server's
// null sink, recorded from its monitor, and the Morse keying found in what
// was captured. scripts/test starts the server and sets QUENLAR_E2E=1.
#include "Fixture.h"

#include "DataSampUnit2.h"
#include "MediaPlayerBar.h"
#include "ProcessExit.h"
#include "WindowList.h"

#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <sndfile.h>

#include <cmath>

using namespace quenlar;
using namespace quenlar::test;

namespace {

constexpr double ToneHz = 700.0;
constexpr double WindowSeconds = 0.01;

bool soundServerRuns()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

// Energy of the tone's band in consecutive windows (Goertzel), channels mixed.
QList<double> toneEnergy(const QString &fileName, double hz, int *windowsPerSecond)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> frames(size_t(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    const int window = int(info.samplerate * WindowSeconds);
    *windowsPerSecond = info.samplerate / window;
    const double coeff = 2 * std::cos(2 * M_PI * hz / info.samplerate);
    QList<double> energy;
    for (sf_count_t start = 0; start + window <= read; start += window) {
        double s1 = 0, s2 = 0;
        for (int i = 0; i < window; ++i) {
            double x = 0;
            for (int c = 0; c < info.channels; ++c)
                x += frames[size_t((start + i) * info.channels + c)];
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        energy.append(s1 * s1 + s2 * s2 - coeff * s1 * s2);
    }
    return energy;
}

struct Span {
    bool on;
    int windows;
};

// Keyed and silent spans, the silence before the first mark left out.
QList<Span> spans(const QList<double> &energy)
{
    const double peak = *std::max_element(energy.begin(), energy.end());
    QList<Span> result;
    for (double e : energy) {
        const bool on = e > peak * 0.1;
        if (result.isEmpty() && !on)
            continue;
        if (!result.isEmpty() && result.back().on == on)
            ++result.back().windows;
        else
            result.append({on, 1});
    }
    return result;
}

} // namespace

class PlaybackE2eTest : public QObject {
    Q_OBJECT
private slots:
    void recordingIsHeardAsMorse();
    void endOfPlaybackReturnsToStopped();
};

void PlaybackE2eTest::recordingIsHeardAsMorse()
{
    const bool required = qEnvironmentVariableIntValue("QUENLAR_E2E") == 1;
    if (!soundServerRuns()) {
        if (required)
            QFAIL("QUENLAR_E2E=1 but no sound server answers (pactl info failed)");
        QSKIP("no sound server; scripts/test starts one");
    }

    Fixture f(Fixture::LedPictures | Fixture::Recording);
    const QString captured = f.path(QStringLiteral("captured.wav"));
    QProcess recorder;
    recorder.start(QStringLiteral("parecord"),
        {QStringLiteral("--latency-msec=50"), QStringLiteral("-d"), QStringLiteral("qa.monitor"),
            QStringLiteral("--file-format=wav"), captured});
    QVERIFY2(recorder.waitForStarted(5000), qPrintable(recorder.errorString()));
    // The monitor's audio arrives only once its stream is up: wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(captured).size() > 8192, 10000);

    Form2->Button1Click();
    showWindow(Form2);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    auto *bar = Form2->findChild<MediaPlayerBar *>(QStringLiteral("MediaPlayer1"));
    QCOMPARE(bar->mode(), WaveAudio::Mode::Stopped);
    bar->button(MediaPlayerBar::btPlay)->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(bar->mode(), WaveAudio::Mode::Playing);

    // The window keeps handling events while the sound plays.
    QTest::qWait(3000);
    QCOMPARE(bar->mode(), WaveAudio::Mode::Playing);
    Form2->findChild<QPushButton *>(QStringLiteral("Button2"))->click(); // "Close"
    QCOMPARE(bar->mode(), WaveAudio::Mode::NotOpen);
    QTest::qWait(1000); // silence after Close is part of what is checked

    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));

    int perSecond = 0;
    const QList<double> energy = toneEnergy(captured, ToneHz, &perSecond);
    QVERIFY2(energy.size() > 3 * perSecond, "captured too little audio");
    const QList<Span> keyed = spans(energy);
    QVERIFY2(keyed.size() >= 12, "no keying found at 700 Hz");

    // Dots and dashes are 48 and 144 ms long, the gaps inside a letter 48 ms
    // and between letters 144 ms: split both at 96 ms.
    const int split = int(0.096 * perSecond);
    QString heard;
    for (const Span &s : keyed) {
        if (s.on)
            heard += s.windows < split ? '.' : '-';
        else if (s.windows >= split)
            heard += ' ';
    }
    // "rs12" opens the frame: r = .-. and s = ... then 1 = .----
    QVERIFY2(heard.startsWith(QStringLiteral(".-. ... .---- ")), qPrintable(heard));

    // Close stopped the sound at once: the last second is silent, far below the tone.
    const double peak = *std::max_element(energy.begin(), energy.end());
    double tail = 0;
    for (qsizetype i = energy.size() - int(0.7 * perSecond); i < energy.size(); ++i)
        tail = std::max(tail, energy[i]);
    QVERIFY2(tail < peak * 0.01, qPrintable(QString("tone after Close: %1 of peak").arg(tail / peak)));
}

// A short recording played to its end: the bar returns to stopped by
// itself, and play starts it again from the beginning.
void PlaybackE2eTest::endOfPlaybackReturnsToStopped()
{
    const bool required = qEnvironmentVariableIntValue("QUENLAR_E2E") == 1;
    if (!soundServerRuns()) {
        if (required)
            QFAIL("QUENLAR_E2E=1 but no sound server answers (pactl info failed)");
        QSKIP("no sound server; scripts/test starts one");
    }
    Fixture f;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(f.path("RS12_230302cw.Wav")).constData(), SFM_WRITE, &info);
    QVERIFY(file);
    std::vector<short> tone(2 * 44100 * 4 / 10);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(8000 * std::sin(2 * M_PI * ToneHz * double(i / 2) / 44100));
    sf_writef_short(file, tone.data(), sf_count_t(tone.size() / 2));
    sf_close(file);

    Form2->Button1Click();
    auto *bar = Form2->findChild<MediaPlayerBar *>(QStringLiteral("MediaPlayer1"));
    for (int round = 0; round < 2; ++round) {
        bar->button(MediaPlayerBar::btPlay)->click();
        QCOMPARE(bar->mode(), WaveAudio::Mode::Playing);
        QTRY_COMPARE_WITH_TIMEOUT(bar->mode(), WaveAudio::Mode::Stopped, 5000);
        QCOMPARE(bar->device().positionFrames(), bar->device().lengthFrames());
        QVERIFY(bar->button(MediaPlayerBar::btPlay)->isEnabled());
    }
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

// Ends like the program does: Qt 6.4's PulseAudio engine can abort while the
// libraries unload, after every test has run.
int main(int argc, char *argv[])
{
    int result = 0;
    {
        QApplication application(argc, argv);
        PlaybackE2eTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    quenlar::endProcess(result);
}
#include "tst_playback_e2e.moc"
