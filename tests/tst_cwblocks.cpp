// Blocks of the CW decoder's engine on their own: the speed estimate from
// keying of a known speed, the tone follower on a drifting tone and beside
// another signal, the mixer, the evidence and the keying detector on known
// tones, and the
// configurations the decoder refuses.
#include "Decoder.h"
#include "Evidence.h"
#include "KeyingDetector.h"
#include "Mixer.h"
#include "Morse.h"
#include "SpeedEstimate.h"
#include "TickLevel.h"
#include "ToneFollower.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using namespace quenlar;

namespace {

// Marks and gaps of `text` keyed at `wpm`, as a detector measures them: its
// threshold shortens every mark and lengthens every gap by a fifth of a dot,
// and lengths wander by up to 5 %. With `broken`, noise splits every third
// dash in two.
void key(cw::SpeedEstimate &speed, const std::string &text, double wpm, bool broken, long long &at)
{
    // Fine steps, as the detector counts them.
    const auto mark = [&](double seconds) {
        at += std::llround(seconds * cw::FineRate);
        speed.markEnded(seconds, at);
    };
    const auto gap = [&](double seconds) {
        at += std::llround(seconds * cw::FineRate);
        speed.gapEnded(seconds);
    };
    const double dot = cw::unitFromWpm(wpm);
    const double bias = 0.2 * dot;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wander(0.95, 1.05);
    int dashes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        const std::string_view code = cw::morseCode(text[i]);
        for (std::size_t k = 0; k < code.size(); ++k) {
            const double units = code[k] == '-' ? 3 : 1;
            if (units == 3 && broken && ++dashes % 3 == 0) {
                mark(1.2 * dot);
                gap(0.4 * dot);
                mark(1.4 * dot);
            } else {
                mark(units * dot * wander(random) - bias);
            }
            const bool last = k + 1 == code.size();
            const double space = !last ? 1 : i + 1 < text.size() && text[i + 1] == ' ' ? 7 : 3;
            gap(space * dot * wander(random) + bias);
        }
    }
}

const std::string Text = "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45";

} // namespace

class BlocksTest : public QObject {
    Q_OBJECT

private slots:
    void speedFromKeying_data()
    {
        QTest::addColumn<double>("wpm");
        QTest::addColumn<bool>("broken");
        QTest::newRow("18 WPM") << 18.0 << false;
        QTest::newRow("32 WPM") << 32.0 << false;
        QTest::newRow("25 WPM, marks broken by noise") << 25.0 << true;
    }

    void speedFromKeying()
    {
        QFETCH(double, wpm);
        QFETCH(bool, broken);
        cw::SpeedEstimate speed;
        long long at = 0;
        key(speed, Text, wpm, broken, at);
        QVERIFY(speed.estimate(at) == cw::SpeedEstimate::Result::First);
        QVERIFY2(std::abs(cw::wpmFromUnit(speed.unit()) / wpm - 1) < 0.03,
            qPrintable(QString::number(cw::wpmFromUnit(speed.unit()))));
    }

    // Once known, the speed follows small changes and jumps to a new one
    // that the latest keying agrees on, even against frames; the change is
    // placed where the new keying began.
    void speedJumpsWhereTheKeyingChanged()
    {
        cw::SpeedEstimate speed;
        long long at = 0;
        key(speed, Text, 20, false, at);
        QVERIFY(speed.estimate(at) == cw::SpeedEstimate::Result::First);
        speed.confirm(cw::unitFromWpm(20), at + 100000);
        const long long changedAt = at;
        key(speed, Text, 30, false, at);
        int changes = 0;
        while (changes == 0 && at < changedAt + 200000) {
            key(speed, "iik82 ", 30, false, at);
            changes += speed.estimate(at) == cw::SpeedEstimate::Result::Changed;
        }
        QCOMPARE(changes, 1);
        QVERIFY(std::abs(cw::wpmFromUnit(speed.unit()) / 30 - 1) < 0.03);
        // Within a dot or two of the first mark at the new speed.
        QVERIFY2(std::abs(speed.changeStart() - changedAt) < 0.1 * cw::FineRate,
            qPrintable(QStringLiteral("%1 against %2").arg(speed.changeStart()).arg(changedAt)));
        // Keying at the same speed, however long, changes nothing.
        for (int i = 0; i < 20; ++i) {
            key(speed, Text, 30, true, at);
            QVERIFY(speed.estimate(at) != cw::SpeedEstimate::Result::Changed);
        }
    }

