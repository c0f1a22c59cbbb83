#pragma once
// The keys a desktop program answers besides its menus' own shortcuts: a
// key that runs a window's command as its button would, and Escape, which
// closes a window that closes to hidden.

#include <functional>

class QKeySequence;
class QWidget;

namespace quenlar {

// Runs `handler` when `key` is pressed anywhere in `window`, behind the same
// guard as a click, so that a failure shows the error box.
void onKey(QWidget *window, const QKeySequence &key, std::function<void()> handler);

// Escape closes (so hides) the window; a control that takes Escape itself,
// such as an open list or a cell being edited, keeps it.
void closeOnEscape(QWidget *window);

} // namespace quenlar
