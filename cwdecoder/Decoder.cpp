// The decoder's chain: any input rate is brought to 8 kHz (libsoxr); the
// tone follower finds the tone in spectra (FFTW) and follows it; the mixer
// brings the audio down to the tone in a fine stream of 2 ms sums; the
// keying detector reads marks and gaps from it, for the speed estimate and
// the free text; the evidence sums the fine stream over ticks of a third of
// a dot and weighs each against the noise beside the tone, for the frame
// search. This file wires them together.
#include "ChannelDecoder.h"

#include "Engine.h"
#include "Evidence.h"
#include "FrameSearch.h"
#include "KeyingDetector.h"
#include "Mixer.h"
#include "Morse.h"
#include "ProvisionalLedger.h"
#include "SpeedEstimate.h"
#include "ToneFollower.h"

#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quenlar::cw {

namespace {

constexpr double StatusEvery = 0.5; // seconds of input
// A frame's speed is kept against the detector's for three frames' time.
constexpr double ConfirmedFrames = 3;
// Keying read again after a change of speed: longer than the slowest
// frame, within what the fine stream holds.
constexpr double RereadSeconds = 150;
static_assert(RereadSeconds * FineRate < FineStream::FineRing);
// A second signal's frame is believed only at the speed of its keying.
constexpr double SecondSpeedSlack = 0.2;
// Live, frames are glanced at with the signal level measured this far
// ahead rather than Evidence::SignalWindowSeconds, to be shown soon after
// their closing call.
constexpr double GlanceAheadSeconds = 0.5;
// A frame shown is taken back once the search, which decides a frame within
// 180 dots of its end (later where a better end came), has let this long
// pass without it.
constexpr double DecisionUnits = 260;
// The tone is told again once it has moved this far since last told.
constexpr double ToneMovedHz = 15;
// The speed is told again once it has changed by this share since last told.
constexpr double SpeedMovedShare = 0.03;

double checkedRate(double rate)
{
    if (!(rate >= 8000 && rate <= 96000))
        throw std::invalid_argument("sample rate outside 8,000 to 96,000 Hz");
    return rate;
}

int checkedChannel(int channels, int channel)
{
    if (channels < 1)
        throw std::invalid_argument("no channels");
    if (channel < 0 || channel >= channels)
        throw std::invalid_argument("no such channel");
    return channel;
}

} // namespace

// Everything that reads one signal: its mixer, its keying and speed, its
// evidence and its frame search. The decoder runs one on the tone it
// follows, and one on each other strong signal in the band, if there are
// any, so that the frames decide which of them is the beacon.
struct Chain {
    // Live, a second search on the same keying whose evidence looks only
    // GlanceAheadSeconds ahead: the frames it sees are shown as soon as
    // their closing call ends, and the chain's own search, which waits for
    // the level on both sides, confirms or takes them back.
    struct Glance {
        Glance() = default;
        Glance(const Glance &) = delete;
        Glance &operator=(const Glance &) = delete;
        FrameSearch search{[](const FoundFrame &) {}};
        Evidence evidence{
            [this](float llr, double time, double seconds) { search.push(llr, time, seconds); }, GlanceAheadSeconds};
    };

    Mixer mixer;
    SpeedEstimate speed;
    KeyingDetector keying;
    FrameSearch search;
    Evidence evidence;
    std::unique_ptr<Glance> glance; // only where provisional frames are wanted
    double lastWholeEnd = -1;       // seconds, the end of the last whole frame this chain found
    double lastEnd = -1;            // seconds, the end of the last frame it reported, whole or partial

    // A chain does not move: its blocks' sinks point into it.
    Chain(double lookaheadSeconds, std::function<void(Chain &, const TextCharacter &)> text,
        std::function<void(Chain &, const FoundFrame &)> found)
        : mixer(lookaheadSeconds)
        , keying(KeyingDetector::speedOf(speed), [this, text](const TextCharacter &t) { text(*this, t); })
        , search([this, found](const FoundFrame &f) { found(*this, f); })
        , evidence([this](float llr, double time, double seconds) { search.push(llr, time, seconds); })
    {
    }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;
};

