// The beacon's CW decoder: takes audio in blocks, finds the tone and the
// keying speed by itself, and reports what it heard as it goes: every
// character as free text, and every telemetry frame it can place, decoded
// against the frame's known layout. Window-free; no Qt.
#pragma once

#include "Frame.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlar::cw {

// What the decoder is following, reported now and then.
struct Status {
    double time = 0; // seconds of input decoded
    bool toneFound = false;
    double toneHz = 0;
    double wpm = 0;
    double snrDb = 0;
    double level = 0; // input level, RMS of full scale
};

// One line of a waterfall: the audio's power by frequency over a short time.
struct SpectrumLine {
    double time = 0;          // seconds, the middle of the time the line covers
    double firstHz = 0;       // frequency of power[0]
    double binHz = 0;         // spacing of the values
    std::vector<float> power; // dB relative to the noise beside the tone
};

struct Events {
    std::function<void(const TextCharacter &)> text;
    // A frame decided: confirmed, and never taken back.
    std::function<void(const Frame &)> frame;
    std::function<void(const Status &)> status;
    // About fifteen lines a second, from 250 to 2,550 Hz; built only where
    // set, so a receiver that throws them away leaves it empty.
    std::function<void(const SpectrumLine &)> spectrum;
    // Live, a frame heard as soon as its closing call ends, before the
    // search has waited to be sure of it: shown again with the same number
    // when it changes, then confirmed by `frame` (which names the number)
    // or taken back by `withdrawn`. Worked out only when set.
    std::function<void(const Frame &)> provisional;
    std::function<void(long long provisionalId)> withdrawn;
    // What the decoder decided and why, a line each, for a user's report:
    // the tone taken or lost, the speed taken, the signal followed, each
    // frame decided or refused and the rule that refused it. Worked out only
    // when set; called on the thread that calls process().
    std::function<void(const std::string &)> diagnostic;
};

class Decoder {
public:
    // Channels a decoder reads, each on its own: more is no recording of a
    // receiver's audio (files of more are refused before).
    static constexpr int MaxChannels = 8;

    // sampleRate from 8,000 to 96,000 Hz; `channels` interleaved, at least
    // one, the first MaxChannels read. Each channel is read as a mono
    // stream, but one carrying the same signal as another (within two 16-bit
    // steps at every sample, or correlated above 0.999) is read once while
    // it does; the frames of the channels are merged by time, a frame two
    // channels read told once, as the better of the two read it, and each
    // names its channel (Frame::audioChannel). The free text, the status and
    // the spectrum are those of one channel: of those whose frames were kept
    // in the last 150 s, else of all, the one that hears its tone best (3 dB
    // better than the one followed to be followed instead). Where there are
    // several channels, a frame is told once every channel has decided its
    // reading of it, up to half a minute after its end; its provisional
    // frame is shown as soon, in one row where two channels hear it.
    Decoder(double sampleRate, int channels, Events events);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Interleaved samples, full scale ±1. `frames` counts sample frames.
    void process(const float *samples, std::size_t frames);
    // The input has ended: reports what is still pending, partial frames too.
    void finish();

    // Hold the tone or the speed where the user puts it; nullopt lets go.
    void setTone(std::optional<double> hz);
    void setSpeed(std::optional<double> wpm);
    // For measuring what the search could do with a fading signal: its true
    // amplitude at each time in seconds, relative; the level is then taken
    // to follow it rather than measured. Empty lets go.
    void setTrueGain(std::function<double(double)> gainAt);
    // A frame is expected in the input, where a pass's frames before and
    // after it leave a slot: a frame is then a candidate on a lower score and
    // taken on weaker figures (Acceptance.h's expected frame), the place
    // being known rather than met by chance.
    void expectFrame(bool expected);
    // Take the signal nearest `hz` and follow it from there (a click on the
    // waterfall), rather than the strongest one.
    void followToneNear(double hz);

    double time() const; // seconds of input taken so far

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quenlar::cw
