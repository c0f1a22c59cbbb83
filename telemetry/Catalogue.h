#pragma once
// The channel catalogue and the conversion state. Windows drive the
// translation only through this header and Conversion.h; nothing here knows
// about widgets.

#include "FrameLayout.h"

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <stdexcept>

namespace telemetry {

constexpr int ChannelCount = quenlar::cw::GroupCount;

// Everything that lasts from one conversion run to the next. All zero or
// empty at start and never reset.
struct ConversionState {
    std::array<QString, ChannelCount> ChannelCode; // [0] is channel 1
    std::array<double, ChannelCount> ChannelReading{};
    double SatelliteNumber = 0;

    // Remembered states, channels 1 to 16. Each holds zero or one of its
    // channel's two group values.
    int SamplingPeriod = 0;
    int Rx2mAttenuator = 0;
    int Rx15mAttenuator = 0;
    int Rx15mUplink = 0;
    int Rx2mUplink = 0;
    int CommandStationChannel = 0;
    double Beacon1Power = 0;
    double Beacon2Power = 0;
    int MemoryBoard1Status = 0;
    int MemoryBoard2Status = 0;
    int MemoryBoard1Info = 0;
    int MemoryBoard2Info = 0;
    int MemorySendBeacon = 0;
    int Robot15mAttenuatorFlag = 0;
    int Robot2mAttenuatorFlag = 0;
    int CommandOutputPower = 0;

    // Values of channels 1 to 15, rewritten by every run before use.
    double SupplyVoltage = 0;
    double Tx2mPower = 0;
    double Tx10mPower = 0;
    double Rx15mAgcVoltage = 0;
    double Rx2mAgcVoltage = 0;
    double CommandAgcVoltage = 0;
    double ServiceParameter1 = 0;
    double ServiceParameter2 = 0;
    double Tx10mTemperature = 0;
    double Tx2mTemperature = 0;
    double Supply20VTemperature = 0;
    double Supply9VTemperature = 0;
    double Supply9VControl = 0;
    double Robot15mAgcVoltage = 0;
    double Robot2mAgcVoltage = 0;
};

// The two channel letters of channel 1..16 ("II" ... "MM"), upper case.
QString channelLetters(int channel);

// The channel's present state as a number (the beacon powers are reals).
double stateOf(const ConversionState &state, int channel);

// Compares the alpha code with the channel's sixteen codes, exactly and
// case-sensitively; a match sets the state to its group's value, anything
// else leaves it alone.
void decodeStatus(ConversionState &state, int channel, const QString &code);

// Which of the channel's two groups of status letters a code names (the
// match decodeStatus makes), for a code as a file's bytes.
enum class StatusGroup : quint8 { Unknown, SDRG, UKWO };
StatusGroup statusGroup(int channel, QByteArrayView latin1Code);
// The state a group sets for the channel; Unknown gives NaN.
double groupState(int channel, StatusGroup group);
// Sets the channel's state as decodeStatus does for a code of the group;
// Unknown leaves it alone.
void setGroupState(ConversionState &state, int channel, StatusGroup group);

// A reading that is no whole number in the accepted forms.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// "'<text>' is not a valid integer value"
QString invalidIntegerMessage(const QString &text);

// Leading blanks, one optional sign, then decimal digits within signed 32
// bits, or up to eight hexadecimal digits after "$", "x", "X", "0x", "0X"
// taken as a 32-bit pattern with the sign applied after. Nothing may follow.
std::optional<qint32> tryConvertReading(const QString &text);
// The same for a text as a file's bytes, each byte a Latin-1 character.
std::optional<qint32> tryConvertReading(QByteArrayView latin1);
// The same; throws ConversionError with invalidIntegerMessage(text).
qint32 convertReading(const QString &text);

// The channel's (1..15) value by its formula, from the reading as a real.
double computeValue(int channel, double reading);
// Stores a value computed for channel 1..15 in its field of the state.
void storeValue(ConversionState &state, int channel, double value);
double valueOf(const ConversionState &state, int channel);

// The texts that show the channel's present state: one text, or for
// channels 7 and 8 the power in the display format and "MAX"/"MIN".
QStringList stateTexts(const ConversionState &state, int channel, const QLocale &locale = QLocale());

// Channel 16's robot log text; the threshold is 80 readings.
QString robotLogText(double reading);

// " Volts", " Watts", " Code" or " Deg C" for channels 1..15.
QString unitSuffix(int channel);

// The display format "#,##0.00" with the locale's separators: two decimals
// rounded half away from zero, thousands grouped by three.
QString formatDisplay(double value, const QLocale &locale = QLocale());

} // namespace telemetry
