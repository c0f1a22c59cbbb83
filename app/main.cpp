#include "FormSupport.h"
#include "ProcessExit.h"
#include "WindowSet.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quenlar"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quenlar.png")));
        // Only the main window's close box ends the program; the others hide.
        QApplication::setQuitOnLastWindowClosed(false);
        quenlar::installFontSubstitutes();

        // Destroying the window set closes the recording's device.
        quenlar::WindowSet windows;
        windows.showMain();
        exitCode = QApplication::exec();
    }
    quenlar::endProcess(exitCode);
}
