#include "FrameLog.h"

#include "FrameRecord.h"
#include "LogEdit.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace quenlar::framelog {

namespace {

// A log another writer holds is waited for this long before giving up.
constexpr int BusyWaitMs = 30000;
// Frames in one addition beyond which the write-ahead file is given back.
constexpr std::size_t LargeAddition = 10000;

// A frame's channels, and the characters of each one's group.
using cw::GroupCount;
constexpr std::size_t GroupSize = cw::GroupLength;

const char *const AdditionsTable = R"sql(
CREATE TABLE additions (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    source TEXT NOT NULL,
    added_ms INTEGER NOT NULL
);)sql";

// Kept small, for a station's log holds millions of frames: a frame as the
// beacon sends it keeps its groups alone (its calls are its spacecraft's),
// and the measurements are whole numbers of tenths or thousandths. The view
// `frames` shows each frame whole, in plain units.
const char *const FrameRowsTable = R"sql(
CREATE TABLE frame_rows (
    id INTEGER PRIMARY KEY,
    addition INTEGER NOT NULL REFERENCES additions(id),
    spacecraft INTEGER,
    groups TEXT,
    frame TEXT,
    utc_ms INTEGER,
    recording_ms INTEGER,
    tone_hz_x10 INTEGER,
    wpm_x10 INTEGER,
    snr_db_x10 INTEGER,
    confidence_x1000 INTEGER,
    identity INTEGER NOT NULL UNIQUE,
    CHECK ((groups IS NULL) <> (frame IS NULL))
);
CREATE INDEX frame_rows_by_time ON frame_rows (utc_ms);)sql";

std::string framesView()
{
    std::string whole = "'" + std::string(cw::CallLetters) + "' || spacecraft";
    for (int n = 0; n < GroupCount; ++n)
        whole +=
            " || ' ' || substr(groups, " + std::to_string(GroupSize * n + 1) + ", " + std::to_string(GroupSize) + ")";
    whole += " || ' " + std::string(cw::CallLetters) + "' || spacecraft";
    return R"sql(
CREATE VIEW frames AS
SELECT frame_rows.id AS id,
       spacecraft,
       COALESCE(frame, )sql"
        + whole + R"sql() AS frame,
       strftime('%Y-%m-%dT%H:%M:%fZ', utc_ms / 1000.0, 'unixepoch') AS utc,
       utc_ms,
       recording_ms / 1000.0 AS recording_time,
       additions.source AS source,
       additions.kind AS kind,
       strftime('%Y-%m-%dT%H:%M:%SZ', additions.added_ms / 1000, 'unixepoch') AS added,
       tone_hz_x10 / 10.0 AS tone_hz,
       wpm_x10 / 10.0 AS wpm,
       snr_db_x10 / 10.0 AS snr_db,
       confidence_x1000 / 1000.0 AS confidence
FROM frame_rows JOIN additions ON additions.id = frame_rows.addition;)sql";
}

// Puts a frame into frame_rows; ?1 its id, NULL for a new one.
const char *const InsertFrame =
    "INSERT OR IGNORE INTO frame_rows (id, addition, spacecraft, groups, frame, utc_ms, recording_ms, tone_hz_x10, "
    "wpm_x10, snr_db_x10, confidence_x1000, identity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Why the last call on `db` failed, in SQLite's words, with the system's
// reason where it gave one: "unable to open database file (Read-only file system)".
std::string reason(sqlite3 *db)
{
    if (!db)
        return "out of memory";
    std::string text = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db);
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_READONLY))
        text += std::string(" (") + std::strerror(system) + ")";
    return text;
}

// Whether the last failure on `db` may pass: the disk, the folder or the
// system, not the file's content.
FrameLogError::Cause causeOf(sqlite3 *db)
{
    switch (db ? sqlite3_errcode(db) : SQLITE_NOMEM) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        return FrameLogError::Unavailable;
    default:
        return FrameLogError::Refused;
    }
}

