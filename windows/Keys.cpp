/*
 * Each key becomes a shortcut owned by its window, and Escape goes the same way.
 */
#include "Keys.h"

#include "HandlerWiring.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace quenlar {

void onKey(QWidget *window, const QKeySequence &key, std::function<void()> handler)
{
    auto *shortcut = new QShortcut(key, window);
    // Fires only while its window is the active one, so several windows can share Escape.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [handler = std::move(handler)] { guarded(handler); });
}

void closeOnEscape(QWidget *window)
{
    onKey(window, QKeySequence(Qt::Key_Escape), [window] { window->close(); });
}

} // namespace quenlar
