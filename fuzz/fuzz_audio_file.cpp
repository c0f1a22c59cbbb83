// The decoder's file input on any bytes: the file is read or refused with
// an AudioFileError (which says something), never a crash or another
// exception; whatever it decodes, every event holds.
#include "AudioBytes.h"
#include "DecoderCheck.h"

#include <cstdint>

using namespace quenlar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    double inputSeconds = 1e9; // the file's length is only known once it is read
    cw::Events events;
    events.frame = [&inputSeconds](const cw::Frame &f) { fuzz::checkFrame(f, inputSeconds); };
    events.text = [&inputSeconds](const cw::TextCharacter &c) { fuzz::checkText(c, inputSeconds); };
    int blocks = 0;
    try {
        const cw::FileInfo info = cw::decodeBytes(data, size, events, [&blocks](double done, double) {
            FUZZ_CHECK(std::isfinite(done) && done >= 0, QStringLiteral("progress %1 s").arg(done));
            return ++blocks < 64;
        });
        FUZZ_CHECK(info.sampleRate >= 8000 && info.sampleRate <= 96000,
            QStringLiteral("decoded at %1 Hz").arg(info.sampleRate));
        FUZZ_CHECK(info.channels >= 1, QStringLiteral("%1 channels").arg(info.channels));
    } catch (const cw::AudioFileError &e) {
        FUZZ_CHECK(std::strlen(e.what()) > 0, "a refusal that says nothing");
    }
    return 0;
}
