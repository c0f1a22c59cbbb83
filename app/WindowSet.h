#pragma once
// The program's fixed set of nine windows, created once in table order and
// reachable through Form1 ... Form9 while the set lives; the CW Decoder
// window (Form10) is made on its first use and goes with the set. A test builds a
// fresh set and throws it away.

namespace quenlar {

class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;

    // The start of the event loop: the main window is shown.
    void showMain();
};

} // namespace quenlar
