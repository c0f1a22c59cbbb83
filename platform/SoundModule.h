#pragma once
// The door to the sound stack: Qt Multimedia and libsndfile live in a module
// loaded on first use (see LazyModule.h). Both sides share only this header,
// which holds no code that links anything.

#include "AudioInput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;

namespace quenlar {

// Interleaved signed 16-bit samples.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;

    int bytesPerFrame() const { return 2 * channels; }
    qint64 framesForDuration(qint64 microseconds) const { return microseconds * sampleRate / 1000000; }
    qint64 bytesForDuration(qint64 microseconds) const { return framesForDuration(microseconds) * bytesPerFrame(); }
};

// A sound file read whole, or the reason it could not be.
struct PcmRecording {
    QByteArray samples;
    PcmFormat format;
    QString error;
};

// Plays 16-bit PCM pulled from a source device: the module's wraps QAudioSink
// on the default device, and tests put fakes in its place (Platform). Lives
// on the thread that made it.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Checks that a device exists and takes this format; empty when it
    // does, else the reason for the user.
    virtual QString open(const PcmFormat &format) = 0;
    // Starts pulling from source; empty when playing, else the reason.
    virtual QString start(QIODevice *source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Stops the sound at once, dropping what is still buffered.
    virtual void stop() = 0;
    // Microseconds of audio handed to the device since start().
    virtual qint64 processedUSecs() const = 0;
    // Called once the source ran dry and everything pulled from it has been
    // played, from inside the output's own event handling.
    std::function<void()> drained;
};

class SoundModule {
public:
    virtual ~SoundModule() = default;
    // Reads any file libsndfile reads; refuses one whose samples would
    // exceed maxBytes.
    virtual PcmRecording readPcm16(const QString &fileName, qint64 maxBytes) = 0;
    virtual std::unique_ptr<AudioOutput> makeOutput() = 0;
    // The system's audio inputs, in its own order.
    virtual QList<AudioInputDevice> audioInputs() = 0;
    // Starts capturing from the input with this id ("" the default); null,
    // with the reason for the user in whyNot, when it cannot.
    virtual std::unique_ptr<AudioInput> openInput(const QString &id, QString *whyNot) = 0;
};

// The module's one exported symbol, a function that returns its SoundModule.
#define QUENLAR_SOUND_MODULE_ENTRY "quenlarSoundModule"

// Loads the module on the first call; null, with the reason in whyNot, when
// it cannot be loaded.
SoundModule *soundModule(QString *whyNot);

} // namespace quenlar
