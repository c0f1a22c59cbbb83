#pragma once
// What happens to frames between the engines and the windows: the file that
// "Read" read, a recording decoded off the GUI thread, a live session fed by
// an audio input, another decoder's text, and the list of frames the Frames
// window shows. Windows subscribe to its signals and ask it for work; it
// knows no window. One for the program, kept whether or not a window is open.

#include "DecoderModule.h"
#include "FoundFrame.h"

#include "QuietInput.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace quenlar {

class AudioInput;
class CwDecodeJob;

// "Put this record into the panel": what "To Panel" and a double-click on a
// frame ask of the main window.
struct PanelRequest {
    telemetry::TelemetryRecord record; // one telemetry record's texts
    QString source;                    // the source caption: a file's or recording's name, "CW Decoder"
    QString sourcePath;                // the file it came from; empty for none (live, pasted)
    // A record of a file "Read" took: refused as "Read" refuses it. Otherwise
    // a decoded frame's record, which names a spacecraft or is refused.
    bool fromFile = false;
    bool convert = false; // the conversion runs once it is in the panel
};

class FrameHub : public QObject {
    Q_OBJECT
public:
    static FrameHub &instance();
    ~FrameHub() override;

    // --- The Frames window's list.
    // A file "Read" took: its bytes (shared, not copied), as read.
    void takeFile(const QByteArray &bytes, const QString &path);
    // Decoded or read frames begin anew under `what` ("pass.wav", "CW
    // Decoder", "Pasted Text"), with those given.
    void startFrames(const QString &what, std::vector<FoundFrame> frames = {});
    // More of them, told as one change.
    void addFrames(const std::vector<FoundFrame> &found);

    bool isFile() const { return m_isFile; }
    const QByteArray &fileBytes() const { return m_bytes; }
    const QString &filePath() const { return m_path; }
    // The file's name, or what the frames came from.
    const QString &name() const { return m_name; }
    const std::vector<FoundFrame> &frames() const { return m_frames; }

    // --- Decoding. A recording or a live session starts afresh: everything
    // shown before makes way (started()), the held tone and speed apply from
    // its first sample.
    // A recording, off the GUI thread; an earlier one still running is cancelled.
    void decodeRecording(DecoderModule &module, const QString &path);
    // Several, one after another as one decode, in the order of the start
    // times their names give (those without one after, by name): a frame
    // keeps its recording as its source, and the list is in time order.
    void decodeRecordings(DecoderModule &module, QStringList paths);
    // Stops after the block being decoded; the frames found so far stay.
    void cancelDecode();
    // From the start of a recording's decode until its end has been told.
    bool decoding() const { return m_decoding; }
    // The recording decoded now, or last, its full path; empty live.
    QString recordingPath() const;
    // How many recordings the decode takes, and which of them is decoded now.
    int recordingCount() const { return int(m_recordings.size()); }
    int recordingIndex() const { return m_recordingIndex; }

    // Decodes `input` as it delivers, on this thread, until stopListening()
    // or the input fails; frames heard are timed by `clock`.
    void listen(DecoderModule &module, std::unique_ptr<AudioInput> input, std::function<QDateTime()> clock);
    // What the input still held is decoded; a frame it cut is partial.
    void stopListening();
    bool listening() const { return bool(m_input); }
    QString listeningTo() const;
    // The engine listening live, when one is.
    CwEngine *liveEngine() const { return m_liveEngine.get(); }

    // The user's settings, for the decode or session running and those to come.
    // Read the pass together: once a decode of recordings or a live session
    // ends, its frames are read as passes (Pass.h), each with the help of
    // the others: recordings whose names give their start on one clock time
    // line, each other recording as a pass of its own.
    // Each recording of a decode is then also found as a pass: where its
    // keying gives too few frames, it is decoded again at the speed the
    // frames fit (cw::findPassFrames), and those frames take the place of
    // the ones it gave (framesRefound()).
    void setReadPassTogether(bool on);
    bool readsPassTogether() const { return m_readPass; }
    void holdTone(std::optional<double> hz);
    void holdSpeed(std::optional<double> wpm);
    // A click on the waterfall: the signal there, a held tone let go.
    void followToneNear(double hz);