struct ChannelDecoder::Impl {
    double inputRate;
    int channels;
    int channel; // the one read of the interleaved `channels`
    Events events;
    long long inputFrames = 0;

    soxr_t resampler = nullptr;
    std::vector<float> mono, resampled;
    double levelSum = 0; // the input's level, for the status
    long long levelCount = 0;

    ToneFollower tone;
    // The chain on the tone followed, and those on the other signals, by the
    // tone follower's slot. The second (slot 0) keeps its fine steps in time
    // all along, but mixes and reads keying only once another signal has
    // been heard; the next are made when their signal is first heard, and
    // read only until the followed signal's frames are.
    std::unique_ptr<Chain> main;
    std::array<std::unique_ptr<Chain>, ToneFollower::Others> others;
    int otherChains = 1;
    std::array<bool, ToneFollower::Others> heard{};
    std::array<double, ToneFollower::Others> heardHz{};
    std::optional<double> fixedUnit;
    std::function<double(double)> trueGain;
    std::vector<std::pair<double, double>> reported; // whole frames' spans, recent ones

    double lastStatus = -1;
    double snrDb = -99;
    long long lastProvisionalId = 0;
    // The tone as last told to the diagnostic sink.
    bool toneToldFound = false;
    double toneToldHz = 0;
    double speedToldUnit = 0;
    std::optional<double> otherTold;
    ProvisionalLedger ledger; // provisional frames shown and not yet confirmed or taken back

    Impl(double rate, int ch, int read, Events ev)
        : inputRate(checkedRate(rate))
        , channels(ch)
        , channel(checkedChannel(ch, read))
        , events(std::move(ev))
        , tone(events.spectrum)
    {
        main = makeChain(Mixer::LookaheadSeconds);
        others[0] = makeChain(Mixer::SecondLookaheadSeconds);
        if (std::abs(rate - Rate) > 0.5) {
            soxr_error_t error = nullptr;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            // Low quality is plenty: only 300 to 2,500 Hz of the 4 kHz band matters.
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
            resampler = soxr_create(rate, Rate, 1, &error, &io, &quality, nullptr);
            if (error)
                throw std::runtime_error(error);
        }
        setUp(*main);
        setUp(*others[0]);
        setFollowed(*others[0], false);
    }

    void setUp(Chain &c)
    {
        c.search.setMidFrameStart(true);
        if (events.diagnostic)
            c.search.setDiagnostic([this, &c](const std::string &line) { tell(c, line.c_str()); });
        if (events.provisional) {
            c.glance = std::make_unique<Chain::Glance>();
            c.glance->search.setMidFrameStart(true);
            c.glance->search.setProvisional({[this] { return ++lastProvisionalId; },
                [this, &c](const FoundFrame &f) { provisionalFound(c, f); }, [this](long long id) { withdraw(id); }});
        }
    }

    // Another signal's keying is believed to be frames only where they are
    // plain: random text beside the beacon gives weak fits.
    static void setFollowed(Chain &c, bool followed)
    {
        c.search.setWeakFrames(followed);
        if (c.glance)
            c.glance->search.setWeakFrames(followed);
    }

    // The chains of the other signals up to `slot`, made where they are not
    // yet, in step with a chain of their lookahead.
    void makeOthersUpTo(int slot)
    {
        for (; otherChains <= slot; ++otherChains) {
            std::unique_ptr<Chain> &c = others[std::size_t(otherChains)];
            c = makeChain(Mixer::SecondLookaheadSeconds);
            setUp(*c);
            setFollowed(*c, false);
            c->speed.setFixed(fixedUnit);
            c->evidence.setTrueGain(trueGain);
            const Chain *like = main.get();
            for (int k = 0; k < otherChains; ++k)
                if (others[std::size_t(k)]->mixer.lookaheadSamples() == c->mixer.lookaheadSamples())
                    like = others[std::size_t(k)].get();
            c->mixer.joinAt(like->mixer);
        }
    }

    std::unique_ptr<Chain> makeChain(double lookaheadSeconds)
    {
        return std::make_unique<Chain>(
            lookaheadSeconds,
            [this](Chain &c, const TextCharacter &t) {
                // Free text is the followed signal's alone.
                if (&c == main.get() && events.text)
                    events.text(t);
            },
            [this](Chain &c, const FoundFrame &f) { frameFound(c, f); });
    }