[[noreturn]] void fail(sqlite3 *db)
{
    throw FrameLogError(reason(db), causeOf(db));
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail(db);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }
    int step() { return sqlite3_step(m_statement); }

private:
    sqlite3_stmt *m_statement = nullptr;
};

bool exists(const std::string &path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0;
}

void makeFolders(const std::string &path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) == 0)
            continue;
        if (const int error = errno; error != EEXIST)
            throw FrameLogError(
                "cannot make the folder " + folder + ": " + std::strerror(error), FrameLogError::Unavailable);
    }
}

void execute(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

long long single(sqlite3 *db, const char *sql)
{
    Statement statement(db, sql);
    if (statement.step() != SQLITE_ROW)
        fail(db);
    return sqlite3_column_int64(statement.get(), 0);
}

// Whether the rollback journal at `path` takes its database back to no
// pages at all: the database was empty before the write it was cut off in.
bool journalRestoresNothing(const std::string &path)
{
    // The journal's header: its magic, then at byte 16 the database's size
    // in pages before the write, big-endian.
    static const unsigned char Magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    unsigned char header[20] = {};
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && std::memcmp(header, Magic, sizeof Magic) == 0 && header[16] == 0 && header[17] == 0
        && header[18] == 0 && header[19] == 0;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Why `path` cannot be written, or nothing when it can.
std::string whyUnwritable(const std::string &path)
{
    if (::access(path.c_str(), W_OK) == 0)
        return {};
    const int error = errno;
    return std::strerror(error);
}

// A path as SQLite's file: URI, for its query parameters.
std::string uriOf(const std::string &path)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 15];
        }
    }
    return uri;
}

// 64-bit FNV-1a, field by field, each ended by a byte no field holds.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void add(const std::string &text)
    {
        for (unsigned char c : text)
            mix(c);
        mix(0);
    }
    void mix(unsigned char c)
    {
        value ^= c;
        value *= 1099511628211ull;
    }
};

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void bindOptional(sqlite3_stmt *statement, int column, const std::optional<long long> &value)
{
    if (value)
        sqlite3_bind_int64(statement, column, *value);
    else
        sqlite3_bind_null(statement, column);
}

// A measurement as a whole number of `parts` of its unit; none for none.
std::optional<long long> scaled(const std::optional<double> &value, double parts)
{
    if (!value || !std::isfinite(*value * parts) || std::fabs(*value * parts) > 1e15)
        return std::nullopt;
    return std::llround(*value * parts);
}

std::optional<double> optionalDouble(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}

std::optional<long long> optionalInteger(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

// The groups of a frame of RS 12 or RS 13 as the beacon sends it, "rs12",
// 16 groups of five printable characters, "rs12", one blank between each;
// empty for any other text, which is kept whole.
std::string groupsOf(std::string_view text, int spacecraft)
{
    if (spacecraft != 12 && spacecraft != 13)
        return {};
    const std::string call = cw::callText(spacecraft);
    const std::size_t groupsLength = GroupCount * GroupSize;
    if (text.size() != 2 * call.size() + groupsLength + GroupCount + 1 || text.substr(0, call.size()) != call
        || text.substr(text.size() - call.size()) != call)
        return {};
    for (std::size_t at = call.size(); at < text.size() - call.size(); ++at) {
        const bool blank = (at - call.size()) % (GroupSize + 1) == 0;
        // Printable ASCII: one character a byte, as SQL's substr counts them.
        if (blank ? text[at] != ' ' : text[at] <= ' ' || text[at] > '~')
            return {};
    }
    std::string groups;
    for (int n = 0; n < GroupCount; ++n)
        groups += text.substr(call.size() + 1 + std::size_t(n) * (GroupSize + 1), GroupSize);
    return groups;
}

Kind kindOf(const unsigned char *text)
{
    return kindNamed(text ? reinterpret_cast<const char *>(text) : "");
}

std::string_view textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}