    // --- Another decoder's text ("Paste Frame", "Import Decoder Text...").
    // Its frames become the Frames window's list; all but `panelFrame` (the
    // one going into the panel, -1 for none) are told as textFrames().
    void takeTextFrames(const std::vector<cw::Frame> &frames, int panelFrame, const QString &source);

    // --- The panel. The main window takes the request; set once, by the window set.
    void setPanelTaker(std::function<void(const PanelRequest &)> taker) { m_panelTaker = std::move(taker); }
    // Hands the request on; what refuses it throws, to the caller's handler.
    void toPanel(const PanelRequest &request) const;

    // Back to nothing: decodes cancelled, listening stopped, the list empty.
    void reset();

signals:
    // The list: everything changed (a new file or a new start) ...
    void replaced();
    // ... or frames() has more at its end.
    void framesAdded();

    // A decode or a live session starts: `name` is what is decoded.
    void started(const QString &name);
    // What the decoder reports, in the order heard within each batch.
    void statusChanged(const quenlar::cw::Status &status);
    void spectrumLine(const quenlar::cw::SpectrumLine &line);
    void textHeard(const quenlar::cw::TextCharacter &character);
    void frameFound(const quenlar::FoundFrame &found);
    // Live, a frame shown before it is confirmed (again, with the same
    // frame.provisionalId, when it changes); frameFound confirms it, naming
    // that number, or provisionalWithdrawn takes it back. Never in frames().
    void provisionalFrame(const quenlar::FoundFrame &found);
    void provisionalWithdrawn(qint64 provisionalId);
    // The frames of the recording at `path`, found anew at `wpm` for its
    // pass, took the place of those it gave (replaced() follows).
    void framesRefound(const QString &path, double wpm);
    // One recording of a decode begins: its name, which of how many it is.
    void recordingStarted(const QString &name, int index, int count);
    // A recording's decode: seconds decoded of its length (0 while unknown).
    void progressed(double done, double total);
    // The decode's frames were read as one pass: frames() holds them so
    // read, in the same order, and replaced() follows; before decodeEnded or
    // listeningStopped.
    void passRead();
    // The decode's end: `error` empty when every recording was decoded, else
    // why not; for several, a line for each that was not: "path": reason.
    void decodeEnded(const QString &error, bool cancelled);
    // Listening stopped, by stopListening() or because the input failed
    // (`failure` then says why).
    void listeningStopped(const QString &failure);
    // Frames of another decoder's text that do not go into the panel.
    void textFrames(const std::vector<quenlar::cw::Frame> &frames, const QString &source);

private:
    FrameHub();
    void takeBatch();
    void decodeFinished();
    void readFramesAsPass();
    FoundFrame foundIn(int recording, const cw::Frame &frame) const;
    // The index of the recording `found` came from; -1 for none (live).
    int recordingOf(const FoundFrame &found) const;
    void takeRefound(int recording, const std::vector<cw::Frame> &frames);
    void steer(const std::function<void(CwEngine &)> &command);
    void inputFailed(const QString &message);
    // Listening ends, told once: `failure` empty when stopped on purpose.
    void endListening(const QString &failure);

    // The list.
    bool m_isFile = false;
    QByteArray m_bytes;
    QString m_path;
    QString m_name;
    std::vector<FoundFrame> m_frames;

    // The recordings being decoded, in order: path, name, start by the clock.
    struct Recording {
        QString path;
        QString name;
        std::optional<qint64> start; // ms since 1970 UTC, from its name
    };
    std::unique_ptr<CwDecodeJob> m_job;
    bool m_decoding = false;
    std::vector<Recording> m_recordings;
    int m_recordingIndex = 0;
    // The live session.
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<CwEngine> m_liveEngine;
    std::function<QDateTime()> m_clock;
    std::map<long long, QDateTime> m_provisionalHeard; // live frames shown, not yet confirmed
    // An input that stops: its silence, given once nothing has come a while.
    void giveSilence();
    QTimer *m_quietTimer = nullptr;
    QElapsedTimer m_steady;
    std::optional<cw::QuietInput> m_quiet;
    int m_inputChannels = 1;

    bool m_readPass = false;
    std::optional<double> m_toneHold;
    std::optional<double> m_speedHold;
    std::function<void(const PanelRequest &)> m_panelTaker;
};

} // namespace quenlar
