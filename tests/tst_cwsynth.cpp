// The synthetic CW recordings the decoder is tested and measured on: their
// SNR is the one asked for, their keying has the standard timing, the same
// seed makes the same recording, the signal goes in the channel asked; and
// the scoring the benchmark's table rests on.
#include "CwSynth.h"
#include "DecoderScore.h"
#include "Morse.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <complex>

using Decodeds = std::vector<quenlar::cwscore::Decoded>;
Q_DECLARE_METATYPE(Decodeds)

namespace synth = quenlar::cwsynth;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Runs of equal "keyed" state (a sample not exactly zero) in a noise-free
// recording, from its first mark to its last.
std::vector<std::pair<bool, int>> runs(const std::vector<float> &samples, std::size_t from, std::size_t to)
{
    std::vector<std::pair<bool, int>> result;
    for (std::size_t i = from; i < to; ++i) {
        const bool on = samples[i] != 0.0f;
        if (result.empty() || result.back().first != on)
            result.emplace_back(on, 0);
        ++result.back().second;
    }
    while (!result.empty() && !result.back().first)
        result.pop_back();
    if (!result.empty() && !result.front().first)
        result.erase(result.begin());
    return result;
}

} // namespace

class TestCwSynth : public QObject {
    Q_OBJECT
private slots:
    void snrIsToneOverNoiseIn3kHz_data();
    void snrIsToneOverNoiseIn3kHz();
    void keyingHasStandardTiming_data();
    void keyingHasStandardTiming();
    void sameSeedSameRecording();
    void theSignalInTheChannelAsked_data();
    void theSignalInTheChannelAsked();
    void scoreCountsCharacterErrors_data();
    void scoreCountsCharacterErrors();
};

void TestCwSynth::snrIsToneOverNoiseIn3kHz_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("snr");
    QTest::newRow("8 kHz, +10 dB") << 8000 << 10.0;
    QTest::newRow("8 kHz, -12 dB") << 8000 << -12.0;
    QTest::newRow("22.05 kHz, 0 dB") << 22050 << 0.0;
    // Noise this strong would clip far beyond full scale at the default level.
    QTest::newRow("48 kHz, -15 dB") << 48000 << -15.0;
}

// A mark ten seconds long: the tone's power from its correlation with the
// known tone, the noise's from a noise-only recording of the same spec.
void TestCwSynth::snrIsToneOverNoiseIn3kHz()
{
    QFETCH(int, rate);
    QFETCH(double, snr);
    synth::Spec spec;
    spec.sampleRate = rate;
    spec.snrDb = snr;
    spec.toneHz = 1000;
    spec.wpm = quenlar::cw::wpmFromUnit(10.0 / 3); // a dash ("t") of ten seconds
    spec.seed = 7;
    const synth::Recording marked = synth::synthesize(spec, {"t"});
    QCOMPARE(marked.placements.size(), std::size_t(1));
    const auto from = std::size_t((marked.placements[0].start + 0.05) * rate);
    const auto to = std::size_t((marked.placements[0].end - 0.05) * rate);
    std::complex<double> sum;
    for (std::size_t i = from; i < to; ++i)
        sum += double(marked.samples[i]) * std::polar(1.0, -2 * Pi * spec.toneHz * double(i) / rate);
    const double amplitude = 2 * std::abs(sum) / double(to - from);
    const double tonePower = amplitude * amplitude / 2;

    spec.seed = 8;
    const synth::Recording noise = synth::noiseOnly(spec, 10);
    QCOMPARE(noise.seconds(), 10.0);
    double squares = 0;
    for (float s : noise.samples)
        squares += double(s) * s;
    const double noiseIn3k = squares / double(noise.samples.size()) * 3000 / (rate / 2.0);

    const double measured = 10 * std::log10(tonePower / noiseIn3k);
    QVERIFY2(std::abs(measured - snr) < 0.5, qPrintable(QString("measured %1 dB").arg(measured)));
}

void TestCwSynth::keyingHasStandardTiming_data()
{
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("jitter");
    QTest::newRow("20 WPM") << 20.0 << 0.0;
    QTest::newRow("12 WPM") << 12.0 << 0.0;
    QTest::newRow("35 WPM, jitter 10 %") << 35.0 << 0.1;
}

