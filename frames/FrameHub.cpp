#include "FrameHub.h"

#include "AudioInput.h"
#include "CwDecodeJob.h"
#include "TelemetryFile.h"

#include <QFileInfo>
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
    m_job.reset(); // cancels an earlier decode and waits for it
    m_decoding = false;
    m_recordingPath = QFileInfo(path).absoluteFilePath();
    m_recordingName = QFileInfo(path).fileName();
    emit started(m_recordingName);
    startFrames(m_recordingName);
    m_job = std::make_unique<CwDecodeJob>(module, path);
    connect(m_job.get(), &CwDecodeJob::ready, this, &FrameHub::takeBatch, Qt::QueuedConnection);
    connect(m_job.get(), &CwDecodeJob::finished, this, &FrameHub::decodeFinished, Qt::QueuedConnection);
    // Settings the user holds apply from the recording's start.
    applyHolds([this](std::function<void(CwEngine &)> command) { m_job->steer(std::move(command)); });
    m_decoding = true;
    m_job->start();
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
    for (const cw::TextCharacter &c : batch.text)
        emit textHeard(c);
    std::vector<FoundFrame> found;
    for (const cw::Frame &frame : batch.frames) {
        found.push_back(FoundFrame{frame, m_recordingName, m_recordingPath, {}, true});
        emit frameFound(found.back());
    }
    addFrames(found);
    emit progressed(batch.done, batch.total);
}

void FrameHub::decodeFinished()
{
    if (!m_job)
        return;
    takeBatch();
    m_decoding = false;
    emit decodeEnded(m_job->error(), m_job->cancelled());
}

void FrameHub::listen(DecoderModule &module, std::unique_ptr<AudioInput> input, std::function<QDateTime()> clock)
{
    // What was decoded before makes way, as for a new recording.
    stopListening();
    m_job.reset();
    m_decoding = false;
    m_recordingPath.clear();
    m_recordingName = LiveName;
    emit started(LiveName);
    startFrames(LiveName);

    m_clock = std::move(clock);
    // The input delivers on this thread, and the engine reports inside
    // process(): everything it hears is told as it comes.
    cw::Events events;
    events.text = [this](const cw::TextCharacter &c) { emit textHeard(c); };
    events.frame = [this](const cw::Frame &f) {
        const FoundFrame found{f, LiveName, QString(), m_clock ? m_clock() : QDateTime::currentDateTime(), true};
        emit frameFound(found);
        addFrames({found});
    };
    events.status = [this](const cw::Status &status) { emit statusChanged(status); };
    events.spectrum = [this](const cw::SpectrumLine &line) { emit spectrumLine(line); };
    m_liveEngine = module.makeEngine(input->sampleRate(), input->channels(), events);
    input->samples = [this](const float *samples, std::size_t count) {
        try {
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
    applyHolds([this](std::function<void(CwEngine &)> command) { command(*m_liveEngine); });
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
    if (m_input) {
        m_input->stop();
        m_input.reset();
    }
    if (m_liveEngine) {
        // What the input still held is decoded; a frame it cut is partial.
        m_liveEngine->finish();
        m_liveEngine.reset();
    }
    emit listeningStopped(failure);
}

QString FrameHub::listeningTo() const
{
    return m_input ? m_input->description() : QString();
}

void FrameHub::steer(const std::function<void(CwEngine &)> &command)
{
    if (m_liveEngine)
        command(*m_liveEngine);
    else if (m_job && m_job->running())
        m_job->steer(command);
}

void FrameHub::applyHolds(const std::function<void(std::function<void(CwEngine &)>)> &to)
{
    if (m_toneHold)
        to([hz = m_toneHold](CwEngine &engine) { engine.setTone(hz); });
    if (m_speedHold)
        to([wpm = m_speedHold](CwEngine &engine) { engine.setSpeed(wpm); });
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
