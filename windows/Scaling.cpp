#include "Scaling.h"

#include "Platform.h"
#include "WindowList.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QWidget>

#include <cstdint>
#include <limits>

namespace quenlar {

namespace {

constexpr int DesignDpi = 96;

// The surface that holds a window's controls: a main window keeps them on its
// central widget, beside the menu bar.
QWidget *controlSurface(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// The window's controls in their order. Every control sits directly on its
// window; what a control builds inside itself is its own business.
QList<QWidget *> controlsOf(QWidget *window)
{
    return controlSurface(window)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

bool heightFollowsFont(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control);
}

void fitHeightToFont(QWidget *control)
{
    if (heightFollowsFont(control))
        control->resize(control->width(), control->sizeHint().height());
}

bool hasOwnFontSize(const QWidget *control)
{
    return control->testAttribute(Qt::WA_SetFont) && (control->font().resolveMask() & QFont::SizeResolved);
}

QFont withScaledSize(QFont font, int m, int d)
{
    if (font.pointSize() > 0)
        font.setPointSize(qMax(1, MulDiv(font.pointSize(), m, d)));
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, MulDiv(font.pixelSize(), m, d)));
    return font;
}

QFont withSystemDefaultSize(QFont font)
{
    const QFont system = QApplication::font();
    if (system.pointSize() > 0)
        font.setPointSize(system.pointSize());
    else
        font.setPixelSize(system.pixelSize());
    return font;
}

void fitToScreen(QWidget *window, QSize screen)
{
    if (window->height() > screen.height())
        window->resize(window->width(), screen.height());
    if (window->width() > screen.width())
        window->resize(screen.width(), window->height());
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -std::int64_t(c) : c))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}

void ScaleContents(QWidget *window, int m, int d)
{
    if (m == d || d == 0)
        return;
    for (QWidget *control : controlsOf(window)) {
        if (control->isWindow())
            continue;
        const QRect r = control->geometry();
        const int left = MulDiv(r.x(), m, d);
        const int top = MulDiv(r.y(), m, d);
        const int right = MulDiv(r.x() + r.width(), m, d);
        const int bottom = MulDiv(r.y() + r.height(), m, d);
        control->setGeometry(left, top, right - left, bottom - top);
        // Bounds first: a label that sizes itself to its text refits from
        // its new place when its font changes.
        if (hasOwnFontSize(control))
            control->setFont(withScaledSize(control->font(), m, d));
        fitHeightToFont(control);
    }
    // Controls without a size of their own follow the window's font.
    window->setFont(withScaledSize(window->font(), m, d));
    for (QWidget *control : controlsOf(window))
        if (!control->isWindow() && !hasOwnFontSize(control))
            fitHeightToFont(control);
}

void ScaleFormToScreen(QWidget *window, const DesignSettings &design)
{
    // 1. Resolution. Qt already lays windows out in device-independent pixels
    // and reports the logical resolution of those (96 on a screen set to 120
    // dpi, with a device pixel ratio of 1.25), so this only acts on a screen
    // that reports more than 96 logical pixels per inch.
    const int dpi = platform().screenLogicalDpi();
    if (dpi > DesignDpi)
        ScaleContents(window, DesignDpi, dpi);

    // 2. Screen size: the window and its contents in proportion to the screen.
    QSize screen = platform().screenSize();
    if (screen.width() != design.DesignScreenWidth) {
        window->resize(window->width(), screen.height() * window->height() / design.DesignScreenHeight);
        window->resize(screen.width() * window->width() / design.DesignScreenWidth, window->height());
        // The contents follow the smaller of the two ratios: on a screen wider
        // than 4:3 the width ratio alone would push the lower controls (the
        // buttons, "Exit") out of the window, which grew by the height ratio.
        const bool heightRules = std::int64_t(screen.height()) * design.DesignScreenWidth
            < std::int64_t(screen.width()) * design.DesignScreenHeight;
        if (heightRules)
            ScaleContents(window, screen.height(), design.DesignScreenHeight);
        else
            ScaleContents(window, screen.width(), design.DesignScreenWidth);
    }

    // 3. Font factor. From 1600 pixels up, step 2 has grown the fonts with
    // their controls already; multiplying again would make text outgrow them.
    screen = platform().screenSize();
    const int factor = qMin(screen.width() / design.FontReferenceWidth, 1);

    // 4. Fonts, last control first. Only a screen narrower than the reference
    // changes anything: every control's size becomes 0, which stands for the
    // system's default character height.
    if (factor == 0) {
        const QList<QWidget *> controls = controlsOf(window);
        for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
            QWidget *control = *it;
            if (control->isWindow())
                continue;
            control->setFont(withSystemDefaultSize(control->font()));
            fitHeightToFont(control);
        }
    }

    // 5. Fit every existing window, in order of creation, to the screen.
    screen = platform().screenSize();
    for (QWidget *existing : existingWindows())
        fitToScreen(existing, screen);
}

} // namespace quenlar
