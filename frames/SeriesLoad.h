#pragma once
// A telemetry file's frames, or the frame log's, read into a FrameSeries off
// the GUI thread, for the Frames window: a season's file or a station's log
// takes a while, and the window answers meanwhile, shows how far it is, and
// can stop it.

#include "FrameLog.h"
#include "FrameSeries.h"
#include "LogEdit.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace quenlar {

class SeriesLoad : public QObject {
    Q_OBJECT
public:
    // Starts reading at once; `bytes` are shared, not copied.
    SeriesLoad(const QByteArray &bytes, const QString &name, QObject *parent = nullptr);
    // The frames of the log at `logPath` that `filter` lets through, each
    // under its source's name, timed by its clock or its recording.
    SeriesLoad(const QString &logPath, const framelog::LogFilter &filter, QObject *parent = nullptr);
    // Stops the reading and waits for it.
    ~SeriesLoad() override;

    // Stops after the record being read; the frames read so far stay.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    // Thousandths of the file read.
    int permille() const { return m_permille; }

    // Once finished(): the frames, and why the file could not be read (empty when it could).
    telemetry::FrameSeries takeSeries();
    // The log's: each frame's number and kind, in the series' order.
    std::vector<framelog::LogEntry> takeEntries() { return std::move(m_entries); }
    const QString &error() const { return m_error; }

signals:
    // Queued to the thread that made the load.
    void finished();

private:
    // Runs `read` on the thread; it reports the share done, and stops when told.
    void start(std::function<telemetry::FrameSeries(const telemetry::FrameSeries::Progress &)> read);

    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_permille{0};
    // Written by the reading thread only, read once it has finished.
    telemetry::FrameSeries m_series;
    std::vector<framelog::LogEntry> m_entries;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
};

} // namespace quenlar
