#include "FrameHub.h"

#include "AudioInput.h"
#include "CwDecodeJob.h"
#include "DecoderLog.h"
#include "FrameRecord.h"
#include "Pass.h"
#include "Pipeline.h"
#include "RecordingName.h"
#include "TelemetryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <exception>

namespace quenlar {

// What a live session is called where a recording has its file name.
static const QString LiveName = QStringLiteral("CW Decoder");

FrameHub &FrameHub::instance()
{
    static FrameHub hub;
    return hub;
}

FrameHub::FrameHub() = default;
FrameHub::~FrameHub() = default;

void FrameHub::takeFile(const QByteArray &bytes, const QString &path)
{
    m_isFile = true;
    m_bytes = bytes;
    m_path = path;
    m_name = telemetry::fileNameWithoutFolder(path);
    m_frames.clear();
    emit replaced();
}

void FrameHub::startFrames(const QString &what, std::vector<FoundFrame> frames)
{
    m_isFile = false;
    m_bytes.clear();
    m_path.clear();
    m_name = what;
    m_frames = std::move(frames);
    emit replaced();
}

void FrameHub::addFrames(const std::vector<FoundFrame> &found)
{
    if (found.empty())
        return;
    m_frames.insert(m_frames.end(), found.begin(), found.end());
    emit framesAdded();
}

void FrameHub::decodeRecording(DecoderModule &module, const QString &path)
{
    decodeRecordings(module, QStringList{path});
}

void FrameHub::decodeRecordings(DecoderModule &module, QStringList paths)
{
    if (paths.isEmpty())
        return;
    m_job.reset(); // cancels an earlier decode and waits for it
    m_decoding = false;
    m_recordings.clear();
    for (const QString &path : paths) {
        const QFileInfo file(path);
        const std::optional<long long> start =
            cw::recordingStartFromName(QFile::encodeName(file.fileName()).toStdString());
        m_recordings.push_back(Recording{
            file.absoluteFilePath(), file.fileName(), start ? std::optional<qint64>(qint64(*start)) : std::nullopt});
    }
    // Timed recordings in time order, then the others by name: the frames
    // arrive in the order they were sent.
    std::stable_sort(m_recordings.begin(), m_recordings.end(),
        [](const Recording &a, const Recording &b) { return a.name < b.name; });
    std::stable_sort(m_recordings.begin(), m_recordings.end(), [](const Recording &a, const Recording &b) {
        return a.start.has_value() && (!b.start.has_value() || *a.start < *b.start);
    });
    m_recordingIndex = 0;
    const QString name =
        m_recordings.size() == 1 ? m_recordings.front().name : QStringLiteral("%1 recordings").arg(m_recordings.size());
    emit started(name);
    startFrames(name);
    paths.clear();
    for (const Recording &recording : m_recordings)
        paths << recording.path;
    m_job = std::make_unique<CwDecodeJob>(module, paths);
    connect(m_job.get(), &CwDecodeJob::ready, this, &FrameHub::takeBatch, Qt::QueuedConnection);
    connect(m_job.get(), &CwDecodeJob::finished, this, &FrameHub::decodeFinished, Qt::QueuedConnection);
    // Settings the user holds apply from each recording's start.
    m_job->hold(m_toneHold, m_speedHold);
    m_job->setFindPass(m_readPass);
    m_decoding = true;
    emit recordingStarted(m_recordings.front().name, 0, recordingCount());
    m_job->start();
}

QString FrameHub::recordingPath() const
{
    return m_recordingIndex < recordingCount() ? m_recordings[size_t(m_recordingIndex)].path : QString();
}

void FrameHub::cancelDecode()
{
    if (m_job)
        m_job->cancel();
}

void FrameHub::takeBatch()
{
    if (!m_job)
        return;
    CwDecodeJob::Batch batch = m_job->take();
    if (batch.status)
        emit statusChanged(*batch.status);
    for (const cw::SpectrumLine &line : batch.spectrum)
        emit spectrumLine(line);
    // Recording by recording, each begun before what was heard in it.
    const auto begin = [this](int recording) {
        if (recording == m_recordingIndex || recording >= recordingCount())
            return;
        m_recordingIndex = recording;
        emit recordingStarted(m_recordings[size_t(recording)].name, recording, recordingCount());
    };
    std::vector<FoundFrame> found;
    std::size_t t = 0;
    std::size_t f = 0;
    while (t < batch.text.size() || f < batch.frames.size()) {
        const int recording = std::min(t < batch.text.size() ? batch.text[t].recording : INT_MAX,
            f < batch.frames.size() ? batch.frames[f].recording : INT_MAX);
        begin(recording);
        for (; t < batch.text.size() && batch.text[t].recording == recording; ++t)
            emit textHeard(batch.text[t].character);
        for (; f < batch.frames.size() && batch.frames[f].recording == recording; ++f) {
            found.push_back(foundIn(recording, batch.frames[f].frame));
            emit frameFound(found.back());
        }
    }
    addFrames(found);
    for (const auto &[recording, frames] : batch.refound)
        takeRefound(recording, frames);
    begin(batch.recording);
    emit progressed(batch.done, batch.total);
}

FoundFrame FrameHub::foundIn(int recording, const cw::Frame &frame) const
{
    const Recording &from = m_recordings.at(size_t(recording));
    // A recording whose name gives its start: the frame's clock time.
    const QDateTime heardAt =
        from.start ? QDateTime::fromMSecsSinceEpoch(cw::frameClock(frame, *from.start)) : QDateTime();
    return FoundFrame{frame, from.name, from.path, heardAt, true};
}

int FrameHub::recordingOf(const FoundFrame &found) const
{
    for (std::size_t r = 0; r < m_recordings.size(); ++r)
        if (m_recordings[r].path == found.sourcePath)
            return int(r);
    return -1;
}

// The recording's frames go where its frames were, or, where it gave none,
// before those of the recordings after it (told in the same batch).
void FrameHub::takeRefound(int recording, const std::vector<cw::Frame> &frames)
{
    const auto at = std::find_if(
        m_frames.begin(), m_frames.end(), [&](const FoundFrame &f) { return recordingOf(f) >= recording; });
    std::vector<FoundFrame> found;
    for (const cw::Frame &frame : frames)
        found.push_back(foundIn(recording, frame));
    const auto after = m_frames.insert(at, found.begin(), found.end()) + std::ptrdiff_t(found.size());
    m_frames.erase(
        std::remove_if(after, m_frames.end(), [&](const FoundFrame &f) { return recordingOf(f) == recording; }),
        m_frames.end());
    emit framesRefound(m_recordings.at(size_t(recording)).path, cw::keyedSpeed(frames));
    emit replaced();
}

void FrameHub::setReadPassTogether(bool on)
{
    m_readPass = on;
    if (m_job)
        m_job->setFindPass(on);
}

void FrameHub::decodeFinished()
{
    if (!m_job)
        return;
    takeBatch();
    m_decoding = false;
    // What a cancelled or failed decode found is still a pass.
    if (m_readPass)
        readFramesAsPass();
    QStringList errors;
    const std::vector<CwDecodeJob::Failure> failures = m_job->failures();
    for (const CwDecodeJob::Failure &failure : failures)
        errors << (recordingCount() == 1 ? failure.error
                                         : QStringLiteral("\"%1\": %2.").arg(failure.path, failure.error));
    emit decodeEnded(errors.join(QLatin1Char('\n')), m_job->cancelled());
}

void FrameHub::readFramesAsPass()
{
    if (m_frames.empty())
        return;
    // Each recording is an input of the pass, as quenlar-decode --combine
    // reads its files: those whose names give their start on one clock time
    // line, each other one on its own. A live session is one input.
    const std::size_t inputs = std::max<std::size_t>(1, m_recordings.size());
    std::vector<std::vector<cw::Frame>> frames(inputs);
    std::vector<std::optional<long long>> starts(inputs);
    for (std::size_t r = 0; r < m_recordings.size(); ++r)
        if (m_recordings[r].start)
            starts[r] = *m_recordings[r].start;
    std::vector<std::size_t> inputOf;
    for (const FoundFrame &found : m_frames) {
        inputOf.push_back(std::size_t(std::max(0, recordingOf(found))));
        frames[inputOf.back()].push_back(found.frame);
    }
    cw::readInputsAsPasses(frames, starts);
    std::vector<std::size_t> next(inputs, 0);
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i].frame = frames[inputOf[i]][next[inputOf[i]]++];
    emit passRead();
    emit replaced();
}

