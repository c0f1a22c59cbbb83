// The sound module: Qt Multimedia's audio output and input and libsndfile's
// reader, loaded by the program the first time it needs sound.
#include "SoundModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

#include <sndfile.h>

#include <vector>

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

// What a capture asks of the device: its own rate where the decoder takes it,
// one channel where it gives one, float or 16-bit samples where it gives
// them; anything else it offers is converted as well.
constexpr int MinInputRate = 8000;
constexpr int MaxInputRate = 96000;
// The capture is read at least this often, whatever the device's period:
// characters are to appear within about a second of being keyed.
constexpr int ReadEveryMs = 50;
constexpr int InputBufferMs = 100;
constexpr int PresenceCheckMs = 500;

QString inputName(const QAudioDevice &device)
{
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}

std::optional<QAudioFormat> captureFormat(const QAudioDevice &device)
{
    const QAudioFormat preferred = device.preferredFormat();
    int rate = preferred.sampleRate();
    if (rate < MinInputRate || rate > MaxInputRate) {
        const int lowest = std::max(MinInputRate, device.minimumSampleRate());
        const int highest = std::min(MaxInputRate, device.maximumSampleRate());
        if (lowest > highest)
            return std::nullopt;
        rate = std::clamp(48000, lowest, highest);
    }
    QList<int> channelCounts;
    if (device.minimumChannelCount() <= 1)
        channelCounts.append(1);
    if (preferred.channelCount() > 1)
        channelCounts.append(preferred.channelCount());
    for (int channels : channelCounts) {
        for (QAudioFormat::SampleFormat sample : {QAudioFormat::Float, QAudioFormat::Int16}) {
            QAudioFormat format;
            format.setSampleRate(rate);
            format.setChannelCount(channels);
            format.setSampleFormat(sample);
            if (device.isFormatSupported(format))
                return format;
        }
    }
    if (preferred.isValid() && preferred.sampleRate() >= MinInputRate && preferred.sampleRate() <= MaxInputRate)
        return preferred;
    return std::nullopt;
}

class Source : public AudioInput {
public:
    // Null, with the reason in whyNot, when the device will not capture.
    static std::unique_ptr<Source> open(const QAudioDevice &device, QString *whyNot)
    {
        const QString name = inputName(device);
        const std::optional<QAudioFormat> format = captureFormat(device);
        if (!format) {
            *whyNot = QStringLiteral("The audio input \"%1\" offers no sample rate from 8,000 to 96,000 Hz.").arg(name);
            return nullptr;
        }
        std::unique_ptr<Source> input(new Source(device, *format));
        if (!input->start()) {
            *whyNot =
                QStringLiteral("The audio input \"%1\" could not be opened. It may be in use or unplugged.").arg(name);
            return nullptr;
        }
        return input;
    }

    ~Source() override { stop(); }

    QString description() const override { return inputName(m_device); }
    int sampleRate() const override { return m_format.sampleRate(); }
    int channels() const override { return m_format.channelCount(); }

    void stop() override
    {
        if (m_stopped)
            return;
        m_stopped = true;
        m_poll.stop();
        m_present.stop();
        if (m_source) {
            QObject::disconnect(m_source.get(), nullptr, &m_context, nullptr);
            m_source->stop();
        }
        m_io = nullptr;
    }

private:
    Source(const QAudioDevice &device, const QAudioFormat &format)
        : m_device(device)
        , m_format(format)
    {
    }

