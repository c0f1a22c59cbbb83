/*
 * Both constructors hand start() a reading function, which runs on a worker thread and fills the
 * series, and for a log the entries beside it. Progress and cancelling cross threads through two
 * atomics; the other results are plain members, to be read only after finished(). An exception
 * from the reading ends up as the error text.
 */
#include "SeriesLoad.h"

#include <QFile>
#include <QThread>
#include <cmath>
#include <exception>

namespace quenlar {

SeriesLoad::SeriesLoad(const QByteArray &bytes, const QString &name, QObject *parent)
    : QObject(parent)
{
    start([bytes, name](const telemetry::FrameSeries::Progress &progress) {
        return telemetry::FrameSeries::fromFile(bytes, name, progress);
    });
}

SeriesLoad::SeriesLoad(const QString &logPath, const framelog::LogFilter &filter, QObject *parent)
    : QObject(parent)
{
    start([this, path = QFile::encodeName(logPath).toStdString(), filter](
              const telemetry::FrameSeries::Progress &progress) {
        telemetry::FrameSeries series;
        const framelog::FrameLog log(path, framelog::FrameLog::ReadOnly);
        // Without a span, most of the log is read: quickest as it lies, then
        // sorted; a span is read along the time index.
        const bool asLogged = !filter.spanned();
        // The divisor of the progress: the last id when rows come as logged, so rows the filter
        // skips count as passed, else the number of matching rows. At least 1, so an empty log
        // does not divide by zero.
        const long long total = std::max(asLogged ? log.lastId() : log.count(filter), 1LL);
        series.reserve(std::size_t(total));
        m_entries.reserve(std::size_t(total));
        long long done = 0;
        QString lastSource;
        std::string lastName;
        log.read(
            filter,
            [&](const framelog::LogRow &row) {
                // The name once for each run of frames of one source.
                if (row.source != lastName) {
                    lastSource = QString::fromUtf8(row.source.data(), qsizetype(row.source.size()));
                    lastName.assign(row.source);
                }
                // Clock time wins over recording time; a row with neither gets a default
                // FrameTime.
                const telemetry::FrameTime time = row.utcMs
                    ? telemetry::FrameTime{telemetry::FrameTime::Clock, *row.utcMs}
                    : row.recordingMs ? telemetry::FrameTime{telemetry::FrameTime::Recording, *row.recordingMs}
                                      : telemetry::FrameTime{};
                m_entries.push_back({row.id, row.kind, row.utcMs.has_value(), row.utcMs.value_or(0)});
                if (!row.groups.empty())
                    series.appendGroups(QByteArrayView(row.groups.data(), qsizetype(row.groups.size())), row.spacecraft,
                        time, lastSource);
                else
                    series.appendLine(QByteArrayView(row.text.data(), qsizetype(row.text.size())), time, lastSource);
                // Progress is reported, and a cancel noticed, only at every 4096th row.
                if (++done % 4096 != 0)
                    return true;
                return progress(double(asLogged ? row.id : done) / double(total));
            },
            asLogged ? framelog::FrameLog::AsLogged : framelog::FrameLog::ByTime);
        series.squeeze();
        series.sortByClock();
        // Sorted like the series, so that an entry and its frame keep the same index.
        framelog::sortByClock(m_entries);
        return series;
    });
}

void SeriesLoad::start(std::function<telemetry::FrameSeries(const telemetry::FrameSeries::Progress &)> read)
{
    m_thread.reset(QThread::create([this, read = std::move(read)] {
        try {
            m_series = read([this](double done) {
                // A share of 0.5 shows as 500; returning false asks the reader to stop.
                m_permille = int(done * 1000);
                return !m_cancelled;
            });
        } catch (const std::exception &e) {
            // The assignment to m_series never took place, so the series stays empty.
            m_error = QString::fromLocal8Bit(e.what());
        }
    }));
    // Queued: the thread object lives here, the signal comes from the thread.
    connect(m_thread.get(), &QThread::finished, this, &SeriesLoad::finished, Qt::QueuedConnection);
    m_thread->start();
}

SeriesLoad::~SeriesLoad()
{
    // Set before the wait, which would otherwise last for the whole reading; the thread writes to
    // members and must end before they go.
    m_cancelled = true;
    m_thread->wait();
}

telemetry::FrameSeries SeriesLoad::takeSeries()
{
    m_thread->wait(); // finished() may come just before the thread has quite ended
    return std::move(m_series);
}

} // namespace quenlar
