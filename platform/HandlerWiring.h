#pragma once
// Wiring Qt signals to handlers. Every handler runs behind guarded(), the
// one place that catches a Failure and shows it in the platform's error box:
// exceptions must never cross Qt's signal machinery. Handlers are wired in
// code with function-pointer connects, never by name.

#include "Failure.h"
#include "Platform.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <QString>
#include <exception>
#include <utility>

namespace quenlar {

// Runs a handler as an event's entry point: a failure ends up in the error box.
template<typename Handler> void guarded(Handler &&handler) noexcept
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

// Wires any signal of a sender to a handler through guarded(); the signal's
// arguments are not passed on.
template<typename Sender, typename Signal, typename Handler>
void onSignal(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    QObject::connect(sender, signal, context, [handler] { guarded(handler); });
}

// Wires a button's click or a menu item to a handler through guarded().
template<typename Handler> void onClick(QAbstractButton *button, QObject *context, Handler handler)
{
    onSignal(button, &QAbstractButton::clicked, context, std::move(handler));
}

template<typename Handler> void onClick(QAction *action, QObject *context, Handler handler)
{
    onSignal(action, &QAction::triggered, context, std::move(handler));
}

} // namespace quenlar