// "paris paris" is the standard word twice: 50 dot units with its word gap,
// 43 without. Every mark and gap lasts its units of the dot 1.2 s / WPM,
// within the jitter.
void TestCwSynth::keyingHasStandardTiming()
{
    QFETCH(double, wpm);
    QFETCH(double, jitter);
    synth::Spec spec;
    spec.noise = false;
    spec.wpm = wpm;
    spec.jitter = jitter;
    const synth::Recording recording = synth::synthesize(spec, {"paris paris", "e"});
    const double dot = quenlar::cw::unitFromWpm(wpm);
    const double rate = spec.sampleRate;
    QCOMPARE(recording.placements.size(), std::size_t(2));
    QCOMPARE(recording.placements[0].start, spec.leadSeconds);
    QCOMPARE(recording.placements[1].start - recording.placements[0].end, spec.pauseSeconds);

    // What the text must key: elements 1 apart, letters 3, words 7.
    std::vector<std::pair<bool, double>> expected;
    for (const char *word : {"paris", "paris"}) {
        if (!expected.empty())
            expected.back().second = 7;
        for (const char *c = word; *c; ++c) {
            for (const char *e = synth::morseOf(*c); *e; ++e) {
                expected.emplace_back(true, *e == '.' ? 1 : 3);
                expected.emplace_back(false, 1);
            }
            expected.back().second = 3;
        }
    }
    expected.pop_back();
    if (jitter == 0) // each element rounded to whole samples
        QVERIFY(std::abs(recording.placements[0].end - recording.placements[0].start - 93 * dot)
            <= (double(expected.size()) / 2 + 1) / rate);

    // A mark's first and last samples sit at the bottom of its keying edges.
    const auto measured = runs(recording.samples, std::size_t(recording.placements[0].start * rate),
        std::size_t(recording.placements[0].end * rate) + 1);
    QCOMPARE(measured.size(), expected.size());
    int stretched = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(measured[i].first, expected[i].first);
        const double samples = measured[i].second + (measured[i].first ? 2 : -2);
        const double wanted = expected[i].second * dot * rate;
        QVERIFY2(std::abs(samples - wanted) <= 1 + jitter * wanted,
            qPrintable(QString("element %1: %2 samples, %3 wanted").arg(i).arg(samples).arg(wanted)));
        stretched += std::abs(samples - wanted) > 2;
    }
    QCOMPARE(stretched > 0, jitter > 0);
}

void TestCwSynth::sameSeedSameRecording()
{
    std::mt19937_64 a(5), b(5);
    const std::string frame = synth::randomFrame(a, 13);
    QCOMPARE(frame, synth::randomFrame(b, 13));
    QVERIFY(frame != synth::randomFrame(a, 13));
    const QRegularExpression form("^rs13 ii[sdrgukwo]\\d\\d in[sdrgukwo]\\d\\d ia[sdrgukwo]\\d\\d im[sdrgukwo]\\d\\d "
                                  "ni[sdrgukwo]\\d\\d nn[sdrgukwo]\\d\\d na[sdrgukwo]\\d\\d nm[sdrgukwo]\\d\\d "
                                  "ai[sdrgukwo]\\d\\d an[sdrgukwo]\\d\\d aa[sdrgukwo]\\d\\d am[sdrgukwo]\\d\\d "
                                  "mi[sdrgukwo]\\d\\d mn[sdrgukwo]\\d\\d ma[sdrgukwo]\\d\\d mm[sdrgukwo]\\d\\d rs13$");
    QVERIFY2(form.match(QString::fromStdString(frame)).hasMatch(), frame.c_str());

    synth::Spec spec;
    spec.jitter = 0.1;
    spec.fadeDb = 10;
    spec.interferer = true;
    spec.seed = 11;
    const synth::Recording first = synth::synthesize(spec, {frame});
    const synth::Recording again = synth::synthesize(spec, {frame});
    QVERIFY(first.samples == again.samples);
    QCOMPARE(first.placements[0].end, again.placements[0].end);
    spec.seed = 12;
    QVERIFY(first.samples != synth::synthesize(spec, {frame}).samples);
}

void TestCwSynth::theSignalInTheChannelAsked_data()
{
    QTest::addColumn<int>("signalChannel");
    QTest::addColumn<QList<bool>>("carries"); // of three channels
    QTest::newRow("the first") << 0 << QList<bool>{true, false, false};
    QTest::newRow("the third") << 2 << QList<bool>{false, false, true};
    QTest::newRow("every one") << -1 << QList<bool>{true, true, true};
}

