#pragma once
// Adapts a window laid out for 800 x 600 at 96 pixels per inch to the screen.
// Each window runs ScaleFormToScreen once, as the whole of its FormCreate.

class QWidget;

namespace quenlar {

struct DesignSettings {
    int DesignScreenWidth = 800;
    int DesignScreenHeight = 600;
    int FontReferenceWidth = 800;
};

// a * b / c rounded to the nearest whole number, halves away from zero, with
// a 64-bit product; -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

// Multiplies the window's contents by m / d: every control's bounds (edges
// scaled, so controls that touched still touch; edit fields and combo boxes
// keep the height their font gives them), the controls' own fonts and the
// window's font. The window's own size and position stay as they are.
void ScaleContents(QWidget *window, int m, int d);

// The five steps: resolution, screen size, font factor, fonts, and fitting
// every existing window to the screen. Screen values are read afresh from
// platform() at each use.
void ScaleFormToScreen(QWidget *window, const DesignSettings &design);

} // namespace quenlar
