/*
 * Reads and edits a log kept in SQLite. Removals open a write transaction, check the schema
 * version, copy the chosen rows into a Removed, delete them and commit; restore binds those copies
 * back in a transaction of its own. Reading runs in a separate read transaction and hands rows to
 * a callback. SQLite errors in these paths become FrameLogError exceptions, and the open
 * transaction is rolled back as the stack unwinds. The checkpoint, in contrast, ignores its
 * results.
 */
#include "LogEdit.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace quenlar::framelog {

namespace {

// Must be called right after the failed call, since the code and message are those of the
// connection's latest call. Conditions that may pass, such as a full disk or a lock, become
// Unavailable; any other code becomes Refused, which LogWriter treats as final.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    const int code = sqlite3_errcode(db);
    const bool passing = code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_READONLY
        || code == SQLITE_CANTOPEN || code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM;
    throw FrameLogError(
        what + ": " + sqlite3_errmsg(db), passing ? FrameLogError::Unavailable : FrameLogError::Refused);
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        // When the constructor throws, the destructor does not run; nothing leaks, because a
        // failed prepare leaves the statement null.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail(db, "cannot read the log");
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }
    int step() { return sqlite3_step(m_statement); }
    // Runs it to its end with `id` bound as its one parameter.
    void run(long long id)
    {
        // A statement that has been stepped must be reset before it takes a new binding, so one
        // Statement can serve a whole loop of ids.
        sqlite3_reset(m_statement);
        sqlite3_bind_int64(m_statement, 1, id);
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail(m_db, "cannot change the log");
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

long long single(sqlite3 *db, const char *sql)
{
    Statement statement(db, sql);
    if (statement.step() != SQLITE_ROW)
        fail(db, "cannot read the log");
    return sqlite3_column_int64(statement.get(), 0);
}

// Runs every statement in `sql`, separated by semicolons, and drops any rows; removeFrames relies
// on this to create and empty its table in one call.
void execute(sqlite3 *db, const char *sql, const char *what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, what);
}

// The view points into SQLite's own memory and lasts until the statement is next stepped, reset or
// finalized. The text is fetched before its length, so that the length counts the UTF-8 form. NULL
// gives an empty view.
std::string_view textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}

std::optional<long long> optionalInteger(sqlite3_stmt *statement, int column)
{
    // sqlite3_column_int64 reads NULL as 0, which would pass for a real time, so the type is asked
    // first.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

// One transaction that is rolled back unless it was committed.
class Transaction {
public:
    explicit Transaction(sqlite3 *db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock at once, so no other connection can change the log
        // between the checks and the edits that follow.
        execute(db, "BEGIN IMMEDIATE", "cannot change the log");
    }
    ~Transaction()
    {
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        execute(m_db, "COMMIT", "cannot change the log");
        // Set only once COMMIT has succeeded; when it fails, execute throws and the destructor
        // rolls back.
        m_done = true;
    }

private:
    sqlite3 *m_db;
    bool m_done = false;
};

// A table's rows as stored: each value copied, column by column.
struct TableRows {
    int columns = 0;
    // One flat list, row after row: column c of row r is at r * columns + c. With 12 columns, the
    // first value of row 2 is at 24. The values are owned here and freed by the destructor.
    std::vector<sqlite3_value *> values;
    TableRows() = default;
    TableRows(const TableRows &) = delete;
    TableRows &operator=(const TableRows &) = delete;
    ~TableRows()
    {
        for (sqlite3_value *value : values)
            sqlite3_value_free(value);
    }
    // No column count is known before the first take(), so zero columns means zero rows rather
    // than a division by zero.
    std::size_t size() const { return columns ? values.size() / std::size_t(columns) : 0; }
    // Copies the row `statement` stands on.
    void take(sqlite3_stmt *statement)
    {
        columns = sqlite3_column_count(statement);
        // A column's value is valid only until the next step, hence the duplicate.
        for (int c = 0; c < columns; ++c)
            values.push_back(sqlite3_value_dup(sqlite3_column_value(statement, c)));
    }
    // Puts each row back with `insert`, whose parameters are the columns; how many went in.
    long long putBack(sqlite3 *db, sqlite3_stmt *insert) const
    {
        long long put = 0;
        for (std::size_t row = 0; row < size(); ++row) {
            sqlite3_reset(insert);
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(insert, c + 1, values[row * std::size_t(columns) + std::size_t(c)]);
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail(db, "cannot put the frames back");
            // An insert skipped by OR IGNORE changes nothing and adds 0, so the sum counts the
            // rows that really went in.
            put += sqlite3_changes(db);
        }
        return put;
    }
};

void requireCurrent(sqlite3 *db)
{
    if (single(db, "PRAGMA user_version") < SchemaVersion)
        throw FrameLogError("the log is of an older version");
}

// Takes out the frames `selectFrames` names (its one parameter bound to
// `key` by `bind`), with the additions it leaves empty, into `removed`.
void takeOut(sqlite3 *db, const char *selectFrames, const std::function<void(sqlite3_stmt *)> &bind, TableRows &frames,
    TableRows &additions)
{
    // `selectFrames` becomes part of the SQL as it stands, so callers pass fixed text and give
    // values through `bind`.
    const std::string select = std::string("SELECT * FROM frame_rows WHERE id IN (") + selectFrames + ") ORDER BY id";
    Statement rows(db, select.c_str());
    bind(rows.get());
    int step = SQLITE_ROW;
    std::vector<long long> additionIds;
    while ((step = rows.step()) == SQLITE_ROW) {
        frames.take(rows.get());
        // Column 1 of frame_rows is the frame's addition. Only neighbouring repeats are dropped:
        // additions 5, 5, 7, 5 are listed as 5, 7, 5. The second 5 does no harm, as the query
        // below finds no row for an addition already deleted.
        const long long addition = sqlite3_column_int64(rows.get(), 1);
        if (additionIds.empty() || additionIds.back() != addition)
            additionIds.push_back(addition);
    }
    if (step != SQLITE_DONE)
        fail(db, "cannot read the log");
    // Deleting starts after the select has run to its end, working from the copied ids in column
    // 0.
    Statement drop(db, "DELETE FROM frame_rows WHERE id = ?");
    for (std::size_t row = 0; row < frames.size(); ++row)
        drop.run(sqlite3_value_int64(frames.values[row * std::size_t(frames.columns)]));
    // An addition without frames left goes too, and comes back with them.
    Statement left(db,
        "SELECT * FROM additions WHERE id = ? AND NOT EXISTS (SELECT 1 FROM frame_rows WHERE "
        "addition = additions.id)");
    Statement dropAddition(db, "DELETE FROM additions WHERE id = ?");
    for (long long addition : additionIds) {
        sqlite3_reset(left.get());
        sqlite3_bind_int64(left.get(), 1, addition);
        // No row means that the addition still has frames, or was deleted earlier in this loop.
        if (left.step() != SQLITE_ROW)
            continue;
        additions.take(left.get());
        dropAddition.run(addition);
    }
}

} // namespace

