/*
 * Describes the columns of a frame table and gives the number that stands for each state cell. The
 * column list is built once, and a second table, also built once, holds the number for each column
 * and status group. Those numbers are derived by asking the catalogue for its display texts and
 * reading them back, so they agree with what is shown. Lookups go by a column's position in the
 * list, which ties the two tables together.
 */
#include "FrameColumns.h"

#include <array>
#include <limits>

namespace telemetry {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

FrameColumn makeColumn(FrameColumn::Kind kind, int channel, int part, const QString &name, const QString &unit = {})
{
    // Plot settings and levels keep their defaults here; callers that need them set them on the
    // returned column.
    FrameColumn c;
    c.kind = kind;
    c.channel = channel;
    c.part = part;
    c.name = name;
    c.unit = unit;
    return c;
}

} // namespace

QStringList groupTexts(int channel, StatusGroup group, const QLocale &locale)
{
    // A fresh state keeps the answer independent of any run. For Unknown it stays at zero, so the
    // texts are those of state 0, such as "OFF" for channel 4, and not an empty list.
    ConversionState state;
    setGroupState(state, channel, group);
    return stateTexts(state, channel, locale);
}

bool isBeaconPower(const FrameColumn &column)
{
    // For channels 7 and 8, part 0 is the power and part 1 the MIN/MAX word, the same order in
    // which stateTexts returns them.
    return column.kind == FrameColumn::State && (column.channel == 7 || column.channel == 8) && column.part == 0;
}

double levelOf(const FrameColumn &column, const QString &text)
{
    // A level's name must be the whole text or end at a comma: "MODE A, 2m Up, 10m Down." matches
    // "MODE A" and gives 1. The comma keeps a name from matching a longer word that merely begins
    // with it.
    for (const auto &[value, name] : column.levels)
        if (text == name || text.startsWith(name + QLatin1Char(',')))
            return value;
    return NaN;
}

