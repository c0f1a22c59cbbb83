#include "CwDecodeJob.h"

#include <QFile>
#include <QThread>

namespace quenlar {

CwDecodeJob::CwDecodeJob(DecoderModule &module, const QStringList &paths, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    for (const QString &path : paths)
        m_paths.push_back(QFile::encodeName(path).toStdString());
}

CwDecodeJob::~CwDecodeJob()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void CwDecodeJob::start()
{
    m_thread = QThread::create([this] { run(); });
    // Queued: the thread object lives here, the signal comes from the thread.
    connect(m_thread, &QThread::finished, this, &CwDecodeJob::finished, Qt::QueuedConnection);
    m_thread->start();
}

void CwDecodeJob::cancel()
{
    m_cancel = true;
}

void CwDecodeJob::steer(std::function<void(CwEngine &)> command)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_commands.push_back(std::move(command));
}

void CwDecodeJob::hold(std::optional<double> toneHz, std::optional<double> wpm)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_toneHold = toneHz;
    m_speedHold = wpm;
}

CwDecodeJob::Batch CwDecodeJob::take()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_notified = false;
    Batch taken = std::move(m_batch);
    m_batch = Batch{};
    m_batch.recording = taken.recording;
    m_batch.done = taken.done;
    m_batch.total = taken.total;
    return taken;
}

bool CwDecodeJob::running() const
{
    return m_thread && !m_thread->isFinished();
}

std::vector<CwDecodeJob::Failure> CwDecodeJob::failures() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_failures;
}

bool CwDecodeJob::cancelled() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_cancelled;
}

void CwDecodeJob::notify()
{
    // One waiting signal at a time: the GUI thread takes everything at once.
    if (!m_notified.exchange(true))
        emit ready();
}

// On the job's thread. The module throws nothing; the events here neither.
void CwDecodeJob::run()
{
    int recording = 0;
    cw::Events events;
    events.text = [this, &recording](const cw::TextCharacter &c) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_batch.text.push_back(HeardIn{recording, c});
    };
    events.frame = [this, &recording](const cw::Frame &f) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_batch.frames.push_back(FoundIn{recording, f});
        }
        notify();
    };
    events.status = [this](const cw::Status &s) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_batch.status = s;
    };
    events.spectrum = [this](const cw::SpectrumLine &line) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_batch.spectrum.push_back(line);
        if (m_batch.spectrum.size() > SpectrumKept)
            m_batch.spectrum.pop_front();
    };
    const auto progress = [this](double done, double total) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_batch.done = done;
            m_batch.total = total;
        }
        notify();
        return !m_cancel;
    };
    bool fresh = true; // the recording's decoder has had no block yet
    const auto steer = [this, &fresh](CwEngine &engine) {
        std::vector<std::function<void(CwEngine &)>> commands;
        std::optional<double> tone, speed;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            commands.swap(m_commands);
            tone = m_toneHold;
            speed = m_speedHold;
        }
        if (fresh) {
            if (tone)
                engine.setTone(tone);
            if (speed)
                engine.setSpeed(speed);
            fresh = false;
        }
        for (const auto &command : commands)
            command(engine);
    };
    for (; recording < int(m_paths.size()) && !m_cancel; ++recording) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_batch.recording = recording;
            m_batch.done = m_batch.total = 0;
        }
        notify();
        fresh = true;
        const CwFileResult result = m_module.decodeFile(m_paths[size_t(recording)], events, progress, steer);
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!result.error.empty())
            m_failures.push_back(
                Failure{QFile::decodeName(m_paths[size_t(recording)].c_str()), QString::fromStdString(result.error)});
        m_cancelled = result.cancelled;
        if (result.error.empty() && !result.cancelled)
            m_batch.done = m_batch.total = result.seconds;
    }
    // Cancelled between two recordings: those left were never begun.
    const std::lock_guard<std::mutex> hold(m_lock);
    if (recording < int(m_paths.size()))
        m_cancelled = true;
}

} // namespace quenlar
