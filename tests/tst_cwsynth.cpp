// The synthetic CW recordings the decoder is tested and measured on: their
// SNR is the one asked for, their keying has the standard timing, the same
// seed makes the same recording, the signal goes in the channel asked, and
// their channels fade, drop out and crowd as they are meant to; and the
// scoring the benchmark's table rests on.
#include "CwSynth.h"
#include "DecoderScore.h"
#include "Frame.h"
#include "Morse.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <complex>

using Decodeds = std::vector<quenlar::cwscore::Decoded>;
// addColumn and QFETCH pass the table's values through QVariant, which needs this type declared to
// Qt's meta-type system. Without it the "decoded" column does not compile.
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
        // A new run starts at 0 because the increment below counts its first sample too. Samples
        // 0, 0.3, 0.2, 0, 0.5, 0 end up as on 2, off 1, on 1, with the outer silences trimmed.
        if (result.empty() || result.back().first != on)
            result.emplace_back(on, 0);
        ++result.back().second;
    }
    while (!result.empty() && !result.back().first)
        result.pop_back();
    // A silent stretch has been emptied by the loop above, so the empty check must come before
    // front().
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
    void reliabilityCountsCharactersByConfidence();
    void trueGainIsTheTones_data();
    void trueGainIsTheTones();
    void rayleighPowerIsExponential_data();
    void rayleighPowerIsExponential();
    void slowFadingSpansItsRange();
    void spinNullsComeEveryHalfTurn_data();
    void spinNullsComeEveryHalfTurn();
    void dropoutsTakeSignalAndNoise();
    void crowdedBandKeysOtherText();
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
    // A dash is 3 units, so a unit of 10/3 s makes it 10 s long. That is 1.2 / 3.33 = 0.36 WPM.
    spec.wpm = quenlar::cw::wpmFromUnit(10.0 / 3); // a dash ("t") of ten seconds
    spec.seed = 7;
    const synth::Recording marked = synth::synthesize(spec, {"t"});
    QCOMPARE(marked.placements.size(), std::size_t(1));
    // 50 ms are left out at both ends, so that the keying edges do not lower the measured
    // amplitude.
    const auto from = std::size_t((marked.placements[0].start + 0.05) * rate);
    const auto to = std::size_t((marked.placements[0].end - 0.05) * rate);
    std::complex<double> sum;
    // Turning against the tone makes its contribution constant, so it adds up while the noise
    // largely cancels. The tone's phase only turns the sum, and std::abs drops it.
    for (std::size_t i = from; i < to; ++i)
        sum += double(marked.samples[i]) * std::polar(1.0, -2 * Pi * spec.toneHz * double(i) / rate);
    // A real tone of amplitude A over N samples sums to A * N / 2, hence the factor 2. Its power
    // is then A squared over 2, so 0.5 gives 0.125.
    const double amplitude = 2 * std::abs(sum) / double(to - from);
    const double tonePower = amplitude * amplitude / 2;

    // Only the seed changes: the ratio below holds only if both recordings are scaled alike for
    // the same SNR and rate.
    spec.seed = 8;
    const synth::Recording noise = synth::noiseOnly(spec, 10);
    QCOMPARE(noise.seconds(), 10.0);
    double squares = 0;
    for (float s : noise.samples)
        squares += double(s) * s;
    // The mean square covers the band from 0 to rate / 2, and for white noise 3 kHz holds its
    // proportional share: 3000 / 4000 = 0.75 of it at 8 kHz, 3000 / 24000 = 0.125 at 48 kHz.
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
    // Without noise the gaps are exact zeros, which runs() needs to tell them from marks.
    spec.noise = false;
    spec.wpm = wpm;
    spec.jitter = jitter;
    // The second text, "e", is there for the pause between two placements; its own keying is not
    // measured.
    const synth::Recording recording = synth::synthesize(spec, {"paris paris", "e"});
    const double dot = quenlar::cw::unitFromWpm(wpm);
    const double rate = spec.sampleRate;
    QCOMPARE(recording.placements.size(), std::size_t(2));
    QCOMPARE(recording.placements[0].start, spec.leadSeconds);
    QCOMPARE(recording.placements[1].start - recording.placements[0].end, spec.pauseSeconds);

    // What the text must key: elements 1 apart, letters 3, words 7.
    std::vector<std::pair<bool, double>> expected;
    for (const char *word : {"paris", "paris"}) {
        // The previous word's last gap was set to 3 as a letter gap; another word following makes
        // it 7.
        if (!expected.empty())
            expected.back().second = 7;
        for (const char *c = word; *c; ++c) {
            for (const char *e = synth::morseOf(*c); *e; ++e) {
                expected.emplace_back(true, *e == '.' ? 1 : 3);
                expected.emplace_back(false, 1);
            }
            // Each element was followed by a gap of 1. The one after a letter's last element is
            // widened to 3, so "a" (.-) becomes 1, 1, 3, 3.
            expected.back().second = 3;
        }
    }
    // The gap after the last letter belongs to no element of the text. What remains is 28 marks
    // and 27 gaps, 43 + 7 + 43 = 93 units.
    expected.pop_back();
    // Rounding moves an element by at most half a sample, so 55 elements may add up to 27.5, plus
    // 1 for the ends. With jitter the total is not fixed, so it is not checked.
    if (jitter == 0) // each element rounded to whole samples
        QVERIFY(std::abs(recording.placements[0].end - recording.placements[0].start - 93 * dot)
            <= (double(expected.size()) / 2 + 1) / rate);

    // A mark's first and last samples sit at the bottom of its keying edges.
    const auto measured = runs(recording.samples, std::size_t(recording.placements[0].start * rate),
        std::size_t(recording.placements[0].end * rate) + 1);
    // The sizes must agree before the loop indexes both lists. A zero sample inside a mark would
    // split it and fail here.
    QCOMPARE(measured.size(), expected.size());
    int stretched = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(measured[i].first, expected[i].first);
        // The zero samples at a mark's two ends were counted into the gaps beside it. A dot of 480
        // samples is measured as 478 and a gap of 480 as 482, and this puts both back.
        const double samples = measured[i].second + (measured[i].first ? 2 : -2);
        const double wanted = expected[i].second * dot * rate;
        QVERIFY2(std::abs(samples - wanted) <= 1 + jitter * wanted,
            qPrintable(QString("element %1: %2 samples, %3 wanted").arg(i).arg(samples).arg(wanted)));
        // A difference above 2 samples cannot come from rounding, so it counts as jitter. The
        // check after the loop wants none without jitter and at least one with it, which catches a
        // jitter setting that has no effect.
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

    // The harsher channels are the seed's too.
    for (const synth::Fading fading : {synth::Fading::Slow, synth::Fading::Rayleigh, synth::Fading::Spin}) {
        spec.fading = fading;
        spec.dropouts = true;
        spec.stations = 3;
        const synth::Recording harsh = synth::synthesize(spec, {frame});
        QVERIFY(harsh.samples == synth::synthesize(spec, {frame}).samples);
        spec.seed = 13;
        QVERIFY(harsh.samples != synth::synthesize(spec, {frame}).samples);
        spec.seed = 12;
    }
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
    // The defaults are the keyed speed, 20 WPM, and a whole frame, so a row spells out only what
    // departs from them.
    const auto frame = [](std::string text, double start, double end, double wpm = 20, bool partial = false) {
        return quenlar::cwscore::Decoded{std::move(text), start, end, wpm, partial};
    };
    // The frames are listed in reverse and up to 0.4 s off, so they must be matched by time and
    // not by position in the list.
    QTest::newRow("both read, a little off in time")
        << Decodeds{frame("rs13 mmd89 rs13", 19.6, 30.4), frame("rs12 iik82 rs12", 0.3, 9.8)} << 0 << 2 << 0 << 0 << 0
        << 0;
    // A missed frame costs its full 15 characters, here twice.
    QTest::newRow("nothing reported") << Decodeds{} << 30 << 0 << 0 << 2 << 0 << 0;
    // One substitution (82 read as 83) and one deletion (the d of mmd89) make 2 errors.
    QTest::newRow("a digit wrong, a letter missing")
        << Decodeds{frame("rs12 iik83 rs12", 0, 10), frame("rs13 mm89 rs13", 20, 30)} << 2 << 0 << 0 << 0 << 0 << 0;
    // The middle frame overlaps neither keyed one, so its 15 characters count as insertions
    // although both real frames are right.
    QTest::newRow("a frame on the noise between")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10), frame("rs12 nnd00 rs12", 12, 18), frame("rs13 mmd89 rs13", 20, 30)}
        << 15 << 2 << 0 << 0 << 1 << 0;
    // Both reports overlap the first keyed frame, but only one may be matched to it. The other is
    // extra (15 errors), and the second keyed frame is missed (15 more).
    QTest::newRow("one frame reported twice")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10), frame("rs12 iik82 rs12", 8, 12)} << 30 << 1 << 0 << 1 << 1 << 0;
    // The group "iik82" and one space are lacking, 6 deletions. The frame counts as partial, not
    // as missed.
    QTest::newRow("a partial frame without its group")
        << Decodeds{frame("rs12 rs12", 0, 10, 20, true), frame("rs13 mmd89 rs13", 20, 30)} << 6 << 1 << 1 << 0 << 0
        << 0;
    // Both speeds are 4.5 WPM off, one above and one below. A wrong speed is counted apart and
    // leaves the text's score untouched.
    QTest::newRow("read right at a wrong speed")
        << Decodeds{frame("rs12 iik82 rs12", 0, 10, 24.5), frame("rs13 mmd89 rs13", 20, 30, 15.5)} << 0 << 2 << 0 << 0
        << 0 << 2;
}

