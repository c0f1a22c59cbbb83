// The CW decoder on short generated recordings: what it finds, and what it
// must not find.
#include "CwSynth.h"
#include "Decoder.h"
#include "Morse.h"

#include <QtTest>

#include <sndfile.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>

using namespace quenlar;

namespace {

struct Heard {
    std::vector<cw::Frame> frames;
    std::string text;
};

Heard decode(const std::vector<float> &samples, int rate, int channels)
{
    Heard heard;
    cw::Events events;
    events.frame = [&](const cw::Frame &f) { heard.frames.push_back(f); };
    events.text = [&](const cw::TextCharacter &c) { heard.text += c.value; };
    cw::Decoder decoder(rate, channels, events);
    // Blocks of an odd size, as a sound card might deliver them.
    const std::size_t block = 3001;
    for (std::size_t at = 0; at < samples.size() / channels; at += block)
        decoder.process(samples.data() + at * channels, std::min(block, samples.size() / channels - at));
    decoder.finish();
    return heard;
}

Heard decode(const cwsynth::Recording &recording, const cwsynth::Spec &spec)
{
    return decode(recording.samples, spec.sampleRate, spec.channels);
}

// Characters that differ between two texts of one length.
int wrongCharacters(const std::string &text, const std::string &keyed)
{
    return int(std::inner_product(text.begin(), text.end(), keyed.begin(), 0, std::plus<>(), std::not_equal_to<>()));
}

std::vector<cw::Frame> whole(const std::vector<cw::Frame> &frames)
{
    std::vector<cw::Frame> list;
    for (const cw::Frame &f : frames)
        if (!f.partial)
            list.push_back(f);
    return list;
}

std::string frameOf(int seed)
{
    std::mt19937_64 random(seed);
    return cwsynth::randomFrame(random, seed % 2 ? 12 : 13);
}

// Another station keyed into `band`: contacts with hardly a pause, their
// calls drawn from `random`.
void keyStation(cwsynth::Recording &band, const cwsynth::Spec &station, std::mt19937_64 &random)
{
    const std::vector<std::string> calls = {"dl1abc", "ok2xy", "ua3zzz", "g4kfk", "f5nbx", "sp9qq"};
    const auto pick = [&random](
                          const std::vector<std::string> &from) { return from[std::size_t(random() % from.size())]; };
    std::vector<std::string> qso;
    while (qso.size() < 12) {
        const std::string a = pick(calls), b = pick(calls);
        qso.push_back("cq cq cq de " + a + " " + a + " k");
        qso.push_back(b + " de " + a + " r r tnx fer call ur rst 579 579 name hans hw " + b + " de " + a + " k");
        qso.push_back(b + " de " + a + " fb om tnx qso 73 sk");
    }
    const cwsynth::Recording keyed = cwsynth::synthesize(station, qso);
    for (std::size_t i = 0; i < std::min(band.samples.size(), keyed.samples.size()); ++i)
        band.samples[i] += keyed.samples[i];
}

// Stations keying before the beacon starts, one of them stronger than it.
struct Neighbour {
    double offsetHz, levelDb, leadSeconds, wpm;
};
struct EarlyBand {
    const char *name;
    double beaconLeadSeconds;
    std::vector<Neighbour> stations;
};
const std::vector<EarlyBand> EarlyBands = {
    {"a station 3 dB stronger keys first", 8, {{120, 3, 0, 22}}},
    {"two key first, one 2 dB stronger", 6, {{80, 2, 0, 25}, {-120, 0, 1, 18}}},
    {"three key first, the nearest stronger", 10, {{-80, 1, 0, 28}, {120, 0, 2, 16}, {200, -1, 4, 21}}},
};

// Length of keyed text in dots, with its gaps: as the generator keys it.
int units(const std::string &text)
{
    int total = 0;
    bool gap = false;
    for (char c : text) {
        if (c == ' ') {
            total += 4; // a word gap replaces the character gap before it
            continue;
        }
        const std::string_view code = cw::morseCode(c);
        for (char e : code)
            total += (e == '.' ? 1 : 3) + 1;
        total += 2; // the last element's gap grows to a character gap
        gap = true;
    }
    return gap ? total - 3 : 0;
}

} // namespace

class DecoderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanFrame_data()
    {
        QTest::addColumn<double>("wpm");
        QTest::addColumn<double>("tone");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("slowest, lowest") << 10.0 << 300.0 << 8000 << 1;
        QTest::newRow("fastest, highest") << 40.0 << 2500.0 << 8000 << 1;
        QTest::newRow("slowest, highest, 48 kHz stereo") << 10.0 << 2500.0 << 48000 << 2;
        QTest::newRow("fastest, lowest, 48 kHz stereo") << 40.0 << 300.0 << 48000 << 2;
        QTest::newRow("22.05 kHz") << 22.0 << 1000.0 << 22050 << 1;
    }

    void cleanFrame()
    {
        QFETCH(double, wpm);
        QFETCH(double, tone);
        QFETCH(int, rate);
        QFETCH(int, channels);
        cwsynth::Spec spec;
        spec.wpm = wpm;
        spec.toneHz = tone;
        spec.sampleRate = rate;
        spec.channels = channels;
        spec.snrDb = 15;
        spec.seed = 7;
        const std::string text = frameOf(int(wpm) + rate);
        const Heard heard = decode(cwsynth::synthesize(spec, {text}), spec);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        const cw::Frame &frame = heard.frames.front();
        QVERIFY(!frame.partial);
        QCOMPARE(frame.text(), text);
        QVERIFY(std::abs(frame.wpm - wpm) < 0.1 * wpm);
        QVERIFY(std::abs(frame.toneHz - tone) < 15);
        QVERIFY(std::abs(frame.startTime - spec.leadSeconds) < 0.2);
        QVERIFY(frame.confidence() > 0.9f);
    }

    // Doppler moves the tone while a frame is keyed; the frame still comes
    // out whole, and the tone reported is where it went.
    void driftingTone()
    {
        cwsynth::Spec spec;
        spec.toneHz = 800;
        spec.driftHzPerSecond = 5;
        spec.snrDb = 10;
        const std::string text = frameOf(3);
        const Heard heard = decode(cwsynth::synthesize(spec, {text}), spec);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        QCOMPARE(heard.frames.front().text(), text);
        QVERIFY(heard.frames.front().toneHz > 900);
    }

    // One group lost in noise: the frame is still placed by the rest, and
    // the lost group's unknowns are guesses marked as such.
    void weakGroup()
    {
        cwsynth::Spec spec;
        spec.snrDb = 10;
        spec.seed = 11;
        const std::string text = frameOf(5);
        cwsynth::Recording recording = cwsynth::synthesize(spec, {text});
        const cwsynth::Recording noise = cwsynth::noiseOnly(spec, recording.samples.size() / double(spec.sampleRate));
        // Group 6 starts after the call and five groups, each with its word gap.
        const double dot = cw::unitFromWpm(spec.wpm);
        const std::size_t groupAt = 5 + 6 * 5;
        const double start = spec.leadSeconds + (units(text.substr(0, groupAt - 1)) + 7) * dot;
        const double end = start + units(text.substr(groupAt, 5)) * dot;
        // Same noise level as elsewhere, no tone.
        const double scale = [&] {
            double a = 0, b = 0;
            for (std::size_t i = 0; i < std::size_t(spec.leadSeconds * spec.sampleRate); ++i) {
                a += double(recording.samples[i]) * recording.samples[i];
                b += double(noise.samples[i]) * noise.samples[i];
            }
            return std::sqrt(a / b);
        }();
        for (auto i = std::size_t(start * spec.sampleRate); i < std::size_t(end * spec.sampleRate); ++i)
            recording.samples[i] = float(noise.samples[i] * scale);

        const Heard heard = decode(recording, spec);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        const cw::Frame &frame = heard.frames.front();
        QVERIFY(!frame.partial);
        for (int g = 0; g < 16; ++g) {
            const cw::FrameGroup &group = frame.groups[std::size_t(g)];
            float lowest = 1;
            for (int c = 2; c < 5; ++c)
                lowest = std::min(lowest, group.characters[std::size_t(c)].confidence);
            if (g == 5) {
                QCOMPARE(group.text().substr(0, 2), std::string("nn"));
                QVERIFY2(lowest < 0.6f, qPrintable(QString::number(lowest)));
            } else {
                QCOMPARE(group.text(), text.substr(5 + 6 * std::size_t(g), 5));
                QVERIFY(lowest > 0.9f);
            }
        }
    }

    // Keying that is no frame comes out as free text, and as no frame.
    void freeTextBetweenFrames()
    {
        cwsynth::Spec spec;
        spec.snrDb = 15;
        const std::string frame = frameOf(9);
        const Heard heard = decode(cwsynth::synthesize(spec, {"cq cq de ua3abc k", frame, "tu 73 sk"}), spec);
        const auto frames = whole(heard.frames);
        QCOMPARE(frames.size(), std::size_t(1));
        QCOMPARE(frames.front().text(), frame);
        // The very first element may go by while the tone is being found.
        QVERIFY2(heard.text.find("q cq de ua3abc k") != std::string::npos, heard.text.c_str());
        QVERIFY2(heard.text.find("tu 73 sk") != std::string::npos, heard.text.c_str());
        QVERIFY(heard.text.find(frame.substr(5, 17)) != std::string::npos);
    }

    void nothingWithoutAFrame_data()
    {
        QTest::addColumn<bool>("keying");
        QTest::newRow("noise alone") << false;
        QTest::newRow("a long message") << true;
    }

    void nothingWithoutAFrame()
    {
        QFETCH(bool, keying);
        cwsynth::Spec spec;
        spec.snrDb = 10;
        spec.seed = 21;
        cwsynth::Recording recording;
        if (keying) {
            std::string message;
            std::mt19937_64 random(4);
            while (message.size() < 600) {
                message += char('a' + random() % 26);
                if (random() % 5 == 0)
                    message += random() % 2 ? " rs12 " : " ";
            }
            recording = cwsynth::synthesize(spec, {message});
        } else {
            recording = cwsynth::noiseOnly(spec, 180);
        }
        const Heard heard = decode(recording, spec);
        QCOMPARE(heard.frames.size(), std::size_t(0));
        if (!keying)
            QVERIFY2(heard.text.size() < 5, heard.text.c_str());
    }

    // A recording that starts or ends inside a frame: the groups heard come
    // as a partial frame, never as a whole one.
    void cutOffFrame_data()
    {
        QTest::addColumn<bool>("keepStart");
        QTest::newRow("end cut off") << true;
        QTest::newRow("start cut off") << false;
    }

    void cutOffFrame()
    {
        QFETCH(bool, keepStart);
        cwsynth::Spec spec;
        spec.snrDb = 15;
        const std::string first = frameOf(31), second = frameOf(32);
        const cwsynth::Recording recording = cwsynth::synthesize(spec, {first, second});
        const std::size_t cut = std::size_t((recording.placements[1].start + 20) * spec.sampleRate);
        std::vector<float> samples = recording.samples;
        if (keepStart)
            samples.resize(cut);
        else
            samples.erase(samples.begin(),
                samples.begin()
                    + std::ptrdiff_t(recording.placements[0].start * spec.sampleRate + 20 * spec.sampleRate));
        const Heard heard = decode(samples, spec.sampleRate, 1);
        QCOMPARE(whole(heard.frames).size(), std::size_t(1));
        QCOMPARE(whole(heard.frames).front().text(), keepStart ? first : second);
        QCOMPARE(heard.frames.size(), std::size_t(2));
        const cw::Frame &partial = keepStart ? heard.frames.back() : heard.frames.front();
        QVERIFY(partial.partial);
        int present = 0;
        for (std::size_t g = 0; g < 16; ++g) {
            if (!partial.groups[g].present)
                continue;
            ++present;
            QCOMPARE(QString::fromStdString(partial.groups[g].text()),
                QString::fromStdString((keepStart ? second : first).substr(5 + 6 * g, 5)));
        }
        QVERIFY(present >= 4 && present < 16);
    }

    // Two signals: the decoder takes the stronger one by itself, and the
    // weaker one where the user points at it on the waterfall.
    void signalChosenOnTheWaterfall()
    {
        cwsynth::Spec strong;
        strong.toneHz = 700;
        strong.snrDb = 20;
        strong.seed = 41;
        cwsynth::Spec weak = strong;
        weak.toneHz = 1500;
        weak.snrDb = 10;
        weak.noise = false;
        weak.seed = 42;
        const std::string strongFrame = frameOf(41), weakFrame = frameOf(42);
        cwsynth::Recording mixed = cwsynth::synthesize(strong, {strongFrame});
        const cwsynth::Recording other = cwsynth::synthesize(weak, {weakFrame});
        for (std::size_t i = 0; i < std::min(mixed.samples.size(), other.samples.size()); ++i)
            mixed.samples[i] += other.samples[i] * 0.4f;

        for (const bool point : {false, true}) {
            std::vector<cw::Frame> frames;
            std::size_t lines = 0;
            std::vector<std::string> told;
            cw::Events events;
            events.frame = [&](const cw::Frame &f) { frames.push_back(f); };
            events.diagnostic = [&told](const std::string &line) { told.push_back(line); };
            events.spectrum = [&](const cw::SpectrumLine &line) {
                ++lines;
                QVERIFY(line.firstHz <= 300 && line.firstHz + line.binHz * double(line.power.size()) >= 2500);
            };
            cw::Decoder decoder(strong.sampleRate, 1, events);
            if (point)
                decoder.followToneNear(1490);
            decoder.process(mixed.samples.data(), mixed.samples.size());
            decoder.finish();
            QCOMPARE(whole(frames).size(), std::size_t(1));
            QCOMPARE(whole(frames).front().text(), point ? weakFrame : strongFrame);
            // About fifteen lines a second of audio.
            QVERIFY(std::abs(double(lines) / (mixed.samples.size() / 8000.0) - 15.6) < 1);
            // The diagnostic lines name the signal followed and the other one.
            const auto toldOf = [&told](const std::string &what) {
                return std::any_of(told.begin(), told.end(),
                    [&what](const std::string &line) { return line.find(what) != std::string::npos; });
            };
            QVERIFY(toldOf(point ? "tone found at 1" : "tone found at 7"));
            // A signal chosen on the waterfall is followed alone.
            QCOMPARE(toldOf("s: another signal at 1"), !point);
        }
    }

    // A busy band: three stations 80 to 200 Hz from the beacon, about as
    // strong, calling and working at their own speeds with hardly a pause,
    // keying on through the pauses between its frames. No frame is made of
    // the others' keying, and the beacon's frames read as if alone, where a
    // station keys before it (seeds 6 and 8) or stands stronger in the first
    // seconds and takes the tone (seeds 2, 4, 5): every strong signal is read
    // until one keys frames. The stations are keyed here rather than by the
    // generator's crowded band, whose stations rest 5 to 40 s between their
    // turns: busier than that.
    void crowdedBand_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 10; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void crowdedBand()
    {
        QFETCH(int, seed);
        std::mt19937_64 random(std::uint64_t(seed) * 7919);
        cwsynth::Spec beacon;
        beacon.toneHz = std::uniform_real_distribution<double>(500, 2200)(random);
        beacon.snrDb = 6;
        beacon.seed = std::uint64_t(seed);
        const std::vector<std::string> frames = {frameOf(seed), frameOf(seed + 1)};
        cwsynth::Recording band = cwsynth::synthesize(beacon, frames);
        for (const double offset : {80.0, -120.0, 200.0}) {
            cwsynth::Spec station;
            station.noise = false;
            station.toneHz = beacon.toneHz + offset;
            station.wpm = std::uniform_real_distribution<double>(15, 30)(random);
            station.amplitude =
                beacon.amplitude * std::pow(10, -std::uniform_real_distribution<double>(0, 3)(random) / 20);
            station.leadSeconds = std::uniform_real_distribution<double>(0, 10)(random);
            station.pauseSeconds = std::uniform_real_distribution<double>(1, 6)(random);
            station.seed = random();
            keyStation(band, station, random);
        }
        const Heard heard = decode(band, beacon);
        std::vector<std::string> read;
        for (const cw::Frame &f : heard.frames) {
            QVERIFY2(std::find(frames.begin(), frames.end(), f.text()) != frames.end(), f.text().c_str());
            read.push_back(f.text());
        }
        QCOMPARE(read, frames);
    }

    // Stations that key before the beacon starts, one stronger than it: the
    // first taken is a station, and the second chain's first signal need not
    // be the beacon; its frames read as if alone all the same.
    void stationsBeforeTheBeacon_data()
    {
        QTest::addColumn<int>("band");
        for (std::size_t i = 0; i < EarlyBands.size(); ++i)
            QTest::newRow(EarlyBands[i].name) << int(i);
    }
    void stationsBeforeTheBeacon()
    {
        QFETCH(int, band);
        const EarlyBand &early = EarlyBands[std::size_t(band)];
        cwsynth::Spec beacon;
        beacon.toneHz = 1200;
        beacon.snrDb = 6;
        beacon.leadSeconds = early.beaconLeadSeconds;
        beacon.seed = std::uint64_t(band) + 31;
        const std::vector<std::string> frames = {frameOf(band + 31), frameOf(band + 32)};
        cwsynth::Recording recording = cwsynth::synthesize(beacon, frames);
        std::mt19937_64 random(std::uint64_t(band) + 97);
        for (const Neighbour &n : early.stations) {
            cwsynth::Spec station;
            station.noise = false;
            station.toneHz = beacon.toneHz + n.offsetHz;
            station.wpm = n.wpm;
            station.amplitude = beacon.amplitude * std::pow(10, n.levelDb / 20);
            station.leadSeconds = n.leadSeconds;
            station.pauseSeconds = 2;
            station.seed = random();
            keyStation(recording, station, random);
        }
        std::vector<std::string> read;
        for (const cw::Frame &f : decode(recording, beacon).frames)
            read.push_back(f.text());
        QCOMPARE(read, frames);
    }

    // A weak frame one second into a recording: the tone and the speed are
    // found only later, yet the frame is found whole as the one after it
    // is, and read as well (at -9 dB a digit may go wrong now and then).
    // A strong frame whose signal (not its noise) sinks 30 dB for a moment
    // over one digit, as in a spinning spacecraft's null: the frame is
    // read, and a character the null took is not printed as a confident
    // wrong one: right, or with a low confidence.
    void characterInANull_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("group"); // 0 to 15
        QTest::addColumn<int>("digit"); // 3 or 4: the character of the group the null is on
        for (int seed : {3, 4, 5, 6})
            for (int group : {2, 9})
                for (int digit : {3, 4})
                    QTest::addRow("seed %d, group %d, character %d", seed, group + 1, digit + 1)
                        << seed << group << digit;
    }
    void characterInANull()
    {
        QFETCH(int, seed);
        QFETCH(int, group);
        QFETCH(int, digit);
        cwsynth::Spec spec;
        spec.snrDb = 10;
        spec.seed = std::uint64_t(seed);
        spec.noise = false;
        const std::string text = frameOf(seed);
        cwsynth::Recording recording = cwsynth::synthesize(spec, {text});
        spec.noise = true;
        const cwsynth::Recording noise = cwsynth::noiseOnly(spec, recording.seconds() + 1);
        const double dot = cw::unitFromWpm(spec.wpm);
        const std::size_t groupAt = 5 + 6 * std::size_t(group);
        const std::size_t at = groupAt + std::size_t(digit);
        const double start =
            spec.leadSeconds + (units(text.substr(0, groupAt - 1)) + 7 + units(text.substr(groupAt, digit)) + 3) * dot;
        const double middle = start + units(text.substr(at, 1)) * dot / 2;
        // Down to -30 dB at the digit's middle, back up over 0.2 s each side.
        constexpr double Floor = 0.03, HalfWidth = 0.2;
        for (std::size_t i = 0; i < recording.samples.size(); ++i) {
            const double off = std::abs(double(i) / spec.sampleRate - middle);
            const double gain = off < HalfWidth ? std::max(Floor, off / HalfWidth) : 1.0;
            recording.samples[i] = float(recording.samples[i] * gain + noise.samples[i]);
        }
        const Heard heard = decode(recording, spec);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        const cw::Frame &frame = heard.frames.front();
        QVERIFY(!frame.partial);
        for (std::size_t g = 0; g < frame.groups.size(); ++g) {
            for (std::size_t c = 0; c < 5; ++c) {
                const cw::FrameCharacter &read = frame.groups[g].characters[c];
                const char keyed = text[5 + 6 * g + c];
                QVERIFY2(read.value == keyed || read.confidence < 0.9f,
                    qPrintable(QString("group %1, character %2: %3 for %4, %5 sure")
                                   .arg(g + 1)
                                   .arg(c + 1)
                                   .arg(QChar(read.value))
                                   .arg(QChar(keyed))
                                   .arg(read.confidence)));
            }
        }
    }

    // A spinning spacecraft: a null 30 dB deep every 1.5 s, through every
    // frame. Each frame is found, every group placed, and read as keyed
    // but for a few characters in its nulls (of 64, at most 6; before the
    // level was measured near each tick, most such frames were missed).
    void spinFadedFrame_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed : {1, 2, 3, 4, 5, 6})
            QTest::addRow("seed %d", seed) << seed;
    }
    void spinFadedFrame()
    {
        QFETCH(int, seed);
        cwsynth::Spec spec;
        spec.snrDb = 10;
        spec.seed = std::uint64_t(seed);
        spec.fading = cwsynth::Fading::Spin;
        const std::string text = frameOf(seed);
        const Heard heard = decode(cwsynth::synthesize(spec, {text}), spec);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        const cw::Frame &frame = heard.frames.front();
        QVERIFY(!frame.partial);
        for (const cw::FrameGroup &group : frame.groups)
            QVERIFY(group.present);
        const int wrong = wrongCharacters(frame.text(), text);
        QVERIFY2(wrong <= 6, qPrintable(QString("%1 wrong: %2").arg(wrong).arg(QString::fromStdString(frame.text()))));
    }

    void weakFrameAtTheStart_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void weakFrameAtTheStart()
    {
        QFETCH(int, seed);
        cwsynth::Spec spec;
        spec.snrDb = -9;
        spec.leadSeconds = 1;
        spec.wpm = 18 + seed % 10;
        spec.toneHz = 500 + 100 * (seed % 13);
        spec.seed = std::uint64_t(seed);
        const cwsynth::Recording recording = cwsynth::synthesize(spec, {frameOf(seed), frameOf(seed + 1)});
        const std::vector<cw::Frame> frames = whole(decode(recording, spec).frames);
        QCOMPARE(frames.size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            const cwsynth::Placement &keyed = recording.placements[i];
            QVERIFY2(
                std::abs(frames[i].startTime - keyed.start) < 0.3, qPrintable(QString::number(frames[i].startTime)));
            const std::string text = frames[i].text();
            QCOMPARE(text.size(), keyed.text.size());
            QVERIFY2(wrongCharacters(text, keyed.text) <= 2, text.c_str());
        }
    }

    // What a patient listener copies, the decoder reads whole: a frame far
    // down in the noise (taken by its known letters' margins, though a few
    // of them do not fit), one fading in and out, and a strong one beside
    // another signal as strong 100 Hz away (read by the second chain, which
    // then becomes the one followed).
    void readsWhatAListenerCopies_data()
    {
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("fadeDb");
        QTest::addColumn<bool>("interferer");
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("mostWrong"); // characters, of each frame's 93
        for (int seed : {1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("-12 dB, seed %1").arg(seed)))
                << -12.0 << 0.0 << false << seed << 8;
        for (int seed : {1, 2})
            QTest::newRow(qPrintable(QStringLiteral("fading 10 dB at 0 dB, seed %1").arg(seed)))
                << 0.0 << 10.0 << false << seed << 3;
        for (int seed : {1, 2})
            QTest::newRow(qPrintable(QStringLiteral("equal interferer at +10 dB, seed %1").arg(seed)))
                << 10.0 << 0.0 << true << seed << 0;
    }

    void readsWhatAListenerCopies()
    {
        QFETCH(double, snr);
        QFETCH(double, fadeDb);
        QFETCH(bool, interferer);
        QFETCH(int, seed);
        QFETCH(int, mostWrong);
        cwsynth::Spec spec;
        spec.snrDb = snr;
        spec.fadeDb = fadeDb;
        spec.interferer = interferer;
        spec.interfererDb = 0;
        spec.wpm = 18 + 5 * seed;
        spec.toneHz = 500 + 400 * seed;
        spec.seed = std::uint64_t(seed);
        const cwsynth::Recording recording = cwsynth::synthesize(spec, {frameOf(seed), frameOf(seed + 1)});
        const std::vector<cw::Frame> frames = whole(decode(recording, spec).frames);
        QCOMPARE(frames.size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string text = frames[i].text();
            const std::string &keyed = recording.placements[i].text;
            QVERIFY2(std::abs(frames[i].startTime - recording.placements[i].start) < 0.3, text.c_str());
            QCOMPARE(text.size(), keyed.size());
            const int wrong = wrongCharacters(text, keyed);
            QVERIFY2(wrong <= mostWrong, qPrintable(QStringLiteral("%1 wrong: %2").arg(wrong).arg(text.c_str())));
        }
    }

    // When the signal ends, the decoder holds the tone it had rather than
    // follow the noise, and never leaves its own range.
    void toneHeldOverSilence_data()
    {
        QTest::addColumn<double>("tone");
        QTest::newRow("700 Hz") << 700.0;
        QTest::newRow("lowest, 300 Hz") << 300.0;
        QTest::newRow("highest, 2,500 Hz") << 2500.0;
    }

    void toneHeldOverSilence()
    {
        QFETCH(double, tone);
        cwsynth::Spec spec;
        spec.toneHz = tone;
        spec.snrDb = 0;
        spec.tailSeconds = 40;
        spec.seed = 5;
        const cwsynth::Recording recording = cwsynth::synthesize(spec, {frameOf(3)});
        std::vector<cw::Status> statuses;
        cw::Events events;
        events.status = [&](const cw::Status &s) { statuses.push_back(s); };
        cw::Decoder decoder(spec.sampleRate, 1, events);
        decoder.process(recording.samples.data(), recording.samples.size());
        decoder.finish();
        const double end = recording.placements.front().end;
        int after = 0;
        for (const cw::Status &s : statuses) {
            QVERIFY2(s.toneHz >= 300 && s.toneHz <= 2500, qPrintable(QString::number(s.toneHz)));
            if (s.time > end + 5) {
                ++after;
                QVERIFY2(std::abs(s.toneHz - tone) < 10,
                    qPrintable(QStringLiteral("%1 Hz at %2 s").arg(s.toneHz).arg(s.time)));
            }
        }
        QVERIFY(after > 50);
    }

    // Live, each frame is shown before it is confirmed, under the number
    // the confirmed frame names, and what is confirmed is what a file
    // decode finds; nothing shown is left waiting at the end. Heard on two
    // channels, a frame is shown in one row.
    void liveFramesShownBeforeConfirmed_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("mono") << 1;
        QTest::newRow("the beacon on both channels, each with noise of its own") << 2;
    }
    void liveFramesShownBeforeConfirmed()
    {
        QFETCH(int, channels);
        cwsynth::Spec spec;
        spec.snrDb = 0;
        spec.seed = 12;
        spec.tailSeconds = 15; // noise goes on until the last frame is confirmed
        spec.channels = channels;
        spec.signalChannel = channels > 1 ? -1 : 0;
        const cwsynth::Recording recording = cwsynth::synthesize(spec, {frameOf(5), frameOf(6)});
        struct Told {
            long long id;
            std::string text;
            double at; // input seconds when told
        };
        std::vector<Told> shown, confirmed;
        std::vector<long long> withdrawn;
        cw::Events events;
        cw::Decoder *live = nullptr;
        std::map<long long, std::pair<double, double>> onShow; // rows shown and not yet settled
        int doubled = 0;                                       // rows shown beside another of the same frame
        events.provisional = [&](const cw::Frame &f) {
            shown.push_back({f.provisionalId, f.text(), live->time()});
            for (const auto &[id, span] : onShow)
                doubled += id != f.provisionalId
                    && std::min(span.second, f.endTime) - std::max(span.first, f.startTime)
                        > 0.5 * (f.endTime - f.startTime);
            onShow[f.provisionalId] = {f.startTime, f.endTime};
        };
        events.withdrawn = [&](long long id) {
            withdrawn.push_back(id);
            onShow.erase(id);
        };
        events.frame = [&](const cw::Frame &f) {
            confirmed.push_back({f.provisionalId, f.text(), live->time()});
            onShow.erase(f.provisionalId);
        };
        cw::Decoder decoder(spec.sampleRate, channels, events);
        live = &decoder;
        const std::size_t frames = recording.samples.size() / std::size_t(channels);
        for (std::size_t at = 0; at < frames; at += 1024)
            decoder.process(
                recording.samples.data() + at * std::size_t(channels), std::min<std::size_t>(1024, frames - at));
        decoder.finish();
        QCOMPARE(doubled, 0);

        const Heard file = decode(recording, spec);
        QCOMPARE(confirmed.size(), file.frames.size());
        QCOMPARE(confirmed.size(), recording.placements.size());
        for (std::size_t i = 0; i < confirmed.size(); ++i) {
            QCOMPARE(confirmed[i].text, recording.placements[i].text);
            QCOMPARE(confirmed[i].text, file.frames[i].text());
            const auto first =
                std::find_if(shown.begin(), shown.end(), [&](const Told &t) { return t.id == confirmed[i].id; });
            QVERIFY2(confirmed[i].id != 0 && first != shown.end(), "confirmed without being shown");
            QVERIFY(first->at < confirmed[i].at);
        }
        for (const Told &t : shown) {
            const bool settled =
                std::any_of(confirmed.begin(), confirmed.end(), [&](const Told &c) { return c.id == t.id; })
                || std::find(withdrawn.begin(), withdrawn.end(), t.id) != withdrawn.end();
            QVERIFY2(settled, qPrintable(QStringLiteral("frame %1 left shown").arg(t.id)));
        }
    }

    // The program's own recording of the Data Sample frame.
    void dataSampleRecording()
    {
        SF_INFO info{};
        SNDFILE *file = sf_open(QUENLAR_DATA_SAMPLE_RECORDING, SFM_READ, &info);
        QVERIFY2(file, sf_strerror(nullptr));
        std::vector<float> samples(std::size_t(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        const Heard heard = decode(samples, info.samplerate, info.channels);
        QCOMPARE(heard.frames.size(), std::size_t(1));
        // Its last element was heard: the frame is whole, though the
        // pause after it runs past the end of the recording.
        QVERIFY(!heard.frames.front().partial);
        QCOMPARE(heard.frames.front().text(),
            std::string("rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                        "mik45 mnk46 mak00 mmd89 rs12"));
    }
};

QTEST_GUILESS_MAIN(DecoderTest)
#include "tst_cwdecoder.moc"
