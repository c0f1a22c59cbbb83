// quenlar-decode reading recordings as a pass (--combine), faded and too
// weak for their speed, and keying that changes speed.

#include "DecodeCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quenlar::test;

class DecodeCliPassTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    void initTestCase() { make(); }
    void aChangeOfSpeedLosesNoFrame_data();
    void aChangeOfSpeedLosesNoFrame();
    void combineReadsAFadedPass();
    void combineFindsAPassTooWeakForItsSpeed();
    void randomFramesReadAsAPassReadAsAlone();
    void combineFindsTheFramesAFadeHid();
    void aFrameReadIntoItsNeighbourGivesWay();
    void noFrameIsFoundOnNoise_data();
    void noFrameIsFoundOnNoise();
};

// Keying that changes speed, as recordings joined or a keyer turned make it:
// every frame after the change is read as if the recording began there.
void DecodeCliPassTest::aChangeOfSpeedLosesNoFrame_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<double>>("wpm");
    QTest::addColumn<int>("frames"); // the last texts are the frames
    std::mt19937_64 random(29);
    QStringList four;
    for (int i = 0; i < 4; ++i)
        four << QString::fromStdString(quenlar::cwsynth::randomFrame(random, 12 + i % 2));
    QTest::newRow("two frames at 18 WPM, two at 28") << four << QList<double>{18, 18, 28, 28} << 4;
    QTest::newRow("two frames at 30 WPM, two at 18") << four << QList<double>{30, 30, 18, 18} << 4;
    // Two minutes of a contact on the beacon's tone before it.
    QString contact;
    while (contact.size() < 330)
        contact += QStringLiteral("cq cq de dl1abc dl1abc k dl1abc de g4xyz ur rst 579 579 name john qth london "
                                  "hw cpy bk tnx fer call es rpt op john wx cloudy temp 5c ");
    QTest::newRow("a contact at 15 WPM, then the beacon at 25")
        << (QStringList{contact.trimmed()} << four.mid(0, 2)) << QList<double>{15, 25, 25} << 2;
}

void DecodeCliPassTest::aChangeOfSpeedLosesNoFrame()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<double>, wpm);
    QFETCH(int, frames);
    quenlar::cwsynth::Spec spec = cleanSpec();
    spec.snrDb = 0;
    std::vector<std::string> keyed;
    for (const QString &text : texts)
        keyed.push_back(text.toStdString());
    spec.textWpm.assign(wpm.begin(), wpm.end());
    const QString file = path(QStringLiteral("speeds.wav"));
    QVERIFY(quenlar::cwsynth::writeWav(file.toStdString(), quenlar::cwsynth::synthesize(spec, keyed), spec));
    const Run run = decode({file});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.out), texts.mid(texts.size() - frames).join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Six frames whose readings drift, faded 10 dB at -6 dB: alone, their lines