void TestCwSynth::scoreCountsCharacterErrors()
{
    QFETCH(Decodeds, decoded);
    // Three edits: k to s, e to i, and a g added. Against an empty string the distance is the
    // other one's length.
    QCOMPARE(quenlar::cwscore::levenshtein("kitten", "sitting"), std::size_t(3));
    QCOMPARE(quenlar::cwscore::levenshtein("", "rs12"), std::size_t(4));

    const std::vector<quenlar::cwscore::Keyed> keyed{{"rs12 iik82 rs12", 0, 10, 20}, {"rs13 mmd89 rs13", 20, 30, 20}};
    const quenlar::cwscore::Score score = quenlar::cwscore::score(keyed, decoded);
    QCOMPARE(score.keyedFrames, std::size_t(2));
    QCOMPARE(score.referenceCharacters, std::size_t(30));
    // QTEST compares with the row's column and needs the same type on both sides, hence the casts
    // to int.
    QTEST(int(score.errors), "errors");
    QTEST(int(score.wholeCorrect), "wholeCorrect");
    QTEST(int(score.partial), "partial");
    QTEST(int(score.missed), "missed");
    QTEST(int(score.extra), "extra");
    QTEST(int(score.wrongSpeed), "wrongSpeed");
    // The divisor is the keyed length alone; the characters of extra frames raise the errors but
    // not the 30.
    QCOMPARE(score.characterErrorRate(), score.errors / 30.0);
}

