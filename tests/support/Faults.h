#pragma once
// Faults for the frame log's tests, on real files and real processes: a
// small file system that fills up or turns read-only (mounted by the test,
// which needs root, as the test scripts run), and the environment that
// makes a program kill itself at a chosen point of SQLite's file I/O.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace quenlar::test {

// A tmpfs of `kib` KiB at `folder`, unmounted again at the end.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int kib)
        : m_folder(folder)
        , m_options("size=" + QByteArray::number(kib) + "k")
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, m_options.constData()) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Why it could not be mounted; empty when it was.
    QString error() const { return m_mounted ? QString() : "cannot mount a small file system: " + m_error; }

    // Takes all the room that is left.
    bool fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) { }
        // The last bytes that fit, less than a block.
        while (filler.write(block.constData(), 1) == 1) { }
        return true;
    }
    bool makeRoom() { return !QFile::exists(fillerPath()) || QFile::remove(fillerPath()); }

    bool setReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, flags, m_options.constData()) == 0;
    }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    QByteArray m_options;
    bool m_mounted = false;
    QString m_error;
};

#ifdef QUENLAR_CRASH_VFS
// The environment of a program killed with SIGKILL just before the `at`th
// write, sync, truncation, opening or deletion of a file (none for 0); at a
// normal exit it appends how many there were to `countFile`.
inline QProcessEnvironment crashEnvironment(long at, const QString &countFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUENLAR_CRASH_VFS));
    if (at > 0)
        environment.insert(QStringLiteral("QUENLAR_CRASH_AT"), QString::number(at));
    environment.insert(QStringLiteral("QUENLAR_CRASH_COUNT"), countFile);
    // A sanitizer build wants its runtime first; the module goes before it.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    return environment;
}
#endif

} // namespace quenlar::test
