#pragma once
// Where the Frames window's frames come from: the telemetry file that "Read"
// read last, or the frames of the last decoded recording, live session or
// decoder text. The program's one record of it, kept whether or not the
// window is open; a file is kept as its bytes and read only when shown.

#include "CwFrameTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

namespace telemetry {
struct TelemetryRecord;
struct FrameTime;
} // namespace telemetry

namespace quenlar {

class FrameSource : public QObject {
    Q_OBJECT
public:
    static FrameSource &instance();

    // A file "Read" took: its bytes (shared, not copied), as read.
    void takeFile(const QByteArray &bytes, const QString &path);
    // A decode, a live session or a decoder's text begins, with the frames
    // it already has (none for a decode).
    void startFrames(const QString &what, std::vector<FoundFrame> frames = {});
    // More frames of it, told as one change.
    void addFrames(const std::vector<FoundFrame> &found);

    bool isFile() const { return m_isFile; }
    const QByteArray &fileBytes() const { return m_bytes; }
    const QString &filePath() const { return m_path; }
    // The file's name, or what the frames came from ("pass.wav", "CW Decoder").
    const QString &name() const { return m_name; }
    const std::vector<FoundFrame> &frames() const { return m_frames; }

    // A decoded frame as the record the table translates, and its time.
    static telemetry::TelemetryRecord recordOf(const FoundFrame &found);
    static telemetry::FrameTime timeOf(const FoundFrame &found);

signals:
    // Everything changed: a new file or a new start.
    void replaced();
    // frames() has more at its end.
    void framesAdded();

private:
    bool m_isFile = false;
    QByteArray m_bytes;
    QString m_path;
    QString m_name;
    std::vector<FoundFrame> m_frames;
};

} // namespace quenlar
