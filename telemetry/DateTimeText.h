#pragma once
// The date-and-time text of the Dashboard's file date.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace telemetry {

// The locale's short date; then, unless the time is exactly 0:00:00, a blank
// and the locale's long time. The long time is shown without a time zone:
// the text is local time throughout.
QString dateTimeText(const QDateTime &when, const QLocale &locale = QLocale());

} // namespace telemetry