void FrameHub::listen(DecoderModule &module, std::unique_ptr<AudioInput> input, std::function<QDateTime()> clock)
{
    // What was decoded before makes way, as for a new recording.
    stopListening();
    m_job.reset();
    m_decoding = false;
    m_recordings.clear();
    m_recordingIndex = 0;
    m_provisionalHeard.clear();
    emit started(LiveName);
    startFrames(LiveName);

    // When a live frame is heard: the platform's clock, which tests set.
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
    // The input delivers on this thread, and the engine reports inside
    // process(): everything it hears is told as it comes.
    cw::Events events;
    events.text = [this](const cw::TextCharacter &c) { emit textHeard(c); };
    events.frame = [this](const cw::Frame &f) {
        // A frame shown before keeps the time it was first shown with: nearer
        // when it was heard, and its row's time does not move.
        const auto shown = m_provisionalHeard.find(f.provisionalId);
        const QDateTime heard = shown != m_provisionalHeard.end() ? shown->second : m_clock();
        if (shown != m_provisionalHeard.end())
            m_provisionalHeard.erase(shown);
        const FoundFrame found{f, LiveName, QString(), heard, true};
        emit frameFound(found);
        addFrames({found});
    };
    events.status = [this](const cw::Status &status) { emit statusChanged(status); };
    events.spectrum = [this](const cw::SpectrumLine &line) { emit spectrumLine(line); };
    if (decoderLog().isDebugEnabled())
        events.diagnostic = [](const std::string &line) { qCDebug(decoderLog).noquote() << LiveName << line.c_str(); };
    events.provisional = [this](const cw::Frame &f) {
        const auto at = m_provisionalHeard.try_emplace(f.provisionalId, m_clock()).first;
        FoundFrame found{f, LiveName, QString(), at->second, true};
        found.provisional = true;
        emit provisionalFrame(found);
    };
    events.withdrawn = [this](long long id) {
        m_provisionalHeard.erase(id);
        emit provisionalWithdrawn(qint64(id));
    };
    m_liveEngine = module.makeEngine(input->sampleRate(), input->channels(), events);
    m_quiet.emplace(input->sampleRate());
    m_inputChannels = std::max(1, input->channels());
    m_steady.start();
    if (!m_quietTimer) {
        m_quietTimer = new QTimer(this);
        m_quietTimer->setInterval(250);
        connect(m_quietTimer, &QTimer::timeout, this, &FrameHub::giveSilence);
    }
    m_quietTimer->start();
    input->samples = [this](const float *samples, std::size_t count) {
        try {
            m_quiet->delivered(double(m_steady.nsecsElapsed()) * 1e-9);
            m_liveEngine->process(samples, count);
        } catch (const std::exception &e) {
            // The input may not go from inside its own delivery: it stops
            // now and goes once the delivery has returned.
            m_input->stop();
            QMetaObject::invokeMethod(
                this, [this, message = QString::fromLocal8Bit(e.what())] { inputFailed(message); },
                Qt::QueuedConnection);
        }
    };
    input->failed = [this](const QString &message) { inputFailed(message); };
    m_input = std::move(input);
    if (m_toneHold)
        m_liveEngine->setTone(m_toneHold);
    if (m_speedHold)
        m_liveEngine->setSpeed(m_speedHold);
}

