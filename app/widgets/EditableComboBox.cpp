#include "EditableComboBox.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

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
