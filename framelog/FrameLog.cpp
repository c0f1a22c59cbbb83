#include "FrameLog.h"

#include "FrameRecord.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <utility>

namespace quenlar::framelog {

namespace {

// A log another writer holds is waited for this long before giving up.
constexpr int BusyWaitMs = 30000;

const char *const Schema = R"sql(
CREATE TABLE additions (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    source TEXT NOT NULL,
    added_ms INTEGER NOT NULL
);
CREATE TABLE frames (
    id INTEGER PRIMARY KEY,
    addition INTEGER NOT NULL REFERENCES additions(id),
    spacecraft INTEGER,
    frame TEXT NOT NULL,
    utc_ms INTEGER,
    recording_time REAL,
    tone_hz REAL,
    wpm REAL,
    snr_db REAL,
    confidence REAL,
    identity INTEGER NOT NULL UNIQUE
);
CREATE INDEX frames_by_time ON frames (utc_ms);
CREATE VIEW frame_log AS
SELECT frames.id AS id,
       spacecraft,
       frame,
       strftime('%Y-%m-%dT%H:%M:%fZ', utc_ms / 1000.0, 'unixepoch') AS utc,
       recording_time,
       additions.source AS source,
       additions.kind AS kind,
       strftime('%Y-%m-%dT%H:%M:%SZ', additions.added_ms / 1000, 'unixepoch') AS added,
       tone_hz, wpm, snr_db, confidence
FROM frames JOIN additions ON additions.id = frames.addition;
)sql";

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw FrameLogError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }
    int step() { return sqlite3_step(m_statement); }

private:
    sqlite3_stmt *m_statement = nullptr;
};

std::string reason(sqlite3 *db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

void execute(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : reason(db);
        sqlite3_free(error);
        throw FrameLogError(message);
    }
}

long long single(sqlite3 *db, const char *sql)
{
    Statement statement(db, sql);
    if (statement.step() != SQLITE_ROW)
        throw FrameLogError(reason(db));
    return sqlite3_column_int64(statement.get(), 0);
}

bool exists(const std::string &path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0;
}

void makeFolders(const std::string &path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            throw FrameLogError("cannot make the folder " + folder + ": " + std::strerror(errno));
    }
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

