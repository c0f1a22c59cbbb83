/*
 * Feeds audio arriving on a UDP socket into the AudioInput callbacks. The constructor opens the
 * socket and ties a notifier to its descriptor, so the event loop calls read() when data is
 * waiting; read() takes it into m_samples and delivers it. stop() ends both, after which read()
 * returns at once.
 */
#include "UdpAudioInput.h"

#include "Failure.h"
#include "UdpAudio.h"

#include <QSocketNotifier>

namespace quenlar {

UdpAudioInput::UdpAudioInput(int port, bool fromOtherMachines)
    : m_fromOtherMachines(fromOtherMachines)
{
    try {
        const std::string address = fromOtherMachines ? cw::EveryAddress : cw::LoopbackAddress;
        m_socket = std::make_unique<cw::UdpAudioSocket>(cw::UdpEndpoint{address, port});
    } catch (const cw::UdpAudioError &e) {
        fail(QStringLiteral("Cannot listen for UDP audio: %1.").arg(QString::fromLocal8Bit(e.what())));
    }
    m_port = m_socket->port();
    m_notifier = std::make_unique<QSocketNotifier>(m_socket->descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
}

UdpAudioInput::~UdpAudioInput() = default;

QString UdpAudioInput::description() const
{
    if (m_fromOtherMachines)
        return QStringLiteral("UDP audio from any machine, port %1").arg(m_port);
    return QStringLiteral("UDP audio, port %1").arg(m_port);
}

int UdpAudioInput::sampleRate() const
{
    return cw::DefaultUdpAudioRate;
}

void UdpAudioInput::stop()
{
    // The notifier goes quiet before the socket is destroyed, so it is not left watching a
    // descriptor that is gone. A second call changes nothing.
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_socket.reset();
}

void UdpAudioInput::read()
{
    if (!m_socket)
        return;
    m_samples.clear();
    m_socket->receive(m_samples);
    // The samples callback may stop the input, which drops the socket.
    deliver(m_samples.data(), m_samples.size());
}

} // namespace quenlar
