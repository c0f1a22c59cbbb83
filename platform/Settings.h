#pragma once
// The user's choices kept between runs, in $XDG_CONFIG_HOME/quenlar/quenlar.conf
// (by default ~/.config/quenlar/quenlar.conf).

#include <QString>
#include <QVariant>

namespace quenlar {

QVariant rememberedSetting(const QString &key, const QVariant &fallback);
void rememberSetting(const QString &key, const QVariant &value);

} // namespace quenlar