struct Removed::Rows {
    TableRows frames;
    TableRows additions;
};

// Defaulted here, where Rows is complete, because unique_ptr needs the full type to delete it.
Removed::Removed() = default;
Removed::~Removed() = default;
Removed::Removed(Removed &&) noexcept = default;
Removed &Removed::operator=(Removed &&) noexcept = default;

long long Removed::frames() const
{
    // There are no rows behind a default-constructed or moved-from Removed; it counts as empty.
    return m_rows ? (long long)m_rows->frames.size() : 0;
}

void sortByClock(std::vector<LogEntry> &entries)
{
    const auto before = [](const LogEntry &a, const LogEntry &b) {
        // Two untimed entries compare as equal, so the stable sort keeps their order. Timed 200,
        // untimed, timed 100 becomes 100, 200, untimed.
        return a.timed != b.timed ? a.timed : a.timed && a.utcMs < b.utcMs;
    };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
}

long long dataVersion(const FrameLog &log)
{
    return single(log.handle(), "PRAGMA data_version");
}

void readSince(
    const FrameLog &log, long long afterId, const LogFilter &filter, const std::function<bool(const LogRow &)> &take)
{
    sqlite3 *db = log.handle();
    // The version check and the rows come from one snapshot, whatever other connections write
    // meanwhile. `take` runs inside this transaction, so it must not start a removal or restore on
    // the same connection: SQLite does not nest BEGIN.
    execute(db, "BEGIN", "cannot read the log");
    try {
        // A first version's log is brought up to date by its next write.
        if (single(db, "PRAGMA user_version") >= SchemaVersion) {
            Statement statement(db,
                "SELECT r.id, r.spacecraft, r.groups, r.frame, r.utc_ms, r.recording_ms, a.source, a.kind "
                "FROM frame_rows r JOIN additions a ON a.id = r.addition WHERE r.id > ?1 AND (?2 = 0 OR r.spacecraft "
                "= ?2) AND (r.utc_ms >= ?3 AND r.utc_ms < ?4 OR r.utc_ms IS NULL AND ?5) ORDER BY r.id");
            sqlite3_stmt *s = statement.get();
            sqlite3_bind_int64(s, 1, afterId);
            // Spacecraft 0 matches every spacecraft.
            sqlite3_bind_int(s, 2, filter.spacecraft);
            // The span includes its start and excludes its end: from 1000 to 2000 lets 1999
            // through but not 2000. A missing bound becomes the type's limit.
            sqlite3_bind_int64(s, 3, filter.fromMs.value_or(std::numeric_limits<long long>::min()));
            sqlite3_bind_int64(s, 4, filter.toMs.value_or(std::numeric_limits<long long>::max()));
            // Frames without a clock time come through only when the filter is not spanned.
            sqlite3_bind_int(s, 5, filter.spanned() ? 0 : 1);
            int step = SQLITE_ROW;
            while ((step = statement.step()) == SQLITE_ROW) {
                LogRow row;
                row.id = sqlite3_column_int64(s, 0);
                row.spacecraft = sqlite3_column_int(s, 1);
                row.groups = textOf(s, 2);
                row.text = textOf(s, 3);
                row.utcMs = optionalInteger(s, 4);
                row.recordingMs = optionalInteger(s, 5);
                row.source = textOf(s, 6);
                row.kind = kindNamed(textOf(s, 7));
                // Kinds are filtered here, not in the SQL; `take` returns false to stop early.
                if (filter.lets(row.kind) && !take(row))
                    break;
            }
            // SQLITE_ROW is what an early stop leaves behind, so it is no error.
            if (step != SQLITE_DONE && step != SQLITE_ROW)
                fail(db, "cannot read the log");
        }
        execute(db, "COMMIT", "cannot read the log");
    } catch (...) {
        // Also reached when `take` throws. The rollback's own result is ignored so that the first
        // exception is the one passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void checkpoint(const FrameLog &log)
{
    sqlite3 *db = log.handle();
    // Later checkpoints keep the file this small, once no reader holds it.
    sqlite3_exec(db, "PRAGMA journal_size_limit = 4194304", nullptr, nullptr, nullptr);
    // A reader at work is waited for a moment; one that holds on longer keeps
    // the file, and a later write truncates it.
    sqlite3_busy_timeout(db, 3000);
    // The result is ignored: where this fails, the frames stay readable from the write-ahead file.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // The connection is left with this timeout, whatever it had before.
    sqlite3_busy_timeout(db, 30000);
}

Removed removeFrames(FrameLog &log, const std::vector<long long> &ids)
{
    sqlite3 *db = log.handle();
    Removed removed;
    removed.m_rows = std::make_unique<Removed::Rows>();
    Transaction transaction(db);
    requireCurrent(db);
    // The chosen numbers, in a table of this connection's own.
    execute(db, "CREATE TEMP TABLE IF NOT EXISTS chosen (id INTEGER PRIMARY KEY); DELETE FROM temp.chosen",
        "cannot change the log");
    // OR IGNORE lets `ids` hold repeats: 7, 7, 9 stores 7 and 9. A table takes a list of any
    // length without one SQL parameter per id, and numbers not in the log simply match nothing.
    Statement choose(db, "INSERT OR IGNORE INTO temp.chosen (id) VALUES (?)");
    for (long long id : ids)
        choose.run(id);
    takeOut(
        db, "SELECT id FROM temp.chosen", [](sqlite3_stmt *) {}, removed.m_rows->frames, removed.m_rows->additions);
    execute(db, "DELETE FROM temp.chosen", "cannot change the log");
    transaction.commit();
    return removed;
}

Removed removeSource(FrameLog &log, const std::string &source)
{
    sqlite3 *db = log.handle();
    Removed removed;
    removed.m_rows = std::make_unique<Removed::Rows>();
    Transaction transaction(db);
    requireCurrent(db);
    // One source may have several additions; the join gathers the frames of them all.
    takeOut(
        db, "SELECT r.id FROM frame_rows r JOIN additions a ON a.id = r.addition WHERE a.source = ?1",
        [&source](sqlite3_stmt *s) { sqlite3_bind_text(s, 1, source.data(), int(source.size()), SQLITE_TRANSIENT); },
        removed.m_rows->frames, removed.m_rows->additions);
    transaction.commit();
    return removed;
}

long long restore(FrameLog &log, const Removed &removed)
{
    // Also keeps a null m_rows from being dereferenced below.
    if (removed.empty())
        return 0;
    sqlite3 *db = log.handle();
    Transaction transaction(db);
    requireCurrent(db);
    // Additions go in before their frames, since readSince joins the two and would not show a
    // frame without its addition. Values are matched by position, so the placeholders here and
    // below must equal the tables' column counts.
    Statement addition(db, "INSERT OR IGNORE INTO additions VALUES (?, ?, ?, ?)");
    removed.m_rows->additions.putBack(db, addition.get());
    // A frame logged again since keeps its new number: its identity is taken.
    Statement frame(db, "INSERT OR IGNORE INTO frame_rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Counts frames alone, not additions. `removed` keeps its copies, so a second restore finds
    // the numbers taken and returns 0.
    const long long put = removed.m_rows->frames.putBack(db, frame.get());
    transaction.commit();
    return put;
}

} // namespace quenlar::framelog
