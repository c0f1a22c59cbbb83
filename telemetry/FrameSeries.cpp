#include "FrameSeries.h"

#include "Conversion.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace telemetry {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of `count` digits at `at`, or -1.
int digitsAt(QByteArrayView text, qsizetype at, int count)
{
    if (at < 0 || at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Milliseconds of "[.d…]" at `at`, moving `at` past it.
int fractionMs(QByteArrayView text, qsizetype &at)
{
    if (at >= text.size() || text[at] != '.')
        return 0;
    ++at;
    int ms = 0;
    int scale = 100;
    while (at < text.size() && isDigit(text[at])) {
        ms += (text[at] - '0') * scale;
        scale /= 10;
        ++at;
    }
    return ms;
}

// Local time to UTC and back, with the zone's rules asked once an hour of
// the year: a long file of dated records would otherwise spend most of its
// time on them. An hour whose offset changes inside it is asked exactly.
qint64 localToUtcMs(QDate date, int hour, int minute, int second, int ms)
{
    thread_local QDate cachedDate;
    thread_local int cachedHour = -1;
    thread_local qint64 cachedStart = 0; // UTC of the hour's start, or -1: ask each time
    if (date != cachedDate || hour != cachedHour) {
        const QDateTime start(date, QTime(hour, 0), Qt::LocalTime);
        const QDateTime end = hour < 23 ? QDateTime(date, QTime(hour + 1, 0), Qt::LocalTime)
                                        : QDateTime(date.addDays(1), QTime(0, 0), Qt::LocalTime);
        cachedStart = start.offsetFromUtc() == end.offsetFromUtc() ? start.toMSecsSinceEpoch() : -1;
        cachedDate = date;
        cachedHour = hour;
    }
    if (cachedStart == -1)
        return QDateTime(date, QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
    return cachedStart + (qint64(minute) * 60 + second) * 1000 + ms;
}

QString clockTimeText(qint64 ms)
{
    constexpr qint64 Hour = 3600 * 1000;
    constexpr qint64 Day = 24 * Hour;
    thread_local qint64 cachedHour = std::numeric_limits<qint64>::min();
    thread_local std::optional<qint64> cachedOffset; // none: the offset changes inside the hour
    const qint64 hour = (ms >= 0 ? ms : ms - Hour + 1) / Hour * Hour;
    if (hour != cachedHour) {
        const int start = QDateTime::fromMSecsSinceEpoch(hour).offsetFromUtc();
        const int end = QDateTime::fromMSecsSinceEpoch(hour + Hour - 1).offsetFromUtc();
        cachedOffset = start == end ? std::optional<qint64>(qint64(start) * 1000) : std::nullopt;
        cachedHour = hour;
    }
    if (!cachedOffset)
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const qint64 local = ms + *cachedOffset;
    const qint64 days = (local >= 0 ? local : local - Day + 1) / Day;
    const qint64 inDay = (local - days * Day) / 1000;
    const QDate date = QDate::fromJulianDay(days + 2440588); // 1970-01-01
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
        int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
    return QString::fromLatin1(text);
}

std::optional<FrameTime> clockTime(QByteArrayView header)
{
    // "yyyy-MM-dd" then " " or "T" then "hh:mm", anywhere in the line.
    for (qsizetype i = 0; i + 16 <= header.size(); ++i) {
        if (header[i + 4] != '-' || header[i + 7] != '-' || (header[i + 10] != ' ' && header[i + 10] != 'T')
            || header[i + 13] != ':')
            continue;
        const int year = digitsAt(header, i, 4);
        const int month = digitsAt(header, i + 5, 2);
        const int day = digitsAt(header, i + 8, 2);
        const int hour = digitsAt(header, i + 11, 2);
        const int minute = digitsAt(header, i + 14, 2);
        if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || (i > 0 && isDigit(header[i - 1])))
            continue;
        qsizetype at = i + 16;
        int second = 0;
        int ms = 0;
        if (at < header.size() && header[at] == ':') {
            second = digitsAt(header, at + 1, 2);
            if (second < 0)
                continue;
            at += 3;
            ms = fractionMs(header, at);
        }
        const QDate date(year, month, day);
        if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
            continue;
        return FrameTime{FrameTime::Clock, localToUtcMs(date, hour, minute, second, ms)};
    }
    return std::nullopt;
}

std::optional<FrameTime> recordingTime(QByteArrayView header)
{
    // " at " then [h:]m:ss[.s] up to the end of the line (a carriage return aside).
    while (!header.isEmpty() && header.back() == '\r')
        header.chop(1);
    const qsizetype at = QByteArrayView(header).lastIndexOf(QByteArrayView(" at "));
    if (at < 0)
        return std::nullopt;
    QByteArrayView clock = header.sliced(at + 4);
    qint64 seconds = 0;
    int fields = 0;
    qsizetype i = 0;
    while (true) {
        const qsizetype start = i;
        qint64 field = 0;
        while (i < clock.size() && isDigit(clock[i]) && i - start < 9)
            field = field * 10 + (clock[i++] - '0');
        if (i == start || (fields > 0 && (i - start != 2 || field > 59)))
            return std::nullopt;
        seconds = seconds * 60 + field;
        ++fields;
        if (i < clock.size() && clock[i] == ':' && fields < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (fields < 2)
        return std::nullopt;
    const int ms = fractionMs(clock, i);
    if (i != clock.size())
        return std::nullopt;
    return FrameTime{FrameTime::Recording, seconds * 1000 + ms};
}

QString recordingTimeText(qint64 ms)
{
    const qint64 tenths = (ms + 50) / 100;
    const qint64 s = tenths / 10;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3.%4")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'))
            .arg(tenths % 10);
    return QStringLiteral("%1:%2.%3").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')).arg(tenths % 10);
}

// The state texts the catalogue gives a channel whose code named `group`.
QStringList groupTexts(int channel, StatusGroup group, const QLocale &locale)
{
    ConversionState state;
    setGroupState(state, channel, group);
    return stateTexts(state, channel, locale);
}

// The beacon powers of channels 7 and 8: a state that is a real number.
bool isBeaconPower(const FrameColumn &column)
{
    return column.kind == FrameColumn::State && (column.channel == 7 || column.channel == 8) && column.part == 0;
}

double levelOf(const FrameColumn &column, const QString &text)
{
    for (const auto &[value, name] : column.levels)
        if (text == name || text.startsWith(name + QLatin1Char(',')))
            return value;
    return NaN;
}

// A state cell as a number: its level, or the number the catalogue shows
// (the beacon powers are the catalogue's own reals).
double stateNumber(const FrameColumn &column, StatusGroup group)
{
    if (group == StatusGroup::Unknown)
        return NaN;
    if (isBeaconPower(column))
        return groupState(column.channel, group);
    const QString text = groupTexts(column.channel, group, QLocale::c()).value(column.part);
    if (!column.levels.empty())
        return levelOf(column, text);
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : NaN;
}

// The catalogue's answers for every state column and group, asked once.
struct StateNumbers {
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
                    byGroup[size_t(g)] = stateNumber(column, g);
            n.byColumn.push_back(byGroup);
        }
        return n;
    }();
    return numbers;
}

int columnIndex(const FrameColumn &column)
{
    return int(&column - frameColumns().data());
}

// CSV: a number with a dot and no grouping, whatever the user's locale.
QString plainNumber(double value)
{
    return formatDisplay(value, QLocale::c()).remove(QLatin1Char(','));
}

void appendCsvField(QByteArray &out, const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    const bool quote = bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r');
    if (!quote) {
        out += bytes;
        return;
    }
    out += '"';
    for (char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

FrameTime headerTime(QByteArrayView header)
{
    if (const auto clock = clockTime(header))
        return *clock;
    if (const auto recording = recordingTime(header))
        return *recording;
    return {};
}

QString FrameColumn::title() const
{
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

namespace {
FrameColumn makeColumn(FrameColumn::Kind kind, int channel, int part, const QString &name, const QString &unit = {})
{
    FrameColumn c;
    c.kind = kind;
    c.channel = channel;
    c.part = part;
    c.name = name;
    c.unit = unit;
    return c;
}
} // namespace

const std::vector<FrameColumn> &frameColumns()
{
    static const std::vector<FrameColumn> columns = [] {
        using L = std::vector<std::pair<double, QString>>;
        const L onOff{{0, QStringLiteral("OFF")}, {1, QStringLiteral("ON")}};
        const L yesNo{{0, QStringLiteral("NO")}, {1, QStringLiteral("YES")}};
        const L minMax{{0, QStringLiteral("MIN")}, {1, QStringLiteral("MAX")}};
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
        robotLog.levels = {{0, robotLogText(0)}, {1, robotLogText(81)}};
        all.push_back(robotLog);
        FrameColumn mode = makeColumn(FrameColumn::Mode, 0, 0, QStringLiteral("Mode"));
        mode.plottable = true;
        mode.steps = true;
        mode.levels = {{0, QStringLiteral("MODE N/A")}, {1, QStringLiteral("MODE A")}, {2, QStringLiteral("MODE K")},
            {3, QStringLiteral("MODE T")}};
        all.push_back(mode);
        all.push_back(makeColumn(FrameColumn::Problems, 0, 0, QStringLiteral("Problems")));
        return all;
    }();
    return columns;
}

FrameSeries FrameSeries::fromFile(const QByteArray &bytes, const QString &sourceName, const Progress &progress)
{
    FrameSeries series;
    const quint16 source = series.sourceIndex(sourceName);
    series.m_sources[source].bytes = bytes;
    // Records are about 140 bytes; a little spare costs less than regrowing.
    series.m_frames.reserve(size_t(bytes.size() / 128 + 1));

    TelemetryFile file(series.m_sources[source].bytes);
    const double total = double(std::max<qsizetype>(file.size(), 1));
    for (int count = 1; !file.atEnd(); ++count) {
        const qint64 offset = file.position();
        const RecordLines lines = file.nextRecord();
        series.take(lines, source, offset, headerTime(lines.line[0]));
        if (progress && count % 4096 == 0 && !progress(double(file.position()) / total))
            break;
    }
    series.m_frames.shrink_to_fit();
    return series;
}

void FrameSeries::append(const TelemetryRecord &record, FrameTime time, const QString &sourceName)
{
    const quint16 source = sourceIndex(sourceName);
    QByteArray &bytes = m_sources[source].bytes;
    const qint64 offset = bytes.size();
    bytes += formatRecord(record);
    TelemetryFile file(bytes.sliced(offset));
    take(file.nextRecord(), source, offset, time);
}

quint16 FrameSeries::sourceIndex(const QString &name)
{
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].name == name)
            return quint16(i);
    if (m_sources.size() > std::numeric_limits<quint16>::max())
        return quint16(m_sources.size() - 1); // a name beyond this many shares the last one's
    m_sources.push_back({name, {}});
    return quint16(m_sources.size() - 1);
}

void FrameSeries::take(const RecordLines &lines, quint16 source, qint64 offset, FrameTime time)
{
    Packed frame;
    frame.offset = offset;
    frame.source = source;
    frame.timeKind = time.kind;
    frame.timeMs = time.ms;
    frame.spacecraft = qint8(spacecraftNumber(lines.spacecraft()));
    QByteArray kept; // a line without carriage returns, when it has one inside
    for (int n = 1; n <= ChannelCount; ++n) {
        const StatusGroup group = statusGroup(n, TelemetryFile::bytes(lines.line[size_t(2 * n)], kept));
        frame.groups |= quint32(group) << (2 * (n - 1));
        if (const auto reading = tryConvertReading(TelemetryFile::bytes(lines.line[size_t(2 * n + 1)], kept)))
            frame.reading[size_t(n - 1)] = *reading;
        else
            frame.badReading |= quint16(1u << (n - 1));
    }
    m_frames.push_back(frame);
}

std::size_t FrameSeries::bytesUsed() const
{
    std::size_t used = m_frames.capacity() * sizeof(Packed) + m_sources.capacity() * sizeof(Source);
    for (const Source &source : m_sources)
        used += size_t(source.name.capacity()) * sizeof(QChar);
    return used;
}

StatusGroup FrameSeries::group(const Packed &frame, int channel) const
{
    return StatusGroup((frame.groups >> (2 * (channel - 1))) & 3u);
}

QByteArray FrameSeries::recordBytes(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    const QByteArray &bytes = m_sources[f.source].bytes;
    // The record's 35 lines, or what is left of the file.
    qsizetype end = f.offset;
    for (int line = 0; line < LinesPerRecord && end < bytes.size(); ++line) {
        const qsizetype lf = bytes.indexOf('\n', end);
        end = lf < 0 ? bytes.size() : lf + 1;
    }
    return bytes.sliced(f.offset, end - f.offset);
}

TelemetryRecord FrameSeries::record(int frame) const
{
    TelemetryFile file(recordBytes(frame));
    return file.nextRecord().decode();
}

QString FrameSeries::sourceName(int frame) const
{
    return m_sources[m_frames[size_t(frame)].source].name;
}

FrameTime FrameSeries::time(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    return {f.timeKind, f.timeMs};
}

bool FrameSeries::hasProblems(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    if (f.badReading)
        return true;
    for (int n = 1; n <= ChannelCount; ++n)
        if (group(f, n) == StatusGroup::Unknown)
            return true;
    return false;
}

QString FrameSeries::problems(int frame) const
{
    if (!hasProblems(frame))
        return {};
    const Packed &f = m_frames[size_t(frame)];
    const TelemetryRecord texts = record(frame);
    QStringList found;
    for (int n = 1; n <= ChannelCount; ++n) {
        const QString &code = texts.code[size_t(n - 1)];
        const QString &reading = texts.reading[size_t(n - 1)];
        const QString channel = QStringLiteral("Channel %1 (%2)").arg(n).arg(channelLetters(n));
        const bool badReading = f.badReading & (1u << (n - 1));
        if (code.isEmpty() && reading.isEmpty()) {
            found << channel + QStringLiteral(": missing");
            continue;
        }
        if (group(f, n) == StatusGroup::Unknown)
            found << channel + QStringLiteral(": the code '%1' is not known").arg(code);
        if (badReading)
            found << channel + QStringLiteral(": ") + invalidIntegerMessage(reading);
    }
    return found.join(QStringLiteral("; "));
}

QString FrameSeries::mode(const Packed &f) const
{
    // The mode needs both uplinks' states and both transmitters' powers.
    for (int n : {2, 3})
        if (f.badReading & (1u << (n - 1)))
            return {};
    ConversionState state;
    for (int n : {4, 5}) {
        const StatusGroup g = group(f, n);
        if (g == StatusGroup::Unknown)
            return {};
        setGroupState(state, n, g);
    }
    for (int n : {2, 3})
        storeValue(state, n, computeValue(n, f.reading[size_t(n - 1)]));
    return modeText(state);
}

QString FrameSeries::text(int frame, const FrameColumn &column, const QLocale &locale) const
{
    const Packed &f = m_frames[size_t(frame)];
    const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
    switch (column.kind) {
    case FrameColumn::Number:
        return locale.toString(frame + 1);
    case FrameColumn::Source:
        return m_sources[f.source].name;
    case FrameColumn::Time:
        if (f.timeKind == FrameTime::Clock)
            return clockTimeText(f.timeMs);
        if (f.timeKind == FrameTime::Recording)
            return recordingTimeText(f.timeMs);
        return {};
    case FrameColumn::Spacecraft:
        if (f.spacecraft)
            return QStringLiteral("RS %1").arg(f.spacecraft);
        return record(frame).spacecraft;
    case FrameColumn::State: {
        const StatusGroup g = group(f, column.channel);
        return g == StatusGroup::Unknown ? QString() : groupTexts(column.channel, g, locale).value(column.part);
    }
    case FrameColumn::Value:
        return badReading ? QString()
                          : formatDisplay(computeValue(column.channel, f.reading[size_t(column.channel - 1)]), locale);
    case FrameColumn::RobotLog:
        return badReading ? QString() : robotLogText(f.reading[size_t(column.channel - 1)]);
    case FrameColumn::Mode:
        return mode(f);
    case FrameColumn::Problems:
        return problems(frame);
    }
    return {};
}

double FrameSeries::number(int frame, const FrameColumn &column) const
{
    const Packed &f = m_frames[size_t(frame)];
    const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
    switch (column.kind) {
    case FrameColumn::Number:
        return frame + 1;
    case FrameColumn::State:
        return stateNumbers().byColumn[size_t(columnIndex(column))][size_t(group(f, column.channel))];
    case FrameColumn::Value:
        return badReading ? NaN : computeValue(column.channel, f.reading[size_t(column.channel - 1)]);
    case FrameColumn::RobotLog:
        return badReading ? NaN : levelOf(column, robotLogText(f.reading[size_t(column.channel - 1)]));
    case FrameColumn::Mode:
        return levelOf(column, mode(f));
    default:
        return NaN;
    }
}

QByteArray FrameSeries::csv() const
{
    const std::vector<FrameColumn> &columns = frameColumns();
    const QLocale c = QLocale::c();
    QByteArray out;
    out.reserve(qsizetype(m_frames.size()) * 320 + 2048);
    bool first = true;
    const auto put = [&out, &first](QByteArrayView field) {
        if (!first)
            out += ',';
        first = false;
        out += field;
    };
    const auto escaped = [](const QString &text) {
        QByteArray field;
        appendCsvField(field, text);
        return field;
    };

    // The time splits in two, so that each column holds one kind of value.
    for (const FrameColumn &column : columns) {
        if (column.kind == FrameColumn::Time) {
            put("Date and Time");
            put("Time in Recording (s)");
        } else {
            put(escaped(column.title()));
        }
    }
    out += "\r\n";

    // A state's text depends on its code's group alone, a value's on its
    // reading alone: each is made once, not once a frame, for a season of
    // frames takes seconds otherwise. Numbers in the C locale, without
    // grouping; a beacon power is a number too.
    std::vector<std::array<QByteArray, 3>> stateCells(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const FrameColumn &column = columns[i];
        if (column.kind != FrameColumn::State)
            continue;
        for (StatusGroup g : {StatusGroup::SDRG, StatusGroup::UKWO}) {
            stateCells[i][size_t(g)] =
                escaped(isBeaconPower(column) ? plainNumber(groupState(column.channel, g))
                                              : groupTexts(column.channel, g, c).value(column.part));
        }
    }
    constexpr qint32 Cached = 1024; // readings from -1024 to 1023, far more than a beacon sends
    std::vector<std::vector<QByteArray>> readingCells(columns.size());
    const auto readingCell = [&](size_t i, qint32 reading) -> QByteArray {
        const FrameColumn &column = columns[i];
        const auto make = [&] {
            return column.kind == FrameColumn::Value ? escaped(plainNumber(computeValue(column.channel, reading)))
                                                     : escaped(robotLogText(reading));
        };
        if (reading < -Cached || reading >= Cached)
            return make();
        std::vector<QByteArray> &cells = readingCells[i];
        if (cells.empty())
            cells.resize(2 * Cached);
        QByteArray &cell = cells[size_t(reading + Cached)];
        if (cell.isNull())
            cell = make();
        return cell;
    };
    std::vector<QByteArray> sourceCells;
    for (const Source &source : m_sources)
        sourceCells.push_back(escaped(source.name));

    for (int frame = 0; frame < size(); ++frame) {
        first = true;
        const Packed &f = m_frames[size_t(frame)];
        for (size_t i = 0; i < columns.size(); ++i) {
            const FrameColumn &column = columns[i];
            const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
            switch (column.kind) {
            case FrameColumn::Number:
                put(QByteArray::number(frame + 1));
                break;
            case FrameColumn::Source:
                put(sourceCells[f.source]);
                break;
            case FrameColumn::Time:
                put(f.timeKind == FrameTime::Clock ? clockTimeText(f.timeMs).toLatin1() : QByteArray());
                put(f.timeKind == FrameTime::Recording ? QByteArray::number(double(f.timeMs) / 1000, 'f', 1)
                                                       : QByteArray());
                break;
            case FrameColumn::State:
                put(stateCells[i][size_t(group(f, column.channel))]);
                break;
            case FrameColumn::Value:
            case FrameColumn::RobotLog:
                put(badReading ? QByteArray() : readingCell(i, f.reading[size_t(column.channel - 1)]));
                break;
            default:
                put(escaped(text(frame, column, c)));
                break;
            }
        }
        out += "\r\n";
    }
    return out;
}

} // namespace telemetry