void FrameHub::giveSilence()
{
    if (!m_liveEngine || !m_quiet)
        return;
    try {
        cw::giveSilence(*m_quiet, double(m_steady.nsecsElapsed()) * 1e-9, m_inputChannels,
            [this](const float *samples, std::size_t frames) {
                if (m_liveEngine)
                    m_liveEngine->process(samples, frames);
            });
    } catch (const std::exception &e) {
        endListening(QString::fromLocal8Bit(e.what()));
    }
}

void FrameHub::inputFailed(const QString &message)
{
    endListening(message);
}

void FrameHub::stopListening()
{
    endListening(QString());
}

void FrameHub::endListening(const QString &failure)
{
    if (!m_input && !m_liveEngine)
        return;
    if (m_quietTimer)
        m_quietTimer->stop();
    m_quiet.reset();
    if (m_input) {
        m_input->stop();
        m_input.reset();
    }
    if (m_liveEngine) {
        // What the input still held is decoded; a frame it cut is partial.
        m_liveEngine->finish();
        m_liveEngine.reset();
    }
    // A live session's frames are read as one pass once it ends: read again
    // as each frame came, a frame's reading could change more than once, and
    // the log would keep each.
    if (m_readPass)
        readFramesAsPass();
    emit listeningStopped(failure);
}

QString FrameHub::listeningTo() const
{
    return m_input ? m_input->description() : QString();
}

void FrameHub::steer(const std::function<void(CwEngine &)> &command)
{
    if (m_liveEngine) {
        command(*m_liveEngine);
    } else if (m_job && m_job->running()) {
        m_job->steer(command);
        m_job->hold(m_toneHold, m_speedHold); // for the recordings to come
    }
}

void FrameHub::holdTone(std::optional<double> hz)
{
    m_toneHold = hz;
    steer([hz](CwEngine &engine) { engine.setTone(hz); });
}

void FrameHub::holdSpeed(std::optional<double> wpm)
{
    m_speedHold = wpm;
    steer([wpm](CwEngine &engine) { engine.setSpeed(wpm); });
}

void FrameHub::followToneNear(double hz)
{
    m_toneHold.reset();
    steer([hz](CwEngine &engine) { engine.followToneNear(hz); });
}

void FrameHub::takeTextFrames(const std::vector<cw::Frame> &frames, int panelFrame, const QString &source)
{
    if (frames.empty())
        return;
    // Every frame of the text, the one for the panel too, for the Frames window.
    std::vector<FoundFrame> all;
    std::vector<cw::Frame> others;
    for (int i = 0; i < int(frames.size()); ++i) {
        all.push_back(FoundFrame{frames[size_t(i)], source, QString(), {}, false});
        if (i != panelFrame)
            others.push_back(frames[size_t(i)]);
    }
    startFrames(source, std::move(all));
    if (!others.empty())
        emit textFrames(others, source);
}

void FrameHub::toPanel(const PanelRequest &request) const
{
    if (m_panelTaker)
        m_panelTaker(request);
}

void FrameHub::reset()
{
    stopListening();
    m_job.reset();
    m_decoding = false;
    m_toneHold.reset();
    m_speedHold.reset();
    startFrames({});
}

} // namespace quenlar