// A frame's characters by the confidence printed with each, against the
// frame keyed: by their places in the layout, groups cut off left out, and
// every character of a frame paired with none wrong.
void TestCwSynth::reliabilityCountsCharactersByConfidence()
{
    using quenlar::cwscore::Reliability;
    QCOMPARE(Reliability::band(0.2), std::size_t(0));
    QCOMPARE(Reliability::band(0.5), std::size_t(1));
    QCOMPARE(Reliability::band(0.95), std::size_t(2));
    QCOMPARE(Reliability::band(0.995), std::size_t(3));
    QCOMPARE(Reliability::band(0.9995), std::size_t(4));
    QCOMPARE(Reliability::band(1), std::size_t(4));

    std::mt19937_64 random(3);
    const std::string keyed = synth::randomFrame(random);
    quenlar::cw::Frame frame;
    for (std::size_t g = 0; g < frame.groups.size(); ++g) {
        frame.groups[g].present = g != 5; // one group cut off
        for (std::size_t c = 0; c < frame.groups[g].characters.size(); ++c) {
            frame.groups[g].characters[c].value = keyed[5 + 6 * g + c];
            frame.groups[g].characters[c].confidence = 0.9999f;
        }
    }
    frame.groups[0].characters[3].value = '?'; // wrong, and sure of it
    frame.groups[1].characters[4].confidence = 0.7f;
    frame.groups[2].characters[2].confidence = 0.3f;
    frame.groups[2].characters[2].value = 'x';
    Reliability reliability;
    quenlar::cwscore::tallyGroups(reliability, frame, keyed);
    QCOMPARE(reliability.count, (std::array<std::size_t, 5>{1, 1, 0, 0, 73}));
    QCOMPARE(reliability.right, (std::array<std::size_t, 5>{0, 1, 0, 0, 72}));

    Reliability extra;
    quenlar::cwscore::tallyGroups(extra, frame, "");
    QCOMPARE(extra.count, reliability.count);
    QCOMPARE(extra.right, (std::array<std::size_t, 5>{}));
    extra += reliability;
    QCOMPARE(extra.count[4], std::size_t(146));
    QCOMPARE(extra.share(4), 72.0 / 146);
    QCOMPARE(extra.share(2), 1.0); // nothing there: nothing wrong
}

