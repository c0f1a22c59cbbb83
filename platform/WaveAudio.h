#pragma once
// The wave audio device behind the player bar: a sound file read whole by
// libsndfile and played through an audio output that pulls its samples, so
// playback never blocks the event loop. The bar drives playback only through
// WaveAudio; the output comes from the platform seam, which tests replace.

#include "SoundModule.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QIODevice;

namespace quenlar {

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
    const PcmFormat &format() const { return m_format; }

signals:
    void modeChanged(quenlar::WaveAudio::Mode mode);

private:
    void setMode(Mode mode);
    void finish();
    qint64 playedFrames() const;

    QByteArray m_samples; // the whole file as 16-bit PCM
    PcmFormat m_format;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<QIODevice> m_source;
    qint64 m_position = 0;   // frames, while not playing
    qint64 m_startFrame = 0; // where the current play began
    Mode m_mode = Mode::NotOpen;
};

} // namespace quenlar
