// Blocks of the CW decoder's engine on their own: the speed estimate from
// keying of a known speed, and the tone follower on a drifting tone and
// beside another signal.
#include "Morse.h"
#include "SpeedEstimate.h"
#include "ToneFollower.h"

#include <QtTest>

#include <cmath>
#include <random>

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
};

QTEST_GUILESS_MAIN(BlocksTest)
#include "tst_cwblocks.moc"