void TestCwSynth::trueGainIsTheTones_data()
{
    QTest::addColumn<int>("fading");
    QTest::addColumn<bool>("dropouts");
    QTest::addColumn<int>("paths");
    QTest::newRow("slow") << int(synth::Fading::Slow) << false << 1;
    QTest::newRow("rayleigh") << int(synth::Fading::Rayleigh) << false << 1;
    QTest::newRow("rayleigh, two paths") << int(synth::Fading::Rayleigh) << false << 2;
    QTest::newRow("spin") << int(synth::Fading::Spin) << false << 1;
    QTest::newRow("dropouts") << int(synth::Fading::Swing) << true << 1;
}

// A mark thirty seconds long, noise-free: in every 20 ms its tone's complex
// amplitude, against the keyed amplitude, is the gain the recording says it
// had (the channel's, which turns the phase too, and a dropout's).
void TestCwSynth::trueGainIsTheTones()
{
    QFETCH(int, fading);
    QFETCH(bool, dropouts);
    QFETCH(int, paths);
    synth::Spec spec;
    spec.rayleighPaths = paths;
    spec.noise = false;
    spec.toneHz = 1000;
    spec.wpm = quenlar::cw::wpmFromUnit(10);
    spec.fading = synth::Fading(fading);
    spec.fadeDb = 10; // the swing's beside the dropouts
    spec.dopplerHz = 1;
    spec.dropouts = dropouts;
    spec.seed = 21;
    const synth::Recording recording = synth::synthesize(spec, {"t"});
    const double rate = spec.sampleRate;
    const std::size_t window = 160;
    const auto from = std::size_t((recording.placements[0].start + 0.05) * rate);
    const auto to = std::size_t((recording.placements[0].end - 0.05) * rate);
    double worst = 0, lowest = 1;
    for (std::size_t at = from; at + window <= to; at += window) {
        std::complex<double> measured, wanted;
        for (std::size_t i = at; i < at + window; ++i) {
            const double t = double(i) / rate;
            measured += double(recording.samples[i]) * std::polar(1.0, -2 * Pi * spec.toneHz * double(i + 1) / rate);
            const std::complex<double> gain =
                recording.channel.empty() ? recording.swingAt(t) : recording.channel.at(t);
            wanted += gain * (recording.dropouts.empty() ? 1.0 : synth::dropoutGain(recording.dropouts, t));
            QVERIFY(std::abs(recording.gainAt(t) - std::abs(gain) * synth::dropoutGain(recording.dropouts, t)) < 1e-9);
        }
        // A tone A (g sin + g' cos) correlates to -j A g / 2.
        measured *= std::complex<double>(0, 2.0 / spec.amplitude / double(window));
        wanted /= double(window);
        worst = std::max(worst, std::abs(measured - wanted));
        lowest = std::min(lowest, std::abs(wanted));
    }
    QVERIFY2(worst < 0.01, qPrintable(QString("off by %1").arg(worst)));
    QVERIFY2(lowest < 0.35, qPrintable(QString("faded only to %1").arg(lowest)));
}

