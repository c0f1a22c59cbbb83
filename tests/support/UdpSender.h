#pragma once
// Sends audio as an SDR program's "UDP audio" does: datagrams of 16-bit
// signed little-endian mono samples, to a port on the loopback.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlar::test {

// Samples of ±1 full scale as headerless 16-bit signed little-endian ones,
// as SDR programs pipe and send them: every `stride`th of `count` (the
// first channel of interleaved ones).
inline QByteArray pcm16le(const float *samples, std::size_t count, std::size_t stride = 1)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count / stride * 2));
    for (std::size_t i = 0; i < count; i += stride) {
        const auto value = qint16(qBound(-32768L, std::lround(samples[i] * 32768.0), 32767L));
        bytes.append(char(quint16(value) & 0xFF)).append(char(quint16(value) >> 8));
    }
    return bytes;
}

class UdpSender {
public:
    // To `port` of the loopback, or of another IPv4 address of this machine.
    explicit UdpSender(int port, in_addr to = in_addr{htonl(INADDR_LOOPBACK)})
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(quint16(port));
        m_to.sin_addr = to;
    }
    ~UdpSender() { ::close(m_fd); }
    UdpSender(const UdpSender &) = delete;
    UdpSender &operator=(const UdpSender &) = delete;

    // One datagram, as it is.
    bool send(const QByteArray &bytes)
    {
        return ::sendto(m_fd, bytes.constData(), std::size_t(bytes.size()), 0,
                   reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to)
            == bytes.size();
    }
    // Samples of ±1 full scale, as one datagram.
    bool sendSamples(const float *samples, std::size_t count) { return send(pcm16le(samples, count)); }

private:
    int m_fd = -1;
    sockaddr_in m_to{};
};

// An IPv4 address of this machine that is not of the loopback, if it has
// one that is up.
inline std::optional<in_addr> otherAddressOfThisMachine()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<in_addr> found;
    for (const ifaddrs *a = list; a && !found; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && (a->ifa_flags & IFF_UP)
            && !(a->ifa_flags & IFF_LOOPBACK)) {
            const in_addr address = reinterpret_cast<const sockaddr_in *>(a->ifa_addr)->sin_addr;
            if ((ntohl(address.s_addr) >> 24) != 127)
                found = address;
        }
    ::freeifaddrs(list);
    return found;
}

// A port of the loopback that was free a moment ago (the system's pick, let go again).
inline int freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    ::close(fd);
    return port;
}

// The bytes waiting in the receive queues of the sockets bound to `port`, as
// the kernel counts them (/proc/net/udp and udp6); -1 when none is bound.
// A sender that paces itself by it never overflows a slow receiver: a
// datagram it drops would cost the test its frames, by chance.
inline long receiveQueueBytes(int port)
{
    long total = -1;
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            // "  sl  local_address rem_address   st tx_queue:rx_queue ...", in hexadecimal
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 5 || fields[1].split(':').value(1).toInt(nullptr, 16) != port)
                continue;
            total = std::max(total, 0L) + fields[4].split(':').value(1).toLong(nullptr, 16);
        }
    }
    return total;
}

// Whether the receiver on `port` has taken what was sent but a little.
inline bool receiverKeepsUp(int port)
{
    constexpr long Backlog = 256 * 1024;
    return receiveQueueBytes(port) < Backlog;
}

} // namespace quenlar::test
