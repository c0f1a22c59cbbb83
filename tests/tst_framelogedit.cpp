// Keeping the frame log clean, on real SQLite files: a removal takes out
// what was chosen and nothing else, byte for byte; what was removed comes
// back as it was; frames read since a number, by kind; a large addition
// leaves no large write-ahead file beside the log.
#include "FrameLog.h"
#include "LogEdit.h"
#include "LogQuery.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace quenlar::framelog;
using quenlar::test::Additions;
using quenlar::test::queryLog;
using quenlar::test::WholeLog;

namespace {

LoggedFrame frame(const std::string &source, Kind kind, int ordinal)
{
    LoggedFrame f;
    f.spacecraft = ordinal % 2 ? 13 : 12;
    const std::string call = f.spacecraft == 13 ? "rs13" : "rs12";
    f.text = call + " iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 mmd"
        + std::to_string(10 + ordinal % 90) + " " + call;
    f.source = source;
    f.sourcePath = "/data/" + source;
    f.kind = kind;
    f.ordinal = ordinal;
    if (ordinal % 3)
        f.utcMs = 1677752100000LL + ordinal * 20000LL;
    if (kind == Kind::Decoded)
        f.toneHz = 800.5 + ordinal;
    return f;
}

// Three sources, each of several additions: a.wav decoded, b.txt read, pasted text.
void fill(FrameLog &log)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<LoggedFrame> frames;
        for (int n = 0; n < 4; ++n) {
            frames.push_back(frame("a.wav", Kind::Decoded, round * 4 + n));
            frames.push_back(frame("b.txt", Kind::Read, round * 4 + n));
        }
        frames.push_back(frame("Pasted Text", Kind::Pasted, round));
        log.add(frames);
    }
}

} // namespace

class FrameLogEditTest : public QObject {
    Q_OBJECT
private slots:
    void aRemovalTakesOutWhatWasChosenAlone_data();
    void aRemovalTakesOutWhatWasChosenAlone();
    void framesLoggedAgainAreKeptWhenTheRemovedComeBack();
    void framesReadSinceANumberByKind();
    void aLargeAdditionLeavesNoLargeWriteAheadFile();
};

void FrameLogEditTest::aRemovalTakesOutWhatWasChosenAlone_data()
{
    QTest::addColumn<QString>("source");       // a source's frames, or ...
    QTest::addColumn<QList<qlonglong>>("ids"); // ... these frames
    QTest::newRow("a source") << "b.txt" << QList<qlonglong>{};
    QTest::newRow("a source of one frame an addition") << "Pasted Text" << QList<qlonglong>{};
    QTest::newRow("chosen frames") << QString() << QList<qlonglong>{1, 4, 9, 18};
    QTest::newRow("a number not in the log") << QString() << QList<qlonglong>{2, 1000};
    QTest::newRow("a source not in the log") << "c.wav" << QList<qlonglong>{};
}

// Whatever is removed, every other row of the log stays exactly as it was;
// restored, the log is byte for byte what it was before.
void FrameLogEditTest::aRemovalTakesOutWhatWasChosenAlone()
{
    QFETCH(QString, source);
    QFETCH(QList<qlonglong>, ids);
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.sqlite");
    FrameLog log(QFile::encodeName(path).toStdString());
    fill(log);
    const QStringList before = queryLog(path, WholeLog);
    const QStringList additionsBefore = queryLog(path, Additions);
    QCOMPARE(before.size(), 18);

    // What should stay: the rows not chosen.
    const QStringList sources =
        queryLog(path, "SELECT a.source FROM frame_rows r JOIN additions a ON a.id = r.addition ORDER BY r.id");
    QStringList kept;
    for (int row = 0; row < before.size(); ++row) {
        const bool chosen = source.isEmpty() ? ids.contains(row + 1) : sources[row] == source;
        if (!chosen)
            kept << before[row];
    }
    const Removed removed = source.isEmpty() ? removeFrames(log, std::vector<long long>(ids.begin(), ids.end()))
                                             : removeSource(log, source.toStdString());
    QCOMPARE(queryLog(path, WholeLog), kept);
    QCOMPARE(removed.frames(), before.size() - kept.size());
    QCOMPARE(log.count(), kept.size());
    // No addition is left without frames.
    QCOMPARE(queryLog(path, "SELECT COUNT(*) FROM additions WHERE id NOT IN (SELECT addition FROM frame_rows)"),
        QStringList{"0"});

    QCOMPARE(restore(log, removed), removed.frames());
    QCOMPARE(queryLog(path, WholeLog), before);
    QCOMPARE(queryLog(path, Additions), additionsBefore);
}

