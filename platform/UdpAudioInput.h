#pragma once
// Listening to the audio an SDR program sends over UDP: 16-bit signed
// little-endian mono at 48,000 Hz, on a port of the loopback, where SDR
// programs send unless told otherwise, or, when the user lets other machines
// send (a receiver on another computer), of every address of this machine.
// Datagrams are read as the event loop sees them arrive.

#include "AudioInput.h"

#include <memory>
#include <vector>

class QSocketNotifier;

namespace quenlar {

namespace cw {
class UdpAudioSocket;
}

class UdpAudioInput : public AudioInput {
public:
    // Throws a Failure with the user's message when the port cannot be had.
    explicit UdpAudioInput(int port, bool fromOtherMachines = false);
    ~UdpAudioInput() override;

    QString description() const override;
    int sampleRate() const override;
    int channels() const override { return 1; }
    void stop() override;
    // The port listened on (the one asked for, or the one found for port 0).
    int port() const { return m_port; }
    bool fromOtherMachines() const { return m_fromOtherMachines; }

private:
    void read();

    std::unique_ptr<cw::UdpAudioSocket> m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<float> m_samples;
    int m_port = 0;
    bool m_fromOtherMachines = false;
};

} // namespace quenlar
