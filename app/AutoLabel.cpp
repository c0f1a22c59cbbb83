#include "AutoLabel.h"

#include <QEvent>

AutoLabel::AutoLabel(QWidget *parent)
    : QLabel(parent)
{
    setMargin(0);
    setIndent(0);
    setWordWrap(false);
}

void AutoLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}

void AutoLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustSize();
}
