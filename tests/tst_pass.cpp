// A pass read as one: frames too faded to read alone read with the help of
// the frames around them, and a reading that truly changes followed at once.
#include "CwSynth.h"
#include "Decoder.h"
#include "Pass.h"

#include <QtTest>

#include <random>

using namespace quenlar;

namespace {

// Frames of one recording of `texts` keyed a quarter of a minute apart,
// faded as `fading` says (the swing of `fadeDb` unless told otherwise).
// `keyedAt`, where given, takes where each text was keyed.
std::vector<cw::Frame> decodePass(const std::vector<std::string> &texts, double snrDb, double fadeDb,
    cwsynth::Fading fading = cwsynth::Fading::Swing, std::vector<double> *keyedAt = nullptr)
{
    cwsynth::Spec spec;
    spec.fading = fading;
    spec.toneHz = 900;
    spec.wpm = 25;
    spec.snrDb = snrDb;
    spec.fadeDb = fadeDb;
    spec.pauseSeconds = 15;
    spec.seed = 11;
    std::vector<cw::Frame> frames;
    cw::Events events;
    events.frame = [&frames](const cw::Frame &f) { frames.push_back(f); };
    cw::Decoder decoder(spec.sampleRate, 1, events);
    const cwsynth::Recording recording = cwsynth::synthesize(spec, texts);
    for (const cwsynth::Placement &placed : recording.placements)
        if (keyedAt)
            keyedAt->push_back(placed.start);
    decoder.process(recording.samples.data(), recording.samples.size());
    decoder.finish();
    return frames;
}

// Characters of whole frames that differ from the keyed frame at the same
// place in the pass; a frame missed counts all its characters.
int errors(const std::vector<cw::Frame> &frames, const std::vector<std::string> &keyed)
{
    int wrong = 0;
    std::size_t next = 0;
    for (const std::string &text : keyed) {
        if (next < frames.size() && !frames[next].partial) {
            const std::string read = frames[next++].text();
            for (std::size_t i = 0; i < text.size(); ++i)
                wrong += i >= read.size() || read[i] != text[i];
        } else {
            wrong += int(text.size());
        }
    }
    return wrong;
}

// A hand-made frame whose groups say `value` for their status letter and
// digits with `margin` against every other value.
cw::Frame frameSaying(double start, const std::string &reading, float margin)
{
    cw::Frame f;
    f.startTime = start;
    f.endTime = start + 40;
    f.spacecraft = 12;
    for (int g = 0; g < cw::GroupCount; ++g) {
        cw::FrameGroup &group = f.groups[std::size_t(g)];
        group.present = true;
        for (int k = 0; k < cw::GroupLength; ++k) {
            cw::FrameCharacter &c = group.characters[std::size_t(k)];
            c.confidence = 1;
            if (k < cw::StatusIndex) {
                c.value = cw::ChannelLetters[std::size_t(g)][std::size_t(k)];
                continue;
            }
            c.value = reading[std::size_t(k - cw::StatusIndex)];
            const std::string_view alternatives = k == cw::StatusIndex ? cw::StatusLetters : cw::Digits;
            for (std::size_t i = 0; i < alternatives.size(); ++i)
                c.evidence[i] = alternatives[i] == c.value ? 0 : -margin;
        }
    }
    return f;
}

// Frames a minute apart whose group `g` reads `readings[f]` in frame f,
// heard clearly (a margin of 20 against every other value); the other
// groups read k47 throughout.
std::vector<cw::Frame> framesReading(int g, const std::vector<std::string> &readings)
{
    std::vector<cw::Frame> frames;
    for (std::size_t f = 0; f < readings.size(); ++f) {
        frames.push_back(frameSaying(60.0 * double(f), "k47", 20));
        const cw::Frame one = frameSaying(0, readings[f], 20);
        frames.back().groups[std::size_t(g)].characters = one.groups[std::size_t(g)].characters;
    }
    return frames;
}

// Character k of group g heard as `value`, `runnerUp` `behind` it and every
// other value 20 behind, its marks heard so that it is `confidence` sure.
void hear(cw::Frame &frame, int g, int k, char value, char runnerUp, float behind, float confidence)
{
    cw::FrameCharacter &c = frame.groups[std::size_t(g)].characters[std::size_t(k)];
    const std::string_view alternatives = k == cw::StatusIndex ? cw::StatusLetters : cw::Digits;
    c.value = value;
    c.runnerUp = runnerUp;
    c.confidence = confidence;
    for (std::size_t i = 0; i < alternatives.size(); ++i)
        c.evidence[i] = alternatives[i] == value ? 0 : alternatives[i] == runnerUp ? -behind : -20;
}

// Each character of `frames`' present groups against `keyed` (every frame
// the same length of groups): how many fell at each confidence, how many of
// them right, and the sum of their confidences.
struct Tally {
    int count = 0, right = 0;
    double confidence = 0;
};

} // namespace

