#include "FittedWindow.h"

#include "Platform.h"
#include "Settings.h"

#include <QWidget>
#include <algorithm>

namespace quenlar {

namespace {
// A window whose top edge lies this much on a screen can be seen and moved.
constexpr int GraspWidth = 100;
constexpr int GraspHeight = 24;

bool shows(const QRect &area, const QRect &window)
{
    const QRect top(window.topLeft(), QSize(window.width(), GraspHeight));
    const QRect seen = area.intersected(top);
    return seen.height() >= GraspHeight && seen.width() >= std::min(GraspWidth, window.width());
}

// The rectangle moved, and shrunk if need be, to lie inside the area.
QRect inside(const QRect &area, QRect rect)
{
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

QString placeKey(const QString &key)
{
    return key + QStringLiteral("/Place");
}
} // namespace

QRect fittedGeometry(const QList<QRect> &areas, const QRect &kept, QSize wanted, QSize minimum, QPoint designPosition)
{
    if (areas.isEmpty())
        return QRect(designPosition, wanted.expandedTo(minimum));
    if (kept.isValid())
        for (const QRect &area : areas)
            if (shows(area, kept))
                return inside(area, QRect(kept.topLeft(), kept.size().expandedTo(minimum)));
    const QRect &area = areas.front();
    return inside(area, QRect(area.topLeft() + designPosition, wanted.expandedTo(minimum)));
}

void openFitted(QWidget *window, const QString &key, QSize wanted, QPoint designPosition)
{
    const QRect kept = rememberedSetting(placeKey(key), QRect()).toRect();
    const QRect place =
        fittedGeometry(platform().screenAreas(), kept, wanted, window->minimumSizeHint(), designPosition);
    // The outer size: where a window manager frames the window, the inside
    // gives way by the frame once it is shown (placeWindow).
    window->move(place.topLeft());
    window->resize(place.size());
}

void rememberPlace(const QWidget *window, const QString &key)
{
    if (!window->isVisible())
        return;
    rememberSetting(placeKey(key), QRect(window->pos(), window->frameGeometry().size()));
}

} // namespace quenlar
