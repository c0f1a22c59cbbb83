// quenlar-decode on recordings of several channels, generated into a
// temporary folder: the beacon read on whichever channel holds it, as from a
// mono recording of that channel; a frame two channels hold given once;
// channels of noise giving nothing; the JSON naming each frame's channel;
// and files of no channel or of far too many refused with the reason.

#include "DecodeCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quenlar;
using namespace quenlar::test;

namespace {

QJsonObject fileOf(const Run &run)
{
    return QJsonDocument::fromJson(run.out).object().value("files").toArray().at(0).toObject();
}

// A file's frames as JSON, each without the channel it names, and the channels named.
std::pair<QJsonArray, QList<int>> framesAndChannels(const Run &run)
{
    QJsonArray frames;
    QList<int> channels;
    for (const QJsonValue &value : fileOf(run).value("frames").toArray()) {
        QJsonObject frame = value.toObject();
        channels << (frame.contains("audioChannel") ? frame.value("audioChannel").toInt() : 0);
        frame.remove("audioChannel");
        frames.append(frame);
    }
    return {frames, channels};
}

// A WAV header of `channels` channels of 16 bits at 8,000 Hz, and a second of
// silence for every channel.
QByteArray wavOf(int channels)
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xff);
        return out;
    };
    const quint32 data = 8000u * 2u * quint32(std::max(channels, 1));
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(quint32(channels), 2) + le(8000, 4)
        + le(8000u * 2u * quint32(channels), 4) + le(2u * quint32(channels), 2) + le(16, 2) + "data" + le(data, 4)
        + QByteArray(int(data), '\0');
}

} // namespace

class DecodeCliChannelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aChannelIsReadAsItsMonoRecording_data();
    void aChannelIsReadAsItsMonoRecording();
    void aChannelThatDiffersLaterIsReadFromThere();
    void aFrameBothChannelsHoldIsGivenOnce();
    void channelsOfNoiseGiveNothing();
    void noChannelOrTooManyIsRefused_data();
    void noChannelOrTooManyIsRefused();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const cwsynth::Recording &recording)
    {
        cwsynth::Spec spec = cleanSpec(recording.sampleRate, recording.channels);
        QVERIFY(cwsynth::writeWav(path(name).toStdString(), recording, spec));
    }

    QTemporaryDir dir;
    std::vector<std::string> keyed;
    cwsynth::Recording beacon, noise, otherNoise;
};

void DecodeCliChannelsTest::initTestCase()
{
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    std::mt19937_64 random(21);
    keyed = {cwsynth::randomFrame(random, 12), Call.toStdString(), cwsynth::randomFrame(random, 13)};
    cwsynth::Spec spec = cleanSpec();
    spec.snrDb = 6;
    beacon = cwsynth::synthesize(spec, keyed);
    spec.seed = 8;
    noise = cwsynth::noiseOnly(spec, beacon.seconds());
    spec.seed = 9;
    otherNoise = cwsynth::noiseOnly(spec, beacon.seconds());
    write("mono.wav", interleaved({beacon}));
    write("right.wav", interleaved({noise, beacon}));
    write("left.wav", interleaved({beacon, noise}));
    write("copied.wav", interleaved({beacon, beacon}));
    write("third.wav", interleaved({noise, otherNoise, beacon}));
    // A mono source through a stereo input: the right a little lower, with
    // its own converter's noise far below the signal.
    cwsynth::Recording lower = beacon;
    std::normal_distribution<float> hiss(0, 1e-4f);
    for (float &s : lower.samples)
        s = 0.8f * s + hiss(random);
    write("converters.wav", interleaved({beacon, lower}));
}

void DecodeCliChannelsTest::aChannelIsReadAsItsMonoRecording_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("read"); // channels decoded, the others being the same signal
    QTest::newRow("hiss on the left, the beacon on the right") << "right.wav" << 2 << 2;
    QTest::newRow("the beacon on the left, hiss on the right") << "left.wav" << 1 << 2;
    QTest::newRow("a mono recording copied to both") << "copied.wav" << 1 << 1;
    QTest::newRow("a mono source through a stereo input") << "converters.wav" << 1 << 1;
    QTest::newRow("three channels, the beacon on the third") << "third.wav" << 3 << 3;
}

// The same frames, to the last figure, as the beacon's channel alone gives;
// the lines form the same bytes; the JSON names the channel.
void DecodeCliChannelsTest::aChannelIsReadAsItsMonoRecording()
{
    QFETCH(QString, file);
    QFETCH(int, channel);
    QFETCH(int, read);
    const Run monoLines = decode({path("mono.wav")});
    QVERIFY2(
        monoLines.status == 0 && wrongIn(monoLines.out, {keyed[0], keyed[2]}) == 0, qPrintable(describe(monoLines)));
    const Run lines = decode({path(file)});
    QVERIFY2(lines.status == 0, qPrintable(describe(lines)));
    QCOMPARE(lines.out, monoLines.out);

    const QStringList json{QStringLiteral("--format"), QStringLiteral("json")};
    const Run monoJson = decode(json + QStringList{path("mono.wav")});
    const auto [monoFrames, monoChannels] = framesAndChannels(monoJson);
    QCOMPARE(monoChannels, (QList<int>{0, 0})); // a mono file's frames name none
    const Run run = decode(json + QStringList{path(file)});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    const auto [frames, channels] = framesAndChannels(run);
    QCOMPARE(frames, monoFrames);
    // The call keyed between the frames, as free text.
    QCOMPARE(fileOf(run).value("freeText"), fileOf(monoJson).value("freeText"));
    QCOMPARE(fileOf(run).value("freeText").toArray().size(), 1);
    QCOMPARE(channels, (QList<int>{channel, channel}));
    QCOMPARE(fileOf(run).value("channels").toInt(), file == "third.wav" ? 3 : 2);

    // The decoder tells each channel it reads beside the first.
    const Run told = decode({QStringLiteral("--diagnostics"), path(file)});
    QSet<QString> named{QStringLiteral("1")};
    static const QRegularExpression reading(QStringLiteral(": channel ([0-9]) differs from channel [0-9]: read"));
    for (auto m = reading.globalMatch(told.err); m.hasNext();)
        named.insert(m.next().captured(1));
    QCOMPARE(named.size(), read);
}

