#include "Settings.h"

#include <QDir>
#include <QSettings>

namespace quenlar {

namespace {
// An INI file, so a user can read and mend it by hand. Its place is asked of
// the environment each time, as the frame log's is: Qt's own settings path
// is fixed at its first use.
struct Stored : QSettings {
    Stored()
        : QSettings(folder() + QStringLiteral("/quenlar/quenlar.conf"), QSettings::IniFormat)
    {
    }
    static QString folder()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        return QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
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
