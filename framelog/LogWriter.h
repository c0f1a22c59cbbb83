#pragma once
// Frames into the log as a program finds them, for the program and
// quenlar-decode alike. The log is opened at the first frame to log. A log
// that cannot be written now (a full disk, a folder or file not writable)
// stops logging until a later try succeeds: the frames meanwhile are held
// back and logged then, none twice. A file that is not a log of ours is left
// alone for good.

#include "FrameLog.h"

#include <memory>
#include <string>
#include <vector>

namespace quenlar::framelog {

class LogWriter {
public:
    explicit LogWriter(std::string path);
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // What the user is to be told after a try, once each time it happens:
    // logging stopped (why: message()), it goes on again, or the log is
    // refused for good (why: message()).
    enum Change { Unchanged, Stopped, Resumed, Refused };

    // Logs `frames` with any held back, in one transaction. Throws nothing:
    // it runs on the program's logger thread.
    Change add(std::vector<LoggedFrame> frames);
    // Tries the frames held back again.
    Change retry() { return add({}); }
    // After a large addition in batches: the write-ahead file handed over and truncated.
    void checkpoint();

    const std::string &message() const { return m_message; }
    // Frames not logged yet, waiting for the log to be writable again.
    std::size_t heldBack() const { return m_held.size(); }
    bool stopped() const { return m_stopped; }
    bool refused() const { return m_refused; }

private:
    std::string m_path;
    std::unique_ptr<FrameLog> m_log;
    std::vector<LoggedFrame> m_held;
    bool m_stopped = false;
    bool m_refused = false;
    std::string m_message;
};

} // namespace quenlar::framelog
