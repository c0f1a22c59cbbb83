/*
 * Builds a date text in the locale's style and adds the time of day, unless that is midnight,
 * after cutting the zone from the locale's time pattern.
 */
#include "DateTimeText.h"

namespace telemetry {

namespace {

// The format without its time-zone fields ("t", "tt" ... outside quotes) and
// the blanks before them.
QString withoutTimeZone(const QString &format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        // A whole run of t goes at once with the blanks before it, so "HH:mm:ss tttt" becomes
        // "HH:mm:ss".
        if (!quoted && c == u't') {
            while (i + 1 < format.size() && format.at(i + 1) == u't')
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString dateTimeText(const QDateTime &when, const QLocale &locale)
{
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0))
        text += u' ' + locale.toString(when.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
    return text;
}

} // namespace telemetry