void TestCwSynth::rayleighPowerIsExponential_data()
{
    QTest::addColumn<double>("doppler");
    QTest::addColumn<int>("paths");
    QTest::newRow("moderate, 0.5 Hz") << 0.5 << 1;
    QTest::newRow("poor, 1 Hz") << 1.0 << 1;
    QTest::newRow("poor, 1 Hz, two paths") << 1.0 << 2;
}

// Ten minutes of the tap (or of two paths' taps, as the tone meets them):
// its power has mean 1 and is exponential (as a complex Gaussian's is; the
// sum of two is one again), and it crosses its mean as often as a Gaussian
// Doppler spectrum of standard deviation sigma = spread / 2 makes it:
// 2 sqrt(pi) sigma / e times a second.
void TestCwSynth::rayleighPowerIsExponential()
{
    QFETCH(double, doppler);
    QFETCH(int, paths);
    synth::Spec spec;
    spec.fading = synth::Fading::Rayleigh;
    spec.dopplerHz = doppler;
    spec.rayleighPaths = paths;
    spec.toneHz = 1234;
    spec.seed = 3;
    const double seconds = 600;
    const synth::Channel channel = synth::fadingChannel(spec, seconds);
    double sum = 0;
    std::size_t below = 0, above = 0, crossings = 0, count = 0;
    bool high = true;
    for (std::size_t i = 0; double(i) * channel.step < seconds; ++i, ++count) {
        const double power = std::norm(channel.at(double(i) * channel.step));
        sum += power;
        below += power < 0.1;
        above += power > 2;
        crossings += high && power < 1;
        high = power >= 1;
    }
    const double mean = sum / double(count);
    const double rate = double(crossings) / seconds;
    const double expected = 2 * std::sqrt(Pi) * doppler / 2 * std::exp(-1.0);
    const QString figures = QString("mean %1, below 0.1: %2, above 2: %3, %4 fades a second (%5 expected)")
                                .arg(mean)
                                .arg(double(below) / double(count))
                                .arg(double(above) / double(count))
                                .arg(rate)
                                .arg(expected);
    QVERIFY2(std::abs(mean - 1) < 0.15, qPrintable(figures));
    QVERIFY2(std::abs(double(below) / double(count) - (1 - std::exp(-0.1))) < 0.03, qPrintable(figures));
    QVERIFY2(std::abs(double(above) / double(count) - std::exp(-2.0)) < 0.04, qPrintable(figures));
    QVERIFY2(std::abs(rate / expected - 1) < 0.3, qPrintable(figures));
}

// Ten minutes: the depth stays within 0..10 dB and reaches both ends; it
// turns only at the points drawn, 1 to 3 s apart, so its turns lie at least
// a second apart and three seconds on average (two of three points turn).
void TestCwSynth::slowFadingSpansItsRange()
{
    synth::Spec spec;
    spec.fading = synth::Fading::Slow;
    spec.fadeDb = 10;
    spec.seed = 4;
    const double seconds = 600;
    const synth::Channel channel = synth::fadingChannel(spec, seconds);
    double least = 100, most = -100, lastTurn = -1, shortest = 100;
    int turns = 0, direction = 0;
    for (std::size_t i = 1; double(i) * channel.step < seconds; ++i) {
        const double db = -20 * std::log10(channel.gains[i].real());
        least = std::min(least, db);
        most = std::max(most, db);
        const float step = channel.gains[i].real() - channel.gains[i - 1].real();
        const int now = step > 0 ? 1 : step < 0 ? -1 : direction;
        if (direction != 0 && now != direction) {
            const double t = double(i) * channel.step;
            if (lastTurn >= 0)
                shortest = std::min(shortest, t - lastTurn);
            lastTurn = t;
            ++turns;
        }
        direction = now;
    }
    const QString figures =
        QString("%1 to %2 dB, %3 turns, shortest %4 s apart").arg(least).arg(most).arg(turns).arg(shortest);
    QVERIFY2(least >= -1e-3 && least < 1 && most <= 10 + 1e-3 && most > 9, qPrintable(figures));
    QVERIFY2(shortest > 0.99, qPrintable(figures));
    QVERIFY2(seconds / turns > 2.4 && seconds / turns < 3.6, qPrintable(figures));
}