class PassTest : public QObject {
    Q_OBJECT

private slots:
    // Three frames a minute apart; the middle one heard its units digit
    // faintly (its marks barely over the noise) as a 4, further off than a
    // reading drifts, and its first group not at all.
    void aFaintCharacterIsReadFromTheFramesAround()
    {
        std::vector<cw::Frame> frames{
            frameSaying(0, "k47", 20), frameSaying(60, "k47", 20), frameSaying(120, "k47", 20)};
        hear(frames[1], 1, cw::StatusIndex + 2, '4', '7', 1, 0.3f);
        frames[1].groups[0].present = false;
        const std::vector<cw::Frame> read = cw::readPass(frames);
        QCOMPARE(read.size(), frames.size());
        QCOMPARE(read[1].groups[1].text(), std::string("ink47"));
        QVERIFY(read[1].groups[1].characters[4].fromPass);
        QCOMPARE(read[1].groups[1].characters[4].alone, '4');
        QVERIFY(!read[1].groups[1].characters[3].fromPass);
        QVERIFY(read[1].readWithPass());
        QVERIFY(!read[0].readWithPass());
        QVERIFY(!read[1].groups[0].present);
        // Sure where every frame agrees, less where one frame did not.
        QVERIFY(read[0].groups[1].characters[3].confidence > 0.99f);
        QVERIFY(read[1].groups[1].characters[4].confidence < read[1].groups[1].characters[3].confidence);
        QVERIFY(cw::readPass({}).empty());
        QVERIFY(!read[1].spacecraftFromPass);
    }

    // A pass is of one spacecraft: a call heard faintly otherwise is read as
    // the others', one heard clearly otherwise (passes decoded together) stands.
    void theSpacecraftIsThePass()
    {
        std::vector<cw::Frame> frames;
        for (int i = 0; i < 5; ++i) {
            frames.push_back(frameSaying(60.0 * i, "k47", 20));
            frames.back().callEvidence = -40;
        }
        frames[1].spacecraft = 13;
        frames[1].callEvidence = 2;
        frames[4].spacecraft = 13;
        frames[4].callEvidence = 60;
        const std::vector<cw::Frame> read = cw::readPass(frames);
        QCOMPARE(read[1].spacecraft, 12);
        QVERIFY(read[1].spacecraftFromPass && read[1].readWithPass());
        QCOMPARE(read[4].spacecraft, 13);
        QVERIFY(!read[4].readWithPass());
        QCOMPARE(read[0].spacecraft, 12);
    }

    // Two stations heard the same frames, each faintly wrong somewhere else:
    // read together, both are right. A frame of another pass, an hour
    // later, is read on its own.
    void twoStationsAndAnotherPass()
    {
        std::vector<cw::Frame> frames{frameSaying(0, "k47", 20), frameSaying(60, "k48", 20), frameSaying(0.4, "k41", 1),
            frameSaying(60.3, "k48", 20), frameSaying(3660, "k41", 1)};
        frames[1].groups[3].characters[3].evidence.fill(-1);
        frames[1].groups[3].characters[3].evidence[size_t('2' - '0')] = 0;
        const std::vector<cw::Frame> read = cw::readPass(frames);
        QCOMPARE(read[2].groups[0].text(), std::string("iik47"));
        QCOMPARE(read[1].groups[3].text(), std::string("imk48"));
        QCOMPARE(read[4].groups[0].text(), std::string("iik41"));
        QVERIFY(!read[4].readWithPass());
    }

