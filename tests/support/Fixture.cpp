#include "Fixture.h"

#include "FormSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace quenlar::test {

bool copyRunFile(const QString &name, const QString &toDir)
{
    const QString target = QDir(toDir).filePath(name);
    QFile::remove(target);
    return QFile::copy(QDir(QStringLiteral(QUENLAR_RUN_DIR)).filePath(name), target);
}

Fixture::Fixture(int files)
{
    installFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    previousDir = QDir::currentPath();
    if (files & LedPictures) {
        copyRunFile(QStringLiteral("GreenLedRound.bmp"), dir.path());
        copyRunFile(QStringLiteral("RedLedRound.bmp"), dir.path());
    }
    if (files & Recording)
        copyRunFile(QStringLiteral("RS12_230302cw.Wav"), dir.path());
    QDir::setCurrent(dir.path());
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
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return full;
}

} // namespace quenlar::test
