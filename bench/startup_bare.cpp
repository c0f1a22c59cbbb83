// The smallest Qt program with a main window and a menu bar, started and
// ended the same way as startup_quenlar: the memory baseline.
#include "BareWindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    QObject::connect(bench::buildBareWindow(&window), &QAction::triggered, &application, &QApplication::quit);
    window.show();
    QTimer::singleShot(200, &application, &QApplication::quit);
    return QApplication::exec();
}