// Clean, a channel carries the signal or is silent; with noise, each
// channel's noise is its own.
void TestCwSynth::theSignalInTheChannelAsked()
{
    QFETCH(int, signalChannel);
    QFETCH(QList<bool>, carries);
    synth::Spec spec;
    spec.channels = 3;
    spec.signalChannel = signalChannel;
    spec.noise = false;
    const synth::Recording clean = synth::synthesize(spec, {"e"});
    QCOMPARE(clean.channels, 3);
    for (int c = 0; c < 3; ++c) {
        bool any = false;
        for (std::size_t i = std::size_t(c); i < clean.samples.size(); i += 3)
            any = any || clean.samples[i] != 0.0f;
        QCOMPARE(any, carries[c]);
    }
    spec.noise = true;
    const synth::Recording noisy = synth::synthesize(spec, {"e"});
    std::size_t same = 0;
    for (std::size_t i = 0; i + 2 < noisy.samples.size(); i += 3)
        same += noisy.samples[i] == noisy.samples[i + 1] || noisy.samples[i + 1] == noisy.samples[i + 2];
    QVERIFY2(same * 1000 < noisy.samples.size(), qPrintable(QString::number(same)));
}

void TestCwSynth::scoreCountsCharacterErrors_data()
{
    // Two keyed frames, 15 characters each, at 0-10 s and 20-30 s.
    QTest::addColumn<Decodeds>("decoded");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("wholeCorrect");
    QTest::addColumn<int>("partial");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("wrongSpeed");
    const auto frame = [](std::string text, double start, double end, double wpm = 20, bool partial = false) {
        return quenlar::cwscore::Decoded{std::move(text), start, end, wpm, partial};
    };
    QTest::newRow("both read, a little off in time")
        << Decodeds{frame("rs13 mmd89 rs13", 19.6, 30.4), frame("rs12 iik82 rs12", 0.3, 9.8)} << 0 << 2 << 0 << 0 << 0
        << 0;
    QTest::newRow("nothing reported") << Decodeds{} << 30 << 0 << 0 << 2 << 0 << 0;
    QTest::newRow("a digit wrong, a letter missing")
        << Decodeds{frame("rs12 iik83 rs12", 0, 10), frame("rs13 mm89 rs13", 20, 30)} << 2 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("a frame on the noise between")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10), frame("rs12 nnd00 rs12", 12, 18), frame("rs13 mmd89 rs13", 20, 30)}
        << 15 << 2 << 0 << 0 << 1 << 0;
    QTest::newRow("one frame reported twice")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10), frame("rs12 iik82 rs12", 8, 12)} << 30 << 1 << 0 << 1 << 1 << 0;
    QTest::newRow("a partial frame without its group")
        << Decodeds{frame("rs12 rs12", 0, 10, 20, true), frame("rs13 mmd89 rs13", 20, 30)} << 6 << 1 << 1 << 0 << 0
        << 0;
    QTest::newRow("read right at a wrong speed")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10, 24.5), frame("rs13 mmd89 rs13", 20, 30, 15.5)} << 0 << 2 << 0 << 0
        << 0 << 2;
}

void TestCwSynth::scoreCountsCharacterErrors()
{
    QFETCH(Decodeds, decoded);
    QCOMPARE(quenlar::cwscore::levenshtein("kitten", "sitting"), std::size_t(3));
    QCOMPARE(quenlar::cwscore::levenshtein("", "rs12"), std::size_t(4));

    const std::vector<quenlar::cwscore::Keyed> keyed{{"rs12 iik82 rs12", 0, 10, 20}, {"rs13 mmd89 rs13", 20, 30, 20}};
    const quenlar::cwscore::Score score = quenlar::cwscore::score(keyed, decoded);
    QCOMPARE(score.keyedFrames, std::size_t(2));
    QCOMPARE(score.referenceCharacters, std::size_t(30));
    QTEST(int(score.errors), "errors");
    QTEST(int(score.wholeCorrect), "wholeCorrect");
    QTEST(int(score.partial), "partial");
    QTEST(int(score.missed), "missed");
    QTEST(int(score.extra), "extra");
    QTEST(int(score.wrongSpeed), "wrongSpeed");
    QCOMPARE(score.characterErrorRate(), score.errors / 30.0);
}

QTEST_GUILESS_MAIN(TestCwSynth)
#include "tst_cwsynth.moc"
