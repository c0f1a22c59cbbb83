// The beacon's CW decoder: takes audio in blocks, finds the tone and the
// keying speed by itself, and reports what it heard as it goes: every
// character as free text, and every telemetry frame it can place, decoded
// against the frame's known layout. Window-free; no Qt.
#pragma once

#include "FrameLayout.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlar::cw {

// One character of a frame's group, with how sure the decoder is of it.
struct FrameCharacter {
    char value = '?';
    char runnerUp = '?';  // the next best choice, '?' where there is none
    float confidence = 0; // 0 (a guess) to 1 (certain)
    // Read with the rest of its pass (see Pass.h) to another value than its
    // frame alone gave, which `alone` keeps.
    bool fromPass = false;
    char alone = 0;
    // What the frame alone says for each value that may stand here (the
    // status letters or the digits, in their layout order): the log-
    // likelihood against the best, so 0 for the best; all 0 for a letter the
    // layout fixes. Frames of a pass are weighed together by it.
    std::array<float, Digits.size()> evidence{};
};
static_assert(StatusLetters.size() <= Digits.size());

struct FrameGroup {
    bool present = false; // false where the frame was cut off before this group
    double time = 0;      // seconds from the start of the input
    std::array<FrameCharacter, GroupLength> characters{};
    std::string text() const; // "iik82"
};

struct Frame {
    double startTime = 0; // seconds from the start of the input
    double endTime = 0;
    int spacecraft = 0; // 12 or 13
    // What its calls say for RS 13 over RS 12, a log-likelihood ratio (0:
    // nothing either way); and whether its pass read the other spacecraft.
    float callEvidence = 0;
    bool spacecraftFromPass = false;
    bool partial = false; // cut off by the input's start or end, or too weak in part
    std::array<FrameGroup, GroupCount> groups{};
    double toneHz = 0;
    double wpm = 0;
    double snrDb = 0; // estimated, tone power over noise in 3 kHz
    // A provisional frame's number, while it waits to be confirmed; on a
    // confirmed frame, the number of the provisional one it confirms or
    // corrects (0: none was shown).
    long long provisionalId = 0;
    // "rs12 iik82 ... mmd89 rs12"; only meaningful for a whole frame.
    std::string text() const;
    // The lowest confidence of any character of the present groups.
    float confidence() const;
    // Whether its pass gave its spacecraft or any of its characters another value.
    bool readWithPass() const;
};

// A character of free text: everything keyed, frame or not.
struct TextCharacter {
    double time = 0;  // seconds, the start of its first element
    char value = ' '; // lower-case letter, digit, '/', '?' for an unknown code, ' ' a word gap
    float confidence = 0;
};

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
    // About fifteen lines a second, from 250 to 2,550 Hz.
    std::function<void(const SpectrumLine &)> spectrum;
    // Live, a frame heard as soon as its closing call ends, before the
    // search has waited to be sure of it: shown again with the same number
    // when it changes, then confirmed by `frame` (which names the number)
    // or taken back by `withdrawn`. Worked out only when set.
    std::function<void(const Frame &)> provisional;
    std::function<void(long long provisionalId)> withdrawn;
};

// A time in the input as people read it: "12:30", "1:02:05".
std::string clockText(double seconds);

class Decoder {
public:
    // sampleRate from 8,000 to 96,000 Hz; samples are taken from the first
    // of `channels` interleaved channels.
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
    // Take the signal nearest `hz` and follow it from there (a click on the
    // waterfall), rather than the strongest one.
    void followToneNear(double hz);

    double time() const; // seconds of input taken so far

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quenlar::cw
