#pragma once
// Adapts a window laid out for 800 x 600 at 96 pixels per inch to the screen.

class QWidget;

namespace quenlar {

struct DesignSettings {
    int DesignScreenWidth = 800;
    int DesignScreenHeight = 600;
    int FontReferenceWidth = 800;
};

void ScaleFormToScreen(QWidget *window, const DesignSettings &design);

} // namespace quenlar
