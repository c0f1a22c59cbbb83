#include "WindowPlace.h"

#include "Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quenlar {

void restorePlace(QWidget *window, const QString &key, const QRect &fallback)
{
    const QByteArray kept = rememberedSetting(key, QByteArray()).toByteArray();
    if (!kept.isEmpty() && window->restoreGeometry(kept))
        return;
    window->resize(fallback.size());
    window->move(fallback.topLeft());
}

void keepPlace(const QWidget *window, const QString &key)
{
    rememberSetting(key, window->saveGeometry());
}

QRect sideBySide(QWidget *window, bool right)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // Room for a window manager's frame around each.
    constexpr int Frame = 8;
    constexpr int Title = 32;
    const int width = std::min(window->width(), free.width() / 2 - 2 * Frame);
    const int height = std::min(window->height(), free.height() - Title - 2 * Frame);
    const int x = right ? free.x() + free.width() / 2 + Frame : free.x() + Frame;
    return QRect(x, free.y() + Title, std::max(width, 320), std::max(height, 240));
}

} // namespace quenlar
