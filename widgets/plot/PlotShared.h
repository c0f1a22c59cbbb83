#pragma once
// What the plot's sources share within the module: small helpers over a
// curve and a clock time.

#include "PlotCurve.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cstddef>

namespace quenlar::plot::detail {

inline std::size_t pointCount(const PlotCurve &curve)
{
    return std::min(curve.x.size(), curve.y.size());
}

inline QString legendName(const QString &name, const QString &unit)
{
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

inline QString legendName(const PlotCurve &curve)
{
    return legendName(curve.name, curve.unit);
}

// Whether [from, to] (ms since 1970) lies within one day of the clock shown.
inline bool sameDay(double fromMs, double toMs, bool local)
{
    const auto dateOf = [local](double ms) {
        return local ? QDateTime::fromMSecsSinceEpoch(qint64(ms)).date()
                     : QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc()).date();
    };
    return dateOf(fromMs) == dateOf(toMs);
}

inline QString valueText(double value, const QString &unit)
{
    QString text = QString::number(value, 'f', 2);
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

} // namespace quenlar::plot::detail
