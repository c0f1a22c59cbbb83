#pragma once
// What another tool sees of the frame log: a query, each row's columns
// joined by "|".

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace quenlar::test {

// Every stored byte of the log's frames and additions, row by row: what a
// change to the log must leave as it was.
inline constexpr const char *WholeLog =
    "SELECT quote(id), quote(addition), quote(spacecraft), quote(groups), quote(frame), quote(utc_ms), "
    "quote(recording_ms), quote(tone_hz_x10), quote(wpm_x10), quote(snr_db_x10), quote(confidence_x1000), "
    "quote(identity) FROM frame_rows ORDER BY id";
inline constexpr const char *Additions =
    "SELECT quote(id), quote(kind), quote(source), quote(added_ms) FROM additions ORDER BY id";

inline QStringList queryLog(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList columns;
                // A NULL column gives a null pointer, which becomes an empty string, so NULL and
                // empty text look alike.
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
                rows << columns.join('|');
            }
        } else {
            rows << QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    } else {
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Needed after a failed open too, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return rows;
}

} // namespace quenlar::test
