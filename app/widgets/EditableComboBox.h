#pragma once
// An editable drop-down list whose typed text stays as typed: no completion.
// It is editable from its construction, so the completer that Qt gives every
// combo box made editable later is never built only to be thrown away; the
// main window's seventeen lists cost a tenth of start-up that way.

#include <QComboBox>

class EditableComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget *parent = nullptr);
};
