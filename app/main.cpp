#include "ApplicationSetUp.h"
#include "CommandLine.h"
#include "ProcessExit.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

#ifndef QUENLAR_VERSION
#define QUENLAR_VERSION "unknown"
#endif

int main(int argc, char *argv[])
{
    // Answered before the application object, which needs a display.
    if (const auto answer = quenlar::answerCommandLine(argc, argv, QStringLiteral(QUENLAR_VERSION))) {
        std::fputs(answer->text.toLocal8Bit().constData(), answer->toStandardError ? stderr : stdout);
        return answer->exitStatus;
    }
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        quenlar::setUpApplication();
        // The pictures and the recording are looked for in the working
        // folder: the installed program works in its data folder, as its
        // menu entry starts it, wherever it was typed.
        if (const auto data = quenlar::installedDataFolder(QCoreApplication::applicationDirPath()))
            QDir::setCurrent(*data);

        // Destroying the window set closes the recording's device.
        quenlar::WindowSet windows;
        windows.showMain();
        exitCode = QApplication::exec();
    }
    quenlar::endProcess(exitCode);
}
