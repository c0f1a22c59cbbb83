#pragma once
// Reaching a window's controls by their object names, as the forms name them.

#include "WindowList.h"

#include <QString>
#include <QWidget>

namespace quenlar::test {

// The window's control of that name; a missing control stops the test
// program with its name, since every later step would act on nothing.
template<typename T = QWidget> T *child(const QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s of type %s in %s", qPrintable(name), T::staticMetaObject.className(),
            qPrintable(window->objectName()));
    return found;
}

// The existing window of that object name ("TForm7"); stops the test program
// when there is none.
inline QWidget *windowNamed(const QString &name)
{
    for (QWidget *window : existingWindows())
        if (window->objectName() == name)
            return window;
    qFatal("no window %s", qPrintable(name));
}

} // namespace quenlar::test
