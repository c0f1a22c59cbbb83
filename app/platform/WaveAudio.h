#pragma once
// The wave audio device behind the player bar: a sound file read whole by
// libsndfile and played through an audio output that pulls its samples, so
// playback never blocks the event loop. The bar drives playback only through
// WaveAudio; the audio output is a seam that tests replace with a fake.

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace quenlar {

// Plays 16-bit PCM pulled from a source device. The real one wraps QAudioSink.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    // Checks that a device exists and takes this format; empty when it
    // does, else the reason for the user.
    virtual QString open(const QAudioFormat &format) = 0;
    // Starts pulling from source; empty when playing, else the reason.
    virtual QString start(QIODevice *source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Stops the sound at once, dropping what is still buffered.
    virtual void stop() = 0;
    // Microseconds of audio handed to the device since start().
    virtual qint64 processedUSecs() const = 0;

signals:
    // The source ran dry and everything pulled from it has been played.
    void drained();
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
// Replaces the audio output for every device opened afterwards (tests);
// an empty factory restores the real one.
void setAudioOutputFactory(AudioOutputFactory factory);
std::unique_ptr<AudioOutput> makeAudioOutput();

class WaveAudio : public QObject {
    Q_OBJECT
public:
    enum class Mode { NotOpen, Stopped, Playing, Paused };

    explicit WaveAudio(QObject *parent = nullptr);
    ~WaveAudio() override;

    // Closes any open file, then reads fileName whole and prepares the
    // output, stopped at the start. Returns the reason when it cannot.
    QString open(const QString &fileName);
    void close();

    // Plays from the current position; at the end it starts again from the
    // beginning. Paused: resumes. Returns the output's reason on failure.
    QString play();
    void pause();
    void stop();
    // Stopped only: to the end, and back to the start.
    void next();
    void previous();

    Mode mode() const { return m_mode; }
    qint64 positionFrames() const;
    qint64 lengthFrames() const;
    const QAudioFormat &format() const { return m_format; }

signals:
    void modeChanged(quenlar::WaveAudio::Mode mode);

private:
    void setMode(Mode mode);
    void finish();
    qint64 playedFrames() const;

    QByteArray m_samples;       // the whole file as 16-bit PCM
    QAudioFormat m_format;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<QIODevice> m_source;
    qint64 m_position = 0;      // frames, while not playing
    qint64 m_startFrame = 0;    // where the current play began
    Mode m_mode = Mode::NotOpen;
};

} // namespace quenlar
