/*
 * Carries out one conversion run by pulling each channel's code and reading from a target and
 * pushing the results back to it. A constant table maps channels to the numbered controls that
 * show them, while the catalogue gives codes and readings their meaning. The spacecraft and mode
 * lines come last, because the mode depends on what the channels have just stored. Results stay in
 * the caller's state, so a code that matches nothing shows the remembered state again.
 */
#include "Conversion.h"

#include <algorithm>

namespace telemetry {

namespace {

// One LED of a channel and the state that lights it.
struct Led {
    int image = 0; // 0: none
    enum Test { Equals, Greater } test = Equals;
    double than = 0;

    // Exact equality works because the states tested this way are ints converted to double; the
    // fractional beacon powers use Greater instead.
    bool green(double state) const { return test == Equals ? state == than : state > than; }
};

struct Destinations {
    Led leds[2];
    int stateLabels[2]; // Answers labels of the state texts, 0: none
    int valueLabel;     // Answers label of the value (channel 16: the robot log)
    int dashboardEdit;  // 0: none
};

// Where each channel's results go. The Dashboard's fields follow its layout,
// not the channel numbers.
const Destinations Channels[ChannelCount] = {
    {{{1, Led::Equals, 10}, {3, Led::Equals, 90}}, {4, 0}, 7, 1},
    {{{2, Led::Equals, 20}, {}}, {10, 0}, 13, 2},
    {{{5, Led::Equals, 10}, {}}, {16, 0}, 19, 6},
    {{{4, Led::Equals, 1}, {}}, {22, 0}, 25, 4},
    {{{6, Led::Equals, 1}, {}}, {27, 0}, 30, 3},
    {{{7, Led::Equals, 1}, {}}, {33, 0}, 35, 5},
    {{{8, Led::Greater, 1}, {}}, {38, 43}, 40, 7},
    {{{9, Led::Greater, 1}, {}}, {54, 58}, 56, 8},
    {{{10, Led::Equals, 1}, {}}, {61, 0}, 62, 10},
    {{{11, Led::Equals, 1}, {}}, {66, 0}, 67, 12},
    {{{12, Led::Equals, 1}, {}}, {72, 0}, 73, 9},
    {{{13, Led::Equals, 1}, {}}, {78, 0}, 79, 11},
    {{{14, Led::Equals, 1}, {15, Led::Equals, 2}}, {83, 0}, 85, 13},
    {{{16, Led::Equals, 0}, {}}, {89, 0}, 91, 14},
    {{{17, Led::Equals, 0}, {}}, {95, 0}, 97, 15},
    {{{18, Led::Equals, 1}, {}}, {101, 0}, 103, 0},
};

constexpr int RobotLogChannel = 16;
// The last LED stands outside the table, since it follows channel 16's reading and not its state.
constexpr int RobotLogLed = LedCount;

void convertChannel(ConversionState &state, int channel, ConversionTarget &target, const QLocale &locale)
{
    const Destinations &to = Channels[channel - 1];
    const int i = channel - 1;

    state.ChannelCode[size_t(i)] = target.channelCode(channel);
    decodeStatus(state, channel, state.ChannelCode[size_t(i)]);
    const double s = stateOf(state, channel);
    for (const Led &led : to.leds)
        if (led.image)
            target.setLed(led.image, led.green(s));

    // May throw, so it comes after the LEDs; the channel's stored reading, value and texts then
    // keep what an earlier run left.
    const double reading = convertReading(target.channelReading(channel));
    state.ChannelReading[size_t(i)] = reading;

    const QStringList texts = stateTexts(state, channel, locale);
    // Text k goes to label k, so a channel whose stateTexts gives two texts needs two nonzero
    // labels in its row, as channels 7 and 8 have.
    for (int k = 0; k < texts.size(); ++k)
        target.setAnswer(to.stateLabels[k], texts[k]);

    // Channel 16 ends here: it has no formula and no Dashboard field. The LED's threshold must
    // match the one in robotLogText.
    if (channel == RobotLogChannel) {
        target.setAnswer(to.valueLabel, robotLogText(reading));
        target.setLed(RobotLogLed, reading > 80);
        return;
    }
    const double value = computeValue(channel, reading);
    storeValue(state, channel, value);
    const QString shown = formatDisplay(value, locale);
    // Only the Dashboard text carries the unit: a reading of 50 on channel 1 shows as "12.50" here
    // and "12.50 Volts" there, in an English locale.
    target.setAnswer(to.valueLabel, shown);
    target.setDashboardField(to.dashboardEdit, shown + unitSuffix(channel));
}

} // namespace

const QList<int> &answerLabels()
{
    static const QList<int> labels = [] {
        QList<int> all{SpacecraftAnswerLabel};
        for (const Destinations &to : Channels) {
            for (int label : to.stateLabels)
                if (label)
                    all.append(label);
            all.append(to.valueLabel);
        }
        // Table order is not ascending: channel 7 contributes 38 and 43 before its value label 40.
        std::sort(all.begin(), all.end());
        return all;
    }();
    return labels;
}

const QList<int> &dashboardLabels()
{
    static const QList<int> labels{SpacecraftDashboardLabel, ModeDashboardLabel, SourceDashboardLabel};
    return labels;
}

bool isManualSource(const QString &sourceCaption)
{
    return sourceCaption == QLatin1String("Telemetry Filename") || sourceCaption == QLatin1String("Manual Entry");
}

QString spacecraftText(double satelliteNumber)
{
    // Shortest text that reads back as the same number: "12", "13", "0".
    return QString::number(satelliteNumber, 'g', 15);
}

QString modeText(const ConversionState &state)
{
    // Each later match overwrites an earlier one, so T wins over K and K over A. With Rx15mUplink
    // at 1 and both transmit powers above zero, the result is mode T.
    QString mode = QStringLiteral("MODE N/A, Comms Not Available.");
    if (state.Rx2mUplink == 1 && state.Tx10mPower > 0)
        mode = QStringLiteral("MODE A, 2m Up, 10m Down.");
    if (state.Rx15mUplink == 1 && state.Tx10mPower > 0)
        mode = QStringLiteral("MODE K, 15m Up, 10m Down.");
    if (state.Rx15mUplink == 1 && state.Tx2mPower > 0)
        mode = QStringLiteral("MODE T, 15m Up, 2m Down.");
    return mode;
}

void runConversion(
    ConversionState &state, const QString &sourceCaption, ConversionTarget &target, const QLocale &locale)
{
    // For other captions the source label is left as it is.
    if (isManualSource(sourceCaption))
        target.setDashboardLabel(SourceDashboardLabel, QStringLiteral("Manual Data Entry"));

    for (int channel = 1; channel <= ChannelCount; ++channel)
        convertChannel(state, channel, target, locale);

    const QString spacecraft = spacecraftText(state.SatelliteNumber);
    target.setAnswer(SpacecraftAnswerLabel, spacecraft);
    target.setDashboardLabel(
        SpacecraftDashboardLabel, QStringLiteral("Spacecraft RS ") + spacecraft + QStringLiteral(" Status"));
    target.setDashboardLabel(ModeDashboardLabel, modeText(state));
}

} // namespace telemetry
