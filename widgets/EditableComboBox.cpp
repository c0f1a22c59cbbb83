#include "EditableComboBox.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>

EditableComboBox::EditableComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // QComboBox::setLineEdit() builds a completer for a line edit that has
    // none; one shared placeholder stands in, and is taken off at once.
    static QPointer<QCompleter> placeholder;
    if (!placeholder)
        placeholder = new QCompleter(QCoreApplication::instance());
    auto *edit = new QLineEdit(this);
    edit->setCompleter(placeholder);
    setLineEdit(edit);
    setCompleter(nullptr);
}

QSize EditableComboBox::sizeHint() const
{
    // From now on QComboBox keeps a size hint that a font change must clear.
    m_sizeHintKept = true;
    return QComboBox::sizeHint();
}

bool EditableComboBox::listBuilt() const
{
    // The drop-down list lives in a pop-up window of the box's own.
    for (const QObject *child : children())
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isWindow())
            return true;
    return false;
}

void EditableComboBox::changeEvent(QEvent *event)
{
    // QComboBox builds the drop-down list on a font change only to hand it
    // the new font, which a list built later inherits from the box anyway.
    // Before the list exists and before any size hint is kept, the rest of
    // its answer comes down to placing the edit field, as a resize does.
    if (event->type() == QEvent::FontChange && !m_sizeHintKept && !listBuilt()) {
        QResizeEvent resize(size(), size());
        QComboBox::resizeEvent(&resize);
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}
