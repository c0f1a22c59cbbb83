#pragma once
// Shared behaviour of the nine windows: the application's list of existing
// windows (in order of creation) and showing a window in front.

#include <QList>
#include <QPoint>

class QWidget;

namespace quenlar {

// Enters a window in the list of existing windows; called when its design has
// been built, before its creation handler runs.
void registerWindow(QWidget *window);
void unregisterWindow(QWidget *window);
const QList<QWidget *> &existingWindows();

// Makes a window visible and brings it to the front; an already visible
// window only comes to the front.
void showWindow(QWidget *window);

// Places a top-level window at its design position (outer frame's corner),
// and keeps its outer size, frame included, at the size it has when first
// shown: where a window manager adds a frame, the inside gives way by it.
void placeWindow(QWidget *window, QPoint designPosition);

// Puts a window's controls into this keyboard order, the first one taking the
// focus when the window is first shown.
void setKeyboardOrder(QWidget *window, const QList<QWidget *> &order);

// What the program sets on the application object before building its
// windows: name, icon, fonts, and that only the main window ends it.
void setUpApplication();

// "Arial" and "MS Sans Serif" are not on Debian: map both to a metric
// compatible face so the windows keep their designed proportions.
void installFontSubstitutes();

} // namespace quenlar
