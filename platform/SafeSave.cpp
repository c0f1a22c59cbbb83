#include "SafeSave.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace quenlar {

std::optional<QString> saveFileSafely(const QString &path, const QByteArray &bytes)
{
    // Unbuffered, because a buffered write that the disk cuts short still
    // commits the shortened file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace quenlar