    // A line for the diagnostic sink, at the time the chain has read to,
    // naming the chain where it is not the one followed.
    void tell(const Chain &c, const char *what)
    {
        if (!events.diagnostic)
            return;
        char line[320];
        std::snprintf(line, sizeof line, "%.1f s: %s%s", fineTime(double(c.mixer.fine().count())), what,
            &c != main.get() ? " (the other signal)" : "");
        events.diagnostic(line);
    }

    // The tone found, lost or moved since last told.
    void tellTone()
    {
        const bool found = tone.found();
        if (found == toneToldFound && (!found || std::abs(tone.hz() - toneToldHz) < ToneMovedHz))
            return;
        char what[80];
        if (found)
            std::snprintf(what, sizeof what, "tone %s %.0f Hz", toneToldFound ? "moved to" : "found at", tone.hz());
        else
            std::snprintf(what, sizeof what, "tone lost");
        toneToldFound = found;
        toneToldHz = tone.hz();
        tell(*main, what);
    }

    // Another signal heard, moved or gone since last told, at the time the
    // followed signal is read to: the second chain reads it.
    void tellOther()
    {
        const std::optional<double> other = tone.other();
        if (other.has_value() == otherTold.has_value() && (!other || std::abs(*other - *otherTold) < ToneMovedHz))
            return;
        char what[80];
        if (other)
            std::snprintf(what, sizeof what, "another signal at %.0f Hz, read beside the one followed", *other);
        else
            std::snprintf(what, sizeof what, "the other signal no longer heard");
        otherTold = other;
        tell(*main, what);
    }

    // The followed signal's speed, where it changed since last told.
    void tellSpeed()
    {
        const double unit = main->speed.unit();
        if (unit <= 0 || (speedToldUnit > 0 && std::abs(unit / speedToldUnit - 1) < SpeedMovedShare))
            return;
        speedToldUnit = unit;
        char what[60];
        std::snprintf(what, sizeof what, "speed taken: %.1f WPM", wpmFromUnit(unit));
        tell(*main, what);
    }

    ~Impl()
    {
        if (resampler)
            soxr_delete(resampler);
    }

    void process(const float *samples, std::size_t frames)
    {
        // An empty block is no audio; handed on, its null data would tell
        // the resampler that the input has ended (an empty UDP datagram).
        if (frames == 0)
            return;
        mono.resize(frames);
        const std::size_t step = std::size_t(channels);
        samples += channel;
        for (std::size_t i = 0; i < frames; ++i) {
            const float v = samples[i * step];
            // Not a number or infinite is silence; the comparison is false
            // for both, and runs in vectors where isfinite would not.
            mono[i] = std::abs(v) <= std::numeric_limits<float>::max() ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
        // Four sums side by side, so that each addition need not wait for
        // the one before it.
        double level[4] = {0, 0, 0, 0};
        std::size_t i = 0;
        for (; i + 4 <= frames; i += 4)
            for (std::size_t k = 0; k < 4; ++k)
                level[k] += double(mono[i + k]) * mono[i + k];
        for (; i < frames; ++i)
            level[0] += double(mono[i]) * mono[i];
        levelSum += (level[0] + level[1]) + (level[2] + level[3]);
        levelCount += frames;
        inputFrames += frames;
        if (!resampler) {
            take(mono.data(), frames);
            return;
        }
        resample(mono.data(), frames);
    }

    void resample(const float *in, std::size_t count)
    {
        resampled.resize(std::size_t(count * Rate / inputRate) + 64);
        std::size_t done = 0;
        while (true) {
            std::size_t used = 0, produced = 0;
            soxr_process(resampler, in ? in + done : nullptr, in ? count - done : 0, &used, resampled.data(),
                resampled.size(), &produced);
            done += used;
            take(resampled.data(), produced);
            if (in ? done >= count && produced < resampled.size() : produced == 0)
                break;
        }
    }

    void take(const float *s, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            tone.push(s[i]);
            if (tone.changed())
                othersChanged();
            if (main->mixer.push(s[i], tone.hz()))
                step(*main);
            for (int k = 0; k < otherChains; ++k)
                mixOther(k, s[i]);
        }
    }