// The values of one frame_rows row; the measurements as stored.
struct StoredFrame {
    std::optional<long long> id; // none for a new frame
    long long addition = 0;
    int spacecraft = 0;
    std::string_view text;
    std::optional<long long> utcMs, recordingMs, toneHz10, wpm10, snrDb10, confidence1000;
    std::int64_t identity = 0;
};

// Puts `frame` in with InsertFrame; true when it was new.
bool storeFrame(sqlite3 *db, sqlite3_stmt *s, const StoredFrame &frame)
{
    sqlite3_reset(s);
    bindOptional(s, 1, frame.id);
    sqlite3_bind_int64(s, 2, frame.addition);
    if (frame.spacecraft)
        sqlite3_bind_int(s, 3, frame.spacecraft);
    else
        sqlite3_bind_null(s, 3);
    const std::string groups = groupsOf(frame.text, frame.spacecraft);
    const std::string_view text = groups.empty() ? frame.text : std::string_view(groups);
    sqlite3_bind_text(s, groups.empty() ? 5 : 4, text.data(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(s, groups.empty() ? 4 : 5);
    bindOptional(s, 6, frame.utcMs);
    bindOptional(s, 7, frame.recordingMs);
    bindOptional(s, 8, frame.toneHz10);
    bindOptional(s, 9, frame.wpm10);
    bindOptional(s, 10, frame.snrDb10);
    bindOptional(s, 11, frame.confidence1000);
    sqlite3_bind_int64(s, 12, frame.identity);
    if (sqlite3_step(s) != SQLITE_DONE)
        fail(db);
    return sqlite3_changes(db) > 0;
}

} // namespace

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Read:
        return "read";
    case Kind::Decoded:
        return "decoded";
    case Kind::Live:
        return "live";
    case Kind::Pasted:
        return "pasted";
    case Kind::Pass:
        return "pass";
    }
    return "read";
}

Kind kindNamed(std::string_view name)
{
    for (Kind kind : {Kind::Read, Kind::Decoded, Kind::Live, Kind::Pasted, Kind::Pass})
        if (name == kindName(kind))
            return kind;
    return Kind::Read;
}

bool LogFilter::lets(Kind kind) const
{
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

LoggedFrame loggedFrame(
    const cw::Frame &frame, Kind kind, std::string source, std::string sourcePath, std::optional<long long> utcMs)
{
    LoggedFrame logged;
    logged.spacecraft = frame.spacecraft;
    logged.text = cw::frameLine(frame);
    logged.source = std::move(source);
    logged.sourcePath = std::move(sourcePath);
    logged.kind = kind;
    logged.utcMs = utcMs;
    if (kind != Kind::Pasted) {
        logged.recordingSeconds = frame.startTime;
        logged.toneHz = frame.toneHz;
        logged.wpm = frame.wpm;
        logged.snrDb = frame.snrDb;
        logged.confidence = frame.confidence();
    }
    return logged;
}

std::int64_t identityOf(const LoggedFrame &frame)
{
    Hash hash;
    hash.add(kindName(frame.kind));
    hash.add(frame.sourcePath.empty() ? frame.source : frame.sourcePath);
    hash.add(frame.text);
    hash.add(frame.utcMs ? std::to_string(*frame.utcMs) : std::string());
    // To the tenth, as the record's header names it.
    hash.add(frame.recordingSeconds ? std::to_string(std::llround(*frame.recordingSeconds * 10)) : std::string());
    hash.add(std::to_string(frame.ordinal));
    return std::int64_t(hash.value);
}

std::string FrameLog::defaultPath()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (data && data[0] == '/') {
        folder = data;
    } else {
        const char *home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.local/share";
    }
    return folder + "/quenlar/frames.sqlite";
}

