// The CW decoder on any samples. Input: a header of four bytes, then the
// samples. Byte 0 and 1 pick the sample rate (8,000 to 96,000 Hz), byte 2
// the channels (1 to 4, low bits), how samples are coded (8-bit, 16-bit or
// 32-bit float, next bits) and whether the tone and speed are held; byte 3
// how often the samples repeat, so a short input still makes a second or
// two of audio. The samples go in in blocks of odd sizes; every event is checked.
#include "DecoderCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace quenlar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const double rate = 8000 + (unsigned(data[0]) << 8 | data[1]) % 88001;
    const int channels = 1 + (data[2] & 3);
    const int coding = (data[2] >> 2) & 3;
    const bool holdTone = data[2] & 16;
    const bool holdSpeed = data[2] & 32;
    const int repeats = 1 + data[3] % 32;
    data += 4;
    size -= 4;

    std::vector<float> once;
    if (coding == 0) {
        for (size_t i = 0; i < size; ++i)
            once.push_back((float(data[i]) - 128) / 128);
    } else if (coding == 2) {
        for (size_t i = 0; i + 4 <= size; i += 4) {
            float f;
            std::memcpy(&f, data + i, 4);
            once.push_back(std::isfinite(f) ? f : 0.0f); // as the file input gives them
        }
    } else {
        for (size_t i = 0; i + 2 <= size; i += 2)
            once.push_back(float(int16_t(uint16_t(data[i] | data[i + 1] << 8))) / 32768);
    }
    once.resize(once.size() / size_t(channels) * size_t(channels));
    std::vector<float> samples;
    // At most about two seconds at the lowest rate: enough for the tone to
    // be found and for a held speed's ticks to reach the frame search, and
    // short enough that the fuzzer keeps a pace of a hundred inputs a second.
    for (int r = 0; r < repeats && samples.size() + once.size() <= 16384 * size_t(channels); ++r)
        samples.insert(samples.end(), once.begin(), once.end());

    double inputSeconds = 0;
    cw::Events events;
    events.frame = [&inputSeconds](const cw::Frame &f) { fuzz::checkFrame(f, inputSeconds); };
    events.text = [&inputSeconds](const cw::TextCharacter &c) { fuzz::checkText(c, inputSeconds); };
    events.status = [&inputSeconds](const cw::Status &s) {
        FUZZ_CHECK(std::isfinite(s.time) && s.time <= inputSeconds + 0.5, QStringLiteral("status at %1 s").arg(s.time));
    };
    cw::Decoder decoder(rate, channels, events);

    static const size_t Blocks[] = {1, 7, 333, 4096, 17, 1023, 2, 511};
    const size_t frames = samples.size() / size_t(channels);
    size_t at = 0;
    for (size_t b = data[0]; at < frames; ++b) {
        const size_t n = std::min(Blocks[b % std::size(Blocks)], frames - at);
        inputSeconds = double(at + n) / rate;
        decoder.process(samples.data() + at * size_t(channels), n);
        at += n;
        if (b == data[0]) {
            if (holdTone)
                decoder.setTone(300 + (data[1] % 221) * 10.0);
            if (holdSpeed)
                decoder.setSpeed(10 + data[1] % 31);
        }
    }
    decoder.process(samples.data(), 0); // an empty block is no error
    decoder.finish();
    FUZZ_CHECK(std::abs(decoder.time() - inputSeconds) < 1e-6,
        QStringLiteral("decoder time %1 s for %2 s of input").arg(decoder.time()).arg(inputSeconds));
    return 0;
}