    void mixOther(int k, float sample)
    {
        Chain &c = *others[std::size_t(k)];
        const std::optional<double> hz = otherTone(k);
        if (hz ? c.mixer.push(sample, *hz) : c.mixer.skip(sample))
            step(c);
    }

    // Where the chain of slot `k` mixes: its signal, or the last one heard
    // there; none while there has been none, nor while it rests.
    std::optional<double> otherTone(int k)
    {
        const auto other = tone.other(k);
        if (other) {
            heardHz[std::size_t(k)] = *other;
            heard[std::size_t(k)] = true;
        }
        return otherReads(k) ? std::optional<double>(heardHz[std::size_t(k)]) : std::nullopt;
    }

    // Whether a chain reads keying: another signal's only once one has been
    // heard in its slot, and not while it rests.
    bool reading(const Chain &c) const
    {
        const int k = slotOf(c);
        return k < 0 || otherReads(k);
    }
    // A chain of another signal rests while the tone followed is the one it
    // last heard (both would read one signal); those past the second also
    // once the followed signal's frames are read, for then the beacon is
    // found.
    bool otherReads(int k) const
    {
        const std::size_t slot = std::size_t(k);
        if (!heard[slot] || (k > 0 && main->lastWholeEnd >= 0))
            return false;
        return tone.other(k) || std::abs(tone.hz() - heardHz[slot]) >= ToneMovedHz;
    }

    // The chain of slot `k` follows the tone now, and the chain that did
    // reads the signal in slot `k`.
    void swapChains(int k)
    {
        makeOthersUpTo(k);
        std::swap(main, others[std::size_t(k)]);
        setFollowed(*main, true);
        setFollowed(*others[std::size_t(k)], false);
        heardHz[std::size_t(k)] = tone.other(k).value_or(heardHz[std::size_t(k)]);
        heard[std::size_t(k)] = true;
    }

    // Another signal newly heard gets a chain; where the tone, heard keying,
    // went elsewhere, the chain that read it goes on reading it in the slot
    // it went to.
    void othersChanged()
    {
        const std::optional<int> slot = tone.takeHandOver();
        for (int k = otherChains; k < ToneFollower::Others; ++k)
            if (tone.other(k))
                makeOthersUpTo(k);
        if (slot) {
            tell(*main, "the tone went to another signal: the one it left is read beside it");
            swapChains(*slot);
        }
    }

    // A fine step of one chain's mixer.
    void step(Chain &c)
    {
        if (!reading(c))
            return;
        const FineStream &fine = c.mixer.fine();
        if (c.keying.step(c.mixer.latest(), fine.count(), tone.noisePerSample(), tone.found()))
            speedChanged(c);
        if (&c == main.get() && c.speed.unit() > 0)
            tone.keyingFound();
        c.evidence.advance(fine, c.speed.unit(), tone.noisePerSample());
        if (c.glance) {
            c.glance->evidence.advance(fine, c.speed.unit(), tone.noisePerSample());
            withdrawPassed(c);
        }
        status();
    }

    // The keying changed speed: everything since the last frame reported
    // is read again at the new speed, as if the decoder had started there.
    // Not only since the change: where another signal's keying misled the
    // estimate for a while, the frame it keyed over is then read whole once
    // the speed is back.
    void speedChanged(Chain &c)
    {
        c.search.restart(); // settles the frame waiting, which may move lastEnd
        const long long now = c.mixer.fine().count();
        long long from = now - (long long)(RereadSeconds * FineRate);
        if (c.lastEnd >= 0)
            from = std::max(from, (long long)std::ceil(c.lastEnd * FineRate));
        if (events.diagnostic) {
            char what[120];
            std::snprintf(what, sizeof what, "speed changed to %.1f WPM: keying read again from %.1f s",
                c.speed.unit() > 0 ? wpmFromUnit(c.speed.unit()) : 0.0, fineTime(double(std::clamp(from, 0LL, now))));
            tell(c, what);
        }
        c.evidence.restart(std::clamp(from, 0LL, now));
        if (c.glance) {
            c.glance->search.restart();
            c.glance->evidence.restart(std::clamp(from, 0LL, now));
        }
    }

