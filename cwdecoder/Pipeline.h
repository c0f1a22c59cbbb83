// The one way recordings are decoded, for the command line and the program
// alike: inputs decoded side by side, one decoder per allowed processor, what
// each reports handed on in the inputs' order; a recording found again at a
// held speed for its pass; a set's frames read as passes on their time line;
// and the silence a quiet live input stands for. Front ends drive decoding
// only through this. It reaches a decoder through InputDecoder, which each
// front end gives: the command line the engine itself, the program its
// decoder module. Plain C++ and std::thread; no Qt.
#pragma once

#include "Decoder.h"
#include "PassSlots.h"
#include "QuietInput.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlar::cw {

// The processors this program may run on (its affinity, as `taskset` sets
// it), at least one.
std::size_t allowedProcessors();

// What decoding one input came to.
struct InputOutcome {
    std::string error; // empty when decoded (or cancelled); else the reason, for the user
    bool cancelled = false;
    double sampleRate = 0;
    int channels = 0;
    double seconds = 0; // decoded
};

// How the pipeline decodes an input; called on its worker threads, several
// at once, each call with a decoder of its own.
class InputDecoder {
public:
    virtual ~InputDecoder() = default;
    // Decodes input `index` (at `path`) whole, reporting to `events` on the
    // calling thread; `progress(done, total)` after each block, false stops
    // it. `heldWpm`: the speed held there (a decode again for the pass),
    // else as the front end's settings say. May throw: the message becomes
    // the input's error.
    virtual InputOutcome decode(std::size_t index, const std::string &path, const Events &events,
        const std::function<bool(double, double)> &progress, std::optional<double> heldWpm) = 0;
    // Whether input `index`'s frames are found as a pass once it is decoded
    // (findPassFrames: where its keying gives too few, it is decoded again at
    // the speed the frames fit). Asked on the worker, after the first decode.
    virtual bool findsPassFrames(std::size_t index) const = 0;
    // Decodes the stretch of input `index` that a search of its pass's empty
    // slots asks for (PassSlots.h), with its tone and speed held and a frame
    // expected there, reporting to `events` with the recording's times. A
    // decoder that cannot leaves the slots unsearched, as this one does.
    virtual InputOutcome decodeStretch(std::size_t index, const std::string &path, const Events &events,
        const std::function<bool(double, double)> &progress, const SlotSearch &search)
    {
        (void)index, (void)path, (void)events, (void)progress, (void)search;
        InputOutcome outcome;
        outcome.error = "no stretch is decoded here";
        return outcome;
    }
};

// An input's end, handed on after all it reported.
struct InputEnd {
    InputOutcome outcome;
    bool begun = false; // false: cancelled before its turn came
    // Every frame it reported, in order; where its pass was found anew at a
    // held speed, or frames were found in its empty slots, those frames
    // instead (`refound`).
    std::vector<Frame> frames;
    bool refound = false;
};

// What the pipeline hands on, input by input in the inputs' order: every
// report of an input comes after the end of the one before it. The input
// whose turn it is is handed on as it decodes, the others once their turn
// comes. Called one at a time under the pipeline's lock, from its threads:
// a receiver may not call back into the pipeline but for cancel(). Any of
// them may be empty.
struct InputReports {
    std::function<void(std::size_t input, const TextCharacter &)> text;
    std::function<void(std::size_t input, const Frame &)> frame;
    std::function<void(std::size_t input, const Status &)> status;
    std::function<void(std::size_t input, const SpectrumLine &)> spectrum;
    std::function<void(std::size_t input, double done, double total)> progress;
    std::function<void(std::size_t input, const InputEnd &)> ended;
    // What the input's decoder decided and why (Events::diagnostic), and
    // what the pipeline did with the input, as it happens rather than in
    // the inputs' order: lines of inputs decoded side by side interleave.
    // Under the same lock as the rest; worked out only when set.
    std::function<void(std::size_t input, const std::string &line)> diagnostic;
};

class DecodePipeline {
public:
    // An input waiting for its turn keeps this many spectrum lines, the
    // latest: more would scroll off a waterfall unseen.
    static constexpr std::size_t SpectrumKept = 600;

    // `threads` 0: one per allowed processor, no more than the inputs.
    DecodePipeline(
        InputDecoder &decoder, std::vector<std::string> inputs, InputReports reports, std::size_t threads = 0);
    ~DecodePipeline();
    DecodePipeline(const DecodePipeline &) = delete;
    DecodePipeline &operator=(const DecodePipeline &) = delete;

    // Decodes every input, on this thread and helpers, and returns once
    // each one's end is handed on. Throws nothing.
    void run();
    // From any thread: the decodes stop after their block, inputs not begun
    // are not; what was found is handed on all the same.
    void cancel();
    bool cancelled() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The frames of a set of inputs read as passes (readPass), in place: the
// inputs whose names gave their start (`starts`, ms since 1970 UTC) on one
// clock time line, as one pass recorded in pieces or by several stations;
// each other input on its own, its frames' times being its own alone.
void readInputsAsPasses(std::vector<std::vector<Frame>> &frames, const std::vector<std::optional<long long>> &starts);

// A live input's silence: what `quiet` says is due at `now`, handed to
// `process` as blocks of zeros of `channels` interleaved channels.
void giveSilence(QuietInput &quiet, double now, int channels,
    const std::function<void(const float *samples, std::size_t frames)> &process);

} // namespace quenlar::cw
