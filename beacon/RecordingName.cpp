#include "RecordingName.h"

#include "FrameLayout.h"
#include "FrameRecord.h"

#include <cstdio>
#include <ctime>

namespace quenlar::cw {

namespace {

// `count` digits at `at` as a number, or -1.
int digitsAt(const std::string &text, std::size_t at, int count)
{
    if (at + std::size_t(count) > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + std::size_t(i)];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
long long daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// A form of date and time: its pattern ('9' a digit, anything else itself)
// and where its month, day, hour, minute and second start.
struct Form {
    std::string pattern;
    std::size_t month, day, hour, minute, second;
};

std::optional<long long> startAt(const std::string &name, std::size_t i, const Form &form)
{
    const std::size_t length = form.pattern.size();
    if (i + length > name.size())
        return std::nullopt;
    for (std::size_t k = 0; k < length; ++k)
        if (form.pattern[k] == '9' ? !isDigit(name[i + k]) : name[i + k] != form.pattern[k])
            return std::nullopt;
    // Not a piece of a longer run of digits.
    if ((i > 0 && isDigit(name[i - 1])) || (i + length < name.size() && isDigit(name[i + length])))
        return std::nullopt;
    const int year = digitsAt(name, i, 4);
    const int month = digitsAt(name, i + form.month, 2);
    const int day = digitsAt(name, i + form.day, 2);
    const int hour = digitsAt(name, i + form.hour, 2);
    const int minute = digitsAt(name, i + form.minute, 2);
    const int second = digitsAt(name, i + form.second, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    return ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL;
}

} // namespace

std::optional<long long> recordingStartFromName(const std::string &path)
{
    // YYYYMMDD_HHMMSS and YYYY-MM-DDTHH-MM-SS.
    static const Form forms[] = {
        {"99999999_999999", 4, 6, 9, 11, 13},
        {"9999-99-99T99-99-99", 5, 8, 11, 14, 17},
    };
    const std::string name = fileNameOf(path);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!isDigit(name[i]))
            continue;
        for (const Form &form : forms)
            if (const auto start = startAt(name, i, form))
                return start;
    }
    return std::nullopt;
}

namespace {
// "2023-03-02T10:15:01.6Z" in UTC, or "2023-03-02 11:15:01.6" in local time.
std::string clockTextOf(long long ms, bool utc)
{
    // Whole seconds and the tenth, rounded to the tenth.
    const long long tenths = (ms >= 0 ? ms + 50 : ms - 49) / 100;
    const auto seconds = std::time_t(tenths >= 0 ? tenths / 10 : (tenths - 9) / 10);
    const int tenth = int(tenths - (long long)seconds * 10);
    std::tm t{};
    if (utc)
        gmtime_r(&seconds, &t);
    else
        localtime_r(&seconds, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d.%d%s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
        utc ? 'T' : ' ', t.tm_hour, t.tm_min, t.tm_sec, tenth, utc ? "Z" : "");
    return text;
}
} // namespace

std::string isoUtcText(long long ms)
{
    return clockTextOf(ms, true);
}

std::string localClockText(long long ms)
{
    return clockTextOf(ms, false);
}

} // namespace quenlar::cw