    bool believed(const Chain &c, const FoundFrame &found) const
    {
        const Frame &frame = found.frame;
        if (&c == main.get())
            return true;
        // Another signal's frame keyed at a speed its own keying does not
        // have is that keying forced into the layout.
        if (c.speed.unit() > 0 && std::abs(found.unitSeconds / c.speed.unit() - 1) > SecondSpeedSlack)
            return false;
        // Both chains may read one frame, where a signal is heard beside the
        // other's tone: the second's is reported only where the first's
        // has not been, and never keeps the first's from being reported.
        const double length = frame.endTime - frame.startTime;
        for (const auto &[start, end] : reported)
            if (std::min(end, frame.endTime) - std::max(start, frame.startTime) > 0.5 * length)
                return false;
        return true;
    }

    // The tone at the frame's middle, not where it has gone since, and the
    // S/N at its speed.
    void measure(const Chain &c, const FoundFrame &found, Frame &frame) const
    {
        frame.toneHz = c.mixer.toneAt((frame.startTime + frame.endTime) / 2, tone.hz());
        frame.snrDb = c.evidence.snrIn3kHz(found.unitSeconds / TicksPerUnit * Rate);
    }

    void provisionalFound(const Chain &c, const FoundFrame &found)
    {
        // One beginning inside a frame the chain's search has reported is
        // that frame again, read anew by the glance.
        if (!believed(c, found) || found.frame.startTime < c.lastEnd) {
            withdraw(found.frame.provisionalId);
            return;
        }
        Frame frame = found.frame;
        // A frame shown before under another number, by this glance after
        // reading again (a change of speed) or by the other chain's: shown in
        // the same row, but the followed signal's reading stands.
        frame.provisionalId = ledger.numberFor(frame.provisionalId, &c, main.get(), frame.startTime, frame.endTime);
        if (frame.provisionalId == 0)
            return;
        measure(c, found, frame);
        ledger.record(frame.provisionalId, &c, frame.startTime, frame.endTime);
        events.provisional(frame);
    }

    // A provisional frame shown is taken back; one never shown is not told.
    void withdraw(long long id)
    {
        const long long shown = ledger.withdraw(id);
        if (shown != 0 && events.withdrawn)
            events.withdrawn(shown);
    }

    // Frames shown that the chain's search has passed by without them.
    void withdrawPassed(const Chain &c)
    {
        const double unit = c.speed.unit();
        if (ledger.empty() || unit <= 0)
            return;
        const double before =
            fineTime(double(c.mixer.fine().count())) - Evidence::SignalWindowSeconds - DecisionUnits * unit;
        for (long long id : ledger.endedBefore(&c, before))
            withdraw(id);
    }

    // The slot of another signal's chain; -1 for the chain followed.
    int slotOf(const Chain &c) const
    {
        for (int k = 0; k < otherChains; ++k)
            if (&c == others[std::size_t(k)].get())
                return k;
        return -1;
    }

    void frameFound(Chain &c, const FoundFrame &found)
    {
        Frame frame = found.frame;
        frame.provisionalId = ledger.shownAs(frame.startTime, frame.endTime);
        if (!believed(c, found)) {
            tell(c,
                "frame not believed: the other signal's frame is at another speed than its keying, or the "
                "followed signal's too");
            // Taken back only where this chain showed it.
            if (frame.provisionalId != 0 && ledger.readerOf(frame.provisionalId) == &c)
                withdraw(frame.provisionalId);
            return;
        }
        ledger.forget(frame.provisionalId);
        measure(c, found, frame);
        if (!frame.partial) {
            // The frame measured the speed better than the detector can.
            c.speed.confirm(found.unitSeconds,
                c.mixer.fine().count() + (long long)(ConfirmedFrames * (frame.endTime - frame.startTime) * FineRate));
            c.lastWholeEnd = frame.endTime;
            // The other signal keys frames and the one followed has not
            // lately: the beacon is the other one, and is followed now.
            const bool mainLately =
                main->lastWholeEnd >= 0 && main->lastWholeEnd > frame.startTime - (frame.endTime - frame.startTime);
            const int slot = slotOf(c);
            if (slot >= 0 && !mainLately) {
                tell(c, "it keys frames and the signal followed has not lately: following it now");
                tone.swapWithOther(slot);
                swapChains(slot);
            } else if (&c == main.get()) {
                tone.confirm();
            }
        }
        if (!frame.partial) {
            reported.emplace_back(frame.startTime, frame.endTime);
            if (reported.size() > 8)
                reported.erase(reported.begin());
        }
        c.lastEnd = std::max(c.lastEnd, frame.endTime);
        if (events.frame)
            events.frame(frame);
    }

