/*
 * Runs the program from set-up to exit code; the inner block destroys the windows, then the
 * application, before endProcess() is called.
 */
#include "ApplicationSetUp.h"
#include "ProcessExit.h"
#include "WindowSet.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        quenlar::setUpApplication();

        // Destroying the window set closes the recording's device.
        quenlar::WindowSet windows;
        windows.showMain();
        exitCode = QApplication::exec();
    }
    quenlar::endProcess(exitCode);
}