FrameLog::FrameLog(const std::string &path, Mode mode)
    : m_path(path)
{
    bool fresh = !exists(path);
    if (fresh && mode == ReadOnly)
        throw FrameLogError("no frame has been logged yet");
    if (fresh)
        makeFolders(path);
    try {
        if (fresh) {
            open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        } else {
            fresh = look();
            if (mode == ReadOnly) {
                if (fresh)
                    throw FrameLogError("no frame has been logged yet");
                return;
            }
            reopenForWriting();
        }
        if (fresh)
            create();
        else if (m_version < SchemaVersion)
            upgrade();
        execute(m_db, "PRAGMA foreign_keys = ON");
    } catch (const FrameLogError &e) {
        close();
        // SQLite says "unable to open database file" or "attempt to write a
        // readonly database" where the folder is the cause; say so.
        const std::string folder = folderOf(path);
        if (e.cause() == FrameLogError::Unavailable && mode == ReadWrite)
            if (const std::string why = whyUnwritable(folder); !why.empty())
                throw FrameLogError("cannot write to the folder " + folder + ": " + why, FrameLogError::Unavailable);
        throw;
    } catch (...) {
        close();
        throw;
    }
}

bool FrameLog::look()
{
    // An existing file is opened for writing only once it is known to be a
    // log of ours, or to hold nothing: until then nothing may change it.
    open(SQLITE_OPEN_READONLY);
    try {
        return check();
    } catch (const FrameLogError &e) {
        // SQLite cannot make its shared-memory file on a full disk or in a
        // folder that cannot be written; nor can any writer be at work on
        // the log then, so the file is read as it lies.
        if (e.cause() != FrameLogError::Unavailable)
            throw;
    }
    close();
    open(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uriOf(m_path) + "?immutable=1");
    return check();
}

void FrameLog::reopenForWriting()
{
    // A file that cannot be written is told so without opening it again.
    std::string why = whyUnwritable(m_path);
    if (why.empty()) {
        close();
        open(SQLITE_OPEN_READWRITE);
        // SQLite opens a file it may not write for reading instead.
        if (sqlite3_db_readonly(m_db, "main") != 1)
            return;
        why = "read-only";
    }
    throw FrameLogError("cannot write to " + m_path + ": " + why, FrameLogError::Unavailable);
}

void FrameLog::close()
{
    sqlite3_close(m_db);
    m_db = nullptr;
}

FrameLog::~FrameLog()
{
    sqlite3_close(m_db);
}

void FrameLog::open(int flags, const std::string &name)
{
    if (sqlite3_open_v2((name.empty() ? m_path : name).c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const bool writing = (flags & SQLITE_OPEN_READWRITE) && !(flags & SQLITE_OPEN_CREATE);
        throw FrameLogError(
            (writing ? "cannot write to " : "cannot open ") + m_path + ": " + reason(m_db), FrameLogError::Unavailable);
    }
    sqlite3_busy_timeout(m_db, BusyWaitMs);
}

bool FrameLog::check()
{
    long long id = 0;
    long long version = 0;
    long long objects = 0;
    try {
        id = single(m_db, "PRAGMA application_id");
        version = single(m_db, "PRAGMA user_version");
        // The schema's page: a file cut short or overwritten fails here.
        objects = single(m_db, "SELECT COUNT(*) FROM sqlite_schema");
    } catch (const FrameLogError &e) {
        // A first write killed while it made the file a database leaves a
        // journal that takes it back to nothing; a writer rolls it back.
        if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK && journalRestoresNothing(m_path + "-journal"))
            return true;
        if (e.cause() == FrameLogError::Unavailable)
            throw FrameLogError("cannot read " + m_path + ": " + e.what(), e.cause());
        throw FrameLogError(m_path + " is damaged (" + e.what() + ")");
    }
    // An empty file, or a database with nothing in it: SQLite takes a file
    // of no bytes as an empty database, and a first write killed before its
    // commit leaves one. It holds nothing to keep.
    if (id == 0 && version == 0 && objects == 0)
        return true;
    if (id != ApplicationId)
        throw FrameLogError(m_path + " is not a frame log of this program");
    if (version > SchemaVersion)
        throw FrameLogError(
            m_path + " was written by a newer version of this program (log version " + std::to_string(version) + ")");
    m_version = int(version);
    return false;
}

