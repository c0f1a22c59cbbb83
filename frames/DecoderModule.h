#pragma once
// The door to the CW decoder's engine: it needs FFTW, libsoxr and libsndfile,
// which the program must not load at start-up, so it lives in a module
// loaded on first use (platform's LazyModule.h, decoderModule()). The program
// shares only this header and the decoder's plain types (Decoder.h's structs)
// with it.

#include "Decoder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quenlar {

// One decoder at work: cw::Decoder behind a virtual face. Its events are
// called on the thread that calls process(), and so must every call be.
class CwEngine {
public:
    virtual ~CwEngine() = default;
    virtual void process(const float *samples, std::size_t frames) = 0;
    virtual void finish() = 0;
    virtual void setTone(std::optional<double> hz) = 0;
    virtual void setSpeed(std::optional<double> wpm) = 0;
    virtual void followToneNear(double hz) = 0;
    // A frame is expected here: a slot of its pass (cw::Decoder::expectFrame).
    virtual void expectFrame(bool expected) = 0;
    virtual double time() const = 0;
};

// What decoding a file came to.
struct CwFileResult {
    std::string error; // empty when decoded (or cancelled); else the reason for the user
    bool cancelled = false;
    double sampleRate = 0;
    int channels = 0;
    double seconds = 0; // decoded, or the whole file's length when it ran to its end
};

class DecoderModule {
public:
    virtual ~DecoderModule() = default;
    // A decoder for a stream of `channels` interleaved channels at `sampleRate`.
    virtual std::unique_ptr<CwEngine> makeEngine(double sampleRate, int channels, cw::Events events) = 0;
    // Decodes an audio file block by block. `progress(done, total)` after each
    // block, false to cancel; `steer` before each block, to hand the user's
    // settings to the decoder on its own thread. Throws nothing.
    virtual CwFileResult decodeFile(const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, const std::function<void(CwEngine &)> &steer) = 0;
    // As decodeFile, the stretch from `from` to `to` seconds alone, the
    // times reported the file's (cw::decodeInputStretch).
    virtual CwFileResult decodeFileStretch(const std::string &path, const cw::Events &events, double from, double to,
        const std::function<bool(double, double)> &progress, const std::function<void(CwEngine &)> &steer) = 0;
};

// The module's one exported symbol, a function that returns its DecoderModule.
#define QUENLAR_DECODER_MODULE_ENTRY "quenlarDecoderModule"

} // namespace quenlar
