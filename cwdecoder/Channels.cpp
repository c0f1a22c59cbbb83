// A recording of several channels (a stereo tape copy, two receivers side by
// side): each channel read as a mono stream of its own, their frames merged
// by time. The beacon may be on any of them, or on several. A channel the
// carrying the same signal as one already read (a mono source recorded as
// stereo) is not read again while it does: it would cost as much and tell
// nothing new.
#include "ChannelDecoder.h"

#include "Evidence.h"
#include "Mixer.h"
#include "Morse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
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
// How long after a frame's end every channel's chains have decided their
// reading of it: the second chain's lookahead and the signal window, then
// the search, which decides within 180 dots of the frame's end, later where
// a better end came.
constexpr double DecidedSeconds = 3.5 + Mixer::LookaheadSeconds + Evidence::SignalWindowSeconds;
constexpr double DecidedUnits = 260;
constexpr double SlowestWpm = 8;
// The channel followed for the free text is one whose frames were kept this
// lately, where there is one; among them, or else among all, the one of the
// best S/N, changed only for one this much better.
constexpr double KeptLatelySeconds = 150;
constexpr double FollowBetterDb = 3;
constexpr double NoToneDb = -99;
// Frames told, the latest, against which a reading decided later still is
// found to be one told already.
constexpr std::size_t ToldKept = 16;

double length(const Frame &f)
{
    return f.endTime - f.startTime;
}

// Two readings of one frame: overlapping by more than half the shorter.
bool sameFrame(double start, double end, const Frame &f)
{
    return std::min(end, f.endTime) - std::max(start, f.startTime) > 0.5 * std::min(end - start, length(f));
}

