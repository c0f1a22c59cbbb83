// The sound module: Qt Multimedia's audio output and libsndfile's reader,
// loaded by the program the first time it needs sound.
#include "SoundModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>

#include <sndfile.h>

namespace quenlar {
namespace {

// The output's buffer. Pause and stop are heard at once whatever its size
// (the stream is corked or dropped), but the silent tail must outlast it.
// Much shorter buffers starve Qt's PulseAudio sink, which then stalls.
constexpr int BufferMs = 250;

QString noDevice()
{
    return QStringLiteral("No audio output device is available, so the recording cannot be played.");
}

QAudioFormat qtFormat(const PcmFormat &format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(QAudioFormat::Int16);
    return qt;
}

class Sink : public AudioOutput {
public:
    QString open(const PcmFormat &pcm) override
    {
        const QAudioFormat format = qtFormat(pcm);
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
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, &m_watch, [this] { checkEnd(); });
        m_watch.setInterval(50);
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] { checkEnd(); });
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
            if (drained)
                drained();
        }
    }

    QAudioFormat m_format;
    QTimer m_watch; // before the sink: the sink's connection to it must die first
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_source = nullptr;
};

class Module : public SoundModule {
public:
    PcmRecording readPcm16(const QString &fileName, qint64 maxBytes) override
    {
        PcmRecording result;
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
        if (!file) {
            result.error = QString::fromLocal8Bit(sf_strerror(nullptr));
            return result;
        }
        if (info.channels < 1 || info.samplerate < 1 || info.frames < 0 || info.frames > maxBytes / 2 / info.channels) {
            sf_close(file);
            result.error = QStringLiteral("The recording is too long or its format is not supported.");
            return result;
        }
        result.samples = QByteArray(qsizetype(info.frames * info.channels * 2), Qt::Uninitialized);
        const sf_count_t read = sf_readf_short(file, reinterpret_cast<short *>(result.samples.data()), info.frames);
        sf_close(file);
        result.samples.truncate(qsizetype(read * info.channels * 2));
        result.format.sampleRate = info.samplerate;
        result.format.channels = info.channels;
        return result;
    }

    std::unique_ptr<AudioOutput> makeOutput() override { return std::make_unique<Sink>(); }
};

} // namespace
} // namespace quenlar

extern "C" Q_DECL_EXPORT quenlar::SoundModule *quenlarSoundModule()
{
    static quenlar::Module module;
    return &module;
}
