// A recording of several channels (a stereo tape copy, two receivers side by
// side): each channel read as a mono stream of its own, their frames merged
// by time (FrameMerge). The beacon may be on any of them, or on several. A
// channel carrying the same signal as one already read (a mono source recorded as
// stereo) is not read again while it does: it would cost as much and tell
// nothing new.
#include "ChannelDecoder.h"
#include "FrameMerge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenlar::cw {

namespace {

// Channels this close at every sample of a block are one: two steps of
// 16-bit audio, as a mono source copied with dither to each channel.
constexpr float SameWithin = 2.0f / 32768;
// Or so closely correlated: the same signal at another level or inverted,
// as a mono source through a stereo input's two converters, what differs
// 30 dB below it.
constexpr double SameCorrelation = 0.999;
bool sameSignal(const float *samples, std::size_t frames, int channels, int a, int b)
{
    const std::size_t step = std::size_t(channels);
    const float *x = samples + a, *y = samples + b;
    // A copy is the same all along: one look at each sample.
    std::size_t i = 0;
    while (i < frames && std::abs(x[i * step] - y[i * step]) <= SameWithin)
        ++i;
    if (i == frames)
        return true;
    double aa = 0, bb = 0, ab = 0;
    for (i = 0; i < frames; ++i) {
        const double u = x[i * step], v = y[i * step];
        aa += u * u;
        bb += v * v;
        ab += u * v;
    }
    // A sample not a number, or infinite, makes the channels differ.
    return std::isfinite(aa + bb) && ab * ab >= SameCorrelation * SameCorrelation * aa * bb;
}

} // namespace

struct Decoder::Impl {
    struct Reader {
        std::unique_ptr<ChannelDecoder> decoder; // none while its channel is the same as `sameAs`'s
        int sameAs = 0;
        double offset = 0; // seconds of input before its decoder began
    };

    double rate;
    int channels;
    Events events;
    std::vector<Reader> readers;
    std::optional<FrameMerge> merge; // where there are several channels
    long long inputFrames = 0;
    // What the user holds, for a channel's decoder begun later.
    std::optional<double> tone, speed;
    std::function<double(double)> trueGain;
    bool expected = false;

    Impl(double sampleRate, int ch, Events ev)
        : rate(sampleRate)
        , channels(ch)
        , events(std::move(ev))
    {
        if (channels <= 1) {
            // Mono: the channel's decoder reports straight to the receiver.
            readers.emplace_back();
            readers[0].decoder = std::make_unique<ChannelDecoder>(rate, channels, 0, events);
            return;
        }
        readers.resize(std::size_t(std::min(channels, MaxChannels)));
        merge.emplace(events, int(readers.size()));
        start(0);
    }

    bool mono() const { return channels <= 1; }

    void start(int channel)
    {
        Reader &r = readers[std::size_t(channel)];
        r.offset = double(inputFrames) / rate;
        r.decoder = std::make_unique<ChannelDecoder>(rate, channels, channel, eventsOf(channel));
        if (tone)
            r.decoder->setTone(tone);
        if (speed)
            r.decoder->setSpeed(speed);
        if (trueGain)
            r.decoder->setTrueGain(trueGain);
        if (expected)
            r.decoder->expectFrame(true);
        merge->reading(channel);
        if (channel > 0 && events.diagnostic) {
            char line[160];
            std::snprintf(line, sizeof line, "%.1f s: channel %d differs from channel %d: read on its own from here",
                r.offset, channel + 1, r.sameAs + 1);
            events.diagnostic(line);
        }
    }

    double offsetOf(int channel) const { return readers[std::size_t(channel)].offset; }

    // A provisional frame's number among all channels'; a mono input's own.
    long long shownId(long long id, int channel) const { return id == 0 ? 0 : (id - 1) * channels + channel + 1; }

    Frame onInputTime(Frame f, int channel) const
    {
        const double offset = offsetOf(channel);
        f.startTime += offset;
        f.endTime += offset;
        for (FrameGroup &g : f.groups)
            g.time += offset;
        f.audioChannel = channel;
        f.provisionalId = shownId(f.provisionalId, channel);
        return f;
    }

    Events eventsOf(int c);
    void split(const float *samples, std::size_t frames);
    double now() const { return double(inputFrames) / rate; }
    bool followed(int channel) const { return merge->followed() == channel; }

