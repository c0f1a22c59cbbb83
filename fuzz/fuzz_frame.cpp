// The decoding steps of a whole frame on fuzzed codes and readings. Input
// lines: the source caption, the spacecraft number, then code and reading of
// channels 1 to 16 in turn (missing lines are empty texts). Each input runs
// twice on the state the first run left, which must give the same picture.
#include "Conversion.h"
#include "ConversionRecorder.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <cstdint>

using namespace telemetry;

namespace {

// The run's writes, recorded; the frame comes from the input's lines.
struct Picture : quenlar::test::ConversionRecorder {
    explicit Picture(const QStringList &inputLines)
        : lines(inputLines)
    {
        keepLog = false;
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            codes[ch - 1] = text(2 + 2 * (ch - 1));
            readings[ch - 1] = text(3 + 2 * (ch - 1));
        }
    }

    QString text(int line) const { return line < lines.size() ? lines[line] : QString(); }

    QStringList lines;
};

bool isGroupValue(const ConversionState &s, int channel)
{
    const double v = stateOf(s, channel);
    ConversionState sdrg, ukwo;
    decodeStatus(sdrg, channel, channelLetters(channel) + u'S');
    decodeStatus(ukwo, channel, channelLetters(channel) + u'U');
    return v == 0 || v == stateOf(sdrg, channel) || v == stateOf(ukwo, channel);
}

// Runs once; returns the failure message or an empty text.
QString run(ConversionState &state, Picture &picture)
{
    try {
        runConversion(state, picture.text(0), picture, QLocale::c());
    } catch (const ConversionError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    ConversionState state;
    state.SatelliteNumber = input.section(u'\n', 1, 1).toDouble();

    Picture first(input.split(u'\n'));
    const QString failure = run(state, first);
    FUZZ_CHECK(first.leds.isEmpty() || (first.leds.firstKey() >= 1 && first.leds.lastKey() <= LedCount), "no such LED");
    FUZZ_CHECK(
        first.fields.isEmpty() || (first.fields.firstKey() >= 1 && first.fields.lastKey() <= DashboardFieldCount),
        "no such field");
    for (auto it = first.answers.cbegin(); it != first.answers.cend(); ++it)
        FUZZ_CHECK(answerLabels().contains(it.key()), "no such Answers label");
    for (auto it = first.labels.cbegin(); it != first.labels.cend(); ++it)
        FUZZ_CHECK(dashboardLabels().contains(it.key()), "no such Dashboard label");

    for (int ch = 1; ch <= ChannelCount; ++ch)
        FUZZ_CHECK(isGroupValue(state, ch), QStringLiteral("state of channel %1 out of its values").arg(ch));

    if (failure.isEmpty()) {
        FUZZ_CHECK(first.leds.size() == LedCount && first.fields.size() == DashboardFieldCount,
            "a complete run missed a field");
        FUZZ_CHECK(first.answers.keys() == answerLabels(), "a complete run missed an Answers label");
        FUZZ_CHECK(first.labels.contains(SpacecraftDashboardLabel) && first.labels.contains(ModeDashboardLabel),
            "spacecraft or mode not written");
        FUZZ_CHECK(first.leds[1] == (state.SamplingPeriod == 10) && first.leds[3] == (state.SamplingPeriod == 90),
            "channel 1 LEDs disagree with the state");
        FUZZ_CHECK(first.leds[LedCount] == (state.ChannelReading[15] > 80), "robot log LED disagrees with the reading");
        FUZZ_CHECK(first.labels[ModeDashboardLabel] == modeText(state), "mode line disagrees with the state");
        for (int ch = 1; ch <= 15; ++ch)
            FUZZ_CHECK(valueOf(state, ch) == computeValue(ch, state.ChannelReading[size_t(ch - 1)]),
                "stored value differs from its formula");
    } else {
        // The run stopped at the last channel whose reading it asked for, and
        // that reading is exactly what the message quotes.
        const int stopped = first.readChannels.last();
        FUZZ_CHECK(failure == invalidIntegerMessage(first.text(3 + 2 * (stopped - 1))), "wrong failure message");
        FUZZ_CHECK(!tryConvertReading(first.text(3 + 2 * (stopped - 1))), "failed on a good reading");
        FUZZ_CHECK(!first.labels.contains(ModeDashboardLabel), "a failed run wrote the mode");
    }

    // Unchanged inputs on the state the first run left give the same picture.
    Picture second(first.lines);
    const QString again = run(state, second);
    FUZZ_CHECK(again == failure, "second run failed differently");
    FUZZ_CHECK(second.leds == first.leds && second.answers == first.answers && second.fields == first.fields
            && second.labels == first.labels,
        "second run on the same frame showed something else");
    return 0;
}
