// The program's frame logger on a thread of its own, as the windows drive
// it, in a process a test may kill: each line of standard input names a
// telemetry file, taken as "Read" takes it; once its frames are written (or
// held back), what the logger told is printed, then "done". At the end of
// the input the logger is closed as the program closes it.
//   logger_host LOG
#include "FrameHub.h"
#include "FrameLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace quenlar;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: logger_host LOG\n");
        return 2;
    }
    QTextStream out(stdout);
    FrameHub &hub = FrameHub::instance();
    {
        FrameLogger logger(hub, QString::fromLocal8Bit(argv[1]));
        QObject::connect(&logger, &FrameLogger::refused, [&out](const QString &m) { out << "refused: " << m << '\n'; });
        QObject::connect(&logger, &FrameLogger::stopped, [&out](const QString &m) { out << "stopped: " << m << '\n'; });
        QObject::connect(&logger, &FrameLogger::resumed, [&out] { out << "resumed\n"; });
        QTextStream in(stdin);
        QString path;
        while (in.readLineInto(&path)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "logger_host: cannot read %s\n", qPrintable(path));
                return 1;
            }
            hub.takeFile(file.readAll(), path);
            logger.flush();
            // What the logger told comes through the event loop.
            QCoreApplication::processEvents();
            out << "done" << Qt::endl;
        }
    }
    QCoreApplication::processEvents();
    out << "closed" << Qt::endl;
    return 0;
}
