#pragma once
// Every frame the program shows goes into the station's frame log: the
// records a "Read" took, frames decoded from recordings or live, and those of
// another decoder's text. The logger follows the hub's list and writes on a
// thread of its own, so that logging never holds up a decode or a Read.

#include "FrameLog.h"
#include "LogWriter.h"
#include "TelemetryFile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace quenlar {

class FrameHub;
struct FoundFrame;

// Where the frame log is: $XDG_DATA_HOME/quenlar/frames.sqlite.
QString frameLogPath();

// The log's entries for a file's records, a batch at a time: only the
// records that are beacon frames; the others are counted.
class FileEntries {
public:
    FileEntries(const QByteArray &bytes, const QString &path);
    bool atEnd() const;
    // The next frames, at most `most` of them.
    std::vector<framelog::LoggedFrame> next(std::size_t most);
    // Records passed over so far: their groups are not the beacon's.
    long long skipped() const { return m_skipped; }
    long long recordsRead() const { return m_read; }

private:
    telemetry::TelemetryFile m_file;
    std::string m_name, m_path;
    int m_ordinal = 0;
    long long m_skipped = 0;
    long long m_read = 0;
};

// The log's entries for what the hub holds: a file's records, or found frames.
std::vector<framelog::LoggedFrame> loggedFramesOfFile(const QByteArray &bytes, const QString &path);
// About how many records a file holds, by its lines.
long long recordsIn(const QByteArray &bytes);
// "3 records are not beacon frames and are not logged."
QString notFramesMessage(long long records);
std::vector<framelog::LoggedFrame> loggedFrames(const std::vector<FoundFrame> &found, std::size_t from = 0);

class FrameLogger : public QObject {
    Q_OBJECT
public:
    // Logs into the log at `path`, opened at the first frame to log.
    FrameLogger(FrameHub &hub, const QString &path, QObject *parent = nullptr);
    // Waits for what was handed over to be written.
    ~FrameLogger() override;

    // Frames shown while it is off are never logged.
    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    // Returns once everything handed over is written (or refused).
    void flush();

    // A file of more records than this is logged with its progress told
    // (progressed()), and can be stopped: the frames logged so far stay.
    static constexpr long long ManyRecords = 10000;
    void cancelFile() { m_cancelled = true; }

signals:
    // The log is not ours, damaged or newer: told once; nothing more is
    // logged while the program runs.
    void refused(const QString &message);
    // The log cannot be written now (a full disk, a folder not writable):
    // told once; the frames are held back and logged with the next frames
    // once it can be written again (resumed()).
    void stopped(const QString &message);
    void resumed();
    // A file read had records that are no beacon frames: told once a file.
    void notFrames(const QString &message);
    // A long file's logging: records done of about `total`; done == total at its end.
    void progressed(long long done, long long total);

private:
    void followReplaced();
    void followAdded();
    void write(std::vector<framelog::LoggedFrame> frames);
    void writeFile(const QByteArray &bytes, const QString &path);
    QObject *worker();

    FrameHub &m_hub;
    bool m_enabled = true;
    std::size_t m_logged = 0; // frames of the hub's list handed over
    std::atomic<bool> m_cancelled{false};
    // The thread's own: the log, opened there and used there alone.
    std::unique_ptr<QThread> m_thread;
    QObject *m_worker = nullptr;
    framelog::LogWriter m_writer;
    // The file logged last, by its path and content: read again as it was,
    // it has nothing new, and looking for it would cost a second a 100,000 records.
    QString m_lastFilePath;
    std::size_t m_lastFileHash = 0;
    qsizetype m_lastFileSize = -1;
};

} // namespace quenlar
