#pragma once
// Writes a whole file beside its target and renames it over the target, so a
// failure (disk full, no permission, a folder of that name) leaves an earlier
// file whole.

#include <QByteArray>
#include <QString>
#include <optional>

namespace quenlar {

// The system's reason on failure, nothing on success.
std::optional<QString> saveFileSafely(const QString &path, const QByteArray &bytes);

} // namespace quenlar
