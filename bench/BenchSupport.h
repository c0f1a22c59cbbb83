#pragma once
// What the benchmark programs share: a desktop that records instead of
// showing boxes, and the program's own application set-up.

#include "ApplicationSetUp.h"
#include "BareWindow.h"
#include "Platform.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstddef>
#include <malloc.h>

namespace bench {

// No boxes or beeps may stop a timed loop; a failure is counted instead.
class QuietPlatform : public quenlar::Platform {
public:
    int failures = 0;
    void showError(const QString &) override { ++failures; }
    void beep() override { ++failures; }
};

// Headless unless the caller chose a platform, and the program's settings
// and frame log in a folder of the run's own, so that a benchmark neither
// reads the user's nor logs its frames into theirs; before QApplication.
inline void setUpRun()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folders.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.filePath(QStringLiteral("config"))));
}

// Bytes of heap in use: a window's cost is what it adds to this.
inline std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The program's set-up, with the display format pinned to English.
inline void setUpLikeTheProgram()
{
    quenlar::setUpApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace bench
