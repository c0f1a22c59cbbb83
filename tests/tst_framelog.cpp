// The frame log on real SQLite files in temporary folders: each frame once,
// a file that is not a log of ours never written to, a writer killed at any
// point of its file I/O, a full disk and a read-only folder, and two writers
// at once.
#include "Faults.h"
#include "FrameLog.h"
#include "LogQuery.h"
#include "LogWriter.h"
#include "SampleFrame.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace quenlar::framelog;
using quenlar::test::queryLog;

namespace {

LoggedFrame frame(const std::string &source, Kind kind, int ordinal, std::optional<long long> utcMs = {})
{
    LoggedFrame f;
    f.spacecraft = 13;
    f.text =
        "rs13 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs13";
    f.source = source;
    f.sourcePath = "/data/" + source;
    f.kind = kind;
    f.ordinal = ordinal;
    f.utcMs = utcMs;
    return f;
}

// A log as the first version of the program made it.
const char *const FirstVersionLog = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA application_id = 1365666919;
PRAGMA user_version = 1;
CREATE TABLE additions (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, source TEXT NOT NULL, added_ms INTEGER NOT NULL);
CREATE TABLE frames (id INTEGER PRIMARY KEY, addition INTEGER NOT NULL REFERENCES additions(id), spacecraft INTEGER,
    frame TEXT NOT NULL, utc_ms INTEGER, recording_time REAL, tone_hz REAL, wpm REAL, snr_db REAL, confidence REAL,
    identity INTEGER NOT NULL UNIQUE);
CREATE INDEX frames_by_time ON frames (utc_ms);
CREATE VIEW frame_log AS SELECT frames.id AS id, spacecraft, frame, additions.source AS source FROM frames
    JOIN additions ON additions.id = frames.addition;
INSERT INTO additions VALUES (1, 'decoded', 'pass.wav', 1677752200000), (2, 'pasted', 'Pasted Text', 1677752300000);
)sql";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeFirstVersionLog(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, FirstVersionLog, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
        "INSERT INTO frames VALUES (1, 1, 13, 'rs13 old', 1677752101600, 1.6, 800.25, 21.5, 12.25, 0.5, 1), "
        "(2, 2, 13, 'rs13 older', NULL, NULL, NULL, NULL, NULL, NULL, 2)",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A telemetry file of `records` records, as "Read" takes it.
QString writeTelemetry(const QString &path, int records)
{
    QByteArray text;
    for (int n = 0; n < records; ++n)
        text += quenlar::test::joined(quenlar::test::sampleLines());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

std::vector<LoggedFrame> frames(const std::string &source, int from, int count)
{
    std::vector<LoggedFrame> made;
    for (int n = from; n < from + count; ++n)
        made.push_back(frame(source, Kind::Decoded, n));
    return made;
}

} // namespace

class FrameLogTest : public QObject {
    Q_OBJECT
private slots:
    void eachFrameOnce();
    void readsByTimeAndSpacecraft_data();
    void readsByTimeAndSpacecraft();
    void aFileNotOursIsLeftAlone_data();
    void aFileNotOursIsLeftAlone();
    void framesShowWholeInPlainUnits();
    void aFirstVersionLogIsReadAndBroughtUpToDate();
    void aKilledWriterLosesOnlyItsOpenTransaction();
    void killedAtAnyPoint_data();
    void killedAtAnyPoint();
    void aFullDiskStopsLoggingUntilThereIsRoom();
    void aReadOnlyFolderIsToldAndLeftAlone();
    void twoWritersAtOnce();

private:
    QTemporaryDir m_dir;
};

// The same file again adds nothing; the same frame from another source, or
// come another way, is another entry.
void FrameLogTest::eachFrameOnce()
{
    const QString path = m_dir.filePath("new folder/frames.sqlite");
    FrameLog log(path.toStdString());
    const std::vector<LoggedFrame> file{frame("pass.txt", Kind::Read, 0, 1677752101600LL),
        frame("pass.txt", Kind::Read, 1), frame("pass.txt", Kind::Read, 2)};
    QCOMPARE(log.add(file), 3);
    QCOMPARE(log.add(file), 0);
    QCOMPARE(log.add({frame("other.txt", Kind::Read, 0)}), 1);
    QCOMPARE(log.add({frame("pass.txt", Kind::Pasted, 0)}), 1);
    QCOMPARE(log.count(), 5LL);
    // The additions that brought nothing are not kept.
    QCOMPARE(queryLog(path, "SELECT COUNT(*) FROM additions"), QStringList{"3"});
    const QStringList first = queryLog(path, "SELECT spacecraft, utc, source, kind FROM frames ORDER BY id LIMIT 1");
    QCOMPARE(first, QStringList{"13|2023-03-02T10:15:01.600Z|pass.txt|read"});
    QCOMPARE(queryLog(path, "PRAGMA user_version"), QStringList{QString::number(SchemaVersion)});
    QCOMPARE(queryLog(path, "PRAGMA journal_mode"), QStringList{"wal"});
}

