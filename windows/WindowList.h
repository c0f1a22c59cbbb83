#pragma once
// What the nine windows share as windows: the application's list of existing
// windows (in order of creation), showing a window in front, and placing it.

#include <QList>
#include <QPoint>

class QWidget;

namespace quenlar {

// Enters a window in the list of existing windows; this must happen before its
// creation handler runs, which scales every window in the list.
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

// What every window does as it is made and as it goes, held as a member of the
// window: made with the window's members, it places the window at its design
// position and enters it in the list of existing windows before the design
// is built and the creation handler runs; it takes the window out of the list
// when the window goes, also when the window's making fails part way.
class WindowEntry {
public:
    WindowEntry(QWidget *window, QPoint designPosition);
    ~WindowEntry();
    WindowEntry(const WindowEntry &) = delete;
    WindowEntry &operator=(const WindowEntry &) = delete;

private:
    QWidget *m_window;
};

// Puts a window's controls into this keyboard order, the first one taking the
// focus when the window is first shown.
void setKeyboardOrder(QWidget *window, const QList<QWidget *> &order);

} // namespace quenlar
