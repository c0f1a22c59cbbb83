#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

namespace quenlar {

namespace {

// The output's buffer. Pause and stop are heard at once whatever its size
// (the stream is corked or dropped), but the silent tail the device plays
// after the recording must outlast it. Much shorter buffers starve Qt's
// PulseAudio sink, which then stalls.
constexpr int BufferMs = 250;

QString noDevice()
{
    return QStringLiteral("No audio output device is available, so the recording cannot be played.");
}

class SinkOutput : public AudioOutput {
public:
    QString open(const QAudioFormat &format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return noDevice();
        if (!device.isFormatSupported(format))
            return QStringLiteral("The audio output device cannot play this recording's format.");
        m_format = format;
        m_sink = std::make_unique<QAudioSink>(device, format);
        // A sound server can list a device and still refuse a stream: try one.
        QIODevice *probe = m_sink->start();
        const bool refused = !probe || m_sink->error() != QAudio::NoError;
        m_sink->stop();
        if (refused) {
            m_sink.reset();
            return noDevice();
        }
        // The end is reached when the source has handed over its last byte:
        // the silent tail is longer than the output's buffer, so the
        // recording has been heard out by then. Qt's sink does not always
        // report going idle at the end, hence the watch as well.
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, this, [this] { checkEnd(); });
        m_watch.setInterval(50);
        QObject::connect(&m_watch, &QTimer::timeout, this, [this] { checkEnd(); });
        return {};
    }

    QString start(QIODevice *source) override
    {
        m_source = source;
        // Set afresh each time: the sink keeps what the server granted last.
        m_sink->setBufferSize(m_format.bytesForDuration(BufferMs * 1000));
        m_sink->start(source);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            m_sink->stop();
            m_source = nullptr;
            return noDevice();
        }
        // The sink starts pulling when the source says it has data.
        emit source->readyRead();
        m_watch.start();
        return {};
    }

    void suspend() override { m_sink->suspend(); }
    void resume() override { m_sink->resume(); }
    void stop() override
    {
        m_watch.stop();
        if (m_sink)
            m_sink->stop();
        m_source = nullptr;
    }
    qint64 processedUSecs() const override { return m_sink ? m_sink->processedUSecs() : 0; }

private:
    void checkEnd()
    {
        if (m_source && m_source->atEnd() && m_sink->state() != QAudio::SuspendedState) {
            m_watch.stop();
            emit drained();
        }
    }

    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_source = nullptr;
    QTimer m_watch;
};

} // namespace

std::unique_ptr<AudioOutput> makeSinkOutput()
{
    return std::make_unique<SinkOutput>();
}

} // namespace quenlar