    bool start()
    {
        m_source = std::make_unique<QAudioSource>(m_device, m_format);
        m_source->setBufferSize(m_format.bytesForDuration(InputBufferMs * 1000));
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
            m_source->stop();
            m_io = nullptr;
            return false;
        }
        QObject::connect(m_io, &QIODevice::readyRead, &m_context, [this] { read(); });
        m_poll.setInterval(ReadEveryMs);
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { read(); });
        m_poll.start();
        QObject::connect(m_source.get(), &QAudioSource::stateChanged, &m_context, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
                fail(QStringLiteral("The audio input \"%1\" stopped working.").arg(description()));
        });
        m_present.setInterval(PresenceCheckMs);
        QObject::connect(&m_present, &QTimer::timeout, &m_context, [this] { checkPresent(); });
        m_present.start();
        return true;
    }

    void read()
    {
        if (m_stopped || !m_io)
            return;
        m_pending.append(m_io->readAll());
        const int bytesPerFrame = m_format.bytesPerFrame();
        const qsizetype frames = bytesPerFrame > 0 ? m_pending.size() / bytesPerFrame : 0;
        if (frames == 0)
            return;
        const int perFrame = m_format.channelCount();
        const int bytesPerSample = m_format.bytesPerSample();
        m_block.resize(std::size_t(frames * perFrame));
        const char *data = m_pending.constData();
        switch (m_format.sampleFormat()) {
        case QAudioFormat::Float:
            std::memcpy(m_block.data(), data, m_block.size() * sizeof(float));
            break;
        case QAudioFormat::Int16:
            for (std::size_t i = 0; i < m_block.size(); ++i) {
                qint16 v;
                std::memcpy(&v, data + 2 * i, 2);
                m_block[i] = float(v) / 32768.0f;
            }
            break;
        default:
            for (std::size_t i = 0; i < m_block.size(); ++i)
                m_block[i] = m_format.normalizedSampleValue(data + bytesPerSample * qsizetype(i));
            break;
        }
        m_pending.remove(0, frames * bytesPerFrame);
        deliver(m_block.data(), std::size_t(frames));
    }

    // An input unplugged: the sound server moves its stream to another input
    // without a word to Qt's source, and Qt 6.4 does not tell its device
    // list's watchers either. The list itself is kept up to date: look.
    void checkPresent()
    {
        for (const QAudioDevice &present : QMediaDevices::audioInputs())
            if (present.id() == m_device.id())
                return;
        fail(QStringLiteral("The audio input \"%1\" is no longer available.").arg(description()));
    }

    // Told once, from the event loop, after the capture has ended: the
    // callback may destroy this input.
    void fail(const QString &message)
    {
        if (m_stopped)
            return;
        stop();
        QMetaObject::invokeMethod(
            &m_context, [this, message] { reportFailure(message); }, Qt::QueuedConnection);
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    // Connections' receiver, before the source and the timer so that it
    // goes last: nothing calls back into a half-destroyed input.
    QObject m_context;
    QTimer m_poll;
    QTimer m_present;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_io = nullptr;
    QByteArray m_pending;
    std::vector<float> m_block;
    bool m_stopped = false;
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

    QList<AudioInputDevice> audioInputs() override
    {
        const QByteArray defaultId = QMediaDevices::defaultAudioInput().id();
        QList<AudioInputDevice> list;
        for (const QAudioDevice &device : QMediaDevices::audioInputs())
            list.append({QString::fromUtf8(device.id()), inputName(device), device.id() == defaultId});
        return list;
    }

    std::unique_ptr<AudioInput> openInput(const QString &id, QString *whyNot) override
    {
        QAudioDevice device;
        if (id.isEmpty()) {
            device = QMediaDevices::defaultAudioInput();
        } else {
            for (const QAudioDevice &present : QMediaDevices::audioInputs())
                if (QString::fromUtf8(present.id()) == id)
                    device = present;
        }
        if (device.isNull()) {
            *whyNot = id.isEmpty() ? noAudioInputMessage()
                                   : QStringLiteral("The audio input \"%1\" is no longer available.").arg(id);
            return nullptr;
        }
        return Source::open(device, whyNot);
    }
};

} // namespace
} // namespace quenlar

extern "C" Q_DECL_EXPORT quenlar::SoundModule *quenlarSoundModule()
{
    static quenlar::Module module;
    return &module;
}
