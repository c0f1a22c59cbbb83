#include "FormSupport.h"
#include "WindowSet.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenlar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quenlar.png")));
    // Only the main window's close box ends the program; the others hide.
    QApplication::setQuitOnLastWindowClosed(false);
    quenlar::installFontSubstitutes();

    int exitCode = 0;
    {
        quenlar::WindowSet windows;
        windows.showMain();
        exitCode = QApplication::exec();
    }
    return exitCode;
}