// A source removed, then read again: its frames are new entries; Undo then
// brings back only what is not there already.
void FrameLogEditTest::framesLoggedAgainAreKeptWhenTheRemovedComeBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.sqlite");
    FrameLog log(QFile::encodeName(path).toStdString());
    fill(log);
    const Removed removed = removeSource(log, "a.wav");
    QCOMPARE(removed.frames(), 8);
    std::vector<LoggedFrame> again;
    for (int n = 0; n < 8; ++n)
        again.push_back(frame("a.wav", Kind::Decoded, n));
    QCOMPARE(log.add(again), 8);
    const QStringList now = queryLog(path, WholeLog);
    QCOMPARE(restore(log, removed), 0);
    QCOMPARE(queryLog(path, WholeLog), now);
    QCOMPARE(log.count(), 18);
}

void FrameLogEditTest::framesReadSinceANumberByKind()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.sqlite");
    FrameLog log(QFile::encodeName(path).toStdString());
    fill(log);
    const auto since = [&](long long after, LogFilter filter) {
        QStringList rows;
        readSince(log, after, filter, [&](const LogRow &row) {
            rows << QStringLiteral("%1 %2 %3")
                        .arg(row.id)
                        .arg(kindName(row.kind), QString::fromStdString(std::string(row.source)));
            return true;
        });
        return rows;
    };
    QCOMPARE(since(15, {}), (QStringList{"16 decoded a.wav", "17 read b.txt", "18 pasted Pasted Text"}));
    LogFilter pasted;
    pasted.kinds = {Kind::Pasted};
    QCOMPARE(since(0, pasted), (QStringList{"9 pasted Pasted Text", "18 pasted Pasted Text"}));
    LogFilter rs13;
    rs13.spacecraft = 13;
    rs13.kinds = {Kind::Read};
    QCOMPARE(since(10, rs13), (QStringList{"13 read b.txt", "17 read b.txt"}));
    // The same kinds through a whole reading.
    int read = 0;
    log.read(pasted, [&](const LogRow &row) {
        read += row.kind == Kind::Pasted ? 1 : 100;
        return true;
    });
    QCOMPARE(read, 2);
    // Another connection's write changes the number a watcher looks at.
    const FrameLog watcher(QFile::encodeName(path).toStdString(), FrameLog::ReadOnly);
    const long long version = dataVersion(watcher);
    QCOMPARE(dataVersion(watcher), version);
    log.add({frame("c.wav", Kind::Live, 0)});
    QVERIFY(dataVersion(watcher) != version);
}

// A file's worth of frames at once: the write-ahead file is handed over and
// truncated, not left as large as the addition.
void FrameLogEditTest::aLargeAdditionLeavesNoLargeWriteAheadFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.sqlite");
    FrameLog log(QFile::encodeName(path).toStdString());
    std::vector<LoggedFrame> frames;
    for (int n = 0; n < 30000; ++n)
        frames.push_back(frame("big.txt", Kind::Read, n));
    QCOMPARE(log.add(frames), 30000);
    QVERIFY(QFileInfo(path).size() > 2000000);
    QCOMPARE(QFileInfo(path + "-wal").size(), 0);
    QCOMPARE(log.count(), 30000);
}

QTEST_MAIN(FrameLogEditTest)
#include "tst_framelogedit.moc"
