#pragma once
// An audio input a test feeds by hand: what a window listening to the real
// one receives, without a sound server. Put in place through FakePlatform's
// openInput.

#include "AudioInput.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quenlar::test {

class ScriptedAudioInput : public AudioInput {
public:
    explicit ScriptedAudioInput(int rate = 8000, int channels = 1, QString name = QStringLiteral("Test-Input"))
        : m_rate(rate)
        , m_channels(channels)
        , m_name(std::move(name))
    {
    }

    QString description() const override { return m_name; }
    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    void stop() override { stopped = true; }

    // Hands interleaved samples on as the device would, in blocks of
    // `block` frames, until the input is stopped.
    void feed(const std::vector<float> &samples, std::size_t block = 800)
    {
        const std::size_t frames = samples.size() / std::size_t(m_channels);
        for (std::size_t at = 0; at < frames && !stopped; at += block)
            deliver(samples.data() + at * std::size_t(m_channels), std::min(block, frames - at));
    }
    // The device goes away.
    void breakDown(const QString &message)
    {
        stopped = true;
        reportFailure(message);
    }

    bool stopped = false;

private:
    int m_rate;
    int m_channels;
    QString m_name;
};

} // namespace quenlar::test
