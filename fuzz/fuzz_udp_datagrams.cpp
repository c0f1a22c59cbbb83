// UDP audio as it may arrive: any datagrams, of any length, odd ones too,
// in any order, into the decoder at the rate SDR programs send (48,000 Hz).
// Input: byte 0 how often the datagrams repeat, so a short input still makes
// a second of audio; then each datagram as a length (two bytes, little
// endian, up to 1,500) and its bytes, the last one cut short where the input
// ends. Every sample lies in [-1, 1) and every event holds.
#include "DecoderCheck.h"
#include "UdpAudio.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace quenlar;

namespace {
// The most a datagram of UDP audio holds on an Ethernet link.
constexpr size_t LargestDatagram = 1500;
// Two seconds at the rate, a pace of many inputs a second.
constexpr size_t MostSamples = 2 * cw::DefaultUdpAudioRate;

struct Datagram {
    const uint8_t *bytes;
    size_t size;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int repeats = 1 + data[0] % 32;
    std::vector<Datagram> datagrams;
    for (size_t at = 1; at + 2 <= size;) {
        const size_t length = (size_t(data[at]) | size_t(data[at + 1]) << 8) % (LargestDatagram + 1);
        at += 2;
        const size_t n = std::min(length, size - at);
        datagrams.push_back({data + at, n});
        at += n;
    }

    const double rate = cw::DefaultUdpAudioRate;
    double inputSeconds = 0;
    cw::Events events;
    events.frame = [&inputSeconds](const cw::Frame &f) { fuzz::checkFrame(f, inputSeconds); };
    events.text = [&inputSeconds](const cw::TextCharacter &c) { fuzz::checkText(c, inputSeconds); };
    cw::Decoder decoder(rate, 1, events);

    size_t taken = 0;
    std::vector<float> samples;
    for (int r = 0; r < repeats && taken < MostSamples; ++r) {
        for (const Datagram &d : datagrams) {
            samples.clear();
            cw::appendDatagramSamples(d.bytes, d.size, samples);
            FUZZ_CHECK(samples.size() == d.size / 2,
                QStringLiteral("%1 samples from %2 bytes").arg(samples.size()).arg(d.size));
            for (float s : samples)
                FUZZ_CHECK(s >= -1 && s < 1, QStringLiteral("sample %1").arg(s));
            taken += samples.size();
            inputSeconds = double(taken) / rate;
            decoder.process(samples.data(), samples.size());
            if (taken >= MostSamples)
                break;
        }
    }
    decoder.finish();
    FUZZ_CHECK(std::abs(decoder.time() - inputSeconds) < 1e-6,
        QStringLiteral("decoder time %1 s for %2 s of input").arg(decoder.time()).arg(inputSeconds));
    return 0;
}
