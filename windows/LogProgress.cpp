/*
 * Turns the logger's progress signals into a dialog, made at the first unfinished report and
 * deleted once done reaches total.
 */
#include "LogProgress.h"

#include "FrameLogger.h"

#include <QProgressDialog>

namespace quenlar {

LogProgress::LogProgress(FrameLogger &logger, QObject *parent)
    : QObject(parent)
    , m_logger(logger)
{
    connect(&logger, &FrameLogger::progressed, this, &LogProgress::show);
}

LogProgress::~LogProgress()
{
    delete m_window;
}

void LogProgress::show(long long done, long long total)
{
    // A report of 0 of 0 ends here too, before the division below.
    if (done >= total) {
        m_stopping = false;
        delete m_window;
        return;
    }
    if (m_stopping)
        return; // stopped by the user: the batch being written is the last
    if (!m_window) {
        m_window = new QProgressDialog(
            QStringLiteral("Logging the frames of the file read…"), QStringLiteral("Cancel"), 0, 1000);
        m_window->setWindowTitle(QStringLiteral("Frame Log"));
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setMinimumDuration(0);
        connect(m_window, &QProgressDialog::canceled, this, [this] {
            m_logger.cancelFile();
            m_stopping = true;
            // Deferred, as the dialog is still emitting canceled here.
            m_window->deleteLater();
        });
        m_window->show();
    }
    // In thousandths, multiplied before dividing: 250 of 2000 gives 125, where dividing first
    // would give 0.
    m_window->setValue(int(done * 1000 / total));
}

} // namespace quenlar