void TestCwSynth::spinNullsComeEveryHalfTurn_data()
{
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("depth");
    QTest::newRow("3 s, 30 dB") << 3.0 << 30.0;
    QTest::newRow("2 s, 20 dB") << 2.0 << 20.0;
    QTest::newRow("4 s, 30 dB") << 4.0 << 30.0;
}

// Two minutes: a null every half turn, give or take a tenth, each 80 to
// 100 % as deep as asked, the deepest nearly all of it; and the signal whole
// between them.
void TestCwSynth::spinNullsComeEveryHalfTurn()
{
    QFETCH(double, period);
    QFETCH(double, depth);
    synth::Spec spec;
    spec.fading = synth::Fading::Spin;
    spec.spinPeriodSeconds = period;
    spec.spinNullDb = depth;
    spec.seed = 5;
    const double seconds = 120;
    const synth::Channel channel = synth::fadingChannel(spec, seconds);
    std::vector<std::pair<double, double>> nulls; // time, dB
    double peak = 0;
    for (std::size_t i = 1; double(i + 1) * channel.step < seconds; ++i) {
        const double g = channel.gains[i].real();
        peak = std::max(peak, g);
        if (g < channel.gains[i - 1].real() && g <= channel.gains[i + 1].real() && g < 0.3)
            nulls.emplace_back(double(i) * channel.step, 20 * std::log10(g));
    }
    QVERIFY2(std::abs(double(nulls.size()) - seconds / (period / 2)) <= 3, qPrintable(QString::number(nulls.size())));
    QVERIFY(peak > 0.99);
    double deepest = 0;
    for (std::size_t k = 0; k < nulls.size(); ++k) {
        const double db = nulls[k].second;
        deepest = std::min(deepest, db);
        QVERIFY2(db <= -0.8 * depth + 0.5 && db >= -depth - 0.1, qPrintable(QString("null at %1 dB").arg(db)));
        if (k == 0)
            continue;
        const double spacing = nulls[k].first - nulls[k - 1].first;
        QVERIFY2(spacing >= 0.9 * period / 2 - 0.002 && spacing <= 1.1 * period / 2 + 0.002,
            qPrintable(QString("nulls %1 s apart").arg(spacing)));
    }
    QVERIFY2(deepest < -0.95 * depth, qPrintable(QString("deepest %1 dB").arg(deepest)));
}

// A minute of noise: a dropout every 2 to 5 s, 50 to 300 ms long, in which
// the noise is 30 dB down as the signal is: it is the tape that fails.
void TestCwSynth::dropoutsTakeSignalAndNoise()
{
    synth::Spec spec;
    spec.dropouts = true;
    spec.leadSeconds = 60;
    spec.tailSeconds = 0;
    spec.channels = 2;
    spec.seed = 6;
    const synth::Recording recording = synth::synthesize(spec, {});
    const std::vector<synth::Dropout> &dropouts = recording.dropouts;
    QVERIFY2(dropouts.size() >= 12 && dropouts.size() <= 30, qPrintable(QString::number(dropouts.size())));
    QVERIFY(dropouts.front().start >= 2 && dropouts.front().start <= 5);
    double lengths = 0, inside = 0, outside = 0;
    std::size_t in = 0, out = 0;
    for (std::size_t k = 0; k < dropouts.size(); ++k) {
        const double length = dropouts[k].end - dropouts[k].start;
        QVERIFY2(length >= 0.05 && length <= 0.3, qPrintable(QString::number(length)));
        lengths += length;
        if (k > 0) {
            const double spacing = dropouts[k].start - dropouts[k - 1].start;
            QVERIFY2(spacing >= 2 && spacing <= 5, qPrintable(QString::number(spacing)));
        }
    }
    QVERIFY(std::abs(lengths / double(dropouts.size()) - 0.175) < 0.05);
    const double rate = spec.sampleRate;
    for (std::size_t i = 0; i < recording.samples.size(); ++i) {
        const double t = double(i / 2) / rate;
        const double square = double(recording.samples[i]) * recording.samples[i];
        const bool dropped = std::any_of(dropouts.begin(), dropouts.end(),
            [t](const synth::Dropout &d) { return t > d.start + 0.01 && t < d.end - 0.01; });
        const bool clear = std::none_of(dropouts.begin(), dropouts.end(),
            [t](const synth::Dropout &d) { return t > d.start - 0.01 && t < d.end + 0.01; });
        inside += dropped ? square : 0;
        in += dropped;
        outside += clear ? square : 0;
        out += clear;
    }
    const double db = 10 * std::log10((inside / double(in)) / (outside / double(out)));
    QVERIFY2(std::abs(db + synth::DropoutDb) < 1, qPrintable(QString("noise %1 dB in the dropouts").arg(db)));
    QCOMPARE(recording.gainAt(dropouts[0].start + 0.03), std::pow(10.0, -synth::DropoutDb / 20));
}

