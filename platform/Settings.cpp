#include "Settings.h"

#include <QSettings>

namespace quenlar {

namespace {
// An INI file, so a user can read and mend it by hand.
struct Stored : QSettings {
    Stored()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quenlar"), QStringLiteral("quenlar"))
    {
    }
};
} // namespace

QVariant rememberedSetting(const QString &key, const QVariant &fallback)
{
    return Stored().value(key, fallback);
}

void rememberSetting(const QString &key, const QVariant &value)
{
    Stored().setValue(key, value);
}

} // namespace quenlar
