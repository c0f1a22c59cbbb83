#pragma once
// Keeping a log clean and following it: the frames logged since a number,
// frames taken out (chosen ones, or all of a source's) and put back as they
// were, and the log's write-ahead file given back to the disk after a large
// addition. Plain C++ over the SQLite library, no Qt.

#include "FrameLog.h"

#include <memory>
#include <string>
#include <vector>

namespace quenlar::framelog {

// A frame as a window lists it: its number and kind, and its clock time
// for the order.
struct LogEntry {
    long long id = 0;
    Kind kind = Kind::Read;
    bool timed = false;
    long long utcMs = 0;
};
// Those with a clock time first, in time order, then the others; each keeps
// its order otherwise (as a series of frames sorts itself).
void sortByClock(std::vector<LogEntry> &entries);

// A number that changes whenever another connection has changed the log
// since the last call on this one: a cheap test of whether to look again.
long long dataVersion(const FrameLog &log);

// The frames numbered above `afterId` that `filter` lets through, in the
// order logged, to `take` one by one.
void readSince(
    const FrameLog &log, long long afterId, const LogFilter &filter, const std::function<bool(const LogRow &)> &take);

// Hands the write-ahead file's frames over to the log and truncates it, so
// that a large addition leaves no file of its size beside the log. Waits a
// moment for readers; where one holds on, the file is truncated later.
void checkpoint(const FrameLog &log);

// What a removal took out, row by row as stored, to be put back as it was.
class Removed {
public:
    Removed();
    ~Removed();
    Removed(Removed &&) noexcept;
    Removed &operator=(Removed &&) noexcept;
    long long frames() const;
    bool empty() const { return frames() == 0; }

private:
    friend Removed removeFrames(FrameLog &, const std::vector<long long> &);
    friend Removed removeSource(FrameLog &, const std::string &);
    friend long long restore(FrameLog &, const Removed &);
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

// Takes the frames with these numbers out of the log, in one transaction,
// and the additions left without frames; the rest stays as it was, byte
// for byte. Throws FrameLogError when it cannot (nothing is changed then).
Removed removeFrames(FrameLog &log, const std::vector<long long> &ids);
// Every frame logged under the source named `source`.
Removed removeSource(FrameLog &log, const std::string &source);
// Puts what was removed back, with its numbers; a frame logged again since
// (from its source read anew) is kept as it is now. Returns how many frames
// came back.
long long restore(FrameLog &log, const Removed &removed);

} // namespace quenlar::framelog
