#pragma once
// A window beyond the nine designed for 800 x 600: it opens at a size that
// fits the screen it is on, and where the user left it last, as long as a
// screen still shows that place.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quenlar {

// Where a window opens, its outer frame's place and size: the remembered
// `kept` when one of `areas` still shows its top edge, held inside that
// area; else `wanted` at `designPosition` on the first area. The size is
// bounded by the area and, as far as the area allows, at least `minimum`.
QRect fittedGeometry(const QList<QRect> &areas, const QRect &kept, QSize wanted, QSize minimum, QPoint designPosition);

// Places and sizes the window so (the platform's screens, the place kept
// under `key`), before it is first shown.
void openFitted(QWidget *window, const QString &key, QSize wanted, QPoint designPosition);
// Keeps its place and outer size under `key`, when it is shown.
void rememberPlace(const QWidget *window, const QString &key);

} // namespace quenlar
