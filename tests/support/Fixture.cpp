#include "Fixture.h"

#include "ApplicationSetUp.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace quenlar::test {

namespace {
// A fixture that cannot make its files would let every later check fail
// for a reason it does not name: stop the test program and say why.
[[noreturn]] void cannot(const char *what, const QString &path, const QString &reason)
{
    qFatal("Fixture: cannot %s %s: %s", what, qPrintable(path), qPrintable(reason));
}
} // namespace

void copyRunFile(const QString &name, const QString &toDir)
{
    const QString source = QDir(QStringLiteral(QUENLAR_RUN_DIR)).filePath(name);
    const QString target = QDir(toDir).filePath(name);
    QFile::remove(target);
    QFile file(source);
    if (!file.copy(target))
        cannot("copy", source, QStringLiteral("%1 (to %2)").arg(file.errorString(), target));
}

Fixture::Fixture(int files)
{
    if (!dir.isValid())
        cannot("make", QStringLiteral("a temporary folder"), dir.errorString());
    // The application as the program sets it up: name, icon, fonts.
    setUpApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    previousDir = QDir::currentPath();
    if (files & LedPictures) {
        copyRunFile(QStringLiteral("GreenLedRound.bmp"), dir.path());
        copyRunFile(QStringLiteral("RedLedRound.bmp"), dir.path());
    }
    if (files & Recording)
        copyRunFile(QStringLiteral("RS12_230302cw.Wav"), dir.path());
    QDir::setCurrent(dir.path());
    if (!(files & UserFoldersAsSet)) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    }
    windows = std::make_unique<WindowSet>();
}

Fixture::~Fixture()
{
    windows.reset();
    QDir::setCurrent(previousDir);
}

QString Fixture::writeFile(const QString &name, const QByteArray &content) const
{
    const QString full = dir.filePath(name);
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        cannot("write", full, file.errorString());
    return full;
}

} // namespace quenlar::test