void bindOptional(sqlite3_stmt *statement, int column, const std::optional<double> &value)
{
    if (value)
        sqlite3_bind_double(statement, column, *value);
    else
        sqlite3_bind_null(statement, column);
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
    }
    return "read";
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
    const bool fresh = !exists(path);
    if (fresh && mode == ReadOnly)
        throw FrameLogError("no frame has been logged yet");
    if (fresh)
        makeFolders(path);
    // An existing file is opened for writing only once it is known to be a
    // log of ours: until then nothing may change it.
    const int flags = fresh ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    try {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw FrameLogError("cannot open " + path + ": " + reason(m_db));
        sqlite3_busy_timeout(m_db, BusyWaitMs);
        if (fresh) {
            create();
        } else {
            check();
            if (mode == ReadOnly)
                return;
            sqlite3_close(m_db);
            m_db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                throw FrameLogError("cannot write to " + path + ": " + reason(m_db));
            sqlite3_busy_timeout(m_db, BusyWaitMs);
        }
        execute(m_db, "PRAGMA foreign_keys = ON");
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

FrameLog::~FrameLog()
{
    sqlite3_close(m_db);
}

void FrameLog::check()
{
    long long id = 0;
    long long version = 0;
    try {
        id = single(m_db, "PRAGMA application_id");
        version = single(m_db, "PRAGMA user_version");
        // The schema's page: a file cut short or overwritten fails here.
        single(m_db, "SELECT COUNT(*) FROM sqlite_schema");
    } catch (const FrameLogError &e) {
        throw FrameLogError(m_path + " is damaged (" + e.what() + ")");
    }
    if (id != ApplicationId)
        throw FrameLogError(m_path + " is not a frame log of this program");
    if (version > SchemaVersion)
        throw FrameLogError(
            m_path + " was written by a newer version of this program (log version " + std::to_string(version) + ")");
}

void FrameLog::create()
{
    // WAL: a writer killed mid-way leaves every committed frame and a log that opens.
    execute(m_db, "PRAGMA journal_mode = WAL");
    execute(m_db, "BEGIN IMMEDIATE");
    try {
        execute(m_db, Schema);
        execute(m_db, ("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
        execute(m_db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
        execute(m_db, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int FrameLog::add(const std::vector<LoggedFrame> &frames)
{
    if (frames.empty())
        return 0;
    // The wait for another writer comes here, before anything is written.
    execute(m_db, "BEGIN IMMEDIATE");
    int added = 0;
    try {
        Statement addition(m_db, "INSERT INTO additions (kind, source, added_ms) VALUES (?, ?, ?)");
        Statement insert(m_db,
            "INSERT OR IGNORE INTO frames (addition, spacecraft, frame, utc_ms, recording_time, tone_hz, wpm, "
            "snr_db, confidence, identity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
                    throw FrameLogError(reason(m_db));
                additions.emplace_back(sqlite3_last_insert_rowid(m_db), 0);
            }
            previous = &frame;
            sqlite3_stmt *s = insert.get();
            sqlite3_reset(s);
            sqlite3_bind_int64(s, 1, additions.back().first);
            if (frame.spacecraft)
                sqlite3_bind_int(s, 2, frame.spacecraft);
            else
                sqlite3_bind_null(s, 2);
            sqlite3_bind_text(s, 3, frame.text.c_str(), int(frame.text.size()), SQLITE_TRANSIENT);
            if (frame.utcMs)
                sqlite3_bind_int64(s, 4, *frame.utcMs);
            else
                sqlite3_bind_null(s, 4);
            bindOptional(s, 5, frame.recordingSeconds);
            bindOptional(s, 6, frame.toneHz);
            bindOptional(s, 7, frame.wpm);
            bindOptional(s, 8, frame.snrDb);
            bindOptional(s, 9, frame.confidence);
            sqlite3_bind_int64(s, 10, identityOf(frame));
            if (insert.step() != SQLITE_DONE)
                throw FrameLogError(reason(m_db));
            const int fresh = sqlite3_changes(m_db);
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
                throw FrameLogError(reason(m_db));
        }
        execute(m_db, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return added;
}

namespace {
Kind kindOf(const unsigned char *text)
{
    const std::string_view name = text ? reinterpret_cast<const char *>(text) : "";
    for (Kind kind : {Kind::Read, Kind::Decoded, Kind::Live, Kind::Pasted})
        if (name == kindName(kind))
            return kind;
    return Kind::Read;
}

std::string_view textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}
} // namespace

std::string FrameLog::query(const char *columns, bool timed, bool ordered) const
{
    // Each walk follows an index: the timed frames by time, the others by
    // their number. Sorting a million rows in one would cost a second.
    std::string sql = std::string("SELECT ") + columns
        + " FROM frames JOIN additions ON additions.id = frames.addition WHERE (?3 = 0 OR spacecraft = ?3) AND ";
    sql += timed ? "utc_ms >= ?1 AND utc_ms < ?2" : "utc_ms IS NULL";
    if (ordered)
        sql += timed ? " ORDER BY utc_ms, frames.id" : " ORDER BY frames.id";
    return sql;
}

void FrameLog::bind(sqlite3_stmt *statement, const LogFilter &filter) const
{
    sqlite3_bind_int64(statement, 1, filter.fromMs.value_or(std::numeric_limits<long long>::min()));
    sqlite3_bind_int64(statement, 2, filter.toMs.value_or(std::numeric_limits<long long>::max()));
    sqlite3_bind_int(statement, 3, filter.spacecraft);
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
            throw FrameLogError(reason(m_db));
        total += sqlite3_column_int64(statement.get(), 0);
    }
    return total;
}

void FrameLog::read(const LogFilter &filter, const std::function<bool(const LogRow &)> &take) const
{
    const char *const Columns = "frames.id, spacecraft, frame, utc_ms, recording_time, source, kind";
    execute(m_db, "BEGIN"); // one snapshot for both walks
    try {
        for (bool timed : {true, false}) {
            if (!timed && filter.spanned())
                break;
            Statement statement(m_db, query(Columns, timed, true).c_str());
            sqlite3_stmt *s = statement.get();
            bind(s, filter);
            int step = SQLITE_ROW;
            while ((step = statement.step()) == SQLITE_ROW) {
                LogRow row;
                row.id = sqlite3_column_int64(s, 0);
                row.spacecraft = sqlite3_column_int(s, 1);
                row.text = textOf(s, 2);
                if (sqlite3_column_type(s, 3) != SQLITE_NULL)
                    row.utcMs = sqlite3_column_int64(s, 3);
                if (sqlite3_column_type(s, 4) != SQLITE_NULL)
                    row.recordingSeconds = sqlite3_column_double(s, 4);
                row.source = textOf(s, 5);
                row.kind = kindOf(sqlite3_column_text(s, 6));
                if (!take(row)) {
                    execute(m_db, "COMMIT");
                    return;
                }
            }
            if (step != SQLITE_DONE)
                throw FrameLogError(reason(m_db));
        }
        execute(m_db, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

long long FrameLog::count() const
{
    return single(m_db, "SELECT COUNT(*) FROM frames");
}

} // namespace quenlar::framelog