// What the Frame Log shows: frames by their clock time, a month or a
// spacecraft at a time, the untimed ones after the others.
void FrameLogTest::readsByTimeAndSpacecraft_data()
{
    QTest::addColumn<int>("spacecraft");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("read"); // source and spacecraft of each frame, in order
    const QDateTime march(QDate(2023, 3, 1), QTime(0, 0), Qt::UTC);
    const QStringList all{"c.txt 12", "a.txt 13", "b.txt 12", "d.txt 13", "e.txt 12", "f.txt 0"};
    QTest::newRow("everything") << 0 << QDateTime() << QDateTime() << all;
    QTest::newRow("RS 12") << 12 << QDateTime() << QDateTime() << QStringList{"c.txt 12", "b.txt 12", "e.txt 12"};
    QTest::newRow("March") << 0 << march << march.addMonths(1) << QStringList{"a.txt 13", "b.txt 12"};
    QTest::newRow("RS 13 from March") << 13 << march << QDateTime() << QStringList{"a.txt 13", "d.txt 13"};
}

void FrameLogTest::readsByTimeAndSpacecraft()
{
    QFETCH(int, spacecraft);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, read);
    const QString path = m_dir.filePath(QStringLiteral("read %1.sqlite").arg(QTest::currentDataTag()));
    FrameLog log(path.toStdString());
    const auto at = [](int month, int day) {
        return QDateTime(QDate(2023, month, day), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    };
    // Logged out of time order; e.txt without a clock time, f.txt naming no spacecraft.
    std::vector<LoggedFrame> frames{frame("b.txt", Kind::Read, 0, at(3, 31) + 86399999),
        frame("a.txt", Kind::Read, 0, at(3, 1)), frame("c.txt", Kind::Read, 0, at(2, 28)),
        frame("d.txt", Kind::Read, 0, at(4, 1)), frame("e.txt", Kind::Read, 0), frame("f.txt", Kind::Read, 0)};
    frames[0].spacecraft = frames[2].spacecraft = frames[4].spacecraft = 12;
    frames[5].spacecraft = 0;
    log.add(frames);
    LogFilter filter;
    filter.spacecraft = spacecraft;
    if (from.isValid())
        filter.fromMs = from.toMSecsSinceEpoch();
    if (to.isValid())
        filter.toMs = to.toMSecsSinceEpoch();
    QStringList seen;
    log.read(filter, [&seen](const LogRow &row) {
        seen << QStringLiteral("%1 %2")
                    .arg(QString::fromUtf8(row.source.data(), int(row.source.size())))
                    .arg(row.spacecraft);
        return true;
    });
    QCOMPARE(seen, read);
    // The same frames in the order logged.
    QStringList asLogged;
    for (const QString &logged : QStringList{"b.txt 12", "a.txt 13", "c.txt 12", "d.txt 13", "e.txt 12", "f.txt 0"})
        if (read.contains(logged))
            asLogged << logged;
    seen.clear();
    log.read(
        filter,
        [&seen](const LogRow &row) {
            seen << QStringLiteral("%1 %2")
                        .arg(QString::fromUtf8(row.source.data(), int(row.source.size())))
                        .arg(row.spacecraft);
            return true;
        },
        FrameLog::AsLogged);
    QCOMPARE(seen, asLogged);
    // Stopped after the first.
    int taken = 0;
    log.read(filter, [&taken](const LogRow &) { return ++taken < 1; });
    QCOMPARE(taken, 1);
    QCOMPARE(log.add({frame("after reading.txt", Kind::Read, 0)}), 1);
}

