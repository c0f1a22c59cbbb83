#pragma once
// A failure inside a handler is an exception carrying the message the user
// sees. It unwinds the handler and every handler that clicked it; only the
// entry point wired to the Qt signal catches it and shows the error box
// (guarded() in HandlerWiring.h).

#include <QString>
#include <stdexcept>

namespace quenlar {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

[[noreturn]] inline void fail(const QString &message)
{
    throw Failure(message);
}

} // namespace quenlar
