#include "AutoLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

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
    fit();
}

void AutoLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void AutoLabel::fit()
{
    // Plain one-line text is measured once, as QLabel itself measures it:
    // adjustSize() would lay the text out two or three times over while
    // QLabel works out its size hints, and the windows fit some six hundred
    // labels as they are built. Anything else is left to QLabel.
    const QString t = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
    if (!plain || t.isEmpty() || t.contains(QLatin1Char('&')) || wordWrap() || indent() > 0 || !pixmap().isNull()) {
        adjustSize();
        return;
    }
    const int extra = 2 * margin();
    const QMargins m = contentsMargins();
    const int flags = (alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    const QRect br = fontMetrics().boundingRect(0, 0, 2000 - extra - m.left() - m.right(), 2000, flags, t);
    resize(QSize(br.width() + extra + m.left() + m.right(), br.height() + extra + m.top() + m.bottom())
               .expandedTo(minimumSize()));
}

namespace {
class RightOf : public QObject {
public:
    RightOf(QLabel *leader, QWidget *follower, int gap)
        : QObject(follower)
        , m_leader(leader)
        , m_follower(follower)
        , m_home(follower->x())
        , m_gap(gap)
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
