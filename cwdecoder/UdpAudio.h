#pragma once
// Audio that an SDR program sends over UDP: datagrams of 16-bit signed
// little-endian mono samples, as their "UDP audio" output sends them (to port
// 7355 unless told otherwise, at 48,000 Hz). Plain POSIX sockets, no Qt: the
// command-line program waits on the socket itself, the program's window
// watches its descriptor from the event loop.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenlar::cw {

// The port SDR programs send their UDP audio to unless told otherwise.
constexpr int DefaultUdpAudioPort = 7355;
// And the rate they send it at.
constexpr int DefaultUdpAudioRate = 48000;

class UdpAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where to listen: "7355", "127.0.0.1:7355", "[::1]:7355", "localhost:7355",
// "0.0.0.0:7355".
struct UdpEndpoint {
    // Empty: the loopback alone (127.0.0.1), where SDR programs send unless
    // told otherwise, so no other machine can feed audio in. "0.0.0.0" (or
    // "::") takes it from every address of this machine.
    std::string address;
    int port = DefaultUdpAudioPort;
};
// The address an empty UdpEndpoint::address stands for.
constexpr const char *LoopbackAddress = "127.0.0.1";
// The address that takes UDP audio from other machines too.
constexpr const char *EveryAddress = "0.0.0.0";
// Throws std::invalid_argument with the user's message when `text` is none.
UdpEndpoint parseUdpEndpoint(const std::string &text);

// A datagram's samples appended to `samples`, ±1 full scale; an odd last
// byte, half a sample, is left out.
void appendDatagramSamples(const unsigned char *bytes, std::size_t size, std::vector<float> &samples);

// A bound socket, from construction until destruction.
class UdpAudioSocket {
public:
    // Throws UdpAudioError with the user's message: the port in use, an
    // address not of this machine. Port 0 takes any free port (port() tells).
    explicit UdpAudioSocket(const UdpEndpoint &where);
    ~UdpAudioSocket();
    UdpAudioSocket(const UdpAudioSocket &) = delete;
    UdpAudioSocket &operator=(const UdpAudioSocket &) = delete;

    // For poll() or a notifier: readable when datagrams wait.
    int descriptor() const { return m_fd; }
    int port() const { return m_port; }
    // "127.0.0.1:7355", "[::1]:7355"
    std::string description() const;
    // Bound to a loopback address: only programs of this machine can send.
    bool loopbackOnly() const { return m_loopbackOnly; }
    // The datagrams waiting, without blocking, appended, up to a few seconds
    // of audio (the rest stays readable); false when none was.
    bool receive(std::vector<float> &samples);

private:
    int m_fd = -1;
    int m_port = 0;
    std::string m_address;
    bool m_loopbackOnly = false;
    std::vector<unsigned char> m_buffer;
};

} // namespace quenlar::cw
