// One channel of the input read as a mono stream: the decoder's whole chain
// on it, reporting to its own events. Decoder runs one for each channel
// that differs from the others and merges what they report.
#pragma once

#include "Decoder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace quenlar::cw {

class ChannelDecoder {
public:
    // As Decoder's, but reads channel `channel` (0-based) of `channels`.
    ChannelDecoder(double sampleRate, int channels, int channel, Events events);
    ~ChannelDecoder();
    ChannelDecoder(const ChannelDecoder &) = delete;
    ChannelDecoder &operator=(const ChannelDecoder &) = delete;

    void process(const float *samples, std::size_t frames);
    void finish();
    void setTone(std::optional<double> hz);
    void setSpeed(std::optional<double> wpm);
    void setTrueGain(std::function<double(double)> gainAt);
    void expectFrame(bool expected);
    void followToneNear(double hz);
    double time() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quenlar::cw
