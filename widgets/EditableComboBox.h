#pragma once
// An editable drop-down list whose typed text stays as typed: no completion.
// It is editable from its construction, so the completer that Qt gives every
// combo box made editable later is never built only to be thrown away; the
// main window's seventeen lists cost a tenth of start-up that way.
//
// Its drop-down list is built when it first drops down, not when the form
// gives the box its font (that cost a sixth of the main window's building).
// The list takes the box's font and colours as it is built.

#include <QComboBox>

class EditableComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    bool listBuilt() const;

    mutable bool m_sizeHintKept = false;
};