// hold many wrong characters; read as a pass, far fewer, and JSON marks the
// characters the pass supplied. A clear recording reads the same either way.
void DecodeCliPassTest::combineReadsAFadedPass()
{
    using namespace quenlar::cwsynth;
    std::mt19937_64 random(21);
    const std::vector<std::string> keyed = randomPass(random, 6);
    Spec spec = cleanSpec();
    spec.toneHz = 900;
    spec.snrDb = -6;
    spec.fadeDb = 10;
    spec.pauseSeconds = 15;
    spec.seed = 11;
    QVERIFY(writeWav(path("faded.wav").toStdString(), synthesize(spec, keyed), spec));

    const auto wrongCharacters = [&keyed](const QByteArray &out) { return wrongIn(out, keyed); };
    const Run alone = decode({path("faded.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("faded.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    const int before = wrongCharacters(alone.out), after = wrongCharacters(combined.out);
    QVERIFY2(before >= 10 && after * 3 <= before * 2,
        qPrintable(QStringLiteral("%1 -> %2\n").arg(before).arg(after) + describe(alone) + describe(combined)));

    const Run json = decode({QStringLiteral("--combine"), QStringLiteral("--format=json"), path("faded.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    const QJsonArray frames =
        QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject().value("frames").toArray();
    QCOMPARE(frames.size(), qsizetype(keyed.size()));
    int fromPass = 0, fromFrame = 0;
    for (const QJsonValue &frame : frames) {
        bool passed = false;
        for (const QJsonValue &group : frame.toObject().value("groups").toArray())
            for (const QJsonValue &c : group.toObject().value("characters").toArray()) {
                const QString source = c.toObject().value("source").toString();
                QVERIFY2(source == "pass" || source == "frame", qPrintable(source));
                (source == "pass" ? fromPass : fromFrame) += 1;
                passed = passed || source == "pass";
            }
        QCOMPARE(frame.toObject().value("pass").toBool(), passed);
    }
    QVERIFY(fromPass > 0 && fromFrame > fromPass);

    // Two stations' recordings of one pass, -9 dB each with its own noise and
    // fading, named by the same start: read together, fewer characters are
    // wrong than with each station's pass read alone.
    spec.snrDb = -9;
    QVERIFY(writeWav(path("one_20230302_101500.wav").toStdString(), synthesize(spec, keyed), spec));
    spec.seed = 12;
    QVERIFY(writeWav(path("two_2023-03-02T10-15-00.wav").toStdString(), synthesize(spec, keyed), spec));
    const QStringList stations{path("one_20230302_101500.wav"), path("two_2023-03-02T10-15-00.wav")};
    const Run first = decode({QStringLiteral("--combine"), stations[0]});
    const Run second = decode({QStringLiteral("--combine"), stations[1]});
    const Run both = decode({QStringLiteral("--combine"), stations[0], stations[1]});
    QVERIFY2(both.status == 0, qPrintable(describe(both)));
    const QList<QByteArray> lines = both.out.trimmed().split('\n');
    QCOMPARE(lines.size(), qsizetype(2 * keyed.size()));
    const int apart = wrongCharacters(first.out) + wrongCharacters(second.out);
    const int together = wrongCharacters(lines.mid(0, qsizetype(keyed.size())).join('\n'))
        + wrongCharacters(lines.mid(qsizetype(keyed.size())).join('\n'));
    QVERIFY2(together * 3 <= apart * 2, qPrintable(QStringLiteral("%1 apart, %2 together").arg(apart).arg(together)));

    // A clear recording: the pass changes nothing, and JSON without it has no marks.
    const Run clear = decode({QStringLiteral("--combine"), path("pass.wav")});
    QCOMPARE(clear.out, decode({path("pass.wav")}).out);
    QVERIFY(!decode({QStringLiteral("--format=json"), path("pass.wav")}).out.contains("\"source\""));
}

// At -15 dB noise breaks the marks into what looks like fast keying, and the
// speed the keying gives fits no frame: alone, next to nothing is printed.
// The pass's frames fit one speed, and --combine finds them at it.
void DecodeCliPassTest::combineFindsAPassTooWeakForItsSpeed()
{
    const quenlar::test::WeakPass weak = quenlar::test::weakPass();
    const std::vector<std::string> &keyed = weak.keyed;
    QVERIFY(quenlar::cwsynth::writeWav(
        path("weak.wav").toStdString(), quenlar::cwsynth::synthesize(weak.spec, keyed), weak.spec));
    const Run alone = decode({path("weak.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("weak.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    int characters = 0;
    for (const std::string &k : keyed)
        characters += int(k.size());
    const int before = wrongIn(alone.out, keyed), after = wrongIn(combined.out, keyed);
    QVERIFY2(before > characters / 2 && after * 10 <= characters
            && combined.out.trimmed().split('\n').size() == qsizetype(keyed.size()),
        qPrintable(QStringLiteral("%1 -> %2 of %3\n").arg(before).arg(after).arg(characters) + describe(alone)
            + describe(combined)));
}

// Frames whose readings and letters are each drawn at random, as test
// recordings and a spacecraft in trouble key them, at -10 dB: each read
// alone, any character read wrong said to be unsure, and the pass, whose
// frames do not agree, changes none of them. Drawn as
// make_cw_test_recording --seed 5 --frames 10 --snr -10 does.
void DecodeCliPassTest::randomFramesReadAsAPassReadAsAlone()
{
    using namespace quenlar::cwsynth;
    std::mt19937_64 random(5);
    Spec spec;
    spec.sampleRate = 8000;
    spec.snrDb = -10;
    spec.seed = random();
    spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(random);
    spec.wpm = std::uniform_real_distribution<double>(15, 35)(random);
    std::vector<std::string> keyed;
    for (int i = 0; i < 10; ++i)
        keyed.push_back(randomFrame(random, random() % 2 ? 13 : 12));
    QVERIFY(writeWav(path("random.wav").toStdString(), synthesize(spec, keyed), spec));
    const Run alone = decode({path("random.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("random.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    QCOMPARE(combined.out, alone.out);
    const Run json = decode({QStringLiteral("--combine"), QStringLiteral("--format=json"), path("random.wav")});
    QVERIFY2(json.status == 0 && !json.out.contains("\"source\": \"pass\""), qPrintable(describe(json)));
    const QJsonArray frames =
        QJsonDocument::fromJson(json.out).object().value("files").toArray().at(0).toObject().value("frames").toArray();
    QCOMPARE(frames.size(), qsizetype(keyed.size()));
    int wrong = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QStringList words = QString::fromStdString(keyed[std::size_t(i)]).split(QLatin1Char(' '));
        const QJsonArray groups = frames[i].toObject().value("groups").toArray();
        QCOMPARE(groups.size(), qsizetype(16));
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QJsonArray characters = groups[g].toObject().value("characters").toArray();
            for (qsizetype c = 0; c < characters.size(); ++c) {
                const QJsonObject character = characters[c].toObject();
                if (character.value("value").toString() == words[g + 1].at(c))
                    continue;
                ++wrong;
                QVERIFY2(character.value("confidence").toDouble() < 0.99,
                    qPrintable(QStringLiteral("frame %1, group %2: %3 read at %4")
                                   .arg(i)
                                   .arg(g)
                                   .arg(character.value("value").toString())
                                   .arg(character.value("confidence").toDouble())));
            }
        }
    }
    QVERIFY2(wrong <= 3, qPrintable(QString::number(wrong)));
}

namespace {

// Ten random frames as `make_cw_test_recording --seed SEED --frames 10`
// keys them, with `spec`'s noise and fading.
std::vector<std::string> testRecording(std::uint64_t seed, quenlar::cwsynth::Spec &spec)
{
    std::mt19937_64 random(seed);
    spec.sampleRate = 8000;
    spec.seed = random();
    spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(random);
    spec.wpm = std::uniform_real_distribution<double>(15, 35)(random);
    std::vector<std::string> keyed;
    for (int i = 0; i < 10; ++i)
        keyed.push_back(quenlar::cwsynth::randomFrame(random, random() % 2 ? 13 : 12));
    return keyed;
}

} // namespace

// Ten frames faded 10 dB at -7 dB (make_cw_test_recording --seed 10 --frames
// 10 --snr -7 --fade 10): alone, those keyed through the fades' troughs are
// missed. Read as a pass, the frames heard give the period, the tone and the
// speed, each slot where none was heard is searched with them held, and
// every frame is printed, in its place.
void DecodeCliPassTest::combineFindsTheFramesAFadeHid()
{
    quenlar::cwsynth::Spec spec;
    spec.snrDb = -7;
    spec.fadeDb = 10;
    const std::vector<std::string> keyed = testRecording(10, spec);
    QVERIFY(
        quenlar::cwsynth::writeWav(path("fades.wav").toStdString(), quenlar::cwsynth::synthesize(spec, keyed), spec));
    const Run alone = decode({path("fades.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("fades.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    int characters = 0;
    for (const std::string &k : keyed)
        characters += int(k.size());
    const int wrong = wrongIn(combined.out, keyed);
    QVERIFY2(
        alone.out.count('\n') <= 5 && combined.out.count('\n') == qsizetype(keyed.size()) && wrong * 10 <= characters,
        qPrintable(
            QStringLiteral("%1 wrong of %2\n").arg(wrong).arg(characters) + describe(alone) + describe(combined)));
}

// Ten frames at 30 WPM faded 10 dB at -6 dB (make_cw_test_recording --seed
// 12 --wpm 30 --frames 10 --snr -6 --fade 10): alone, some are missed, and
// read again at the pass's speed one frame takes the next frame's call for
// its own, so that their starts keep no rhythm. Read 5 % slow, it is set
// aside: the others give the period, its slot and every empty one are
// searched, and every frame is printed.
void DecodeCliPassTest::aFrameReadIntoItsNeighbourGivesWay()
{
    std::mt19937_64 random(12);
    quenlar::cwsynth::Spec spec;
    spec.sampleRate = 8000;
    spec.snrDb = -6;
    spec.fadeDb = 10;
    spec.seed = random();
    spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(random);
    spec.wpm = 30;
    std::vector<std::string> keyed;
    for (int i = 0; i < 10; ++i)
        keyed.push_back(quenlar::cwsynth::randomFrame(random, random() % 2 ? 13 : 12));
    QVERIFY(
        quenlar::cwsynth::writeWav(path("slots.wav").toStdString(), quenlar::cwsynth::synthesize(spec, keyed), spec));
    const Run alone = decode({path("slots.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("slots.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    int characters = 0;
    for (const std::string &k : keyed)
        characters += int(k.size());
    const int wrong = wrongIn(combined.out, keyed);
    QVERIFY2(alone.out.count('\n') < qsizetype(keyed.size()) && combined.out.count('\n') == qsizetype(keyed.size())
            && wrong * 6 <= characters,
        qPrintable(
            QStringLiteral("%1 wrong of %2\n").arg(wrong).arg(characters) + describe(alone) + describe(combined)));
}

void DecodeCliPassTest::noFrameIsFoundOnNoise_data()
{
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<int>("frames");
    QTest::newRow("noise alone") << -6.0 << 0;
    // The frames of a pass, and then the minutes after the spacecraft set:
    // the slots there are searched, and hold nothing.
    QTest::newRow("after the pass, +3 dB") << 3.0 << 3;
    QTest::newRow("after the pass, -6 dB") << -6.0 << 3;
}

// Nothing is found on noise where a frame could be due: --combine prints
// what the frames alone do.
void DecodeCliPassTest::noFrameIsFoundOnNoise()
{
    QFETCH(double, snrDb);
    QFETCH(int, frames);
    using namespace quenlar::cwsynth;
    Spec spec = cleanSpec();
    spec.toneHz = 900;
    spec.snrDb = snrDb;
    spec.seed = 14;
    std::mt19937_64 random(14);
    std::vector<std::string> keyed;
    for (int i = 0; i < frames; ++i)
        keyed.push_back(randomFrame(random, 12));
    Recording recording = frames > 0 ? synthesize(spec, keyed) : noiseOnly(spec, 600);
    spec.seed = 114;
    const Recording after = noiseOnly(spec, 200);
    recording.samples.insert(recording.samples.end(), after.samples.begin(), after.samples.end());
    QVERIFY(writeWav(path("noise.wav").toStdString(), recording, spec));
    const Run alone = decode({path("noise.wav")});
    const Run combined = decode({QStringLiteral("--combine"), path("noise.wav")});
    QVERIFY2(alone.status == 0 && combined.status == 0, qPrintable(describe(alone) + describe(combined)));
    QCOMPARE(combined.out.count('\n'), qsizetype(frames));
    QCOMPARE(alone.out.count('\n'), qsizetype(frames));
}

QTEST_GUILESS_MAIN(DecodeCliPassTest)
#include "tst_decode_cli_pass.moc"