void FrameLogTest::aFileNotOursIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("sql"); // what makes the file; empty: text
    QTest::addColumn<QString>("told");
    QTest::newRow("text") << QByteArray() << "is damaged (file is not a database)";
    QTest::newRow("another program's") << QByteArray("CREATE TABLE notes (a)") << "is not a frame log of this program";
    QTest::newRow("newer") << QByteArray(
        "PRAGMA application_id = " + QByteArray::number(ApplicationId) + "; PRAGMA user_version = 7")
                           << "was written by a newer version of this program (log version 7)";
}

void FrameLogTest::aFileNotOursIsLeftAlone()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, told);
    const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
    if (sql.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("frames I copied by hand\n");
    } else {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = bytesOf(path);
    try {
        FrameLog log(path.toStdString());
        QFAIL("opened");
    } catch (const FrameLogError &e) {
        QCOMPARE(QString::fromStdString(e.what()), path + " " + told);
    }
    QCOMPARE(bytesOf(path), before);
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-journal"));
}

// The view `frames` shows every frame's text whole, however it is kept, and
// the measurements in their units, to the tenth (to the thousandth for the
// confidence) as the decoder reports them.
void FrameLogTest::framesShowWholeInPlainUnits()
{
    const QString path = m_dir.filePath("units.sqlite");
    FrameLog log(path.toStdString());
    LoggedFrame decoded = frame("pass.wav", Kind::Decoded, 0, 1677752101600LL);
    decoded.recordingSeconds = 61.2344;
    decoded.toneHz = 812.345;
    decoded.wpm = 20.06;
    decoded.snrDb = -3.04;
    decoded.confidence = 0.87654;
    LoggedFrame odd = frame("Pasted Text", Kind::Pasted, 0);
    odd.text =
        "rs13 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd8é rs13";
    LoggedFrame partial = frame("Pasted Text", Kind::Pasted, 1);
    partial.text =
        "rs12 iik82  iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd89 rs12";
    partial.spacecraft = 12;
    QCOMPARE(log.add({decoded, odd, partial}), 3);
    QCOMPARE(queryLog(path, "SELECT frame, recording_time, tone_hz, wpm, snr_db, confidence FROM frames ORDER BY id"),
        (QStringList{QString::fromStdString(decoded.text) + "|61.234|812.3|20.1|-3.0|0.877",
            QString::fromStdString(odd.text) + "|||||", QString::fromStdString(partial.text) + "|||||"}));
    // Only the first is kept as its groups; and read back as the window reads it.
    QCOMPARE(queryLog(path, "SELECT groups IS NOT NULL FROM frame_rows ORDER BY id"), (QStringList{"1", "0", "0"}));
    QStringList read;
    log.read({}, [&read](const LogRow &row) {
        read << QString::fromStdString(row.frameText()) + "|" + QString::number(row.recordingMs.value_or(-1));
        return true;
    });
    QCOMPARE(read,
        (QStringList{QString::fromStdString(decoded.text) + "|61234", QString::fromStdString(odd.text) + "|-1",
            QString::fromStdString(partial.text) + "|-1"}));
}

