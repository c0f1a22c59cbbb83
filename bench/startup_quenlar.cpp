// The program's start-up exactly as app/main.cpp does it, ending itself once
// the event loop has shown the main window, so /usr/bin/time -v can report
// the whole process's peak memory after start-up.
#include "ApplicationSetUp.h"
#include "WindowSet.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    quenlar::setUpApplication();

    int exitCode = 0;
    {
        quenlar::WindowSet windows;
        windows.showMain();
        QTimer::singleShot(200, &application, &QApplication::quit);
        exitCode = QApplication::exec();
    }
    return exitCode;
}
