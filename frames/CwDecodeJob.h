#pragma once
// Decoding recordings off the GUI thread, several side by side, one per core.
// What each recording's decoder reports is handed on in the order of the
// recordings: the first one still decoding is told as it comes, those after it
// wait until it is done. The decoder's events are gathered
// here under a lock and handed to the GUI thread in batches: a recording decodes
// a thousand times faster than it plays, far too fast for a signal per
// event. The GUI thread is told by one queued signal when a batch is waiting.

#include "DecoderModule.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace quenlar {

class CwDecodeJob : public QObject {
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
    // A recording after the one being told: what it has reported so far.
    struct Waiting {
        Batch reports;
        bool ended = false;
        std::optional<Failure> failure;
    };

    void run();
    void decode(int recording);
    std::vector<cw::Frame> decodeAtSpeed(int recording, double wpm);
    void notify();
    // With the lock held: where a recording's reports go now, the batch
    // while it is the one being told.
    Batch &reportsOf(int recording);
    // With the lock held: the recordings told so far that have ended make way
    // for the next, whose waiting reports join the batch.
    void moveOn();
    static void keepSpectrum(std::deque<cw::SpectrumLine> &lines, const cw::SpectrumLine &line);

    DecoderModule &m_module;
    std::vector<std::string> m_paths;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_findPass{false};
    std::atomic<bool> m_notified{false};
    mutable std::mutex m_lock;
    Batch m_batch;
    std::vector<Waiting> m_waiting;                          // one for each recording
    int m_told = 0;                                          // the recording being told: those before it have ended
    std::atomic<int> m_next{0};                              // the next recording to begin
    std::vector<std::function<void(CwEngine &)>> m_commands; // every one given, in order
    std::optional<double> m_toneHold;
    std::optional<double> m_speedHold;
    bool m_cancelled = false;
};

} // namespace quenlar