    // Readings drifting by a count or two, faded 10 dB at -6 dB: alone the
    // frames are read with many errors; with the pass, with a third fewer
    // at the least (about half as many, in the bench's passes of ten).
    void aFadedPassIsReadBetterTogether()
    {
        std::mt19937_64 random(21);
        const std::vector<std::string> keyed = cwsynth::randomPass(random, 6);
        const std::vector<cw::Frame> alone = decodePass(keyed, -6, 10);
        QCOMPARE(alone.size(), keyed.size());
        const std::vector<cw::Frame> read = cw::readPass(alone);
        const int before = errors(alone, keyed), after = errors(read, keyed);
        QVERIFY2(
            before >= 10 && after * 3 <= before * 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // What the pass changed, and only that, is marked.
        for (std::size_t f = 0; f < read.size(); ++f)
            for (int g = 0; g < cw::GroupCount; ++g)
                for (int k = 0; k < cw::GroupLength; ++k) {
                    const cw::FrameCharacter &c = read[f].groups[std::size_t(g)].characters[std::size_t(k)];
                    QCOMPARE(c.fromPass, c.value != alone[f].groups[std::size_t(g)].characters[std::size_t(k)].value);
                }
    }

    // A drifting pass whose channels jump, each frame heard right: no frame
    // is made worse. Group 2 leaves for one frame alone by sixty counts,
    // heard 99.9 % sure (the pass once read it as the frames around);
    // group 3 moves 16, 18, 16, 17, 15, heard 76 % sure of the 7 (a 6 close
    // behind), which the frames around once pulled to 16; group 5 steps by
    // forty and stays. The pass still supplies what a frame did not hear.
    void aJumpingPassMakesNoFrameWorse()
    {
        const std::vector<std::string> three{"d16", "d18", "d16", "d17", "d15", "d14", "d16", "d17", "d15", "d16"};
        const std::vector<std::string> five{"s52", "s53", "s51", "s52", "s92", "s93", "s91", "s92", "s93", "s91"};
        const std::vector<std::string> two{"d89", "d89", "d89", "d87", "d88", "d90", "d89", "d30", "d90", "d89"};
        std::vector<cw::Frame> frames = framesReading(3, three);
        const std::vector<cw::Frame> leaving = framesReading(2, two), stepping = framesReading(5, five);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            frames[f].groups[2].characters = leaving[f].groups[2].characters;
            frames[f].groups[5].characters = stepping[f].groups[5].characters;
        }
        // Clear marks, though not beyond doubt that they were marks at all.
        hear(frames[7], 2, cw::StatusIndex + 1, '3', '2', 7.5f, 0.999f);
        hear(frames[3], 3, cw::StatusIndex + 2, '7', '6', 1.2f, 0.76f);
        // A frame that did not hear its units digit in group 4.
        hear(frames[6], 4, cw::StatusIndex + 2, '1', '7', 0.1f, 0.3f);
        const std::vector<cw::Frame> read = cw::readPass(frames);
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (int g : {2, 3, 5})
                QVERIFY2(read[f].groups[std::size_t(g)].text() == frames[f].groups[std::size_t(g)].text(),
                    qPrintable(QStringLiteral("frame %1: %2 heard, %3 read")
                                   .arg(f)
                                   .arg(QString::fromStdString(frames[f].groups[std::size_t(g)].text()))
                                   .arg(QString::fromStdString(read[f].groups[std::size_t(g)].text()))));
        QCOMPARE(read[6].groups[4].characters[cw::StatusIndex + 2].value, '7');
        QVERIFY(read[6].groups[4].characters[cw::StatusIndex + 2].fromPass);
        // Surer of the jump the frame heard than not.
        const float jumped = read[7].groups[2].characters[cw::StatusIndex + 1].confidence;
        QVERIFY2(jumped > 0.5f, qPrintable(QString::number(jumped)));
    }

    // The pass's confidences say how often it is right: of the characters of
    // a faded pass read as one, nearly all of those at 0.999 or over are right
    // (`sureRight` of them), and of those below, about as many as their
    // confidences say (within `spread` of them all). Where frames alone are
    // sure of a wrong character, the pass, seeing its frames disagree more
    // than their confidences allow, weighs them down.
    void thePassIsAsSureAsItIsRight_data()
    {
        QTest::addColumn<double>("snrDb");
        QTest::addColumn<int>("fading");
        QTest::addColumn<double>("sureRight");
        QTest::addColumn<double>("spread");
        QTest::newRow("fading 10 dB, -9 dB") << -9.0 << int(cwsynth::Fading::Swing) << 0.995 << 0.1;
        // Those below are still right less often than they say.
        QTest::newRow("Rayleigh 0.5 Hz, -3 dB") << -3.0 << int(cwsynth::Fading::Rayleigh) << 0.98 << 0.2;
    }

