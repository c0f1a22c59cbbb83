#pragma once
// A fresh window set in a temporary working directory that holds the two LED
// pictures (and the CW recording when asked), with a FakePlatform installed.
// A file it cannot make stops the test program with the reason.

#include "FakePlatform.h"
#include "WindowSet.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace quenlar::test {

class Fixture {
public:
    // The user's data and settings folders (the frame log, remembered
    // choices) are the fixture's own unless UserFoldersAsSet: then they are
    // what the test set in XDG_DATA_HOME and XDG_CONFIG_HOME.
    enum Files { LedPictures = 1, Recording = 2, UserFoldersAsSet = 4 };
    explicit Fixture(int files = LedPictures);
    ~Fixture();

    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes a file into the working directory and returns its full path.
    QString writeFile(const QString &name, const QByteArray &content) const;

    QTemporaryDir dir;
    FakePlatform fake;
    std::unique_ptr<WindowSet> windows;

private:
    QString previousDir;
};

// Copies a file from the build's run folder ("GreenLedRound.bmp" ...).
void copyRunFile(const QString &name, const QString &toDir);

} // namespace quenlar::test
