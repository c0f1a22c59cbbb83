#pragma once
// Decoding a recording off the GUI thread. The decoder's events are gathered
// here under a lock and handed to the GUI thread in batches: a recording decodes
// a thousand times faster than it plays, far too fast for a signal per
// event. The GUI thread is told by one queued signal when a batch is waiting.

#include "DecoderModule.h"

#include <QObject>
#include <QString>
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
    // What has come in since the last take().
    struct Batch {
        std::vector<cw::TextCharacter> text;
        std::vector<cw::Frame> frames;
        std::deque<cw::SpectrumLine> spectrum; // the latest lines only
        std::optional<cw::Status> status;
        double done = 0;  // seconds decoded
        double total = 0; // the recording's length, 0 while unknown
    };
    // Spectrum lines kept between takes: more would scroll
    // off the waterfall unseen.
    static constexpr std::size_t SpectrumKept = 600;

    CwDecodeJob(DecoderModule &module, const QString &path, QObject *parent = nullptr);
    // Cancels the decode and waits for its thread.
    ~CwDecodeJob() override;

    void start();
    // Stops after the block being decoded; the frames found so far stay.
    void cancel();
    // Runs `command` with the decoder on its own thread before its next block.
    void steer(std::function<void(CwEngine &)> command);
    Batch take();
    bool running() const;
    // Once finished: the reason the file could not be decoded, or empty.
    QString error() const;
    bool cancelled() const;

signals:
    void ready();    // a batch is waiting (queued to the GUI thread)
    void finished(); // the thread has ended and the last batch is waiting

private:
    void run();
    void notify();

    DecoderModule &m_module;
    std::string m_path;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_notified{false};
    mutable std::mutex m_lock;
    Batch m_batch;
    std::vector<std::function<void(CwEngine &)>> m_commands;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace quenlar
