/*
 * Reads a recording whole into memory as 16-bit PCM and plays it by giving an audio output a
 * read-only device to pull from. A successful open() leaves the samples and the output ready,
 * play() builds a new source at the current frame, and stop() or finish() drops that source and
 * records where playback stands. The mode decides whether a playback call acts or is ignored. The
 * output reads the source and the source reads the sample array, so they must be taken down in
 * that order.
 */
#include "WaveAudio.h"

#include "Platform.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace quenlar {

namespace {

// Silence played after the last sample so that the output's buffer, which
// is handed over before it sounds, empties while the recording is heard out;
// longer than that buffer (the sound module's).
constexpr int TailMs = 500;
// A file larger than this as 16-bit PCM is refused rather than read whole.
constexpr qint64 MaxSampleBytes = qint64(1) << 30;

// Reads the samples from a start offset, then a tail of silence, then ends.
class PcmSource : public QIODevice {
public:
    PcmSource(const QByteArray &samples, qint64 startByte, qint64 tailBytes)
        : m_samples(samples)
        , m_pos(startByte)
        , m_end(samples.size() + tailBytes)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_end; }
    bool atEnd() const override { return m_pos >= m_end; }
    // QIODevice may already hold bytes in its own buffer, so those are added to what is left here.
    qint64 bytesAvailable() const override { return m_end - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_end - m_pos);
        if (count <= 0)
            return 0;
        // With 1000 sample bytes, a position of 900 and a count of 300, 100 bytes are copied and
        // 200 are zeros. Inside the tail the difference is negative and the clamp makes it 0.
        const qint64 fromSamples = std::clamp<qint64>(m_samples.size() - m_pos, 0, count);
        if (fromSamples > 0)
            std::memcpy(data, m_samples.constData() + m_pos, size_t(fromSamples));
        std::memset(data + fromSamples, 0, size_t(count - fromSamples));
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // A reference, so the array must outlive this source and stay unchanged while it plays.
    const QByteArray &m_samples;
    qint64 m_pos;
    qint64 m_end;
};

} // namespace

WaveAudio::WaveAudio(QObject *parent)
    : QObject(parent)
{
}

WaveAudio::~WaveAudio()
{
    close();
}

QString WaveAudio::open(const QString &fileName)
{
    // A failed open therefore ends in NotOpen and does not bring the earlier recording back.
    close();

    const auto cannotOpen = [&](const QString &why) {
        return QStringLiteral("Cannot open the recording \"%1\". %2").arg(fileName, why);
    };
    QString whyNot;
    SoundModule *module = soundModule(&whyNot);
    if (!module)
        return cannotOpen(whyNot);
    PcmRecording recording = module->readPcm16(fileName, MaxSampleBytes);
    if (!recording.error.isEmpty())
        return cannotOpen(recording.error);
    const PcmFormat format = recording.format;

    auto output = platform().audioOutput();
    if (!output)
        return QStringLiteral("No audio output device is available, so the recording cannot be played.");
    const QString why = output->open(format);
    if (!why.isEmpty())
        return why;

    // Members are filled only after the output has accepted the format, so the early returns above
    // leave the closed state intact.
    m_samples = std::move(recording.samples);
    m_format = format;
    m_output = std::move(output);
    // Queued: the output reports the end from inside its own event handling.
    m_output->drained = [this] { QMetaObject::invokeMethod(this, &WaveAudio::finish, Qt::QueuedConnection); };
    m_position = 0;
    setMode(Mode::Stopped);
    return {};
}

void WaveAudio::close()
{
    if (m_output)
        m_output->stop();
    m_output.reset();
    m_source.reset();
    m_samples.clear();
    m_position = 0;
    setMode(Mode::NotOpen);
}

QString WaveAudio::play()
{
    switch (m_mode) {
    case Mode::NotOpen:
    case Mode::Playing:
        return {};
    case Mode::Paused:
        m_output->resume();
        setMode(Mode::Playing);
        return {};
    case Mode::Stopped:
        break;
    }
    if (m_position >= lengthFrames())
        m_position = 0;
    const int frameBytes = m_format.bytesPerFrame();
    // Whole frames times bytes per frame keeps the channels aligned. The tail's 500 ms is passed
    // as 500,000 microseconds.
    m_source =
        std::make_unique<PcmSource>(m_samples, m_position * frameBytes, m_format.bytesForDuration(TailMs * 1000));
    m_startFrame = m_position;
    const QString why = m_output->start(m_source.get());
    if (!why.isEmpty()) {
        // The mode is still Stopped and the position unchanged, so play() can be tried again.
        m_source.reset();
        return why;
    }
    setMode(Mode::Playing);
    return {};
}

void WaveAudio::pause()
{
    if (m_mode != Mode::Playing)
        return;
    m_output->suspend();
    setMode(Mode::Paused);
}

void WaveAudio::stop()
{
    if (m_mode != Mode::Playing && m_mode != Mode::Paused)
        return;
    // Taken before the output is stopped, because playedFrames() asks the output how far it has
    // come.
    m_position = playedFrames();
    m_output->stop();
    m_source.reset();
    setMode(Mode::Stopped);
}

void WaveAudio::finish()
{
    // The call was queued, so stop() or close() may have run in the meantime.
    if (m_mode != Mode::Playing)
        return;
    m_output->stop();
    m_source.reset();
    m_position = lengthFrames();
    setMode(Mode::Stopped);
}

void WaveAudio::next()
{
    if (m_mode == Mode::Stopped)
        m_position = lengthFrames();
}

void WaveAudio::previous()
{
    if (m_mode == Mode::Stopped)
        m_position = 0;
}

qint64 WaveAudio::lengthFrames() const
{
    const int frameBytes = m_format.bytesPerFrame();
    // A format without a frame size gives length 0 instead of a division by zero.
    return frameBytes > 0 ? m_samples.size() / frameBytes : 0;
}

qint64 WaveAudio::playedFrames() const
{
    // 1,500,000 microseconds at 8000 Hz make 12,000 frames. The silent tail is processed too, so
    // the sum is capped at the recording's length.
    const qint64 played = m_output->processedUSecs() * m_format.sampleRate / 1000000;
    return std::min(m_startFrame + played, lengthFrames());
}

qint64 WaveAudio::positionFrames() const
{
    if (m_mode == Mode::Playing || m_mode == Mode::Paused)
        return playedFrames();
    return m_position;
}

void WaveAudio::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    // Stored before the signal, so a slot that asks for the mode sees the new one.
    m_mode = mode;
    emit modeChanged(mode);
}

} // namespace quenlar
