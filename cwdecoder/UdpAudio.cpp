#include "UdpAudio.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlar::cw {

namespace {
// The largest datagram UDP carries.
constexpr std::size_t LargestDatagram = 65536;
// Room for a second or two of audio while the program is busy elsewhere.
constexpr int ReceiveBuffer = 1 << 20;
// The bytes of datagrams one receive() takes at most: 2.7 s of audio at 48,000 Hz.
constexpr std::size_t ReceiveBudget = 256 * 1024;

int portOf(const std::string &text)
{
    // With digits only, and five at most, std::stoi below can neither fail nor overflow, and signs
    // or spaces it would accept are refused.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("'" + text + "' is no port: give a number from 1 to 65535");
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        throw std::invalid_argument("port " + text + " is out of range: give a number from 1 to 65535");
    return port;
}

// "127.0.0.1:7355", "[::1]:7355"
std::string describe(const std::string &address, int port)
{
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

struct FreeAddresses {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};
} // namespace

UdpEndpoint parseUdpEndpoint(const std::string &text)
{
    UdpEndpoint where;
    // The last colon is the one that counts, since an IPv6 address holds others: "[::1]:7355"
    // splits into "[::1]" and "7355".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        where.port = portOf(text);
        return where;
    }
    where.address = text.substr(0, colon);
    // The brackets belong to the notation, not to the address that getaddrinfo() is given.
    if (where.address.size() >= 2 && where.address.front() == '[' && where.address.back() == ']')
        where.address = where.address.substr(1, where.address.size() - 2);
    if (where.address.empty())
        throw std::invalid_argument("'" + text + "' names no address before its port");
    where.port = portOf(text.substr(colon + 1));
    return where;
}

void appendDatagramSamples(const unsigned char *bytes, std::size_t size, std::vector<float> &samples)
{
    // An odd last byte is dropped, not carried over to the next datagram.
    const std::size_t count = size / 2;
    // resize() grows the vector geometrically; reserving the exact size for
    // each datagram would copy all the samples before it every time.
    const std::size_t at = samples.size();
    samples.resize(at + count);
    for (std::size_t i = 0; i < count; ++i) {
        // The low byte comes first, whatever the machine's own byte order. Bytes 00 80 make
        // 0x8000, which is -32768 and so -1.0; FF 7F make 32767, just under 1.
        const auto value = std::int16_t(std::uint16_t(bytes[2 * i] | (unsigned(bytes[2 * i + 1]) << 8)));
        samples[at + i] = float(value) / 32768.0f;
    }
}

// Whether a bound address takes datagrams only from this machine.
static bool isLoopback(const sockaddr_storage &bound)
{
    if (bound.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in &>(bound).sin_addr.s_addr) >> 24) == 127;
    if (bound.ss_family == AF_INET6) {
        const in6_addr &a = reinterpret_cast<const sockaddr_in6 &>(bound).sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        // ::ffff:127.x.x.x
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return false;
}

UdpAudioSocket::UdpAudioSocket(const UdpEndpoint &where)
    : m_address(where.address.empty() ? std::string(LoopbackAddress) : where.address)
    , m_buffer(LargestDatagram)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(where.port);
    const int looked = getaddrinfo(m_address.c_str(), service.c_str(), &hints, &found);
    if (looked != 0)
        throw UdpAudioError("cannot listen on '" + m_address + "': " + gai_strerror(looked));
    const std::unique_ptr<addrinfo, FreeAddresses> list(found);
    int error = 0;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0) {
            m_fd = fd;
            break;
        }
        error = errno;
        ::close(fd);
    }
    if (m_fd < 0) {
        if (error == EADDRINUSE)
            throw UdpAudioError("port " + std::to_string(where.port) + " is in use by another program");
        if (error == EACCES)
            throw UdpAudioError("no permission to listen on port " + std::to_string(where.port));
        if (error == EADDRNOTAVAIL)
            throw UdpAudioError("'" + m_address + "' is no address of this machine");
        throw UdpAudioError("cannot listen on " + describe(m_address, where.port) + ": " + std::strerror(error));
    }
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&bound), &length) == 0) {
        m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
        m_loopbackOnly = isLoopback(bound);
    }
}

UdpAudioSocket::~UdpAudioSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string UdpAudioSocket::description() const
{
    return describe(m_address, m_port);
}

bool UdpAudioSocket::receive(std::vector<float> &samples)
{
    bool any = false;
    // A sender faster than the decoder would otherwise keep it reading and
    // never decoding, while the socket's queue overflows.
    for (std::size_t taken = 0; taken < ReceiveBudget;) {
        // Each call takes one whole datagram, and the buffer is large enough that none is cut
        // short. The budget is checked only between datagrams, so the last may run past it; what
        // is left waits for the next receive().
        const ssize_t got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
        if (got < 0) {
            // A signal interrupted the call before anything was read, so it is simply made again.
            if (errno == EINTR)
                continue;
            // Nothing more waiting, or an error a datagram socket reports for
            // an earlier send (none is sent here): either way, nothing to read.
            return any;
        }
        // True means that a datagram came, even one too short to hold a sample.
        any = true;
        taken += std::size_t(got);
        appendDatagramSamples(m_buffer.data(), std::size_t(got), samples);
    }
    return any;
}

} // namespace quenlar::cw
