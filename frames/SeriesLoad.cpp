#include "SeriesLoad.h"

#include <QThread>
#include <exception>

namespace quenlar {

SeriesLoad::SeriesLoad(const QByteArray &bytes, const QString &name, QObject *parent)
    : QObject(parent)
{
    m_thread.reset(QThread::create([this, bytes, name] {
        try {
            m_series = telemetry::FrameSeries::fromFile(bytes, name, [this](double done) {
                m_permille = int(done * 1000);
                return !m_cancelled;
            });
        } catch (const std::exception &e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
    }));
    // Queued: the thread object lives here, the signal comes from the thread.
    connect(m_thread.get(), &QThread::finished, this, &SeriesLoad::finished, Qt::QueuedConnection);
    m_thread->start();
}

SeriesLoad::~SeriesLoad()
{
    m_cancelled = true;
    m_thread->wait();
}

telemetry::FrameSeries SeriesLoad::takeSeries()
{
    m_thread->wait(); // finished() may come just before the thread has quite ended
    return std::move(m_series);
}

} // namespace quenlar
