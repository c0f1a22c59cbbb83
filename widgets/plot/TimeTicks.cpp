/*
 * Chooses tick positions and labels for time axes and writes clock times as text. clockTicks takes
 * the finest step that keeps span / step within the wanted number. It then places ticks by
 * arithmetic below a day, or through calendarTicks for days and months, whose lengths vary, and
 * uses one label format for the whole axis. recordingTicks works the same way on plain seconds.
 * Milliseconds become a clock reading through clockAt, which applies the choice of UTC or local
 * time.
 */
#include "TimeTicks.h"

#include "TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace quenlar::plot {
namespace {

constexpr double kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

QDateTime clockAt(double ms, bool local)
{
    // A plain cast would round times before 1970 towards zero, and so forward: -0.5 must give -1,
    // not 0.
    const auto whole = qint64(std::floor(ms));
    return local ? QDateTime::fromMSecsSinceEpoch(whole) : QDateTime::fromMSecsSinceEpoch(whole, QTimeZone::utc());
}

QString dateText(QDate date)
{
    // Month names as the beacon's users write dates in logs: "2 Mar 2023".
    return QLocale::c().toString(date, QStringLiteral("d MMM yyyy"));
}

// Ticks a whole number of days (or months, `months`) apart, at midnight.
void calendarTicks(double from, double to, int days, int months, bool local, std::vector<double> &at)
{
    // The walk starts at the beginning of the day or month that holds `from`, which may lie before
    // the range; the test against `from` below drops it.
    QDate date = clockAt(from, local).date();
    if (months > 0)
        date = QDate(date.year(), date.month(), 1);
    const QTimeZone zone = local ? QTimeZone::systemTimeZone() : QTimeZone::utc();
    for (int guard = 0; guard < 10000; ++guard) {
        // Counted from a fixed origin and not from `from`, so ticks keep their dates as the range
        // moves. Three months gives January, April, July and October; seven days gives Mondays.
        const bool round =
            months > 0 ? (date.year() * 12 + date.month() - 1) % months == 0 : date.toJulianDay() % days == 0;
        // Asking the zone for each day's start allows for local days of 23 or 25 hours, which
        // adding a fixed day length would miss.
        const double ms = double(date.startOfDay(zone).toMSecsSinceEpoch());
        if (ms > to)
            break;
        if (round && ms >= from)
            at.push_back(ms);
        date = months > 0 ? date.addMonths(1) : date.addDays(1);
    }
}

} // namespace

QString zoneName(double ms, bool local)
{
    if (!local)
        return QStringLiteral("UTC");
    const int offset = clockAt(ms, true).offsetFromUtc() / 60;
    // The sign is taken off before the split: an offset of -210 minutes gives 3 and 30, written as
    // UTC-03:30.
    const int hours = std::abs(offset) / 60, minutes = std::abs(offset) % 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

QString clockText(double ms, bool local, bool withDate)
{
    // clockAt rounds down, so 1999.9999 ms would show one second too early without rounding first.
    const QDateTime when = clockAt(std::round(ms), local);
    return when.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"))
        + QLatin1Char(' ') + zoneName(ms, local);
}

Ticks clockTicks(double from, double to, int most, bool local)
{
    Ticks made;
    // Written as a negation so that a NaN bound is turned away too; the result then has neither
    // ticks nor title.
    if (!(to > from) || !std::isfinite(from) || !std::isfinite(to))
        return made;
    most = std::max(most, 2);
    // Steps a clock reads easily; past two weeks, calendar months.
    static const double steps[] = {kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond, kMinute,
        2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, kHour, 2 * kHour, 3 * kHour, 6 * kHour,
        12 * kHour, kDay, 2 * kDay, 7 * kDay, 14 * kDay};
    static const int monthSteps[] = {1, 3, 6, 12, 24, 60};
    const double span = to - from;
    // Stays 0 when even 14-day steps give too many ticks, which selects months below. For 12 hours
    // and at most 8 ticks, one hour gives 12 and two hours give 6, so two hours is taken.
    double step = 0;
    for (double each : steps) {
        if (span / each <= most) {
            step = each;
            break;
        }
    }
    int months = 0;
    if (step == 0) {
        // The longest step stands if none fits, and the ticks may then exceed `most`.
        months = monthSteps[std::size(monthSteps) - 1];
        for (int each : monthSteps) {
            if (span / (each * 30.44 * kDay) <= most) {
                months = each;
                break;
            }
        }
    }

    std::vector<double> at;
    if (months > 0 || step >= kDay) {
        calendarTicks(from, to, int(step / kDay), months, local, at);
    } else {
        // Round in the clock shown: local time is offset from UTC.
        const double offset = local ? clockAt(from, true).offsetFromUtc() * kSecond : 0;
        // At UTC+05:30, hourly multiples in UTC would read 10:30, 11:30. Adding the offset before
        // rounding up and removing it afterwards puts the ticks on 10:00, 11:00.
        for (double t = std::ceil((from + offset) / step) * step - offset; t <= to; t += step)
            at.push_back(t);
    }

    const QDate first = clockAt(from, local).date(), last = clockAt(to, local).date();
    const bool oneDay = first == last;
    QString format;
    if (months > 0)
        format = QStringLiteral("MMM yyyy");
    else if (step >= kDay)
        format = first.year() == last.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy");
    else if (!oneDay)
        format = step < kMinute ? QStringLiteral("d MMM HH:mm:ss") : QStringLiteral("d MMM HH:mm");
    else
        format = step < kMinute ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (double t : at)
        made.ticks.push_back({t, QLocale::c().toString(clockAt(t, local), format)});

    const QString zone = zoneName(from, local);
    const QString clock = !local ? zone
                                 : QStringLiteral("Local time (%1)")
                                       .arg(zone == zoneName(to, local) ? zone : QStringLiteral("UTC offset changes"));
    // The date goes into the title only when it holds for the whole range; otherwise the labels
    // carry it.
    made.title = oneDay ? QStringLiteral("%1, %2").arg(clock, dateText(first)) : clock;
    return made;
}

Ticks recordingTicks(double from, double to, int most)
{
    Ticks made;
    // Set before the range is checked, so an axis without ticks still has its title.
    made.title = QStringLiteral("Time in recording (m:ss)");
    if (!(to > from) || !std::isfinite(from) || !std::isfinite(to))
        return made;
    most = std::max(most, 2);
    static const double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    double step = steps[std::size(steps) - 1];
    for (double each : steps) {
        if ((to - from) / each <= most) {
            step = each;
            break;
        }
    }
    for (double t = std::ceil(from / step) * step; t <= to; t += step) {
        made.ticks.push_back(
            {t, QString::fromStdString(cw::recordingTimeText(std::max(t, 0.0), cw::Precision::Seconds))});
    }
    return made;
}

} // namespace quenlar::plot