// Both channels silent at first, as a recorder started before its inputs:
// the right one is read from where it differs, its frames where they lie
// in the recording.
void DecodeCliChannelsTest::aChannelThatDiffersLaterIsReadFromThere()
{
    cwsynth::Recording silent = beacon;
    silent.samples.assign(std::size_t(10.3 * beacon.sampleRate), 0.0f);
    cwsynth::Recording late = silent, hiss = silent;
    late.samples.insert(late.samples.end(), beacon.samples.begin(), beacon.samples.end());
    hiss.samples.insert(hiss.samples.end(), noise.samples.begin(), noise.samples.end());
    write("late.wav", interleaved({late}));
    write("lateright.wav", interleaved({hiss, late}));
    const Run mono = decode({QStringLiteral("--format=json"), path("late.wav")});
    const Run run = decode({QStringLiteral("--format=json"), path("lateright.wav")});
    QVERIFY2(run.status == 0, qPrintable(describe(run)));
    const auto [monoFrames, none] = framesAndChannels(mono);
    const auto [frames, channels] = framesAndChannels(run);
    QCOMPARE(channels, (QList<int>{2, 2}));
    QCOMPARE(frames.size(), monoFrames.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonObject a = frames.at(i).toObject(), b = monoFrames.at(i).toObject();
        QCOMPARE(a.value("text").toString(), b.value("text").toString());
        for (const char *end : {"start", "end"})
            QVERIFY2(qAbs(a.value(end).toDouble() - b.value(end).toDouble()) < 0.05, qPrintable(describe(run)));
        const double groupTime = a.value("groups").toArray().at(8).toObject().value("time").toDouble();
        QVERIFY(qAbs(groupTime - b.value("groups").toArray().at(8).toObject().value("time").toDouble()) < 0.05);
    }
}

void DecodeCliChannelsTest::aFrameBothChannelsHoldIsGivenOnce()
{
    // One signal on both, each with noise of its own: two receivers' copies.
    cwsynth::Spec spec = cleanSpec(8000, 2);
    spec.snrDb = 6;
    spec.signalChannel = -1;
    write("both.wav", cwsynth::synthesize(spec, keyed));
    const Run lines = decode({path("both.wav")});
    QVERIFY2(lines.status == 0, qPrintable(describe(lines)));
    QCOMPARE(lines.out.count('\n'), 2);
    QCOMPARE(wrongIn(lines.out, {keyed[0], keyed[2]}), 0);

    const Run json = decode({QStringLiteral("--format=json"), path("both.wav")});
    const auto [frames, channels] = framesAndChannels(json);
    QCOMPARE(frames.size(), 2);
    for (int c : channels)
        QVERIFY2(c == 1 || c == 2, qPrintable(describe(json)));
    // The call between them once, from the channel followed.
    const QJsonArray text = fileOf(json).value("freeText").toArray();
    QCOMPARE(text.size(), 1);
    QCOMPARE(text.at(0).toObject().value("text").toString(), Call);
}

void DecodeCliChannelsTest::channelsOfNoiseGiveNothing()
{
    write("noise.wav", interleaved({noise, otherNoise}));
    const Run lines = decode({path("noise.wav")});
    QVERIFY2(lines.status == 0, qPrintable(describe(lines)));
    QCOMPARE(lines.out, QByteArray());
    const Run json = decode({QStringLiteral("--format=json"), path("noise.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    QCOMPARE(fileOf(json).value("frames").toArray().size(), 0);
}

void DecodeCliChannelsTest::noChannelOrTooManyIsRefused_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no channel") << 0 << "not an audio file";
    QTest::newRow("64 channels") << 64 << "it holds 64 audio channels; the decoder reads 1 to 8";
    QTest::newRow("9 channels") << 9 << "it holds 9 audio channels; the decoder reads 1 to 8";
}

// The reason on standard error and in the JSON, the other files decoded.
void DecodeCliChannelsTest::noChannelOrTooManyIsRefused()
{
    QFETCH(int, channels);
    QFETCH(QString, reason);
    const QString name = path(QStringLiteral("channels%1.wav").arg(channels));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wavOf(channels));
    file.close();
    const Run run = decode({name, path("mono.wav")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(name) && run.err.contains(reason), qPrintable(describe(run)));
    QCOMPARE(run.out.count('\n'), 2); // mono.wav's frames
    const Run json = decode({QStringLiteral("--format=json"), name});
    QCOMPARE(json.status, 1);
    const QString error = fileOf(json).value("error").toString();
    QVERIFY2(!error.isEmpty() && error.contains(reason), qPrintable(describe(json)));
}

QTEST_GUILESS_MAIN(DecodeCliChannelsTest)
#include "tst_decode_cli_channels.moc"
