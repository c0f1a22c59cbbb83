#include "FrameTime.h"

#include "FrameRecord.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace telemetry {

namespace {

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
    // The end of the hour last asked, which starts the next: records in time
    // order then ask the zone once an hour, not twice.
    thread_local QDate nextDate;
    thread_local int nextHour = -1;
    thread_local QDateTime nextStart;
    if (date != cachedDate || hour != cachedHour) {
        const QDateTime start =
            date == nextDate && hour == nextHour ? nextStart : QDateTime(date, QTime(hour, 0), Qt::LocalTime);
        nextDate = hour < 23 ? date : date.addDays(1);
        nextHour = hour < 23 ? hour + 1 : 0;
        nextStart = QDateTime(nextDate, QTime(nextHour, 0), Qt::LocalTime);
        cachedStart = start.offsetFromUtc() == nextStart.offsetFromUtc() ? start.toMSecsSinceEpoch() : -1;
        cachedDate = date;
        cachedHour = hour;
    }
    if (cachedStart == -1)
        return QDateTime(date, QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
    return cachedStart + (qint64(minute) * 60 + second) * 1000 + ms;
}

// The zone that follows a date and time at `at`: "Z" (UTC), "+hh:mm" or
// "-hh:mm" (seconds east of UTC); none when the time stands alone, which a
// header written before times carried their zone did: local time.
std::optional<int> zoneOffset(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return std::nullopt;
    if (text[at] == 'Z' || text[at] == 'z')
        return 0;
    if (text[at] != '+' && text[at] != '-')
        return std::nullopt;
    const int hours = digitsAt(text, at + 1, 2);
    const int minutes = at + 3 < text.size() && text[at + 3] == ':' ? digitsAt(text, at + 4, 2) : -1;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return (text[at] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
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
        if (const std::optional<int> offset = zoneOffset(header, at)) {
            const qint64 days = quenlar::cw::daysFromCivil(year, month, day);
            const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - *offset;
            return FrameTime{FrameTime::Clock, seconds * 1000 + ms};
        }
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

} // namespace

FrameTime headerTime(QByteArrayView header)
{
    if (const auto clock = clockTime(header))
        return *clock;
    if (const auto recording = recordingTime(header))
        return *recording;
    return {};
}

// The zone is asked once an hour here too, as in localToUtcMs.
QString clockTimeText(qint64 ms)
{
    return QString::fromLatin1(
        quenlar::cw::clockText(ms, quenlar::cw::Precision::Seconds, quenlar::cw::shownClockZone()));
}

QString clockStampText(qint64 ms)
{
    return QString::fromLatin1(
        quenlar::cw::stampText(ms, quenlar::cw::Precision::Seconds, quenlar::cw::shownClockZone()));
}

QString timeHead()
{
    return quenlar::cw::shownClockZone() == quenlar::cw::ClockZone::Utc ? QStringLiteral("UTC")
                                                                        : QStringLiteral("Local");
}

QString recordingTimeText(qint64 ms)
{
    // As the decoder writes it into a record's header, so that it reads back alike.
    return QString::fromStdString(quenlar::cw::recordingTimeText(static_cast<long long>((ms + 50) / 100)));
}

} // namespace telemetry