// Three stations beside a frame, noise-free: 80, 120 and 200 Hz off, above
// and below, each 0 to 3 dB under the beacon at 15 to 30 WPM, keying a
// contact's text; each station's tone is heard while it keys and not
// between (in 40 ms windows at its drifting frequency).
void TestCwSynth::crowdedBandKeysOtherText()
{
    std::mt19937_64 random(9);
    synth::Spec spec;
    spec.noise = false;
    spec.toneHz = 800;
    spec.wpm = 22;
    spec.stations = 3;
    spec.seed = 10;
    const std::string frame = synth::randomFrame(random);
    const synth::Recording recording = synth::synthesize(spec, {frame});
    QCOMPARE(recording.stations.size(), std::size_t(3));
    const double offsets[] = {80, 120, 200};
    bool aboveAndBelow[2] = {false, false};
    const double rate = spec.sampleRate;
    const std::size_t window = 320;
    for (std::size_t s = 0; s < 3; ++s) {
        const synth::Station &station = recording.stations[s];
        QCOMPARE(std::abs(station.offsetHz), offsets[s]);
        aboveAndBelow[station.offsetHz > 0] = true;
        QVERIFY(station.levelDb >= -3 && station.levelDb <= 0);
        QVERIFY(station.wpm >= 15 && station.wpm <= 30);
        QVERIFY(!station.placements.empty());
        for (const synth::Placement &p : station.placements) {
            QVERIFY2(p.text != frame && p.text.find("rs1") == std::string::npos, p.text.c_str());
            QVERIFY2(p.text.find(" de ") != std::string::npos || p.text.find("tnx") != std::string::npos
                    || p.text.find("test") != std::string::npos,
                p.text.c_str());
        }
        const double keyed = spec.amplitude * std::pow(10.0, station.levelDb / 20);
        std::size_t heardWhileKeying = 0, windowsKeying = 0, heardBetween = 0;
        for (std::size_t at = 0; at + window <= recording.samples.size(); at += window) {
            const double t = (double(at) + window / 2.0) / rate;
            const double hz = spec.toneHz + station.offsetHz + station.driftHzPerSecond * t;
            std::complex<double> sum;
            for (std::size_t i = at; i < at + window; ++i) {
                const double hann = 0.5 - 0.5 * std::cos(2 * Pi * double(i - at) / window);
                sum += hann * double(recording.samples[i]) * std::polar(1.0, -2 * Pi * hz * double(i) / rate);
            }
            const double amplitude = 4 * std::abs(sum) / window;
            const bool keying = std::any_of(station.placements.begin(), station.placements.end(),
                [t](const synth::Placement &p) { return t > p.start && t < p.end; });
            const bool between = std::none_of(station.placements.begin(), station.placements.end(),
                [t](const synth::Placement &p) { return t > p.start - 0.1 && t < p.end + 0.1; });
            windowsKeying += keying;
            heardWhileKeying += keying && amplitude > 0.5 * keyed;
            // The beacon's keying edges alone reach an eighth of it 80 Hz off.
            heardBetween += between && amplitude > 0.25 * keyed;
        }
        QVERIFY2(windowsKeying > 0 && double(heardWhileKeying) / double(windowsKeying) > 0.3,
            qPrintable(QString("station %1: %2 of %3").arg(s).arg(heardWhileKeying).arg(windowsKeying)));
        QCOMPARE(heardBetween, std::size_t(0));
    }
    QVERIFY(aboveAndBelow[0] && aboveAndBelow[1]);
}

// Nothing here needs a window, so the tests run on a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestCwSynth)
#include "tst_cwsynth.moc"
