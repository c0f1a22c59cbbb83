/*
 * Converts between times and the texts that show them, with the calendar worked out in integer
 * arithmetic. Clock times pass from clockDigits() through rounding or cutting, then clockFields(),
 * which adds the zone's offset and splits the sum into date and time of day; clockText() and
 * stampText() append the zone to that. Times in a recording have their own path through tenthsOf()
 * and recordingTimeText(). The shared state is the process's chosen zone and a per-thread cache of
 * the local offset.
 */
#include "TimeText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

namespace quenlar::cw {

namespace {

// Division that rounds down, for b above 0. Plain division rounds toward zero and would put second
// -1 in day 0; here -1 over 86400 gives -1, the day before 1970.
long long floorDiv(long long a, long long b)
{
    return (a >= 0 ? a : a - b + 1) / b;
}

struct Civil {
    long long year;
    int month, day;
};

Civil civilFromDays(long long days)
{
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years that begin in March, the leap day is
    // the last day of its year and doesn't shift the months before it.
    days += 719468;
    const long long era = floorDiv(days, 146097);
    const long long doe = days - era * 146097;
    // The year within the 400-year era, 0 to 399, with the leap days taken out before the
    // division. Day 0 of 1970 has doe 135080, which gives year 369 of era 4.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0; five of them in a row from March take 153 days. Day 306
    // gives 10, which is January.
    const long long mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year before, so they add one: 369 + 1600 + 1 is
    // 1970.
    return {yoe + era * 400 + (month <= 2), month, day};
}

// The zone's offset from UTC, in seconds, at a second since 1970. Lists of
// millions of frames are written with it, so the offset is looked up once an
// hour, not once a frame; an hour in which the offset changes is looked up
// second by second.
long long localOffset(long long seconds)
{
    constexpr long long Hour = 3600;
    // One cache per thread, so threads formatting times at once need no lock. The starting value
    // is no hour that a real time falls in, so the first call looks the offset up.
    thread_local long long cachedHour = std::numeric_limits<long long>::min();
    thread_local std::optional<long long> cachedOffset;
    const long long hour = floorDiv(seconds, Hour) * Hour;
    const auto offsetAt = [](long long s) {
        const auto t = std::time_t(s);
        std::tm local{};
        localtime_r(&t, &local);
        return (long long)local.tm_gmtoff;
    };
    if (hour != cachedHour) {
        const long long start = offsetAt(hour);
        // The same offset at the hour's first and last second is taken to hold in between.
        // Otherwise the cache stays empty, and each second of that hour is looked up by itself.
        cachedOffset = start == offsetAt(hour + Hour - 1) ? std::optional<long long>(start) : std::nullopt;
        cachedHour = hour;
    }
    return cachedOffset ? *cachedOffset : offsetAt(seconds);
}

// A second since 1970 on the chosen clock, with that clock's offset.
struct ClockFields {
    Civil date;
    int hour, minute, second;
    long long offset; // seconds east of UTC
};

ClockFields clockFields(long long seconds, ClockZone zone)
{
    const long long offset = zone == ClockZone::Local ? localOffset(seconds) : 0;
    // Adding the offset first lets the local date be split off as if it were UTC: second 0 at
    // -18000 is -18000, so day -1 and 19:00 on 1969-12-31.
    const long long shifted = seconds + offset;
    const long long days = floorDiv(shifted, 86400);
    const long long inDay = shifted - days * 86400;
    return {civilFromDays(days), int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60), offset};
}

// The whole seconds and the tenth of `ms`, rounded to the tenth.
struct Tenths {
    long long seconds;
    int tenth;
};

Tenths roundedToTenth(long long ms)
{
    // Rounded before the split, so a carry reaches the larger fields: 59960 ms is 600 tenths,
    // second 60 and tenth 0, and never a tenth of 10. A half goes up on both sides of zero: 50
    // gives 1, -50 gives 0.
    const long long tenths = (ms >= 0 ? ms + 50 : ms - 49) / 100;
    const long long seconds = floorDiv(tenths, 10);
    return {seconds, int(tenths - seconds * 10)};
}

// "2023-03-02 11:15:01[.6]" on the chosen clock; `offset` gets its offset.
std::string clockDigits(long long ms, Precision precision, ClockZone zone, long long *offset = nullptr)
{
    char text[64];
    const Tenths t = precision == Precision::Tenths ? roundedToTenth(ms) : Tenths{floorDiv(ms, 1000), 0};
    const ClockFields c = clockFields(t.seconds, zone);
    if (offset)
        *offset = c.offset;
    if (precision == Precision::Seconds)
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", c.date.year, c.date.month, c.date.day,
            c.hour, c.minute, c.second);
    else
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d.%d", c.date.year, c.date.month, c.date.day,
            c.hour, c.minute, c.second, t.tenth);
    return text;
}

} // namespace

