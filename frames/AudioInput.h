#pragma once
// Listening to a receiver: the audio inputs the system offers and a running
// capture from one of them. The sound module implements the capture with Qt
// Multimedia; tests put scripted inputs in its place (Platform). Nothing here
// links anything.

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>

namespace quenlar {

struct AudioInputDevice {
    QString id;          // what openAudioInput takes; "" is the default input
    QString description; // for the user: "Built-in Audio Analog Stereo"
    bool isDefault = false;
};

// The user's message when the system offers no input at all.
inline QString noAudioInputMessage()
{
    return QStringLiteral(
        "No audio input is available. Connect a receiver's audio output or a microphone, then try again.");
}

// Audio an SDR program sends over UDP, offered beside the sound inputs: its
// id names the port ("udp:7355"), and whether other machines may send it
// ("udp:any:7355"); by default only programs of this machine can.
inline QString udpAudioInputId(int port, bool fromOtherMachines = false)
{
    return (fromOtherMachines ? QStringLiteral("udp:any:%1") : QStringLiteral("udp:%1")).arg(port);
}
inline bool udpAudioFromOtherMachines(const QString &id)
{
    return id.startsWith(QLatin1String("udp:any:"));
}
inline std::optional<int> udpAudioPort(const QString &id)
{
    if (!id.startsWith(QLatin1String("udp:")))
        return std::nullopt;
    bool number = false;
    const int port = id.mid(udpAudioFromOtherMachines(id) ? 8 : 4).toInt(&number);
    return number && port >= 0 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// The list as a picker shows it: the default input first, the rest in the
// system's order.
inline QList<AudioInputDevice> defaultFirst(QList<AudioInputDevice> devices)
{
    std::stable_partition(devices.begin(), devices.end(), [](const AudioInputDevice &d) { return d.isDefault; });
    return devices;
}

// A capture in progress, from the moment it is opened until stop() or its
// destruction. Lives on the thread that opened it (the GUI thread) and calls
// back from that thread's event loop, never from inside the call that opened
// it: set the callbacks before returning to the event loop. stop() may be
// called from inside either callback; destroying the input is safe from
// inside `failed`, and from `samples` only later (e.g. a queued call).
class AudioInput {
public:
    virtual ~AudioInput() = default;

    // The device's description, as audioInputs() lists it.
    virtual QString description() const = 0;
    virtual int sampleRate() const = 0;
    // Samples come interleaved, this many to a frame.
    virtual int channels() const = 0;
    // Ends the capture; no callback follows. Safe to call more than once.
    virtual void stop() = 0;

    // RMS of the last block delivered, of full scale (1), all channels: a
    // dead input reads 0, a quiet receiver's hiss a few thousandths.
    double level() const { return m_level; }

    // Captured audio, interleaved, full scale ±1, several blocks a second;
    // `frames` counts sample frames.
    std::function<void(const float *samples, std::size_t frames)> samples;
    // The device went away or stopped with an error; the capture has ended.
    std::function<void(const QString &message)> failed;

protected:
    // For implementations: measures the block, then hands it on.
    void deliver(const float *block, std::size_t frames)
    {
        const std::size_t count = frames * std::size_t(channels());
        if (count == 0)
            return;
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += double(block[i]) * block[i];
        m_level = std::sqrt(sum / double(count));
        if (samples)
            samples(block, frames);
    }
    void reportFailure(const QString &message)
    {
        if (failed)
            failed(message);
    }

private:
    double m_level = 0;
};

} // namespace quenlar