    void status()
    {
        // The chain furthest on: the two run at different distances behind
        // the input, and either may be the one followed.
        const double t = fineTime(double(std::max(main->mixer.fine().count(), others[0]->mixer.fine().count())));
        if (t - lastStatus < StatusEvery)
            return;
        lastStatus = t;
        if (events.diagnostic) {
            tellTone();
            tellOther();
            tellSpeed();
        }
        const double unit = main->speed.unit();
        if (unit > 0 && main->evidence.snr() > 0)
            snrDb = main->evidence.snrIn3kHz(unit / TicksPerUnit * Rate);
        if (!events.status)
            return;
        Status s;
        s.time = t;
        s.toneFound = tone.found();
        s.toneHz = tone.hz();
        s.wpm = unit > 0 ? wpmFromUnit(unit) : 0;
        s.snrDb = snrDb;
        s.level = levelCount ? std::sqrt(levelSum / double(levelCount)) : 0;
        levelSum = 0;
        levelCount = 0;
        events.status(s);
    }

    std::vector<Chain *> chains() const
    {
        std::vector<Chain *> all{main.get()};
        for (int k = 0; k < otherChains; ++k)
            all.push_back(others[std::size_t(k)].get());
        return all;
    }

    void finish()
    {
        if (resampler)
            resample(nullptr, 0);
        // Mix what the lookahead held back, then the ticks still waiting for
        // their signal window.
        while (main->mixer.holding())
            if (main->mixer.mixHeld(tone.hz()))
                step(*main);
        // The others' held samples only where they read anything.
        for (int k = 0; k < otherChains; ++k) {
            Chain &c = *others[std::size_t(k)];
            while (reading(c) && c.mixer.holding())
                if (c.mixer.mixHeld(otherTone(k).value_or(0)))
                    step(c);
        }
        for (Chain *c : chains()) {
            if (!reading(*c))
                continue;
            c->evidence.finish();
            c->keying.finish(c->mixer.fine().count());
            c->search.finish();
        }
        // What was shown and never confirmed is taken back.
        while (!ledger.empty())
            withdraw(ledger.first());
    }
};

ChannelDecoder::ChannelDecoder(double sampleRate, int channels, int channel, Events events)
    : d(new Impl(sampleRate, channels, channel, std::move(events)))
{
}

ChannelDecoder::~ChannelDecoder() = default;

void ChannelDecoder::process(const float *samples, std::size_t frames)
{
    d->process(samples, frames);
}

void ChannelDecoder::finish()
{
    d->finish();
}

void ChannelDecoder::setTone(std::optional<double> hz)
{
    d->tone.setTone(hz);
}

void ChannelDecoder::setSpeed(std::optional<double> wpm)
{
    const auto unit = wpm && *wpm > 0 ? std::optional<double>(unitFromWpm(*wpm)) : std::nullopt;
    d->fixedUnit = unit;
    for (Chain *c : d->chains())
        c->speed.setFixed(unit);
}

void ChannelDecoder::setTrueGain(std::function<double(double)> gainAt)
{
    d->trueGain = gainAt;
    for (Chain *c : d->chains())
        c->evidence.setTrueGain(gainAt);
}

// The signal followed: the other one's frames are still believed only where plain.
void ChannelDecoder::expectFrame(bool expected)
{
    d->main->search.setExpectFrame(expected);
}

void ChannelDecoder::followToneNear(double hz)
{
    d->tone.followNear(hz);
}

double ChannelDecoder::time() const
{
    return double(d->inputFrames) / d->inputRate;
}

} // namespace quenlar::cw
