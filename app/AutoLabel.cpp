/*
 * Keeps a label as wide as its text and pushes a neighbour clear of it. setText() and a font
 * change both end in adjustSize(); the resulting resize event reaches the RightOf filter, which
 * moves the follower.
 */
#include "AutoLabel.h"

#include <QEvent>

AutoLabel::AutoLabel(QWidget *parent)
    : QLabel(parent)
{
    setMargin(0);
    setIndent(0);
    setWordWrap(false);
    // A label may show a file's name or what a file held: "<b>x</b>.txt"
    // must read as written, never as markup.
    setTextFormat(Qt::PlainText);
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

namespace {
class RightOf : public QObject {
public:
    // The follower is the QObject parent, so the filter is deleted with it. Its x at this moment
    // becomes the leftmost place it returns to.
    RightOf(QLabel *leader, QWidget *follower, int gap)
        : QObject(follower), m_leader(leader), m_follower(follower), m_home(follower->x()), m_gap(gap)
    {
        leader->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_leader && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            follow();
        return false;
    }

private:
    void follow()
    {
        // With home 60, gap 8 and a leader at 10, width 70 gives 88; width 30 gives 48, so the
        // follower returns to 60.
        const int left = qMax(m_home, m_leader->x() + m_leader->width() + m_gap);
        if (left != m_follower->x())
            m_follower->move(left, m_follower->y());
    }

    QLabel *m_leader;
    QWidget *m_follower;
    int m_home;
    int m_gap;
};
} // namespace

void keepRightOf(QLabel *leader, QWidget *follower, int gap)
{
    new RightOf(leader, follower, gap);
}