    // A tone drifting 3 Hz a second is followed within a bin; when it stops,
    // the tone is held where it was, not led off by the noise.
    void toneFollowsDriftAndHolds()
    {
        cw::ToneFollower tone({});
        const double rate = cw::Rate, binHz = rate / cw::ToneFollower::FftSize;
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0, 0.05);
        const double startHz = 800, drift = 3, toneSeconds = 20, quietSeconds = 10;
        double phase = 0;
        for (long i = 0; i < long((toneSeconds + quietSeconds) * rate); ++i) {
            const double t = i / rate;
            const double hz = startHz + drift * std::min(t, toneSeconds);
            phase += 2 * cw::Pi * hz / rate;
            tone.push(float((t < toneSeconds ? 0.3 * std::sin(phase) : 0) + noise(random)));
            if (i % long(rate) == 0 && t >= 2 && t <= toneSeconds) {
                QVERIFY(tone.found());
                QVERIFY2(std::abs(tone.hz() - hz) < binHz, qPrintable(QString("%1 Hz at %2 s").arg(tone.hz()).arg(t)));
            }
        }
        QVERIFY(tone.found());
        QVERIFY2(std::abs(tone.hz() - (startHz + drift * toneSeconds)) < binHz, qPrintable(QString::number(tone.hz())));
    }

    // Another signal clear of the tone is named as the second; the tone's
    // own keying, spread to both sides of it, and noise are not.
    void secondSignal_data()
    {
        QTest::addColumn<double>("otherHz"); // 0: none
        QTest::addColumn<bool>("keyed");     // the tone keyed at 35 WPM, elements ±10 %
        QTest::newRow("as strong, 100 Hz above") << 800.0 << false;
        QTest::newRow("as strong, 150 Hz below") << 550.0 << false;
        QTest::newRow("the tone's keying alone") << 0.0 << true;
        QTest::newRow("the tone alone") << 0.0 << false;
    }

    void secondSignal()
    {
        QFETCH(double, otherHz);
        QFETCH(bool, keyed);
        cw::ToneFollower tone({});
        const double rate = cw::Rate, binHz = rate / cw::ToneFollower::FftSize, dot = cw::unitFromWpm(35);
        std::mt19937 random(5);
        // Strong over the noise, so that the keying's spread stands out.
        std::normal_distribution<double> noise(0, 0.01);
        std::uniform_real_distribution<double> jitter(0.9, 1.1);
        double switchAt = 0;
        bool on = true;
        for (long i = 0; i < long(10 * rate); ++i) {
            const double t = i / rate;
            if (keyed && t >= switchAt) {
                on = !on;
                switchAt = t + dot * (random() % 2 ? 3 : 1) * jitter(random);
            }
            double v = on ? 0.3 * std::sin(2 * cw::Pi * 700 * t) : 0;
            if (otherHz > 0)
                v += 0.3 * std::sin(2 * cw::Pi * otherHz * t);
            tone.push(float(v + noise(random)));
        }
        QVERIFY(tone.found());
        if (otherHz == 0) {
            QVERIFY2(!tone.other(), qPrintable(QString::number(tone.other().value_or(0))));
            return;
        }
        // Either may be the tone followed; the other is the second.
        const double expected = std::abs(tone.hz() - 700) < binHz ? otherHz : 700;
        QVERIFY(tone.other());
        QVERIFY2(std::abs(*tone.other() - expected) < binHz, qPrintable(QString::number(*tone.other())));
    }

    // A tone mixed at its own frequency sums to a steady A/2 a sample; one
    // off by df turns by 2 pi df a fine step and sums a little less, give
    // or take what the image the mixing leaves at twice the tone sums to
    // over a fine step (nothing at 1,000 Hz on the tone).
    void mixerOnKnownTone_data()
    {
        QTest::addColumn<double>("offsetHz");
        QTest::newRow("on the tone") << 0.0;
        QTest::newRow("40 Hz above") << 40.0;
        QTest::newRow("100 Hz below") << -100.0;
    }
    void mixerOnKnownTone()
    {
        QFETCH(double, offsetHz);
        const double amplitude = 0.25, toneHz = 1000;
        cw::Mixer mixer(0.1);
        std::vector<cw::Complex> steps;
        for (long i = 0; i < long(cw::Rate); ++i) {
            const float v = float(amplitude * std::cos(2 * cw::Pi * toneHz * double(i) / cw::Rate));
            if (mixer.push(v, toneHz - offsetHz))
                steps.push_back(mixer.latest());
        }
        // The lookahead holds 0.1 s back.
        QCOMPARE(long(steps.size()), long((cw::Rate - 0.1 * cw::Rate) / cw::FineStep));
        const double x = cw::Pi * offsetHz / cw::Rate;
        const double gain = offsetHz == 0 ? 1 : std::abs(std::sin(cw::FineStep * x) / (cw::FineStep * std::sin(x)));
        const double expected = amplitude / 2 * cw::FineStep * gain;
        // What the image at twice the tone may add or take away.
        const double y = cw::Pi * (2 * toneHz - offsetHz) / cw::Rate;
        const double image = amplitude / 2 * std::abs(std::sin(cw::FineStep * y) / std::sin(y));
        const double tolerance = image + 1e-4;
        const double turn = 2 * cw::Pi * offsetHz * cw::FineStep / cw::Rate;
        for (std::size_t k = 10; k < steps.size(); ++k) {
            QVERIFY2(
                std::abs(std::abs(steps[k]) - expected) < tolerance, qPrintable(QString::number(std::abs(steps[k]))));
            const double step = std::arg(steps[k] * std::conj(steps[k - 1]));
            QVERIFY2(std::abs(std::remainder(step - turn, 2 * cw::Pi)) < 2 * std::asin(tolerance / expected) + 1e-4,
                qPrintable(QString::number(step)));
        }
        QCOMPARE(mixer.toneAt(0.5, 0), toneHz - offsetHz);
    }

    // Keying of a known tone in known noise: the evidence says on where the
    // tone is on, off where it is off, and measures its S/N.
    // The level a tick's marks are weighed at, from the ticks around it:
    // keying at a steady S/N per tick, with a stretch where the signal is
    // gone (a fade) or where there is no keying (a pause, or noise alone).
    void tickLevels_data()
    {
        QTest::addColumn<double>("snr");         // the signal over noise per tick, where keyed
        QTest::addColumn<double>("windowSnr");   // the level over the signal window, the same way
        QTest::addColumn<double>("goneSeconds"); // of signal gone around the tick: 0, or the whole span
        QTest::addColumn<bool>("keyed");         // whether the span is keyed at all
        QTest::addColumn<double>("expectedSnr"); // the level weighed, within 25 %
        QTest::addColumn<bool>("fade");          // whether the tick is taken to be in a fade
        QTest::newRow("keyed, as over the window") << 48.0 << 48.0 << 0.0 << true << 48.0 << false;
        QTest::newRow("keyed, faded 10 dB from the window") << 4.8 << 48.0 << 0.0 << true << 4.8 << false;
        QTest::newRow("a null of 0.2 s at the tick") << 48.0 << 48.0 << 0.2 << true << 48.0 << true;
        QTest::newRow("a pause: no keying near") << 48.0 << 48.0 << 0.0 << false << 48.0 << false;
        QTest::newRow("weak keying: the window holds") << 1.5 << 1.5 << 0.0 << true << 1.5 << false;
        QTest::newRow("weak keying, a dip: no fade") << 2.0 << 2.0 << 0.2 << true << 2.0 << false;
    }
    void tickLevels()
    {
        QFETCH(double, snr);
        QFETCH(double, windowSnr);
        QFETCH(double, goneSeconds);
        QFETCH(bool, keyed);
        QFETCH(double, expectedSnr);
        QFETCH(bool, fade);
        const double noise = 1, tick = 0.016;
        const auto half = std::size_t(cw::TickLevel::WideSeconds / tick);
        // Dots and spaces in turn, three ticks each; each energy what noise
        // and signal give on average, so that the level is exactly known.
        std::vector<double> energies;
        for (std::size_t i = 0; i < 2 * half + 1; ++i) {
            const double from = std::abs(double(i) - double(half)) * tick;
            const bool on = keyed && (i / 3) % 2 == 0 && from >= goneSeconds / 2;
            energies.push_back(noise + (on ? snr * noise : 0));
        }
        cw::TickLevel level;
        const cw::TickLevels levels = level.at(energies, half, tick, noise, windowSnr * noise);
        QVERIFY2(std::abs(levels.level / noise / expectedSnr - 1) < 0.25, qPrintable(QString::number(levels.level)));
        QCOMPARE(levels.fadedShare > 0.2, fade);
        if (fade)
            QVERIFY2(levels.faded < 0.1 * levels.level, qPrintable(QString::number(levels.faded)));
    }

    void evidenceOnKnownTone_data()
    {
        QTest::addColumn<double>("snrDb"); // tone power over noise in 3 kHz
        QTest::newRow("-3 dB") << -3.0;
        QTest::newRow("+6 dB") << 6.0;
    }
    void evidenceOnKnownTone()
    {
        QFETCH(double, snrDb);
        const double sigma = 0.1, toneHz = 700, unit = 0.05;
        const double amplitude = std::sqrt(2 * 0.75 * sigma * sigma * std::pow(10, snrDb / 10));
        struct Out {
            float llr;
            double time, seconds;
        };
        std::vector<Out> out;
        cw::Evidence evidence([&out](float llr, double time, double seconds) { out.push_back({llr, time, seconds}); });
        cw::Mixer mixer(0);
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0, sigma);
        const auto keyed = [unit](double t) { return std::fmod(t, 6 * unit) < 3 * unit; }; // three dots on, three off
        for (long i = 0; i < long(60 * cw::Rate); ++i) {
            const double t = double(i) / cw::Rate;
            const double v = (keyed(t) ? amplitude * std::sin(2 * cw::Pi * toneHz * t) : 0) + noise(random);
            if (mixer.push(float(v), toneHz))
                evidence.advance(mixer.fine(), unit, sigma * sigma);
        }
        evidence.finish();
        QVERIFY(out.size() > std::size_t(50 / unit * cw::TicksPerUnit));
        double on = 0, off = 0;
        int onCount = 0, offCount = 0;
        for (const Out &o : out) {
            QVERIFY(std::abs(o.seconds - unit / cw::TicksPerUnit) < 1e-9);
            (keyed(o.time + o.seconds / 2) ? on : off) += o.llr;
            ++(keyed(o.time + o.seconds / 2) ? onCount : offCount);
        }
        QVERIFY2(on / onCount > 1 && off / offCount < -0.5,
            qPrintable(QString("%1 %2").arg(on / onCount).arg(off / offCount)));
        // Keyed half the time, where the level is taken for a duty of 0.45:
        // the measure reads 10 log(0.5 / 0.45) dB high.
        const double measured = evidence.snrIn3kHz(unit / cw::TicksPerUnit * cw::Rate);
        const double expected = snrDb + 10 * std::log10(0.5 / 0.45);
        QVERIFY2(std::abs(measured - expected) < 1, qPrintable(QString::number(measured)));
    }

    // The keying detector driven alone: a known tone keyed at a known
    // speed, the speed given by a source that knows it, reads as its text;
    // the marks it measured went to that source.
    void keyingDetectorOnKnownTone()
    {
        const double unit = cw::unitFromWpm(20), toneHz = 800, amplitude = 0.3;
        const std::string text = "paris rs12 paris";
        std::vector<bool> keyed(20, false); // a dot's length each
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ')
                continue;
            const std::string_view code = cw::morseCode(text[i]);
            for (std::size_t e = 0; e < code.size(); ++e) {
                keyed.insert(keyed.end(), code[e] == '-' ? 3 : 1, true);
                keyed.insert(keyed.end(),
                    e + 1 < code.size()                             ? 1
                        : i + 1 < text.size() && text[i + 1] == ' ' ? 7
                                                                    : 3,
                    false);
            }
        }
        keyed.insert(keyed.end(), 20, false);
        std::vector<double> marks;
        int estimates = 0;
        cw::KeyingDetector::Speed speed{[unit] { return unit; },
            [&marks](double seconds, long long) { marks.push_back(seconds); }, [](double) {},
            [&estimates](long long) {
                ++estimates;
                return cw::SpeedEstimate::Result::Unchanged;
            }};
        std::string heard;
        cw::KeyingDetector detector(speed, [&heard](const cw::TextCharacter &c) { heard += c.value; });
        cw::Mixer mixer(0);
        std::mt19937 random(2);
        const double sigma = 0.01;
        std::normal_distribution<double> noise(0, sigma);
        const long samples = long(double(keyed.size()) * unit * cw::Rate);
        for (long i = 0; i < samples; ++i) {
            const double t = double(i) / cw::Rate;
            const bool on = keyed[std::size_t(t / unit)];
            if (mixer.push(float((on ? amplitude * std::sin(2 * cw::Pi * toneHz * t) : 0) + noise(random)), toneHz))
                detector.step(mixer.latest(), mixer.fine().count() - 1, sigma * sigma, true);
        }
        detector.finish(mixer.fine().count());
        QVERIFY2(heard.find("rs12 paris") != std::string::npos, heard.c_str());
        QVERIFY(estimates > 0);
        // Every mark measured within a fifth of a dot of its keyed length,
        // but the first, which the thresholds, set every half second and
        // only once the keying has begun, catch halfway.
        QVERIFY(marks.size() > 20);
        for (std::size_t k = 1; k < marks.size(); ++k) {
            const double units = marks[k] / unit;
            QVERIFY2(std::abs(units - 1) < 0.2 || std::abs(units - 3) < 0.2, qPrintable(QString::number(units)));
        }
    }

    // The decoder takes 8,000 to 96,000 Hz and at least one channel (of
    // many, the first eight), and says which it refused.
    void decoderConfiguration_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("refused"); // the error names this; empty where taken
        QTest::newRow("8,000 Hz") << 8000.0 << 1 << "";
        QTest::newRow("96,000 Hz, 2 channels") << 96000.0 << 2 << "";
        QTest::newRow("44,100 Hz, 8 channels") << 44100.0 << 8 << "";
        QTest::newRow("64 channels, the first 8 read") << 8000.0 << 64 << "";
        QTest::newRow("7,999 Hz") << 7999.0 << 1 << "sample rate";
        QTest::newRow("96,001 Hz") << 96001.0 << 1 << "sample rate";
        QTest::newRow("0 Hz") << 0.0 << 1 << "sample rate";
        QTest::newRow("negative") << -48000.0 << 1 << "sample rate";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1 << "sample rate";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1 << "sample rate";
        QTest::newRow("no channels") << 8000.0 << 0 << "channels";
        QTest::newRow("negative channels") << 8000.0 << -1 << "channels";
    }
    void decoderConfiguration()
    {
        QFETCH(double, rate);
        QFETCH(int, channels);
        QFETCH(QString, refused);
        try {
            cw::Decoder decoder(rate, channels, {});
            const std::vector<float> silence(std::size_t(channels > 0 ? channels : 1) * 800, 0.0f);
            decoder.process(silence.data(), 800);
            decoder.finish();
            QVERIFY2(refused.isEmpty(), "taken");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(!refused.isEmpty(), e.what());
            QVERIFY2(QString(e.what()).contains(refused), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(BlocksTest)
#include "tst_cwblocks.moc"