    void process(const float *samples, std::size_t frames)
    {
        if (mono()) {
            readers[0].decoder->process(samples, frames);
            return;
        }
        if (frames == 0)
            return;
        split(samples, frames);
        eachDecoder([&](ChannelDecoder &c) { c.process(samples, frames); });
        inputFrames += (long long)frames;
        merge->release(now());
    }

    void finish()
    {
        eachDecoder([](ChannelDecoder &c) { c.finish(); });
        if (!mono())
            merge->release(std::numeric_limits<double>::infinity());
    }

    template<class Do> void eachDecoder(Do what)
    {
        for (Reader &r : readers)
            if (r.decoder)
                what(*r.decoder);
    }
};

Events Decoder::Impl::eventsOf(int c)
{
    Events e;
    if (events.text)
        e.text = [this, c](TextCharacter t) {
            if (!followed(c))
                return;
            t.time += offsetOf(c);
            events.text(t);
        };
    // Each channel's status tells its S/N, for the channel followed.
    e.status = [this, c](Status s) {
        merge->heard(c, s.toneFound, s.snrDb, now());
        if (!followed(c) || !events.status)
            return;
        s.time += offsetOf(c);
        events.status(s);
    };
    if (events.spectrum)
        e.spectrum = [this, c](SpectrumLine line) {
            if (!followed(c))
                return;
            line.time += offsetOf(c);
            events.spectrum(line);
        };
    e.frame = [this, c](const Frame &f) { merge->found(c, onInputTime(f, c), now()); };
    if (events.provisional) {
        e.provisional = [this, c](const Frame &f) { merge->provisional(c, onInputTime(f, c)); };
        e.withdrawn = [this, c](long long id) { merge->withdrawn(shownId(id, c)); };
    }
    if (events.diagnostic)
        // A channel read from later on counts its times from there, and says so.
        e.diagnostic = [this, c](const std::string &line) {
            char from[48] = "";
            if (offsetOf(c) > 0)
                std::snprintf(from, sizeof from, " (its times from %.1f s)", offsetOf(c));
            events.diagnostic("channel " + std::to_string(c + 1) + from + ", " + line);
        };
    return e;
}

// Channels read as another's so far that differ from it in this block: the
// same as another channel read, or read on their own from here.
void Decoder::Impl::split(const float *samples, std::size_t frames)
{
    for (int k = 1; k < int(readers.size()); ++k) {
        Reader &r = readers[std::size_t(k)];
        if (r.decoder || sameSignal(samples, frames, channels, k, r.sameAs))
            continue;
        int same = -1;
        for (int j = 0; j < k && same < 0; ++j)
            if (readers[std::size_t(j)].decoder && sameSignal(samples, frames, channels, k, j))
                same = j;
        if (same >= 0)
            r.sameAs = same;
        else
            start(k);
    }
}

Decoder::Decoder(double sampleRate, int channels, Events events)
    : d(new Impl(sampleRate, channels, std::move(events)))
{
}

Decoder::~Decoder() = default;

void Decoder::process(const float *samples, std::size_t frames)
{
    d->process(samples, frames);
}

void Decoder::finish()
{
    d->finish();
}

void Decoder::setTone(std::optional<double> hz)
{
    d->tone = hz;
    d->eachDecoder([hz](ChannelDecoder &c) { c.setTone(hz); });
}

void Decoder::setSpeed(std::optional<double> wpm)
{
    d->speed = wpm;
    d->eachDecoder([wpm](ChannelDecoder &c) { c.setSpeed(wpm); });
}

void Decoder::setTrueGain(std::function<double(double)> gainAt)
{
    d->trueGain = gainAt;
    d->eachDecoder([&gainAt](ChannelDecoder &c) { c.setTrueGain(gainAt); });
}

void Decoder::expectFrame(bool expected)
{
    d->expected = expected;
    d->eachDecoder([expected](ChannelDecoder &c) { c.expectFrame(expected); });
}

void Decoder::followToneNear(double hz)
{
    // A click on the waterfall, which shows the channel followed.
    const int channel = d->merge ? d->merge->followed() : 0;
    if (ChannelDecoder *followed = d->readers[std::size_t(channel)].decoder.get())
        followed->followToneNear(hz);
}

double Decoder::time() const
{
    return d->readers[0].decoder->time();
}

} // namespace quenlar::cw