// Whole over cut off, then more groups, then surer characters, then a
// stronger signal.
bool better(const Frame &a, const Frame &b)
{
    const auto score = [](const Frame &f) {
        const auto groups =
            std::count_if(f.groups.begin(), f.groups.end(), [](const FrameGroup &g) { return g.present; });
        return std::make_tuple(!f.partial, groups, f.confidence(), f.snrDb);
    };
    return score(a) > score(b);
}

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
    struct Held {
        Frame frame;
        int channel = 0;
    };
    struct Told {
        double start = 0, end = 0;
        int channel = 0;
    };

    double rate;
    int channels;
    Events events;
    std::vector<Reader> readers;
    std::vector<Held> held; // frames decided, waiting for the other channels' readings
    std::deque<Told> told;  // frames handed on, the latest
    // Provisional frames on show, by number; and those not shown, another
    // channel's showing the same frame.
    std::map<long long, Told> shown;
    std::set<long long> hidden;
    int followed = 0; // the channel whose free text, status and spectrum are handed on
    struct Heard {
        double snrDb = NoToneDb; // as its status last said
        double keptEnd = -1;     // input seconds, the end of its last whole frame kept
    };
    std::vector<Heard> heard; // each channel's
    long long inputFrames = 0;
    // What the user holds, for a channel's decoder begun later.
    std::optional<double> tone, speed;
    std::function<double(double)> trueGain;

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
        heard.resize(readers.size());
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
    void found(int channel, Frame frame);
    void follow();
    void kept(const Held &h)
    {
        if (h.frame.partial)
            return;
        double &end = heard[std::size_t(h.channel)].keptEnd;
        end = std::max(end, h.frame.endTime);
        follow();
    }
    void provisional(int channel, const Frame &frame);
    void withdrawn(long long id);
    void takeBack(long long id)
    {
        shown.erase(id);
        if (events.withdrawn)
            events.withdrawn(id);
    }
    void drop(const Frame &loser, Frame &winner);
    void release(double now);
    void tell(const std::string &line) const
    {
        if (events.diagnostic)
            events.diagnostic(line);
    }

    void process(const float *samples, std::size_t frames)
    {
        if (mono()) {
            readers[0].decoder->process(samples, frames);
            return;
        }
        if (frames == 0)
            return;
        split(samples, frames);
        for (Reader &r : readers)
            if (r.decoder)
                r.decoder->process(samples, frames);
        inputFrames += (long long)frames;
        release(double(inputFrames) / rate);
    }

    void finish()
    {
        for (Reader &r : readers)
            if (r.decoder)
                r.decoder->finish();
        if (!mono())
            release(std::numeric_limits<double>::infinity());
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
            if (c != followed)
                return;
            t.time += offsetOf(c);
            events.text(t);
        };
    // Each channel's status tells its S/N, for the channel followed.
    e.status = [this, c](Status s) {
        heard[std::size_t(c)].snrDb = s.toneFound ? s.snrDb : NoToneDb;
        follow();
        if (c != followed || !events.status)
            return;
        s.time += offsetOf(c);
        events.status(s);
    };
    if (events.spectrum)
        e.spectrum = [this, c](SpectrumLine line) {
            if (c != followed)
                return;
            line.time += offsetOf(c);
            events.spectrum(line);
        };
    e.frame = [this, c](const Frame &f) { found(c, onInputTime(f, c)); };
    if (events.provisional) {
        e.provisional = [this, c](const Frame &f) { provisional(c, onInputTime(f, c)); };
        e.withdrawn = [this, c](long long id) { withdrawn(shownId(id, c)); };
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

// The channel whose free text, status and spectrum are handed on: one that
// keys frames, else one that hears a tone best.
void Decoder::Impl::follow()
{
    const double now = double(inputFrames) / rate;
    const auto score = [this, now](int c) {
        const Heard &h = heard[std::size_t(c)];
        const bool keys = h.keptEnd >= 0 && h.keptEnd > now - KeptLatelySeconds;
        return h.snrDb + (keys ? 1000 : 0);
    };
    for (int c = 0; c < int(readers.size()); ++c)
        if (readers[std::size_t(c)].decoder && score(c) > score(followed) + FollowBetterDb)
            followed = c;
}

// A provisional frame shown once, where two channels hear it: in the row
// of the channel that showed it first.
void Decoder::Impl::provisional(int channel, const Frame &frame)
{
    const long long id = frame.provisionalId;
    if (shown.count(id) == 0)
        for (const auto &[other, s] : shown)
            if (s.channel != channel && sameFrame(s.start, s.end, frame)) {
                hidden.insert(id);
                return;
            }
    hidden.erase(id);
    shown[id] = {frame.startTime, frame.endTime, channel};
    events.provisional(frame);
}

void Decoder::Impl::withdrawn(long long id)
{
    if (hidden.erase(id) == 0)
        takeBack(id);
}

// A frame a channel decided: where another channel read it too, the better
// reading is kept; else it waits for the others'.
void Decoder::Impl::found(int channel, Frame frame)
{
    // Its provisional frame was never shown: it confirms no row.
    if (hidden.erase(frame.provisionalId))
        frame.provisionalId = 0;
    for (Held &h : held) {
        if (h.channel == channel || !sameFrame(h.frame.startTime, h.frame.endTime, frame))
            continue;
        if (better(frame, h.frame)) {
            std::swap(frame, h.frame);
            h.channel = channel;
        }
        drop(frame, h.frame);
        kept(h);
        return;
    }
    for (const Told &t : told)
        if (t.channel != channel && sameFrame(t.start, t.end, frame)) {
            Frame none;
            drop(frame, none);
            return;
        }
    held.push_back({std::move(frame), channel});
    kept(held.back());
}

// Another channel's reading of a frame kept: the row its provisional frame
// was shown in is the kept one's, or is taken back.
void Decoder::Impl::drop(const Frame &loser, Frame &winner)
{
    if (events.diagnostic) {
        char line[200];
        if (winner.audioChannel >= 0)
            std::snprintf(line, sizeof line,
                "%.1f s: the frame at %.1f s read on channels %d and %d: channel %d's kept", double(inputFrames) / rate,
                loser.startTime, loser.audioChannel + 1, winner.audioChannel + 1, winner.audioChannel + 1);
        else
            std::snprintf(line, sizeof line, "%.1f s: channel %d's frame at %.1f s was given already, as another's",
                double(inputFrames) / rate, loser.audioChannel + 1, loser.startTime);
        tell(line);
    }
    if (loser.provisionalId == 0)
        return;
    if (winner.provisionalId == 0 && winner.audioChannel >= 0)
        winner.provisionalId = loser.provisionalId;
    else
        takeBack(loser.provisionalId);
}

// Frames every channel has decided by `now` are handed on, in order of their start.
void Decoder::Impl::release(double now)
{
    std::stable_sort(
        held.begin(), held.end(), [](const Held &a, const Held &b) { return a.frame.startTime < b.frame.startTime; });
    std::size_t due = 0;
    for (; due < held.size(); ++due) {
        const Frame &f = held[due].frame;
        const double decided = f.endTime + DecidedSeconds + DecidedUnits * unitFromWpm(std::max(f.wpm, SlowestWpm));
        if (decided > now)
            break;
    }
    if (due == 0)
        return;
    // Taken out before they are handed on: a receiver may call back.
    std::vector<Held> out(std::make_move_iterator(held.begin()), std::make_move_iterator(held.begin() + long(due)));
    held.erase(held.begin(), held.begin() + long(due));
    for (const Held &h : out) {
        told.push_back({h.frame.startTime, h.frame.endTime, h.channel});
        shown.erase(h.frame.provisionalId);
        if (told.size() > ToldKept)
            told.pop_front();
        if (events.frame)
            events.frame(h.frame);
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

void Decoder::followToneNear(double hz)
{
    // A click on the waterfall, which shows the channel followed.
    if (ChannelDecoder *followed = d->readers[std::size_t(d->followed)].decoder.get())
        followed->followToneNear(hz);
}

double Decoder::time() const
{
    return d->readers[0].decoder->time();
}

} // namespace quenlar::cw
