/*
 * Decodes a list of recordings on a worker thread and its helpers, and hands what they report to
 * the GUI thread in the order of the list. start() launches run(), where each worker claims an
 * index from m_next and passes it to decode(). The decoder's callbacks write through reportsOf()
 * into m_batch or the recording's own waiting slot, and moveOn() joins the next slot to the batch
 * once the recording before it has ended. m_lock guards the batch, the slots, the commands and the
 * held settings. notify() asks the receiver to call take().
 */
#include "CwDecodeJob.h"

#include "Pass.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <thread>

namespace quenlar {

CwDecodeJob::CwDecodeJob(DecoderModule &module, const QStringList &paths, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    for (const QString &path : paths)
        m_paths.push_back(QFile::encodeName(path).toStdString());
    // One slot for each path, sized before any thread exists and never resized, so workers can
    // index it while others run.
    m_waiting.resize(m_paths.size());
}

CwDecodeJob::~CwDecodeJob()
{
    // m_thread is null if start() was never called. The thread uses this object's members, so it
    // has to end before they go; the wait lasts until the decodes see m_cancel.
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
    std::vector<Failure> failures;
    for (const Waiting &w : m_waiting)
        if (w.failure)
            failures.push_back(*w.failure);
    return failures;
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

// The reference holds only while the lock does: moveOn() on another thread can change m_told and
// with it where the reports belong.
CwDecodeJob::Batch &CwDecodeJob::reportsOf(int recording)
{
    return recording == m_told ? m_batch : m_waiting[size_t(recording)].reports;
}

void CwDecodeJob::moveOn()
{
    // With recordings 0, 1 and 2, where 1 and 2 end first, both wait. When 0 ends, m_told goes to
    // 1 and its reports are joined; slot 1 has ended too, so 2 follows. The loop stops there, as 3
    // is past the last slot.
    while (m_told + 1 < int(m_waiting.size()) && m_waiting[size_t(m_told)].ended) {
        Batch next = std::move(m_waiting[size_t(++m_told)].reports);
        m_batch.text.insert(m_batch.text.end(), next.text.begin(), next.text.end());
        m_batch.frames.insert(m_batch.frames.end(), next.frames.begin(), next.frames.end());
        m_batch.refound.insert(m_batch.refound.end(), next.refound.begin(), next.refound.end());
        for (const cw::SpectrumLine &line : next.spectrum)
            keepSpectrum(m_batch.spectrum, line);
        if (next.status)
            m_batch.status = next.status;
        // Progress is replaced, not added up: it belongs to the one recording now being told.
        m_batch.recording = m_told;
        m_batch.done = next.done;
        m_batch.total = next.total;
    }
}

// On the job's thread and its helpers, one for each core beyond the first.
void CwDecodeJob::run()
{
    // The atomic increment gives each index to one worker only. Cancelling is checked before
    // claiming, so no new recording begins after it.
    const auto work = [this] {
        for (int recording; !m_cancel && (recording = m_next++) < int(m_paths.size());)
            decode(recording);
    };
    // This thread works as well, hence the minus one: 8 cores and 3 paths give 2 helpers, a single
    // path gives none.
    const int helpers = std::min(std::max(1, QThread::idealThreadCount()), int(m_paths.size())) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    // Cancelled before some recordings began: those were never decoded.
    // What the others found is told all the same, in order.
    const std::lock_guard<std::mutex> hold(m_lock);
    // After the joins, a slot not ended was never claimed. Marking it lets moveOn() run through to
    // the last recording. No notify() follows: whoever receives finished() takes the rest, as
    // FrameHub::decodeFinished() does.
    for (Waiting &w : m_waiting) {
        if (!w.ended)
            m_cancelled = true;
        w.ended = true;
    }
    moveOn();
}

// One recording, on one of the job's threads. The module throws nothing;
// the events here neither.
void CwDecodeJob::decode(int recording)
{
    cw::Events events;
    events.text = [this, recording](const cw::TextCharacter &c) {
        const std::lock_guard<std::mutex> hold(m_lock);
        reportsOf(recording).text.push_back(HeardIn{recording, c});
    };
    // A second copy, since take() may already have carried off the frames in the batch when the
    // pass search needs them all.
    std::vector<cw::Frame> heard; // this thread's own
    events.frame = [this, recording, &heard](const cw::Frame &f) {
        heard.push_back(f);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            reportsOf(recording).frames.push_back(FoundIn{recording, f});
        }
        notify();
    };
    events.status = [this, recording](const cw::Status &s) {
        const std::lock_guard<std::mutex> hold(m_lock);
        reportsOf(recording).status = s;
    };
    events.spectrum = [this, recording](const cw::SpectrumLine &line) {
        const std::lock_guard<std::mutex> hold(m_lock);
        keepSpectrum(reportsOf(recording).spectrum, line);
    };
    const auto progress = [this, recording](double done, double total) {
        bool told = false;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            Batch &reports = reportsOf(recording);
            reports.done = done;
            reports.total = total;
            // Read under the lock and used after it. Progress of a recording still waiting its
            // turn does not wake the GUI thread.
            told = recording == m_told;
        }
        if (told)
            notify();
        return !m_cancel;
    };
    // The user's held tone and speed from the first block; the commands
    // given while this recording decodes, as they come.
    bool fresh = true;
    std::size_t applied = 0;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Commands given before this recording began are skipped; lasting settings reach it
        // through the holds. With 3 given already, the first to run here is the one at index 3.
        applied = m_commands.size();
    }
    const auto steer = [this, &fresh, &applied](CwEngine &engine) {
        std::vector<std::function<void(CwEngine &)>> commands;
        std::optional<double> tone, speed;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            // Copied under the lock but run after it is released, so a slow command does not hold
            // up the other threads' reports.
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
    const CwFileResult result = m_module.decodeFile(m_paths[size_t(recording)], events, progress, steer);
    std::optional<std::vector<cw::Frame>> refound;
    bool searchCancelled = false;
    bool speedHeld = false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        speedHeld = m_speedHold.has_value();
    }
    // A speed the user holds is the speed; none is looked for.
    if (m_findPass && !speedHeld && result.error.empty() && !result.cancelled) {
        std::vector<cw::Frame> found =
            cw::findPassFrames(heard, [this, recording](double wpm) { return decodeAtSpeed(recording, wpm); });
        // Only times and text count as a difference. Where they all match, no refound entry is
        // sent and the receiver keeps the frames it has.
        const auto same = [](const cw::Frame &a, const cw::Frame &b) {
            return a.startTime == b.startTime && a.endTime == b.endTime && a.text() == b.text();
        };
        // Cancelled while searching: the frames heard stay.
        searchCancelled = m_cancel;
        if (!searchCancelled && !std::equal(found.begin(), found.end(), heard.begin(), heard.end(), same))
            refound = std::move(found);
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The new frames, the failure and the final progress go in before `ended` is set and
        // moveOn() runs, while reportsOf() still points to this recording's place.
        if (refound)
            reportsOf(recording).refound.emplace_back(recording, std::move(*refound));
        Waiting &mine = m_waiting[size_t(recording)];
        if (!result.error.empty())
            mine.failure =
                Failure{QFile::decodeName(m_paths[size_t(recording)].c_str()), QString::fromStdString(result.error)};
        m_cancelled = m_cancelled || result.cancelled || searchCancelled;
        if (result.error.empty() && !result.cancelled) {
            Batch &reports = reportsOf(recording);
            reports.done = reports.total = result.seconds;
        }
        mine.ended = true;
        moveOn();
    }
    notify();
}

// The whole recording decoded again with the speed held at `wpm` and the
// tone where the user holds it; none where that fails or is cancelled.
std::vector<cw::Frame> CwDecodeJob::decodeAtSpeed(int recording, double wpm)
{
    // Runs inside decode()'s search, so the lock is taken just to copy the tone. The user's later
    // commands are not passed on here.
    std::optional<double> tone;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        tone = m_toneHold;
    }
    std::vector<cw::Frame> frames;
    const cw::Events events{[](const cw::TextCharacter &) {}, [&frames](const cw::Frame &f) { frames.push_back(f); },
        [](const cw::Status &) {}, [](const cw::SpectrumLine &) {}, nullptr, nullptr};
    const CwFileResult result = m_module.decodeFile(
        m_paths[size_t(recording)], events, [this](double, double) { return !m_cancel; },
        [tone, wpm](CwEngine &engine) {
            if (tone)
                engine.setTone(tone);
            engine.setSpeed(wpm);
        });
    // Frames from a decode cut short are dropped, not returned in part.
    if (!result.error.empty() || result.cancelled)
        return {};
    return frames;
}

} // namespace quenlar