// A log of the first version is read as it is, and brought up to date, its
// frames kept, when it is first written to.
void FrameLogTest::aFirstVersionLogIsReadAndBroughtUpToDate()
{
    const QString path = m_dir.filePath("first version.sqlite");
    LoggedFrame decoded = frame("pass.wav", Kind::Decoded, 0, 1677752101600LL);
    decoded.recordingSeconds = 1.6;
    decoded.toneHz = 800.25;
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, FirstVersionLog, nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray rows = QStringLiteral("INSERT INTO frames VALUES (1, 1, 13, '%1', 1677752101600, 1.6, 800.25, "
                                               "21.5, 12.25, 0.5, %2), (2, 2, 13, '%1', NULL, NULL, NULL, NULL, NULL, "
                                               "NULL, 7)")
                                    .arg(QString::fromStdString(decoded.text))
                                    .arg(identityOf(decoded))
                                    .toUtf8();
        QCOMPARE(sqlite3_exec(db, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const auto readAll = [&path] {
        QStringList read;
        const FrameLog log(path.toStdString(), FrameLog::ReadOnly);
        log.read({}, [&read](const LogRow &row) {
            read << QStringLiteral("%1 %2 %3 %4")
                        .arg(QString::fromUtf8(row.source.data(), int(row.source.size())))
                        .arg(kindName(row.kind))
                        .arg(row.recordingMs.value_or(-1))
                        .arg(QString::fromStdString(row.frameText()) == QString::fromStdString(frame("", {}, 0).text));
            return true;
        });
        return read;
    };
    const QStringList asItWas{"pass.wav decoded 1600 1", "Pasted Text pasted -1 1"};
    QCOMPARE(readAll(), asItWas);
    QCOMPARE(queryLog(path, "PRAGMA user_version"), QStringList{"1"});

    // A reader opened before the log is brought up to date reads it after.
    const FrameLog reader(path.toStdString(), FrameLog::ReadOnly);
    FrameLog log(path.toStdString());
    QCOMPARE(queryLog(path, "PRAGMA user_version"), QStringList{QString::number(SchemaVersion)});
    int readAfter = 0;
    reader.read({}, [&readAfter](const LogRow &row) { return row.recordingMs != 7 && ++readAfter; });
    QCOMPARE(readAfter, 2);
    QCOMPARE(readAll(), asItWas);
    QCOMPARE(
        queryLog(path, "SELECT id, utc, recording_time, source, kind, tone_hz, wpm, snr_db, confidence FROM frames"),
        (QStringList{
            "1|2023-03-02T10:15:01.600Z|1.6|pass.wav|decoded|800.3|21.5|12.3|0.5", "2|||Pasted Text|pasted||||"}));
    // A frame it held is still known; a new one goes in after it.
    QCOMPARE(log.add({decoded}), 0);
    QCOMPARE(log.add({frame("next.wav", Kind::Decoded, 0)}), 1);
    QCOMPARE(queryLog(path, "SELECT MAX(id), COUNT(*) FROM frames"), QStringList{"3|3"});
    QCOMPARE(queryLog(path, "PRAGMA integrity_check"), QStringList{"ok"});
}

void FrameLogTest::aKilledWriterLosesOnlyItsOpenTransaction()
{
    const QString path = m_dir.filePath("killed.sqlite");
    QProcess writer;
    writer.start(QStringLiteral(QUENLAR_LOG_WRITER), {path, "killed.wav", "1000000", "2000"});
    QVERIFY(writer.waitForStarted());
    // Once a few batches are in, in the middle of the next.
    QByteArray said;
    while (said.count('\n') < 3 && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    QVERIFY2(said.count('\n') >= 3, said.constData());
    writer.kill();
    writer.waitForFinished();
    FrameLog log(path.toStdString());
    QCOMPARE(log.count() % 2000, 0LL);
    QVERIFY(log.count() >= 6000);
    QCOMPARE(queryLog(path, "PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(log.add({frame("after.wav", Kind::Decoded, 0)}), 1);
}

// The frames a log holds, "source|count" by source, as this program reads
// them; none when no frame has been logged.
QStringList loggedBySource(const QString &path)
{
    QMap<QString, int> counts;
    try {
        const FrameLog log(path.toStdString(), FrameLog::ReadOnly);
        log.read({}, [&counts](const LogRow &row) {
            ++counts[QString::fromUtf8(row.source.data(), int(row.source.size()))];
            return true;
        });
    } catch (const FrameLogError &e) {
        if (std::string(e.what()) != "no frame has been logged yet")
            return {QStringLiteral("cannot read the log: ") + e.what()};
    }
    QStringList rows;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        rows << c.key() + "|" + QString::number(c.value());
    return rows;
}

void FrameLogTest::killedAtAnyPoint_data()
{
    QTest::addColumn<QString>("before"); // the log before the run: none, an empty file, frames, version 1
    QTest::addColumn<bool>("logger");    // the program's logger thread; else batches of a writer
    QTest::newRow("no log yet, batches") << "none" << false;
    QTest::newRow("an empty file, batches") << "empty" << false;
    QTest::newRow("a log with frames, batches") << "frames" << false;
    QTest::newRow("a log of version 1, batches") << "version 1" << false;
    QTest::newRow("no log yet, the program's logger") << "none" << true;
    QTest::newRow("a log of version 1, the program's logger") << "version 1" << true;
}

// A writer killed with SIGKILL at each point of its file I/O in turn, as a
// power cut or the out-of-memory killer may: creating the log, upgrading it,
// inside and between batches, closing it. After each, the log opens and is
// whole, every batch the writer had committed is there, and the next run
// logs every frame once.
void FrameLogTest::killedAtAnyPoint()
{
    QFETCH(QString, before);
    QFETCH(bool, logger);
    const QString folder = m_dir.filePath(QStringLiteral("killed %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString passes[2] = {writeTelemetry(folder + "/pass 1.txt", 30), writeTelemetry(folder + "/pass 2.txt", 30)};
    const QString path = folder + "/log/frames.sqlite";
    const auto prepare = [&] {
        QDir(folder + "/log").removeRecursively();
        if (before == QLatin1String("none"))
            return;
        QDir().mkpath(folder + "/log");
        if (before == QLatin1String("empty"))
            QFile(path).open(QIODevice::WriteOnly);
        else if (before == QLatin1String("frames"))
            FrameLog(path.toStdString()).add(frames("before.wav", 0, 40));
        else
            makeFirstVersionLog(path);
    };
    QStringList kept = before == QLatin1String("frames") ? QStringList{"before.wav|40"}
        : before == QLatin1String("version 1")           ? QStringList{"Pasted Text|1", "pass.wav|1"}
                                                         : QStringList();
    const QStringList added = logger ? QStringList{"pass 1.txt|30", "pass 2.txt|30"} : QStringList{"killed.wav|60"};
    QStringList whole = kept + added;
    whole.sort();

    // A run, killed at that point (none for 0): what it said it had done.
    const QString countFile = folder + "/points";
    const auto run = [&](long at, bool &killed) {
        QProcess writer;
        writer.setProcessEnvironment(quenlar::test::crashEnvironment(at, countFile));
        if (logger) {
            writer.start(QStringLiteral(QUENLAR_LOGGER_HOST), {path});
            writer.write(QFile::encodeName(passes[0] + "\n" + passes[1] + "\n"));
            writer.closeWriteChannel();
        } else {
            writer.start(QStringLiteral(QUENLAR_LOG_WRITER), {path, "killed.wav", "3", "20"});
        }
        writer.waitForFinished(120000);
        killed = writer.exitStatus() == QProcess::CrashExit;
        const QByteArray said = writer.readAllStandardOutput();
        const QByteArray err = writer.readAllStandardError();
        return killed || writer.exitCode() == 0 ? said : "failed: " + said + err;
    };

    prepare();
    bool killed = false;
    const QByteArray said = run(0, killed);
    QVERIFY2(!killed && !said.startsWith("failed") && !said.contains("stopped"), said.constData());
    QFile counted(countFile);
    QVERIFY(counted.open(QIODevice::ReadOnly));
    const long points = counted.readAll().trimmed().toLong();
    QVERIFY(points > 10);
    for (long at = 1; at <= points; ++at) {
        const QByteArray where = "killed at point " + QByteArray::number(at) + " of " + QByteArray::number(points);
        prepare();
        const QByteArray done = run(at, killed);
        QVERIFY2(killed, where + ": " + done);
        // Whatever the writer had committed is there, and of the batch it
        // was writing either all or nothing.
        const QStringList found = loggedBySource(path);
        for (const QString &k : kept)
            QVERIFY2(found.contains(k) || found.isEmpty(), where + ": " + found.join(", ").toUtf8());
        if (logger) {
            const int passesDone = int(done.count("done\n"));
            for (int n = 0; n < 2; ++n) {
                const QString pass = QStringLiteral("pass %1.txt|30").arg(n + 1);
                QVERIFY2(n >= passesDone || found.contains(pass), where + ": " + found.join(", ").toUtf8());
            }
            for (const QString &f : found)
                QVERIFY2(kept.contains(f) || added.contains(f), where + ": " + found.join(", ").toUtf8());
        } else {
            const int committed = done.isEmpty() ? 0 : done.trimmed().split('\n').last().split(' ').last().toInt();
            int killedFrames = 0;
            for (const QString &f : found)
                if (f.startsWith(QLatin1String("killed.wav|")))
                    killedFrames = f.section('|', 1).toInt();
            QVERIFY2(killedFrames >= committed && killedFrames % 20 == 0,
                where + ": " + found.join(", ").toUtf8() + " after " + done);
        }
        // The next run logs what the killed one had not.
        const QByteArray next = run(0, killed);
        QVERIFY2(!killed && !next.startsWith("failed") && !next.contains("stopped"), where + ": " + next);
        QCOMPARE(loggedBySource(path), whole);
        QVERIFY2(queryLog(path, "PRAGMA integrity_check") == QStringList{"ok"}, where.constData());
        QCOMPARE(queryLog(path, "PRAGMA user_version"), QStringList{QString::number(SchemaVersion)});
    }
}

// The log's folder on a small disk that fills up: logging stops with one
// message, what was logged stays readable, and once there is room the
// frames held back are logged with the next, none twice.
void FrameLogTest::aFullDiskStopsLoggingUntilThereIsRoom()
{
    const QString folder = m_dir.filePath(QStringLiteral("small disk"));
    quenlar::test::SmallDisk disk(folder, 512);
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(disk.error()));
    const QString path = folder + "/quenlar/frames.sqlite";
    LogWriter writer(path.toStdString());
    QCOMPARE(writer.add(frames("first.wav", 0, 20)), LogWriter::Unchanged);
    QVERIFY(disk.fill());
    QCOMPARE(writer.add(frames("full.wav", 0, 2000)), LogWriter::Stopped);
    QCOMPARE(QString::fromStdString(writer.message()), "cannot write to " + path + ": database or disk is full");
    QCOMPARE(writer.add(frames("full.wav", 2000, 10)), LogWriter::Unchanged);
    QCOMPARE(writer.heldBack(), std::size_t(2010));
    QCOMPARE(loggedBySource(path), QStringList{"first.wav|20"});
    QCOMPARE(queryLog(path, "PRAGMA integrity_check"), QStringList{"ok"});

    QVERIFY(disk.makeRoom());
    QCOMPARE(writer.add(frames("room.wav", 0, 5)), LogWriter::Resumed);
    QCOMPARE(writer.heldBack(), std::size_t(0));
    QCOMPARE(writer.add(frames("full.wav", 0, 2010)), LogWriter::Unchanged);
    QCOMPARE(loggedBySource(path), (QStringList{"first.wav|20", "full.wav|2010", "room.wav|5"}));
    QCOMPARE(queryLog(path, "PRAGMA integrity_check"), QStringList{"ok"});
}

// A log in a folder that cannot be written, made new or already there: told
// once, its frames readable, nothing written; logging goes on once it can.
void FrameLogTest::aReadOnlyFolderIsToldAndLeftAlone()
{
    const QString folder = m_dir.filePath(QStringLiteral("read-only disk"));
    quenlar::test::SmallDisk disk(folder, 512);
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(disk.error()));
    QVERIFY(QDir().mkpath(folder + "/before"));
    const QString path = folder + "/before/frames.sqlite";
    FrameLog(path.toStdString()).add(frames("before.wav", 0, 3));
    const QByteArray bytes = bytesOf(path);
    QVERIFY(disk.setReadOnly(true));
    for (const QString &log : {path, folder + "/new/frames.sqlite"}) {
        LogWriter writer(log.toStdString());
        QCOMPARE(writer.add(frames("after.wav", 0, 2)), LogWriter::Stopped);
        QVERIFY2(QString::fromStdString(writer.message()).contains("Read-only file system"), writer.message().c_str());
        QCOMPARE(writer.add(frames("after.wav", 2, 2)), LogWriter::Unchanged);
        QCOMPARE(writer.heldBack(), std::size_t(4));
    }
    QCOMPARE(loggedBySource(path), QStringList{"before.wav|3"});
    QCOMPARE(bytesOf(path), bytes);
    QVERIFY(disk.setReadOnly(false));
    LogWriter writer(path.toStdString());
    QCOMPARE(writer.add(frames("after.wav", 0, 4)), LogWriter::Unchanged);
    QCOMPARE(loggedBySource(path), (QStringList{"after.wav|4", "before.wav|3"}));
}

// The window and quenlar-decode --log at once: each waits for the other, and
// every frame of both arrives.
void FrameLogTest::twoWritersAtOnce()
{
    const QString path = m_dir.filePath("shared.sqlite");
    {
        FrameLog made(path.toStdString());
    }
    QProcess one, two;
    one.start(QStringLiteral(QUENLAR_LOG_WRITER), {path, "one.wav", "40", "500"});
    two.start(QStringLiteral(QUENLAR_LOG_WRITER), {path, "two.wav", "40", "500"});
    QVERIFY(one.waitForFinished(120000));
    QVERIFY(two.waitForFinished(120000));
    QCOMPARE(one.exitCode(), 0);
    QCOMPARE(two.exitCode(), 0);
    QCOMPARE(queryLog(path, "SELECT source, COUNT(*) FROM frames GROUP BY source ORDER BY source"),
        (QStringList{"one.wav|20000", "two.wav|20000"}));
}

QTEST_GUILESS_MAIN(FrameLogTest)
#include "tst_framelog.moc"