    void thePassIsAsSureAsItIsRight()
    {
        QFETCH(double, snrDb);
        QFETCH(int, fading);
        QFETCH(double, sureRight);
        QFETCH(double, spread);
        std::mt19937_64 random(21);
        const std::vector<std::string> keyed = cwsynth::randomPass(random, 10);
        std::vector<double> keyedAt;
        const std::vector<cw::Frame> alone = decodePass(keyed, snrDb, 10, cwsynth::Fading(fading), &keyedAt);
        QVERIFY(alone.size() * 10 >= keyed.size() * 8);
        const std::vector<cw::Frame> read = cw::readPass(alone);
        Tally sure, unsure;
        for (const cw::Frame &frame : read) {
            // The frame keyed nearest where it was heard.
            std::size_t f = 0;
            for (std::size_t i = 0; i < keyedAt.size(); ++i)
                if (std::abs(keyedAt[i] - frame.startTime) < std::abs(keyedAt[f] - frame.startTime))
                    f = i;
            for (int g = 0; g < cw::GroupCount; ++g) {
                if (!frame.groups[std::size_t(g)].present)
                    continue;
                for (int k = cw::StatusIndex; k < cw::GroupLength; ++k) {
                    const cw::FrameCharacter &c = frame.groups[std::size_t(g)].characters[std::size_t(k)];
                    const std::size_t at = std::size_t(5 + g * 6 + k);
                    Tally &t = c.confidence >= 0.999f ? sure : unsure;
                    ++t.count;
                    t.right += c.value == keyed[f][at];
                    t.confidence += c.confidence;
                }
            }
        }
        const QString figures = QStringLiteral("%1 of %2 sure right; %3 of %4 unsure right, expected %5")
                                    .arg(sure.right)
                                    .arg(sure.count)
                                    .arg(unsure.right)
                                    .arg(unsure.count)
                                    .arg(unsure.confidence, 0, 'f', 1);
        QVERIFY2(sure.count > 200 && sure.right >= sureRight * sure.count, qPrintable(figures));
        QVERIFY2(unsure.count > 30 && std::abs(unsure.right - unsure.confidence) < spread * unsure.count,
            qPrintable(figures));
    }

    // Clear frames are left as they are, and a reading that truly changes
    // (a status letter, a jump of ten counts or of forty, a reading that
    // jumps for one frame alone) is followed at once where the frame heard it.
    void clearFramesAndTrueChangesStand_data()
    {
        QTest::addColumn<double>("snrDb");
        QTest::addColumn<int>("jump"); // 0 none, 1 small, 2 large
        QTest::newRow("steady, +10 dB") << 10.0 << 0;
        QTest::newRow("a status letter and a reading jump, +3 dB") << 3.0 << 1;
        QTest::newRow("readings jumping by forty counts, -6 dB") << -6.0 << 2;
    }

    void clearFramesAndTrueChangesStand()
    {
        QFETCH(double, snrDb);
        QFETCH(int, jump);
        std::mt19937_64 random(5);
        std::vector<std::string> keyed = cwsynth::randomPass(random, 6);
        // Past "rs12 ", each group is six characters.
        const auto tensOf = [](int group) { return std::size_t(5 + group * 6 + 3); };
        const auto move = [&keyed, &tensOf](std::size_t f, int group, int by) {
            std::string &text = keyed[f];
            const int value = (text[tensOf(group)] - '0') * 10 + text[tensOf(group) + 1] - '0';
            const int moved = value + by <= 99 ? value + by : value - by;
            text[tensOf(group)] = char('0' + moved / 10);
            text[tensOf(group) + 1] = char('0' + moved % 10);
        };
        if (jump == 2) {
            // Group 4 from the third frame on, group 11 in the fourth frame alone.
            for (std::size_t f = 2; f < keyed.size(); ++f)
                move(f, 4, 40);
            move(3, 11, 40);
        }
        if (jump == 1) {
            for (std::size_t f = 3; f < keyed.size(); ++f) {
                std::string &text = keyed[f];
                // Group 2's status letter, group 5's tens digit (past "rs12 ").
                const std::size_t status = 5 + 2 * 6 + 2, tens = 5 + 5 * 6 + 3;
                text[status] = text[status] == 'k' ? 'w' : 'k';
                text[tens] = char('0' + (text[tens] - '0' + 1) % 10);
            }
        }
        const std::vector<cw::Frame> alone = decodePass(keyed, snrDb, 0);
        QCOMPARE(errors(alone, keyed), 0);
        const std::vector<cw::Frame> read = cw::readPass(alone);
        for (std::size_t f = 0; f < read.size(); ++f) {
            QCOMPARE(read[f].text(), keyed[f]);
            QVERIFY(!read[f].readWithPass());
        }
    }

