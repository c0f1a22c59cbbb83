#pragma once
// Where a window that the user moves and sizes opens: where it was left last
// time (kept in the settings under `key`), else at `fallback`, kept on screen.

#include <QRect>
#include <QString>

class QWidget;

namespace quenlar {

void restorePlace(QWidget *window, const QString &key, const QRect &fallback);
void keepPlace(const QWidget *window, const QString &key);

// The Frames and Frame Log windows side by side on the screen, the first on
// the left: neither covers the other.
QRect sideBySide(QWidget *window, bool right);

} // namespace quenlar
