#pragma once
// A label that sizes itself to its text, also when a later command rewrites
// it: a long value grows to the right from its left edge and is never cut.
// Its text is plain text, never markup.

#include <QLabel>

class AutoLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoLabel(QWidget *parent = nullptr);
    // Hides QLabel::setText so that every write through this type refits.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fit();
};

// Keeps a control at least `gap` pixels right of a label that may grow, and
// never left of where it stands when this is called (after the window's
// scaling): a long value pushes its neighbour aside instead of covering it.
void keepRightOf(QLabel *leader, QWidget *follower, int gap);
