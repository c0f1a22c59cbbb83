// Placeholder while the decoding engine is written: takes the audio, finds nothing.
#include "Decoder.h"

namespace quenlar::cw {

struct Decoder::Impl {
    double rate;
    int channels;
    Events events;
    double seconds = 0;
};

Decoder::Decoder(double sampleRate, int channels, Events events)
    : d(new Impl{sampleRate, channels, std::move(events)})
{
}
Decoder::~Decoder() = default;
void Decoder::process(const float *, std::size_t frames) { d->seconds += frames / d->rate; }
void Decoder::finish() {}
void Decoder::setTone(std::optional<double>) {}
void Decoder::setSpeed(std::optional<double>) {}
double Decoder::time() const { return d->seconds; }

} // namespace quenlar::cw