QString FrameColumn::title() const
{
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

const std::vector<FrameColumn> &frameColumns()
{
    // Callers may hold references to these elements, since the list is const and lives until the
    // program ends. stateNumber depends on being given such a reference.
    static const std::vector<FrameColumn> columns = [] {
        using L = std::vector<std::pair<double, QString>>;
        const L onOff{{0, QStringLiteral("OFF")}, {1, QStringLiteral("ON")}};
        const L yesNo{{0, QStringLiteral("NO")}, {1, QStringLiteral("YES")}};
        const L minMax{{0, QStringLiteral("MIN")}, {1, QStringLiteral("MAX")}};
        // States are marked as steps and may carry named levels; one without levels is plotted by
        // the number in its text.
        const auto state = [](int channel, const char *name, const char *unit, L levels = {}, int part = 0) {
            FrameColumn c =
                makeColumn(FrameColumn::State, channel, part, QString::fromLatin1(name), QString::fromLatin1(unit));
            c.plottable = true;
            c.steps = true;
            c.levels = std::move(levels);
            return c;
        };
        const auto value = [](int channel, const char *name, const char *unit) {
            FrameColumn c =
                makeColumn(FrameColumn::Value, channel, 0, QString::fromLatin1(name), QString::fromLatin1(unit));
            c.plottable = true;
            return c;
        };
        std::vector<FrameColumn> all{
            makeColumn(FrameColumn::Number, 0, 0, QStringLiteral("Frame")),
            makeColumn(FrameColumn::Source, 0, 0, QStringLiteral("Source")),
            makeColumn(FrameColumn::Time, 0, 0, QStringLiteral("Time")),
            makeColumn(FrameColumn::Spacecraft, 0, 0, QStringLiteral("Spacecraft")),
            state(1, "Telemetry Sampling Period", "Minutes"),
            value(1, "Power Supply", "Volts"),
            state(2, "2m Rx Attenuator", "dB"),
            value(2, "2m Tx Power", "Watts"),
            state(3, "15m Rx Attenuator", "dB"),
            value(3, "10m Tx Power", "Watts"),
            state(4, "15m Rx Uplink", "", onOff),
            value(4, "15m Rx AGC Voltage", "Volts"),
            state(5, "2m Rx Uplink", "", onOff),
            value(5, "2m Rx AGC Voltage", "Volts"),
            state(6, "Special Command Station Channel", "", onOff),
            value(6, "Special Command AGC Voltage", "Volts"),
            state(7, "10m Beacon 1 Tx Power", "Watts"),
            state(7, "10m Beacon 1 MIN/MAX", "", minMax, 1),
            value(7, "Service Command Parameter 1", ""),
            state(8, "10m Beacon 2 Tx Power", "Watts"),
            state(8, "10m Beacon 2 MIN/MAX", "", minMax, 1),
            value(8, "Service Command Parameter 2", ""),
            state(9, "First Memory Board Status", "", onOff),
            value(9, "Temperature of 10m Tx", "Deg C"),
            state(10, "Second Memory Board Status", "", onOff),
            value(10, "Temperature of 2m Tx", "Deg C"),
            state(11, "Information Stored in Memory Board 1", "", yesNo),
            value(11, "Temperature of 20 Volt Power Supply", "Deg C"),
            state(12, "Information Stored in Memory Board 2", "", yesNo),
            value(12, "Temperature of 9 Volt Power Supply", "Deg C"),
            state(13, "Send Memory Board Information via Beacon", ""),
            value(13, "9 Volt Power Supply Control", "Volts"),
            state(14, "15m Robot RX Attenuator", "dB"),
            value(14, "15m Robot RX AGC Voltage", "Volts"),
            state(15, "2m Robot RX Attenuator", "dB"),
            value(15, "2m Robot AGC Voltage", "Volts"),
            state(16, "Special Command Channel Output power", "", minMax),
        };
        FrameColumn robotLog = makeColumn(FrameColumn::RobotLog, 16, 0, QStringLiteral("ROBOT LOG"));
        robotLog.plottable = true;
        robotLog.steps = true;
        // 0 and 81 lie on either side of the threshold of 80, so the level names are exactly the
        // two texts robotLogText can return.
        robotLog.levels = {{0, robotLogText(0)}, {1, robotLogText(81)}};
        all.push_back(robotLog);
        FrameColumn mode = makeColumn(FrameColumn::Mode, 0, 0, QStringLiteral("Mode"));
        mode.plottable = true;
        mode.steps = true;
        // Just the part before the comma of modeText's lines, which is enough for levelOf to match
        // them.
        mode.levels = {{0, QStringLiteral("MODE N/A")}, {1, QStringLiteral("MODE A")}, {2, QStringLiteral("MODE K")},
            {3, QStringLiteral("MODE T")}};
        all.push_back(mode);
        all.push_back(makeColumn(FrameColumn::Problems, 0, 0, QStringLiteral("Problems")));
        return all;
    }();
    return columns;
}

namespace {

// A state cell as a number: its level, or the number the catalogue shows
// (the beacon powers are the catalogue's own reals).
double catalogueStateNumber(const FrameColumn &column, StatusGroup group)
{
    // Must come before groupTexts, which would answer Unknown with the texts of state 0.
    if (group == StatusGroup::Unknown)
        return NaN;
    // Taken directly as a real, because the display text of a power is a formatted decimal that
    // toInt would reject.
    if (isBeaconPower(column))
        return groupState(column.channel, group);
    // Going through the text matters where the stored state is only a flag: for channel 14, SDRG
    // stores 0, the text is "-10" and the result is -10, while UKWO stores 1 and gives 0. A part
    // beyond the list yields an empty text and so NaN.
    const QString text = groupTexts(column.channel, group, QLocale::c()).value(column.part);
    if (!column.levels.empty())
        return levelOf(column, text);
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : NaN;
}

// The catalogue's answers for every state column and group, asked once.
struct StateNumbers {
    // The outer index is the column's position in frameColumns(), the inner one the StatusGroup
    // value: 0 for Unknown, 1 for SDRG, 2 for UKWO.
    std::vector<std::array<double, 3>> byColumn;
};

const StateNumbers &stateNumbers()
{
    static const StateNumbers numbers = [] {
        StateNumbers n;
        for (const FrameColumn &column : frameColumns()) {
            std::array<double, 3> byGroup{NaN, NaN, NaN};
            if (column.kind == FrameColumn::State)
                for (StatusGroup g : {StatusGroup::SDRG, StatusGroup::UKWO})
                    byGroup[size_t(g)] = catalogueStateNumber(column, g);
            // Columns of other kinds get a row of NaN too, so that positions stay aligned with
            // frameColumns().
            n.byColumn.push_back(byGroup);
        }
        return n;
    }();
    return numbers;
}

int columnIndex(const FrameColumn &column)
{
    // The position comes from the element's address, so column must refer to an element of
    // frameColumns() itself. A copy with equal contents lies outside that array and has no
    // meaningful index.
    return int(&column - frameColumns().data());
}

} // namespace

double stateNumber(const FrameColumn &column, StatusGroup group)
{
    // Gives NaN for Unknown and for columns that are not states. For the "15m Rx Uplink" column,
    // SDRG gives 0 and UKWO gives 1.
    return stateNumbers().byColumn[size_t(columnIndex(column))][size_t(group)];
}

} // namespace telemetry
