#include "LogWriter.h"

#include "LogEdit.h"

#include <iterator>
#include <utility>

namespace quenlar::framelog {

LogWriter::LogWriter(std::string path)
    : m_path(std::move(path))
{
}

LogWriter::~LogWriter() = default;

LogWriter::Change LogWriter::add(std::vector<LoggedFrame> frames)
{
    if (m_refused)
        return Unchanged;
    if (m_held.empty())
        m_held = std::move(frames);
    else
        m_held.insert(m_held.end(), std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    if (m_held.empty())
        return Unchanged;
    try {
        if (!m_log)
            m_log = std::make_unique<FrameLog>(m_path);
        m_log->add(m_held);
    } catch (const std::exception &e) {
        m_message = e.what();
        // Opened afresh at the next try: the file may have been mended or replaced meanwhile.
        m_log.reset();
        // A failure of no known cause leaves the log alone, as a refusal does.
        const auto *failure = dynamic_cast<const FrameLogError *>(&e);
        if (!failure || failure->cause() == FrameLogError::Refused) {
            m_refused = true;
            m_stopped = false;
            m_held.clear();
            return Refused;
        }
        if (m_stopped)
            return Unchanged;
        m_stopped = true;
        return Stopped;
    }
    m_held.clear();
    if (!m_stopped)
        return Unchanged;
    m_stopped = false;
    return Resumed;
}

} // namespace quenlar::framelog

namespace quenlar::framelog {

void LogWriter::checkpoint()
{
    if (m_log)
        framelog::checkpoint(*m_log);
}

} // namespace quenlar::framelog