// An offset of 19800 s is 330 minutes and gives "+05:30". Seconds beyond the full minute are
// dropped, and the remainder by 100 hours keeps the hours to two digits.
std::string offsetText(long long offsetSeconds)
{
    // By hand rather than by snprintf: lists of millions of frames are written with it.
    const long long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60 % (100 * 60);
    const int hours = int(minutes / 60);
    const int rest = int(minutes % 60);
    const char text[] = {offsetSeconds < 0 ? '-' : '+', char('0' + hours / 10), char('0' + hours % 10), ':',
        char('0' + rest / 10), char('0' + rest % 10)};
    return std::string(text, sizeof text);
}

std::string localClockText(long long ms, Precision precision)
{
    return clockDigits(ms, precision, ClockZone::Local);
}

std::string clockText(long long ms, Precision precision, ClockZone zone)
{
    long long offset = 0;
    std::string text = clockDigits(ms, precision, zone, &offset);
    return zone == ClockZone::Utc ? text : text + ' ' + offsetText(offset);
}

std::string stampText(long long ms, Precision precision, ClockZone zone)
{
    long long offset = 0;
    std::string text = clockDigits(ms, precision, zone, &offset);
    return zone == ClockZone::Utc ? text + 'Z' : text + offsetText(offset);
}

// NaN, the infinities and negative times give 0, since llround() has no defined result for a value
// that doesn't fit.
long long tenthsOf(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0LL;
}

std::string recordingTimeText(double seconds, Precision precision)
{
    // tenthsOf() returns a long long, so this picks the other overload and doesn't call itself.
    if (precision == Precision::Tenths)
        return recordingTimeText(tenthsOf(seconds));
    const long long s = std::isfinite(seconds) && seconds > 0 ? (long long)seconds : 0;
    char text[40];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::string recordingTimeText(long long tenths)
{
    tenths = std::max(tenths, 0LL);
    const long long s = tenths / 10;
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", s / 3600, s / 60 % 60, s % 60, tenths % 10);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%lld", s / 60, s % 60, tenths % 10);
    return text;
}

namespace {
std::atomic<ClockZone> shownZone{ClockZone::Utc};
}

ClockZone shownClockZone()
{
    // Relaxed order is enough, because the zone stands alone and no other data is published along
    // with it.
    return shownZone.load(std::memory_order_relaxed);
}

void setShownClockZone(ClockZone zone)
{
    shownZone.store(zone, std::memory_order_relaxed);
}

std::string isoUtcText(long long ms)
{
    const long long tenths = (ms >= 0 ? ms + 50 : ms - 49) / 100;
    const long long seconds = floorDiv(tenths, 10);
    const Civil date = civilFromDays(floorDiv(seconds, 86400));
    const long long inDay = seconds - floorDiv(seconds, 86400) * 86400;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%dZ", date.year, date.month, date.day,
        inDay / 3600, inDay / 60 % 60, inDay % 60, int(tenths - seconds * 10));
    return text;
}

long long daysFromCivil(long long y, int m, int d)
{
    // The inverse of civilFromDays(), so January and February are again counted in the year
    // before. For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080, and the sum
    // comes to 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace quenlar::cw