void FrameLog::create()
{
    try {
        // WAL: a writer killed mid-way leaves every committed frame and a log that opens.
        execute(m_db, "PRAGMA journal_mode = WAL");
        execute(m_db, "BEGIN IMMEDIATE");
    } catch (const FrameLogError &e) {
        throw FrameLogError("cannot write to " + m_path + ": " + e.what(), e.cause());
    }
    bool made = false;
    try {
        // Another writer may have made it since it was found empty.
        if (single(m_db, "SELECT COUNT(*) FROM sqlite_schema") == 0) {
            execute(m_db, AdditionsTable);
            execute(m_db, FrameRowsTable);
            execute(m_db, framesView().c_str());
            execute(m_db, ("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
            execute(m_db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
            made = true;
        }
        execute(m_db, "COMMIT");
    } catch (const FrameLogError &e) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw FrameLogError("cannot write to " + m_path + ": " + e.what(), e.cause());
    }
    if (made) {
        m_version = SchemaVersion;
        return;
    }
    // Another writer's log now, to be taken as any other.
    check();
    if (m_version < SchemaVersion)
        upgrade();
}

void FrameLog::upgrade()
{
    // Version 1 kept each frame's text whole and its measurements as reals
    // in the table `frames`, with the view `frame_log`.
    execute(m_db, "BEGIN IMMEDIATE");
    try {
        // Another writer may have brought it up to date meanwhile.
        if (single(m_db, "PRAGMA user_version") < SchemaVersion) {
            execute(m_db, FrameRowsTable);
            Statement old(m_db,
                "SELECT id, addition, spacecraft, frame, utc_ms, recording_time, tone_hz, wpm, snr_db, confidence, "
                "identity FROM frames ORDER BY id");
            Statement insert(m_db, InsertFrame);
            sqlite3_stmt *s = old.get();
            int step = SQLITE_ROW;
            while ((step = old.step()) == SQLITE_ROW) {
                StoredFrame stored;
                stored.id = sqlite3_column_int64(s, 0);
                stored.addition = sqlite3_column_int64(s, 1);
                stored.spacecraft = sqlite3_column_int(s, 2);
                stored.text = textOf(s, 3);
                stored.utcMs = optionalInteger(s, 4);
                stored.recordingMs = scaled(optionalDouble(s, 5), 1000);
                stored.toneHz10 = scaled(optionalDouble(s, 6), 10);
                stored.wpm10 = scaled(optionalDouble(s, 7), 10);
                stored.snrDb10 = scaled(optionalDouble(s, 8), 10);
                stored.confidence1000 = scaled(optionalDouble(s, 9), 1000);
                stored.identity = sqlite3_column_int64(s, 10);
                storeFrame(m_db, insert.get(), stored);
            }
            if (step != SQLITE_DONE)
                fail(m_db);
            execute(m_db, "DROP VIEW IF EXISTS frame_log; DROP TABLE frames;");
            execute(m_db, framesView().c_str());
            execute(m_db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
        }
        execute(m_db, "COMMIT");
    } catch (const FrameLogError &e) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw FrameLogError("cannot bring " + m_path + " up to date: " + e.what(), e.cause());
    }
    m_version = SchemaVersion;
}

int FrameLog::add(const std::vector<LoggedFrame> &frames)
{
    if (frames.empty())
        return 0;
    int added = 0;
    try {
        // The wait for another writer comes here, before anything is written.
        execute(m_db, "BEGIN IMMEDIATE");
        Statement addition(m_db, "INSERT INTO additions (kind, source, added_ms) VALUES (?, ?, ?)");
        Statement insert(m_db, InsertFrame);
        std::vector<std::pair<long long, int>> additions; // each source's addition, and its new frames
        const LoggedFrame *previous = nullptr;
        const long long now = nowMs();
        for (const LoggedFrame &frame : frames) {
            if (!previous || frame.source != previous->source || frame.kind != previous->kind) {
                sqlite3_reset(addition.get());
                sqlite3_bind_text(addition.get(), 1, kindName(frame.kind), -1, SQLITE_STATIC);
                sqlite3_bind_text(addition.get(), 2, frame.source.c_str(), int(frame.source.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(addition.get(), 3, now);
                if (addition.step() != SQLITE_DONE)
                    fail(m_db);
                additions.emplace_back(sqlite3_last_insert_rowid(m_db), 0);
            }
            previous = &frame;
            StoredFrame stored;
            stored.addition = additions.back().first;
            stored.spacecraft = frame.spacecraft;
            stored.text = frame.text;
            stored.utcMs = frame.utcMs;
            stored.recordingMs = scaled(frame.recordingSeconds, 1000);
            stored.toneHz10 = scaled(frame.toneHz, 10);
            stored.wpm10 = scaled(frame.wpm, 10);
            stored.snrDb10 = scaled(frame.snrDb, 10);
            stored.confidence1000 = scaled(frame.confidence, 1000);
            stored.identity = identityOf(frame);
            const int fresh = storeFrame(m_db, insert.get(), stored) ? 1 : 0;
            added += fresh;
            additions.back().second += fresh;
        }
        // An addition that brought nothing new is not kept.
        Statement drop(m_db, "DELETE FROM additions WHERE id = ?");
        for (const auto &[id, count] : additions) {
            if (count > 0)
                continue;
            sqlite3_reset(drop.get());
            sqlite3_bind_int64(drop.get(), 1, id);
            if (drop.step() != SQLITE_DONE)
                fail(m_db);
        }
        execute(m_db, "COMMIT");
    } catch (const FrameLogError &e) {
        // Nothing of the batch is kept: a batch tried again is whole.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw FrameLogError("cannot write to " + m_path + ": " + e.what(), e.cause());
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // A large addition would leave a write-ahead file of its size beside the log.
    if (frames.size() >= LargeAddition)
        checkpoint(*this);
    return added;
}

std::string FrameLog::query(const char *columns, bool timed, bool ordered) const
{
    // Each walk follows an index: the timed frames by time, the others by
    // their number. Sorting a million rows in one would cost a second.
    std::string sql = std::string("SELECT ") + columns + " FROM " + table() + " WHERE (?3 = 0 OR spacecraft = ?3) AND ";
    sql += timed ? "utc_ms >= ?1 AND utc_ms < ?2" : "utc_ms IS NULL";
    if (ordered)
        sql += timed ? " ORDER BY utc_ms, id" : " ORDER BY id";
    return sql;
}

void FrameLog::bind(sqlite3_stmt *statement, const LogFilter &filter) const
{
    sqlite3_bind_int64(statement, 1, filter.fromMs.value_or(std::numeric_limits<long long>::min()));
    sqlite3_bind_int64(statement, 2, filter.toMs.value_or(std::numeric_limits<long long>::max()));
    sqlite3_bind_int(statement, 3, filter.spacecraft);
    if (sqlite3_bind_parameter_count(statement) >= 4)
        sqlite3_bind_int(statement, 4, filter.spanned() ? 0 : 1);
}

long long FrameLog::count(const LogFilter &filter) const
{
    long long total = 0;
    for (bool timed : {true, false}) {
        if (!timed && filter.spanned())
            break;
        Statement statement(m_db, query("COUNT(*)", timed, false).c_str());
        bind(statement.get(), filter);
        if (statement.step() != SQLITE_ROW)
            fail(m_db);
        total += sqlite3_column_int64(statement.get(), 0);
    }
    return total;
}

void FrameLog::read(const LogFilter &filter, const std::function<bool(const LogRow &)> &take, Order order) const
{
    execute(m_db, "BEGIN"); // one snapshot for both walks
    try {
        // Another connection may have brought the log up to date since it was opened.
        m_version = int(single(m_db, "PRAGMA user_version"));
        const char *const Columns = m_version >= 2
            ? "id, addition, spacecraft, groups, frame, utc_ms, recording_ms"
            : "id, addition, spacecraft, NULL, frame, utc_ms, CAST(round(recording_time * 1000) AS INTEGER)";
        // Each addition's source and kind, looked up once: its frames come
        // together, and a join would look it up for each of them.
        Statement addition(m_db, "SELECT source, kind FROM additions WHERE id = ?");
        std::unordered_map<long long, std::pair<std::string, Kind>> additions;
        long long lastAddition = -1;
        const std::pair<std::string, Kind> *source = nullptr;
        for (bool timed : {true, false}) {
            if (!timed && (filter.spanned() || order == AsLogged))
                break;
            // In the order logged, the table is walked as it lies (the "+"
            // keeps the time index out of it): a lookup by that index for
            // each frame would take twice as long.
            const std::string sql = order == AsLogged ? std::string("SELECT ") + Columns + " FROM " + table()
                    + " WHERE (?3 = 0 OR spacecraft = ?3) AND (+utc_ms IS NULL AND ?4 OR +utc_ms >= ?1 AND +utc_ms < "
                      "?2)"
                      " ORDER BY id"
                                                      : query(Columns, timed, true);
            Statement statement(m_db, sql.c_str());
            sqlite3_stmt *s = statement.get();
            bind(s, filter);
            int step = SQLITE_ROW;
            while ((step = statement.step()) == SQLITE_ROW) {
                LogRow row;
                row.id = sqlite3_column_int64(s, 0);
                const long long additionId = sqlite3_column_int64(s, 1);
                if (additionId != lastAddition || !source) {
                    auto found = additions.find(additionId);
                    if (found == additions.end()) {
                        sqlite3_reset(addition.get());
                        sqlite3_bind_int64(addition.get(), 1, additionId);
                        std::pair<std::string, Kind> named;
                        if (addition.step() == SQLITE_ROW)
                            named = {
                                std::string(textOf(addition.get(), 0)), kindOf(sqlite3_column_text(addition.get(), 1))};
                        found = additions.emplace(additionId, std::move(named)).first;
                    }
                    source = &found->second;
                    lastAddition = additionId;
                }
                row.spacecraft = sqlite3_column_int(s, 2);
                row.groups = textOf(s, 3);
                row.text = textOf(s, 4);
                row.utcMs = optionalInteger(s, 5);
                row.recordingMs = optionalInteger(s, 6);
                row.source = source->first;
                row.kind = source->second;
                if (!filter.lets(row.kind))
                    continue;
                if (!take(row)) {
                    execute(m_db, "COMMIT");
                    return;
                }
            }
            if (step != SQLITE_DONE)
                fail(m_db);
        }
        execute(m_db, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

long long FrameLog::count() const
{
    return single(m_db, ("SELECT COUNT(*) FROM " + table()).c_str());
}

long long FrameLog::lastId() const
{
    return single(m_db, ("SELECT IFNULL(MAX(id), 0) FROM " + table()).c_str());
}

std::string FrameLog::table() const
{
    return m_version >= 2 ? "frame_rows" : "frames";
}

std::string LogRow::frameText() const
{
    if (groups.empty())
        return std::string(text);
    const std::string call = cw::callText(spacecraft);
    std::string whole = call;
    for (std::size_t at = 0; at < groups.size(); at += GroupSize) {
        whole += ' ';
        whole += groups.substr(at, GroupSize);
    }
    return whole + ' ' + call;
}

} // namespace quenlar::framelog
