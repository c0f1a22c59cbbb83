#include "WindowList.h"

#include "Keys.h"

#include <QEvent>
#include <QMainWindow>
#include <QWidget>

namespace quenlar {

namespace {
QList<QWidget *> &windowList()
{
    static QList<QWidget *> list;
    return list;
}
} // namespace

void registerWindow(QWidget *window)
{
    if (!windowList().contains(window))
        windowList().append(window);
}

void unregisterWindow(QWidget *window)
{
    windowList().removeAll(window);
}

const QList<QWidget *> &existingWindows()
{
    return windowList();
}

void showWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {
// A window's designed width and height include its frame. Qt sizes the inside
// of a window and learns the frame that a window manager adds only after the
// window is shown, so the inside gives way by the frame then, once; where
// nothing frames the window (offscreen, no window manager) nothing changes.
class OuterSizeKeeper : public QObject {
public:
    explicit OuterSizeKeeper(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // The size the window has when first shown is its scaled design.
            if (!m_designed.isValid())
                m_designed = window->size();
            fit(window);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            fit(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit(QWidget *window)
    {
        if (m_fitted || !m_designed.isValid() || !window->isVisible())
            return;
        const QSize frame = window->frameGeometry().size() - window->size();
        if (frame.isNull())
            return; // no frame, or not known yet
        m_fitted = true;
        window->removeEventFilter(this);
        window->resize(m_designed - frame);
    }

    QSize m_designed;
    bool m_fitted = false;
};
} // namespace

void placeWindow(QWidget *window, QPoint designPosition)
{
    window->move(designPosition);
    new OuterSizeKeeper(window);
}

WindowEntry::WindowEntry(QWidget *window, QPoint designPosition)
    : m_window(window)
{
    placeWindow(window, designPosition);
    registerWindow(window);
    // Every window but the main one closes to hidden, so Escape may close it.
    if (!qobject_cast<QMainWindow *>(window))
        closeOnEscape(window);
}

WindowEntry::~WindowEntry()
{
    unregisterWindow(m_window);
}

void setKeyboardOrder(QWidget *window, const QList<QWidget *> &order)
{
    if (order.isEmpty())
        return;
    // Qt 6.4 leaves the order alone when the control to go first is the last
    // one before the window in the chain. Heading the chain with the window
    // itself avoids that: for this the window takes focus for a moment.
    const Qt::FocusPolicy policy = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, order.first());
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    window->setFocusPolicy(policy);
}

} // namespace quenlar
