#pragma once
// The baseline the program is measured against: a bare Qt main window with a
// small menu bar. Qt Widgets only, so the memory baseline loads nothing else.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace bench {

// The baseline: a bare main window with a small menu bar. Returns "Exit".
inline QAction *buildBareWindow(QMainWindow *window)
{
    window->setWindowTitle(QStringLiteral("Bare"));
    window->resize(409, 583);
    QMenu *file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open"));
    file->addAction(QStringLiteral("&Save"));
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    QMenu *view = window->menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(QStringLiteral("&Dashboard"));
    view->addAction(QStringLiteral("&Legend"));
    window->menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    return exit;
}

} // namespace bench
