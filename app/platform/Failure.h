#pragma once
// A failure inside a handler is an exception carrying the message the user
// sees. It unwinds the handler and every handler that clicked it; only the
// entry point wired to the Qt signal catches it and shows the error box.
// Exceptions must never cross Qt's signal machinery, hence guarded().

#include "Platform.h"

#include <QAbstractButton>
#include <QAction>
#include <QString>
#include <stdexcept>

namespace quenlar {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

[[noreturn]] inline void fail(const QString &message)
{
    throw Failure(message);
}

// Runs a handler as an event's entry point: a failure ends up in the error box.
template<typename Handler>
void guarded(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const Failure &failure) {
        platform().showError(failure.message());
    } catch (const std::exception &error) {
        platform().showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        platform().showError(QStringLiteral("Unknown error"));
    }
}

// Wires a button's click or a menu item to a handler through guarded().
template<typename Handler>
void onClick(QAbstractButton *button, QObject *context, Handler handler)
{
    QObject::connect(button, &QAbstractButton::clicked, context, [handler] { guarded(handler); });
}

template<typename Handler>
void onClick(QAction *action, QObject *context, Handler handler)
{
    QObject::connect(action, &QAction::triggered, context, [handler] { guarded(handler); });
}

} // namespace quenlar
