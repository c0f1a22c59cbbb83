#pragma once
// Sends audio as an SDR program's "UDP audio" does: datagrams of 16-bit
// signed little-endian mono samples, to a port on the loopback.

#include <QtGlobal>
#include <arpa/inet.h>
#include <cmath>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quenlar::test {

class UdpSender {
public:
    explicit UdpSender(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(quint16(port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~UdpSender() { ::close(m_fd); }
    UdpSender(const UdpSender &) = delete;
    UdpSender &operator=(const UdpSender &) = delete;

    // Samples of ±1 full scale, as one datagram.
    bool send(const float *samples, std::size_t count)
    {
        std::vector<unsigned char> bytes(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            const long value = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
            const auto word = std::uint16_t(std::int16_t(value));
            bytes[2 * i] = (unsigned char)(word & 0xff);
            bytes[2 * i + 1] = (unsigned char)(word >> 8);
        }
        return sendBytes(bytes.data(), bytes.size());
    }
    bool sendBytes(const unsigned char *bytes, std::size_t size)
    {
        return ::sendto(m_fd, bytes, size, 0, reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to) == ssize_t(size);
    }

private:
    int m_fd = -1;
    sockaddr_in m_to{};
};

// A port free on the loopback now (the system's pick, let go again).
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

} // namespace quenlar::test
