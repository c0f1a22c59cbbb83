#include "CwDecodeJob.h"

#include "DecoderLog.h"

#include <QFile>
#include <QThread>

#include <utility>

namespace quenlar {

namespace {

// What the decoder module says of a file, as the pipeline takes it.
cw::InputOutcome outcomeOf(const CwFileResult &result)
{
    cw::InputOutcome outcome;
    outcome.error = result.error;
    outcome.cancelled = result.cancelled;
    outcome.sampleRate = result.sampleRate;
    outcome.channels = result.channels;
    outcome.seconds = result.seconds;
    return outcome;
}

} // namespace

CwDecodeJob::CwDecodeJob(DecoderModule &module, const QStringList &paths, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    for (const QString &path : paths)
        m_paths.push_back(QFile::encodeName(path).toStdString());
    cw::InputDecoder &decoder = *this; // a private base, seen from here alone
    m_pipeline = std::make_unique<cw::DecodePipeline>(decoder, m_paths, reports());
}

CwDecodeJob::~CwDecodeJob()
{
    if (m_thread) {
        m_pipeline->cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void CwDecodeJob::start()
{
    m_thread = QThread::create([this] { m_pipeline->run(); });
    // Queued: the thread object lives here, the signal comes from the thread.
    connect(m_thread, &QThread::finished, this, &CwDecodeJob::finished, Qt::QueuedConnection);
    m_thread->start();
}

void CwDecodeJob::cancel()
{
    m_pipeline->cancel();
}

void CwDecodeJob::steer(std::function<void(CwEngine &)> command)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Commands are never removed: several decoders may each have to run the same one, and each
    // decode() keeps its own count of those it has dealt with.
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
    // Cleared under the lock, together with taking the batch. A report that comes later has to
    // wait for the lock, so its notify() finds false and signals again; nothing is left in the
    // batch unannounced.
    m_notified = false;
    Batch taken = std::move(m_batch);
    m_batch = Batch{};
    // The position carries over, so a take with nothing new still names the right recording and
    // its progress.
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

// Called without m_lock held. exchange() returns the old value, so when several threads arrive
// together only the one that found false emits.
void CwDecodeJob::notify()
{
    // One waiting signal at a time: the GUI thread takes everything at once.
    if (!m_notified.exchange(true))
        emit ready();
}

void CwDecodeJob::keepSpectrum(std::deque<cw::SpectrumLine> &lines, const cw::SpectrumLine &line)
{
    lines.push_back(line);
    if (lines.size() > SpectrumKept)
        lines.pop_front();
}

// What the pipeline hands on, in the recordings' order, goes into the batch.
cw::InputReports CwDecodeJob::reports()
{
    cw::InputReports reports;
    reports.text = [this](std::size_t recording, const cw::TextCharacter &c) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_batch.text.push_back(HeardIn{int(recording), c});
    };
    reports.frame = [this](std::size_t recording, const cw::Frame &f) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_batch.frames.push_back(FoundIn{int(recording), f});
        }
        notify();
    };
    if (decoderLog().isDebugEnabled())
        reports.diagnostic = [this](std::size_t recording, const std::string &line) {
            qCDebug(decoderLog).noquote() << QFile::decodeName(m_paths[recording].c_str()) << line.c_str();
        };
    reports.status = [this](std::size_t, const cw::Status &s) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_batch.status = s;
    };
    reports.spectrum = [this](std::size_t, const cw::SpectrumLine &line) {
        const std::lock_guard<std::mutex> hold(m_lock);
        keepSpectrum(m_batch.spectrum, line);
    };
    reports.progress = [this](std::size_t recording, double done, double total) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_batch.recording = int(recording);
            m_batch.done = done;
            m_batch.total = total;
        }
        notify();
    };
    reports.ended = [this](std::size_t recording, const cw::InputEnd &end) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (end.refound)
                m_batch.refound.emplace_back(int(recording), end.frames);
            const cw::InputOutcome &outcome = end.outcome;
            if (!outcome.error.empty())
                m_failures.push_back(
                    Failure{QFile::decodeName(m_paths[recording].c_str()), QString::fromStdString(outcome.error)});
            // Cancelled before it began: never decoded.
            m_cancelled = m_cancelled || outcome.cancelled;
            if (recording + 1 < m_paths.size()) {
                // The next one is told now.
                m_batch.recording = int(recording) + 1;
                m_batch.done = m_batch.total = 0;
            } else if (end.begun && outcome.error.empty() && !outcome.cancelled) {
                m_batch.done = m_batch.total = outcome.seconds;
            }
        }
        notify();
    };
    return reports;
}

// One recording's decode, on one of the pipeline's threads. The module
// throws nothing.
cw::InputOutcome CwDecodeJob::decode(std::size_t, const std::string &path, const cw::Events &events,
    const std::function<bool(double, double)> &progress, std::optional<double> heldWpm)
{
    std::function<void(CwEngine &)> steer;
    if (heldWpm) {
        // Found again for its pass: at that speed, the tone where the user holds it.
        std::optional<double> tone;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            tone = m_toneHold;
        }
        steer = [tone, wpm = *heldWpm](CwEngine &engine) {
            if (tone)
                engine.setTone(tone);
            engine.setSpeed(wpm);
        };
    } else {
        // The user's held tone and speed from the first block; the commands
        // given while this recording decodes, as they come.
        std::size_t applied = 0;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            applied = m_commands.size();
        }
        steer = [this, fresh = true, applied](CwEngine &engine) mutable {
            std::vector<std::function<void(CwEngine &)>> commands;
            std::optional<double> tone, speed;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                commands.assign(m_commands.begin() + long(applied), m_commands.end());
                applied = m_commands.size();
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
    }
    return outcomeOf(m_module.decodeFile(path, events, progress, steer));
}

// A slot of a recording's pass, decoded again with its tone (where the user
// holds none) and speed held, and a frame expected there.
cw::InputOutcome CwDecodeJob::decodeStretch(std::size_t, const std::string &path, const cw::Events &events,
    const std::function<bool(double, double)> &progress, const cw::SlotSearch &search)
{
    std::optional<double> tone;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        tone = m_toneHold;
    }
    const auto steer = [tone = tone.value_or(search.toneHz), &search, fresh = true](CwEngine &engine) mutable {
        if (!std::exchange(fresh, false))
            return;
        engine.setTone(tone);
        engine.setSpeed(search.wpm);
        engine.expectFrame(true);
    };
    return outcomeOf(m_module.decodeFileStretch(path, events, search.from, search.to, progress, steer));
}

// A speed the user holds is the speed; none is looked for.
bool CwDecodeJob::findsPassFrames(std::size_t) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_findPass && !m_speedHold;
}

} // namespace quenlar
