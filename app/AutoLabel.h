#pragma once
// A label that sizes itself to its text, also when a later command rewrites
// it: a long value grows to the right from its left edge and is never cut.

#include <QLabel>

class AutoLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoLabel(QWidget *parent = nullptr);
    // Hides QLabel::setText so that every write through this type refits.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
};
