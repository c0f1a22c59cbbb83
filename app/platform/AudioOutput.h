#pragma once
// The sound output behind the wave audio device. The platform seam hands
// one out for every recording opened (Platform::audioOutput), so tests can
// put a fake in its place.

#include "SoundModule.h"

#include <QObject>
#include <QString>
#include <memory>

class QIODevice;

namespace quenlar {

// Plays 16-bit PCM pulled from a source device. The real one is the sound
// module's, which wraps QAudioSink.
class AudioOutput : public QObject {
    Q_OBJECT
public:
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

signals:
    // The source ran dry and everything pulled from it has been played.
    void drained();
};

// The desktop's output: the sound module's QAudioSink on the default audio
// device, the module loaded on first use. Reached
// through platform().audioOutput(), never directly.
std::unique_ptr<AudioOutput> makeSinkOutput();

} // namespace quenlar
