#include "FormSupport.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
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

void setKeyboardOrder(QWidget *window, const QList<QWidget *> &order)
{
    if (order.isEmpty())
        return;
    // Qt 6.4 leaves the order alone when the control to go first is the last
    // one before the window in the chain. Heading the chain with the window
    // itself avoids that: for this the window takes focus for a moment.
    const Qt::FocusPolicy policy = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, order.first());
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    window->setFocusPolicy(policy);
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quenlar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quenlar.png")));
    // Only the main window's close box ends the program; the others hide.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace quenlar
