/*
 * Translates a channel's three-character code into a state and its reading into a value, with both
 * conversions driven by one table of channels. A code goes through statusGroup to a group and
 * setGroupState writes that group's state, while a reading is parsed to a 32-bit integer, scaled
 * by computeValue and filed by storeValue. The results live in the caller's ConversionState,
 * reached through the member pointers of the channel's row. stateTexts, unitSuffix and
 * formatDisplay then make the display texts from the same rows.
 */
#include "Catalogue.h"

#include "FrameLayout.h"

#include <QByteArray>
#include <cmath>
#include <limits>

namespace telemetry {

namespace {

// Text picks the branch of stateTexts, and Formula the one of computeValue.
enum class Text { Number, OnOff, Power, YesNo, RobotAttenuator, MaxMin };
enum class Formula { Quarter, Tenth, Fifth, Third, LessTen, None };

// A channel's row, channels 1 to 16 in the order the frame keys them; its
// letters are the frame layout's.
struct Row {
    int ConversionState::*intState;     // null for the two beacon powers
    double ConversionState::*realState; // null for the rest
    double sdrg;                        // state given by S, D, R, G
    double ukwo;                        // state given by U, K, W, O
    Text text;
    Formula formula;
    double ConversionState::*value; // null for channel 16
    const char *unit;
};

using S = ConversionState;

// The position is the channel number less one, so rows must not be reordered. Each row sets
// exactly one of the two state pointers, which setState and stateOf rely on. Channel 1, for
// example: a code of the S, D, R, G group sets SamplingPeriod to 90, and a reading of 50 gives 50
// / 4 = 12.5 " Volts".
const std::array<Row, ChannelCount> Rows{{
    {&S::SamplingPeriod, nullptr, 90, 10, Text::Number, Formula::Quarter, &S::SupplyVoltage, " Volts"},
    {&S::Rx2mAttenuator, nullptr, 20, 0, Text::Number, Formula::Tenth, &S::Tx2mPower, " Watts"},
    {&S::Rx15mAttenuator, nullptr, 10, 0, Text::Number, Formula::Tenth, &S::Tx10mPower, " Watts"},
    {&S::Rx15mUplink, nullptr, 0, 1, Text::OnOff, Formula::Fifth, &S::Rx15mAgcVoltage, " Volts"},
    {&S::Rx2mUplink, nullptr, 0, 1, Text::OnOff, Formula::Fifth, &S::Rx2mAgcVoltage, " Volts"},
    {&S::CommandStationChannel, nullptr, 0, 1, Text::OnOff, Formula::Fifth, &S::CommandAgcVoltage, " Volts"},
    {nullptr, &S::Beacon1Power, 1.2, 0.45, Text::Power, Formula::Third, &S::ServiceParameter1, " Code"},
    {nullptr, &S::Beacon2Power, 1.2, 0.45, Text::Power, Formula::Third, &S::ServiceParameter2, " Code"},
    {&S::MemoryBoard1Status, nullptr, 0, 1, Text::OnOff, Formula::LessTen, &S::Tx10mTemperature, " Deg C"},
    {&S::MemoryBoard2Status, nullptr, 0, 1, Text::OnOff, Formula::LessTen, &S::Tx2mTemperature, " Deg C"},
    {&S::MemoryBoard1Info, nullptr, 1, 0, Text::YesNo, Formula::LessTen, &S::Supply20VTemperature, " Deg C"},
    {&S::MemoryBoard2Info, nullptr, 1, 0, Text::YesNo, Formula::LessTen, &S::Supply9VTemperature, " Deg C"},
    {&S::MemorySendBeacon, nullptr, 2, 1, Text::Number, Formula::Fifth, &S::Supply9VControl, " Volts"},
    {&S::Robot15mAttenuatorFlag, nullptr, 0, 1, Text::RobotAttenuator, Formula::Fifth, &S::Robot15mAgcVoltage,
        " Volts"},
    {&S::Robot2mAttenuatorFlag, nullptr, 0, 1, Text::RobotAttenuator, Formula::Fifth, &S::Robot2mAgcVoltage, " Volts"},
    {&S::CommandOutputPower, nullptr, 1, 0, Text::MaxMin, Formula::None, nullptr, ""},
}};

const Row &row(int channel)
{
    // Keeping the channel in range is the caller's duty, as Q_ASSERT checks nothing in a release
    // build.
    Q_ASSERT(channel >= 1 && channel <= ChannelCount);
    return Rows[size_t(channel - 1)];
}

void setState(ConversionState &state, const Row &r, double groupValue)
{
    // The cast to int loses nothing, because the fractional states, 1.2 and 0.45, stand only in
    // the two rows with a real field.
    if (r.intState)
        state.*r.intState = int(groupValue);
    else
        state.*r.realState = groupValue;
}

// Returns 0 to 15, or -1, on which parseReading rejects the whole text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Accepts the ASCII digits alone, unlike QChar::isDigit, so that subtracting '0' gives 0 to 9.
bool isDecimalDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QString channelLetters(int channel)
{
    Q_ASSERT(channel >= 1 && channel <= ChannelCount);
    return QString::fromLatin1(quenlar::cw::frameChannelLetters(channel));
}

double stateOf(const ConversionState &state, int channel)
{
    const Row &r = row(channel);
    return r.intState ? double(state.*r.intState) : state.*r.realState;
}

void decodeStatus(ConversionState &state, int channel, const QString &code)
{
    // A letter beyond Latin-1 becomes "?", which no code holds.
    setGroupState(state, channel, statusGroup(channel, code.toLatin1()));
}

StatusGroup statusGroup(int channel, QByteArrayView code)
{
    using quenlar::cw::StatusLetters;
    // The length is settled first, since the tests below index three characters.
    if (code.size() != 3)
        return StatusGroup::Unknown;
    Q_ASSERT(channel >= 1 && channel <= ChannelCount);
    const std::string_view letters = quenlar::cw::ChannelLetters[size_t(channel - 1)];
    // The channel's letters and a status letter, all upper case or all
    // lower case, and nothing else.
    const auto upper = [](char c) { return char(c & ~0x20); };
    // The layout's letters are lower case and are raised here by clearing bit 0x20. The range of
    // the third character ties its case to that of the first two: for channel 1 "IIS" and "iis"
    // match, "IiS" and "IIs" do not.
    const bool allUpper =
        code[0] == upper(letters[0]) && code[1] == upper(letters[1]) && code[2] >= 'A' && code[2] <= 'Z';
    const bool allLower = code[0] == letters[0] && code[1] == letters[1] && code[2] >= 'a' && code[2] <= 'z';
    if (!allUpper && !allLower)
        return StatusGroup::Unknown;
    // Setting bit 0x20 lowers the letter, so one lower-case list serves both cases. The list's
    // order matters: the position found decides the group.
    const std::size_t at = StatusLetters.find(char(code[2] | 0x20));
    if (at == std::string_view::npos)
        return StatusGroup::Unknown;
    return at < quenlar::cw::FirstStatesLetters ? StatusGroup::SDRG : StatusGroup::UKWO;
}

double groupState(int channel, StatusGroup group)
{
    const Row &r = row(channel);
    switch (group) {
    case StatusGroup::SDRG:
        return r.sdrg;
    case StatusGroup::UKWO:
        return r.ukwo;
    case StatusGroup::Unknown:
        break;
    }
    // NaN equals no state, itself included, so a caller has to test it with isnan and not with ==.
    return std::numeric_limits<double>::quiet_NaN();
}

void setGroupState(ConversionState &state, int channel, StatusGroup group)
{
    // The guard also keeps the NaN of Unknown away from setState, where casting it to int would be
    // undefined.
    if (group != StatusGroup::Unknown)
        setState(state, row(channel), groupState(channel, group));
}

QString invalidIntegerMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

namespace {

char16_t codeUnit(QChar c)
{
    return c.unicode();
}
char16_t codeUnit(char c)
{
    // Where char is signed, a byte such as 0xB0 would otherwise widen to 0xFFB0 instead of 0x00B0.
    return uchar(c);
}

// The reading's rules over any text of single characters: a QString, or a
// file's bytes as they lie (a byte is its Latin-1 character).
template<typename Text> std::optional<qint32> parseReading(const Text &text)
{
    const auto at = [&text](qsizetype i) { return codeUnit(text[i]); };
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A beacon's readings are a few plain digits, and a file holds millions:
    // those are read at once (nine digits cannot leave 32 bits).
    if (n > 0 && n <= 9) {
        qint32 plain = 0;
        while (i < n && at(i) >= u'0' && at(i) <= u'9')
            plain = plain * 10 + (at(i++) - u'0');
        if (i == n)
            return plain;
        // Something other than a digit turned up, so the full rules start again from the first
        // character; the partial number is dropped.
        i = 0;
    }
    // Only the space character is skipped, and only here: a tab, or a blank after the sign or the
    // digits, makes the text invalid.
    while (i < n && at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        negative = at(i) == u'-';
        ++i;
    }

    bool hex = false;
    // A lone "0" matches neither prefix test and goes on as decimal.
    if (i < n && (at(i) == u'$' || at(i) == u'x' || at(i) == u'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches the empty text, blanks alone, a bare sign and a bare prefix such as "$" or "0x".
    if (i >= n)
        return std::nullopt; // no digits at all

    if (hex) {
        // Eight digits fill the 32 bits exactly, so the shift below loses none. Leading zeros
        // count towards the eight.
        if (n - i > 8)
            return std::nullopt;
        quint32 pattern = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(QChar(at(i)));
            if (d < 0)
                return std::nullopt;
            pattern = pattern << 4 | quint32(d);
        }
        // The sign negates the 32-bit pattern, wrapping as the machine does.
        return qint32(negative ? 0u - pattern : pattern);
    }

    qint64 magnitude = 0;
    for (; i < n; ++i) {
        if (!isDecimalDigit(QChar(at(i))))
            return std::nullopt;
        magnitude = magnitude * 10 + (at(i) - '0');
        // Allows one more than the largest positive number, so that "-2147483648" gets through;
        // without the sign the same digits fail the test after the loop. Testing at each digit
        // keeps the 64-bit sum from overflowing however long the text is.
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(result);
}

} // namespace

std::optional<qint32> tryConvertReading(const QString &text)
{
    return parseReading(text);
}

std::optional<qint32> tryConvertReading(QByteArrayView latin1)
{
    return parseReading(latin1);
}

qint32 convertReading(const QString &text)
{
    if (const auto number = tryConvertReading(text))
        return *number;
    throw ConversionError(invalidIntegerMessage(text));
}

// The reading is a real, so the divisions keep their fraction: 7 by Fifth gives 1.4. Channel 16
// has no formula and gives 0.
double computeValue(int channel, double reading)
{
    switch (row(channel).formula) {
    case Formula::Quarter:
        return reading / 4;
    case Formula::Tenth:
        return reading / 10;
    case Formula::Fifth:
        return reading / 5;
    case Formula::Third:
        return reading / 3;
    case Formula::LessTen:
        return reading - 10;
    case Formula::None:
        break;
    }
    return 0;
}

void storeValue(ConversionState &state, int channel, double value)
{
    const Row &r = row(channel);
    // Channel 16 has no value field: storing to it does nothing, and valueOf reads it as 0.
    if (r.value)
        state.*r.value = value;
}

double valueOf(const ConversionState &state, int channel)
{
    const Row &r = row(channel);
    return r.value ? state.*r.value : 0;
}

QStringList stateTexts(const ConversionState &state, int channel, const QLocale &locale)
{
    const Row &r = row(channel);
    const double s = stateOf(state, channel);
    switch (r.text) {
    case Text::Number:
        return {QString::number(int(s))};
    case Text::OnOff:
        // A state that no code has set yet is 0 and takes the second text, here and in the other
        // two-way cases below.
        return {s == 1 ? QStringLiteral("ON") : QStringLiteral("OFF")};
    case Text::Power:
        // The limit of 1 lies between the two powers, 1.2 and 0.45, so no exact comparison of
        // fractions is needed.
        return {formatDisplay(s, locale), s > 1 ? QStringLiteral("MAX") : QStringLiteral("MIN")};
    case Text::YesNo:
        return {s == 1 ? QStringLiteral("YES") : QStringLiteral("NO")};
    case Text::RobotAttenuator:
        return {s == 1 ? QStringLiteral("0") : QStringLiteral("-10")};
    case Text::MaxMin:
        return {s == 1 ? QStringLiteral("MAX") : QStringLiteral("MIN")};
    }
    return {};
}

QString robotLogText(double reading)
{
    // Exactly 80 still counts as "Less Than".
    return reading > 80 ? QStringLiteral("More Than 32 Robot QSOs Logged")
                        : QStringLiteral("Less Than 32 Robot QSOs Logged");
}

QString unitSuffix(int channel)
{
    return QString::fromLatin1(row(channel).unit);
}

QString formatDisplay(double value, const QLocale &locale)
{
    // Infinity and NaN have no digits or exponent for the steps below to take apart.
    if (!std::isfinite(value))
        return locale.toString(value);

    // Take the value's 15 significant decimal digits first (all a double
    // holds reliably), then round that decimal text half away from zero, so
    // a value that reads x.xx5 (1.005, 2.675, -0.125) rounds up in size as a
    // user expects instead of by the binary digits beyond.
    const QByteArray scientific = QByteArray::number(std::fabs(value), 'e', 14); // d.ddd…e±XX
    const qsizetype ePos = scientific.indexOf('e');
    // Drops the point, leaving 15 digits: 2.675 becomes "267500000000000" with exponent 0.
    QByteArray digits = scientific.left(1) + scientific.mid(2, ePos - 2);
    const int exponent = scientific.mid(ePos + 1).toInt();

    // Keep the digits down to hundredths: exponent + 1 integer digits + 2.
    const int keep = exponent + 3;
    // The amount in hundredths, as decimal text. For 2.675, keep is 3, so this starts as "267";
    // the next digit, 5, rounds it to "268", shown as 2.68.
    QByteArray cents;
    bool roundUp = false;
    if (keep <= 0) {
        cents = "0";
        // With keep at 0 the first digit is the thousandths, so 0.005 rounds up to 0.01 and 0.0049
        // down to 0. Below 0.001 nothing can round up.
        roundUp = keep == 0 && digits.at(0) >= '5';
    } else {
        // From 1e13 on, the 15 digits end before the hundredths, and zeros fill the rest.
        if (keep > digits.size())
            digits.append(QByteArray(keep - digits.size(), '0'));
        cents = digits.left(keep);
        roundUp = keep < digits.size() && digits.at(keep) >= '5';
    }
    if (roundUp) {
        qsizetype i = cents.size() - 1;
        // Carries through trailing nines: 9.995 gives "999", which turns to "000" and gains a
        // leading 1, so 10.00.
        while (i >= 0 && cents[i] == '9')
            cents[i--] = '0';
        if (i < 0)
            cents.prepend('1');
        else
            cents[i] = char(cents[i] + 1);
    }
    // Ensures at least one digit before the point: "5" becomes "005", shown as 0.05.
    if (cents.size() < 3)
        cents.prepend(QByteArray(3 - cents.size(), '0'));

    const QByteArray whole = cents.left(cents.size() - 2);
    const QByteArray fraction = cents.right(2);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes wherever a multiple of three digits remains, so 1234567 is split before
        // the 2 and the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += QLatin1Char(whole.at(i));
    }
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && cents.count('0') != cents.size();
    return (negative ? QStringLiteral("-") : QString()) + grouped + locale.decimalPoint()
        + QString::fromLatin1(fraction);
}

} // namespace telemetry
