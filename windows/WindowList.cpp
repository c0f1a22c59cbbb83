#include "WindowList.h"

#include <QWidget>

namespace quenlar {

namespace {
QList<QWidget *> &windowList()
{
    static QList<QWidget *> list;
    return list;
}
} // namespace

void registerWindow(QWidget *window)
{
    if (!windowList().contains(window))
        windowList().append(window);
}

void unregisterWindow(QWidget *window)
{
    windowList().removeAll(window);
}

const QList<QWidget *> &existingWindows()
{
    return windowList();
}

void showWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void placeWindow(QWidget *window, QPoint designPosition)
{
    window->move(designPosition);
}

} // namespace quenlar
