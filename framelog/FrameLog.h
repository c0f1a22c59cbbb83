#pragma once
// The station's log of every frame it copied, across passes: a SQLite file
// that the program and quenlar-decode add to, and that any tool may read.
// Plain C++ over the SQLite library, no Qt.
//
// One frame is logged once: reading the same file again, or decoding the
// same recording again, adds nothing; the same frame from another source is
// another entry. A file that is not this program's log, is damaged, or was
// written by a newer version is never written to.

#include "Frame.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quenlar::framelog {

// How a frame came: "read", "decoded", "live", "pasted"; "pass", decoded and
// then read with the help of the other frames of its pass, which gave some of
// its characters other values than the frame alone did.
enum class Kind { Read, Decoded, Live, Pasted, Pass };
const char *kindName(Kind kind);
// The kind of that name; Read for a name not known.
Kind kindNamed(std::string_view name);

struct LoggedFrame {
    int spacecraft = 0;                     // 12 or 13; 0 when it names none
    std::string text;                       // "rs12 iik82 ... mmd89 rs12"
    std::optional<long long> utcMs;         // its clock time, ms since 1970 UTC
    std::optional<double> recordingSeconds; // its time in its recording
    std::string source;                     // the file's name, "CW Decoder", "Pasted Text"
    std::string sourcePath;                 // the file's full path; empty for none
    Kind kind = Kind::Read;
    // A decoded frame's tone, speed, signal-to-noise ratio and least sure character.
    std::optional<double> toneHz, wpm, snrDb, confidence;
    // Its place among its source's frames (a file's record number): two equal
    // records of one file are two frames.
    int ordinal = 0;
};

// A frame the decoder found, as the log keeps it: its text, when it began in
// its recording, its clock time where one is known, and how it was heard.
// `kind` Pasted keeps the text alone.
LoggedFrame loggedFrame(const cw::Frame &frame, Kind kind, std::string source, std::string sourcePath,
    std::optional<long long> utcMs = std::nullopt);

// Which frames to read: a spacecraft, a span of clock time.
struct LogFilter {
    int spacecraft = 0;              // 12 or 13; 0 for both (and frames naming none)
    std::optional<long long> fromMs; // clock times from this, ms since 1970 UTC ...
    std::optional<long long> toMs;   // ... up to, not including, this
    // The kinds to read; none for every kind. The count of a filter leaves
    // the kinds out: it says how many frames a reading walks.
    std::vector<Kind> kinds;
    // A span leaves out the frames that have no clock time.
    bool spanned() const { return fromMs || toMs; }
    bool lets(Kind kind) const;
};

// A frame as read back; the texts are valid during the call that hands it over.
struct LogRow {
    long long id = 0;
    int spacecraft = 0;
    // A frame of RS 12 or RS 13 as the beacon sends it comes as its 16
    // groups of five characters run together; any other as its text.
    std::string_view groups;
    std::string_view text;
    std::optional<long long> utcMs;
    std::optional<long long> recordingMs;
    std::string_view source;
    Kind kind = Kind::Read;
    // The frame's text either way: "rs12 iik82 ... mmd89 rs12".
    std::string frameText() const;
};

// Why a log cannot be used, for the user; the file is left as it was.
class FrameLogError : public std::runtime_error {
public:
    // Refused: the file is not a log this program may write (another
    // program's, damaged, of a newer version); it is left alone for good.
    // Unavailable: the log cannot be written now (a full disk, a folder or
    // file not writable, an I/O error); a later try may succeed.
    enum Cause { Refused, Unavailable };
    explicit FrameLogError(const std::string &message, Cause cause = Refused)
        : std::runtime_error(message)
        , m_cause(cause)
    {
    }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// The log's schema version, kept in PRAGMA user_version. A log of version 1
// is read as it is, and brought to this version when it is written to.
constexpr int SchemaVersion = 2;
// "Qflg": marks the file as this program's log (PRAGMA application_id).
constexpr int ApplicationId = 0x51666c67;

class FrameLog {
public:
    // $XDG_DATA_HOME/quenlar/frames.sqlite, by default ~/.local/share/quenlar/frames.sqlite.
    static std::string defaultPath();

    // Opens the log at `path`, making it (and its folder) when there is none,
    // or when the file holds nothing at all (an empty file, or an empty
    // database, as a first write cut short leaves it). Throws FrameLogError,
    // having written nothing, when the file is not a log of this program, is
    // damaged, or is of a newer version.
    // ReadOnly: for reading alone; a log not there yet is an error then.
    enum Mode { ReadWrite, ReadOnly };
    explicit FrameLog(const std::string &path, Mode mode = ReadWrite);
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    const std::string &path() const { return m_path; }

    // Adds the frames not logged before, in one transaction; a log another
    // writer holds is waited for. Returns how many were new. Throws
    // FrameLogError when the write fails (nothing of it is kept then).
    int add(const std::vector<LoggedFrame> &frames);

    // How many frames the log holds, or the filter lets through.
    long long count() const;
    long long count(const LogFilter &filter) const;

    // The frames the filter lets through, to `take` one by one: ByTime, those
    // with a clock time in time order, then (without a span) the others in
    // the order logged; AsLogged, all in the order logged, which is quicker
    // for much of a log. `take` returning false stops the reading.
    enum Order { ByTime, AsLogged };
    void read(const LogFilter &filter, const std::function<bool(const LogRow &)> &take, Order order = ByTime) const;
    // The number of the last frame logged (frames are numbered from 1, in
    // the order logged); 0 for none.
    long long lastId() const;

    sqlite3 *handle() const { return m_db; }

private:
    // Opens m_path, or `name` where given (a file: URI).
    void open(int flags, const std::string &name = {});
    void close();
    // Reads what the file at m_path is without changing it, on a connection
    // that may not write; true when it holds nothing yet.
    bool look();
    // Leaves the reading connection for one that writes, or says why it cannot.
    void reopenForWriting();
    // True when the file holds nothing yet.
    bool check();
    void create();
    void upgrade();
    // The timed or the untimed frames the filter lets through, in their order.
    std::string query(const char *columns, bool timed, bool ordered) const;
    void bind(sqlite3_stmt *statement, const LogFilter &filter) const;
    // The table of frames, by the log's version.
    std::string table() const;

    std::string m_path;
    sqlite3 *m_db = nullptr;
    mutable int m_version = SchemaVersion; // as read at the start of each reading
};

// The frame's identity in the log: equal for the same frame of the same
// source, different otherwise.
std::int64_t identityOf(const LoggedFrame &frame);

} // namespace quenlar::framelog
