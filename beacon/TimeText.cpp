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
    days += 719468;
    const long long era = floorDiv(days, 146097);
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

// The local date and time of a second since 1970. Lists of millions of
// frames are written with it, so the zone's offset is looked up once an
// hour, not once a frame; an hour in which the offset changes is looked up
// second by second.
std::tm localTime(long long seconds)
{
    constexpr long long Hour = 3600;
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
        cachedOffset = start == offsetAt(hour + Hour - 1) ? std::optional<long long>(start) : std::nullopt;
        cachedHour = hour;
    }
    std::tm t{};
    if (!cachedOffset) {
        const auto s = std::time_t(seconds);
        localtime_r(&s, &t);
        return t;
    }
    const long long local = seconds + *cachedOffset;
    const long long days = floorDiv(local, 24 * Hour);
    const long long inDay = local - days * 24 * Hour;
    const Civil date = civilFromDays(days);
    t.tm_year = int(date.year - 1900);
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    t.tm_hour = int(inDay / 3600);
    t.tm_min = int(inDay / 60 % 60);
    t.tm_sec = int(inDay % 60);
    return t;
}

} // namespace

long long tenthsOf(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0LL;
}

std::string recordingTimeText(double seconds, Precision precision)
{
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

std::string localClockText(long long ms, Precision precision)
{
    char text[64];
    if (precision == Precision::Seconds) {
        const std::tm t = localTime(floorDiv(ms, 1000));
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
            t.tm_hour, t.tm_min, t.tm_sec);
        return text;
    }
    // Whole seconds and the tenth, rounded to the tenth.
    const long long tenths = (ms >= 0 ? ms + 50 : ms - 49) / 100;
    const long long seconds = floorDiv(tenths, 10);
    const std::tm t = localTime(seconds);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
        t.tm_hour, t.tm_min, t.tm_sec, int(tenths - seconds * 10));
    return text;
}

namespace {
std::atomic<ClockZone> shownZone{ClockZone::Utc};
}

ClockZone shownClockZone()
{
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
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace quenlar::cw