    // The frames of a pass placed only near 25 WPM, and a stray frame at
    // 40 WPM, as noise gives: where the keying gave no frame the ladder finds
    // them and settles at the speed they were keyed at; where it gave the
    // pass, only that speed is tried again; a stray frame alone is no pass.
    void aPassIsFoundAtTheSpeedItsFramesFit_data()
    {
        QTest::addColumn<int>("heardFrames");
        QTest::addColumn<bool>("beaconKeyed");
        QTest::addColumn<int>("framesFound");
        QTest::addColumn<bool>("ladderTried");
        QTest::newRow("none heard") << 0 << true << 5 << true;
        QTest::newRow("the pass heard") << 5 << true << 5 << false;
        QTest::newRow("noise") << 0 << false << 0 << true;
    }

    void aPassIsFoundAtTheSpeedItsFramesFit()
    {
        QFETCH(int, heardFrames);
        QFETCH(bool, beaconKeyed);
        QFETCH(int, framesFound);
        QFETCH(bool, ladderTried);
        const auto keyedAt = [](double wpm, int count) {
            std::vector<cw::Frame> frames;
            for (int i = 0; i < count; ++i) {
                frames.push_back(frameSaying(60.0 * i, "k12", 3));
                frames.back().wpm = wpm;
            }
            return frames;
        };
        std::vector<double> tried;
        const std::vector<cw::Frame> found =
            cw::findPassFrames(keyedAt(25.2, heardFrames), [&](double wpm) -> std::vector<cw::Frame> {
                tried.push_back(wpm);
                if (beaconKeyed && std::abs(wpm / 25.2 - 1) < 0.08)
                    return keyedAt(25.2 + (wpm - 25.2) / 20, 5);
                return std::abs(wpm / 40 - 1) < 0.08 ? keyedAt(wpm, 1) : std::vector<cw::Frame>{};
            });
        QCOMPARE(int(found.size()), framesFound);
        QCOMPARE(tried.size() > 2, ladderTried);
        if (framesFound > 0) {
            QVERIFY2(std::abs(found.front().wpm - 25.2) < 0.05, qPrintable(QString::number(found.front().wpm)));
            QVERIFY(std::abs(tried.back() - 25.2) < 0.5);
        }
    }

    // Frames 40 s long, 2 s apart, from 1 s into a recording: every frame
    // whole leaves a decode again nothing to find, so none is made; a frame
    // cut, a group missing, or room before, between or after the frames for
    // a group not heard (one of a frame's eighteen parts: 2.2 s) call for one.
    void aDecodeAgainIsSparedWhereEveryFrameIsWhole_data()
    {
        QTest::addColumn<std::vector<double>>("starts");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("whole");
        const std::vector<double> three{1, 43, 85};
        QTest::newRow("every frame whole") << three << 127.0 << QString() << true;
        QTest::newRow("in another order") << std::vector<double>{85, 1, 43} << 127.0 << QString() << true;
        QTest::newRow("length unknown") << three << 0.0 << QString() << false;
        QTest::newRow("a frame partial") << three << 127.0 << "partial" << false;
        QTest::newRow("a group not placed") << three << 127.0 << "group" << false;
        QTest::newRow("room for a frame between") << std::vector<double>{1, 43, 130} << 172.0 << QString() << false;
        QTest::newRow("a long lead") << std::vector<double>{3.5, 45.5, 87.5} << 129.5 << QString() << false;
        QTest::newRow("a long tail") << three << 128.5 << QString() << false;
        QTest::newRow("room for a group between") << std::vector<double>{1, 43, 87.5} << 129.5 << QString() << false;
        QTest::newRow("none heard") << std::vector<double>{} << 127.0 << QString() << false;
    }

    void aDecodeAgainIsSparedWhereEveryFrameIsWhole()
    {
        QFETCH(std::vector<double>, starts);
        QFETCH(double, seconds);
        QFETCH(QString, cut);
        QFETCH(bool, whole);
        std::vector<cw::Frame> frames;
        for (double start : starts) {
            frames.push_back(frameSaying(start, "k12", 3));
            frames.back().wpm = 25;
        }
        if (cut == "partial")
            frames[1].partial = true;
        if (cut == "group")
            frames[1].groups[5].present = false;
        QCOMPARE(cw::everyFrameWhole(frames, seconds), whole);
        int decodes = 0;
        const std::vector<cw::Frame> found = cw::findPassFrames(
            frames,
            [&decodes](double) {
                ++decodes;
                return std::vector<cw::Frame>{};
            },
            seconds);
        QCOMPARE(decodes == 0, whole);
        QCOMPARE(found.size(), frames.size());
    }
};

QTEST_GUILESS_MAIN(PassTest)
#include "tst_pass.moc"
