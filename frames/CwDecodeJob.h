#pragma once
// Decoding recordings off the GUI thread, through the decode pipeline
// (cw::DecodePipeline: several side by side, one per processor, each told in
// the order of the recordings), with the decoder module as its decoder and
// the user's held tone and speed as its settings. The decoder's events are gathered
// here under a lock and handed to the GUI thread in batches: a recording decodes
// a thousand times faster than it plays, far too fast for a signal per
// event. The GUI thread is told by one queued signal when a batch is waiting.

#include "DecoderModule.h"
#include "Pipeline.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace quenlar {

class CwDecodeJob : public QObject, private cw::InputDecoder {
    Q_OBJECT
public:
    // What was heard, and the recording it was heard in (an index into the
    // paths): a batch may end one recording and begin the next.
    struct HeardIn {
        int recording = 0;
        cw::TextCharacter character;
    };
    struct FoundIn {
        int recording = 0;
        cw::Frame frame;
    };
    // What has come in since the last take().
    struct Batch {
        std::vector<HeardIn> text;
        std::vector<FoundIn> frames;
        std::deque<cw::SpectrumLine> spectrum; // the latest lines only
        std::optional<cw::Status> status;
        // Recordings whose frames were found anew for their pass, at the
        // speed the frames fit (cw::findPassFrames): these take the place
        // of the frames the recording reported.
        std::vector<std::pair<int, std::vector<cw::Frame>>> refound;
        int recording = 0; // the one being decoded
        double done = 0;   // seconds of it decoded
        double total = 0;  // its length, 0 while unknown
    };
    // A recording that could not be decoded, and why.
    struct Failure {
        QString path;
        QString error;
    };
    // Spectrum lines kept between takes: more would scroll
    // off the waterfall unseen.
    static constexpr std::size_t SpectrumKept = 600;

    CwDecodeJob(DecoderModule &module, const QStringList &paths, QObject *parent = nullptr);
    // Cancels the decode and waits for its thread.
    ~CwDecodeJob() override;

    void start();
    // Stops after the block being decoded; the frames found so far stay.
    void cancel();
    // Runs `command` with each decoder at work, on its own thread, before
    // its next block.
    void steer(std::function<void(CwEngine &)> command);
    // The tone and speed the user holds, given to each recording's decoder
    // from its first block (a change during one is steer()ed to it as well).
    void hold(std::optional<double> toneHz, std::optional<double> wpm);
    // Whether each recording is read as a pass: where its keying gives too
    // few frames, it is decoded again at the speed the frames fit.
    void setFindPass(bool on) { m_findPass = on; }
    Batch take();
    bool running() const;
    // Once finished: the recordings that could not be decoded, in order.
    std::vector<Failure> failures() const;
    bool cancelled() const;

signals:
    void ready();    // a batch is waiting (queued to the GUI thread)
    void finished(); // the thread has ended and the last batch is waiting

private:
    // The pipeline's decoder: the module's, steered as the user holds it.
    cw::InputOutcome decode(std::size_t index, const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, std::optional<double> heldWpm) override;
    bool findsPassFrames(std::size_t index) const override;
    cw::InputOutcome decodeStretch(std::size_t index, const std::string &path, const cw::Events &events,
        const std::function<bool(double, double)> &progress, const cw::SlotSearch &search) override;
    cw::InputReports reports();
    void notify();
    static void keepSpectrum(std::deque<cw::SpectrumLine> &lines, const cw::SpectrumLine &line);

    DecoderModule &m_module;
    std::vector<std::string> m_paths;
    std::unique_ptr<cw::DecodePipeline> m_pipeline;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_findPass{false};
    std::atomic<bool> m_notified{false};
    mutable std::mutex m_lock;
    Batch m_batch;
    std::vector<Failure> m_failures;                         // in the recordings' order
    std::vector<std::function<void(CwEngine &)>> m_commands; // every one given, in order
    std::optional<double> m_toneHold;
    std::optional<double> m_speedHold;
    bool m_cancelled = false;
};

} // namespace quenlar
