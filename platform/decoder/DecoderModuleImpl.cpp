// The decoder module: the CW decoder's engine with FFTW, libsoxr and
// libsndfile behind it, loaded by the program the first time it decodes.
#include "DecoderModule.h"

#include "AudioFile.h"

#include <QtGlobal>

namespace quenlar {
namespace {

// A decoder owned here, or one borrowed from a file's decode for steering.
class Engine : public CwEngine {
public:
    // Borrowing leaves m_owned null, so destroying this engine leaves the decoder alone; the
    // decoder must outlive it.
    explicit Engine(cw::Decoder &decoder)
        : m_decoder(decoder)
    {
    }
    Engine(double sampleRate, int channels, cw::Events events)
        : m_owned(std::make_unique<cw::Decoder>(sampleRate, channels, std::move(events)))
        , m_decoder(*m_owned)
    {
    }
    void process(const float *samples, std::size_t frames) override { m_decoder.process(samples, frames); }
    void finish() override { m_decoder.finish(); }
    void setTone(std::optional<double> hz) override { m_decoder.setTone(hz); }
    void setSpeed(std::optional<double> wpm) override { m_decoder.setSpeed(wpm); }
    void followToneNear(double hz) override { m_decoder.followToneNear(hz); }
    void expectFrame(bool expected) override { m_decoder.expectFrame(expected); }
    double time() const override { return m_decoder.time(); }

private:
    // Must stay declared before m_decoder: members are initialised in this order, and the owning
    // constructor binds the reference to *m_owned.
    std::unique_ptr<cw::Decoder> m_owned;
    cw::Decoder &m_decoder;
};

class Module : public DecoderModule {
public:
    std::unique_ptr<CwEngine> makeEngine(double sampleRate, int channels, cw::Events events) override
    {
        return std::make_unique<Engine>(sampleRate, channels, std::move(events));
    }

    CwFileResult decodeFile(const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, const std::function<void(CwEngine &)> &steer) override
    {
        // The lambda holds path and events by reference, which is enough because decodeWith runs
        // it before returning.
        return decodeWith([&](const auto &watch,
                              const auto &beforeBlock) { return cw::decodeFile(path, events, watch, beforeBlock); },
            progress, steer);
    }

    CwFileResult decodeFileStretch(const std::string &path, const cw::Events &events, double from, double to,
        const std::function<bool(double, double)> &progress, const std::function<void(CwEngine &)> &steer) override
    {
        return decodeWith(
            [&](const auto &watch, const auto &beforeBlock) {
                return cw::decodeInputStretch(path, cw::InputCoding{}, events, from, to, watch, beforeBlock);
            },
            progress, steer);
    }

private:
    // A file's decode by `decode(watch, beforeBlock)`, its progress watched
    // and its decoder steered.
    template<class Decode>
    CwFileResult decodeWith(Decode decode, const std::function<bool(double, double)> &progress,
        const std::function<void(CwEngine &)> &steer)
    {
        CwFileResult result;
        double lastDone = 0;
        // Notes how far the decode has come and passes on the caller's wish to continue. An empty
        // progress counts as yes, as calling an empty std::function would throw.
        const auto watch = [&](double done, double total) {
            lastDone = done;
            const bool goOn = !progress || progress(done, total);
            result.cancelled = !goOn;
            return goOn;
        };
        const auto steerBorrowed = [&](cw::Decoder &decoder) {
            if (steer) {
                // This wrapper lasts for one steer call only, so steer must not keep the reference
                // it is given.
                Engine engine(decoder);
                steer(engine);
            }
        };
        // Nothing may be thrown across the module's edge.
        try {
            const cw::FileInfo info =
                decode(std::function<bool(double, double)>(watch), std::function<void(cw::Decoder &)>(steerBorrowed));
            result.sampleRate = info.sampleRate;
            result.channels = info.channels;
            // After a cancel the length is the last progress reported, not the file's: if
            // progress(12, 60) returns false, watch has set lastDone to 12 and seconds becomes 12.
            result.seconds = result.cancelled ? lastDone : info.seconds;
        } catch (const std::exception &error) {
            // The rate, channels and seconds are assigned only after decode returns, so a throw
            // from it leaves them at their defaults beside the error. An exception from progress
            // or steer that passes through the decode is caught here too.
            result.error = error.what();
        } catch (...) {
            result.error = "the decoder failed for an unknown reason";
        }
        return result;
    }
};

} // namespace
} // namespace quenlar

// C linkage keeps the symbol's name unmangled, so it can be looked up by that plain name.
extern "C" Q_DECL_EXPORT quenlar::DecoderModule *quenlarDecoderModule()
{
    // Built on the first call and shared by later ones; the module keeps ownership, so the caller
    // must not delete the pointer.
    static quenlar::Module module;
    return &module;
}
