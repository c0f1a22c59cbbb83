/*
 * Finds the start time written in a recording's file name. recordingStartFromName() strips the
 * folder, then offers each position that holds a digit to startAt(), which checks one form's
 * pattern, its surroundings and the ranges of its fields before it works out the milliseconds.
 * What doesn't fit gives an empty result, not an error.
 */
#include "RecordingName.h"

#include "FrameLayout.h"
#include "TimeText.h"

namespace quenlar::cw {

namespace {

// `count` digits at `at` as a number, or -1.
int digitsAt(const std::string &text, std::size_t at, int count)
{
    // Checked before the loop, which would otherwise index past the end of the text.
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

bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    // Indexed by the month less one, so m must be 1 to 12 here.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// A form of date and time: its pattern ('9' a digit, anything else itself)
// and where its month, day, hour, minute and second start.
struct Form {
    std::string pattern;
    // Offsets from the pattern's first character. The year needs none, as both forms begin with
    // its four digits.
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
    // The pattern has matched by now, so there are digits at each of these places and digitsAt()
    // can't return -1.
    const int year = digitsAt(name, i, 4);
    const int month = digitsAt(name, i + form.month, 2);
    const int day = digitsAt(name, i + form.day, 2);
    const int hour = digitsAt(name, i + form.hour, 2);
    const int minute = digitsAt(name, i + form.minute, 2);
    const int second = digitsAt(name, i + form.second, 2);
    // The month's range is tested before daysInMonth() is called, and the short circuit keeps a
    // month of 0 or 13 from indexing outside its table. A day such as 29 February 2023 fails here.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    // For 2023-03-02 10:15:00 the days are 19418, the hours 466042 and the minutes 27962535, which
    // gives 1677752100000 ms.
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
    // Position comes before form: the earliest place where either form fits wins, and a stamp that
    // fails its checks doesn't end the search.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!isDigit(name[i]))
            continue;
        for (const Form &form : forms)
            if (const auto start = startAt(name, i, form))
                return start;
    }
    return std::nullopt;
}

std::string fileNameOf(const std::string &path, Folders folders)
{
    // A path that ends in a separator gives an empty name. The drive colon is looked at only where
    // no separator was found, so "C:name.txt" becomes "name.txt".
    const std::size_t slash = path.find_last_of(folders == Folders::AnySystem ? "/\\" : "/");
    if (slash != std::string::npos)
        return path.substr(slash + 1);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (folders == Folders::AnySystem && path.size() >= 2 && path[1] == ':' && letter(path[0]))
        return path.substr(2);
    return path;
}

} // namespace quenlar::cw
