// quenlar-decode --log: the frames it decodes into the frame log, and a log
// cut short, on a full disk or a read-only folder, or of another user.

#include "DecodeCli.h"
#include "Faults.h"
#include "FrameLog.h"
#include "LogQuery.h"

#include <QStandardPaths>
#include <unistd.h>

using namespace quenlar::test;

class DecodeCliLogTest : public QObject, public DecodeCliFiles {
    Q_OBJECT
private slots:
    void initTestCase() { make(); }
    void logsWhatItDecodes();
    void aLogCutShortIsANewLog();
    void aFullDiskOrReadOnlyFolderIsToldAndLoggingGoesOn();
    void aLogOfAnotherUserIsToldAndLeftAlone();
};

// --log adds the frames decoded to the frame log, once; a log that is not
// ours is left as it is, told, and the frames are printed all the same.
void DecodeCliLogTest::logsWhatItDecodes()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    for (int again = 0; again < 2; ++again) {
        const Run run = decode({"--log", path("pass.wav")});
        QVERIFY2(run.status == 0, qPrintable(describe(run)));
        QCOMPARE(queryLog(log, "SELECT kind, source, frame FROM frames ORDER BY id"),
            (QStringList{"decoded|pass.wav|" + SampleLine, "decoded|pass.wav|" + otherLine}));
    }
    // Another recording of the same frame is another source.
    const Run json = decode({"--log", "--format", "json", path("stereo48.wav"), path("pass.wav")});
    QVERIFY2(json.status == 0, qPrintable(describe(json)));
    QCOMPARE(queryLog(log, "SELECT COUNT(*) FROM frames"), QStringList{"3"});
    QCOMPARE(queryLog(log, "SELECT recording_time > 0 AND tone_hz > 600 AND wpm > 20 FROM frames WHERE id = 3"),
        QStringList{"1"});

    const QString otherHome = path(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherHome + QStringLiteral("/quenlar")));
    QFile notLog(otherHome + QStringLiteral("/quenlar/frames.sqlite"));
    QVERIFY(notLog.open(QIODevice::WriteOnly));
    notLog.write("frames by hand\n");
    notLog.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome));
    const Run refused = decode({"--log", path("pass.wav")});
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(refused.status, 1);
    QCOMPARE(QString::fromUtf8(refused.out), SampleLine + "\n" + otherLine + "\n");
    QCOMPARE(refused.err,
        QStringLiteral("quenlar-decode: frames are not logged: %1 is damaged (file is not a "
                       "database); the log is left as it is\n")
            .arg(notLog.fileName()));
    QVERIFY(notLog.open(QIODevice::ReadOnly));
    QCOMPARE(notLog.readAll(), QByteArray("frames by hand\n"));
}

// A first write cut short, by `touch` of the log's path or by a kill at any
// point of the first run's file I/O: the next run logs every frame and ends
// well.
void DecodeCliLogTest::aLogCutShortIsANewLog()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("cut short"));
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/quenlar")));
    QFile touched(log);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const Run after = decode({"--log", path("one.wav")}, QString(), environment);
    QVERIFY2(after.status == 0 && after.err.isEmpty(), qPrintable(describe(after)));
    QCOMPARE(queryLog(log, "SELECT frame FROM frames"), QStringList{SampleLine});

    const QString countFile = path(QStringLiteral("points"));
    QDir(home).removeRecursively();
    QProcessEnvironment counting = quenlar::test::crashEnvironment(0, countFile);
    counting.insert(QStringLiteral("XDG_DATA_HOME"), home);
    QCOMPARE(decode({"--log", path("one.wav")}, QString(), counting).status, 0);
    QFile counted(countFile);
    QVERIFY(counted.open(QIODevice::ReadOnly));
    const long points = counted.readAll().trimmed().toLong();
    QVERIFY(points > 10);
    // Every third point: the log's own tests kill its writers at every one.
    for (long at = 1; at <= points; at += 3) {
        const QByteArray where = "killed at point " + QByteArray::number(at) + " of " + QByteArray::number(points);
        QDir(home).removeRecursively();
        QProcessEnvironment crashing = quenlar::test::crashEnvironment(at, countFile);
        crashing.insert(QStringLiteral("XDG_DATA_HOME"), home);
        const Run killed = decode({"--log", path("one.wav")}, QString(), crashing);
        QVERIFY2(killed.status == -1, where + ": " + describe(killed).toUtf8());
        const Run next = decode({"--log", path("one.wav")}, QString(), environment);
        QVERIFY2(next.status == 0 && next.err.isEmpty(), where + ": " + describe(next).toUtf8());
        QVERIFY2(queryLog(log, "SELECT frame FROM frames") == QStringList{SampleLine}, where.constData());
        QVERIFY2(queryLog(log, "PRAGMA integrity_check") == QStringList{"ok"}, where.constData());
    }
}

// The log's folder on a small disk that fills up, then turns read-only:
// told once each time, the frames printed all the same and those logged
// before still there; once the disk has room, the next run logs its frames.
void DecodeCliLogTest::aFullDiskOrReadOnlyFolderIsToldAndLoggingGoesOn()
{
    using quenlar::test::queryLog;
    const QString home = path(QStringLiteral("small disk"));
    quenlar::test::SmallDisk disk(home, 512);
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(disk.error()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    const QString both = SampleLine + "\n" + otherLine + "\n";
    const Run first = decode({"--log", path("pass.wav")}, QString(), environment);
    QVERIFY2(first.status == 0, qPrintable(describe(first)));

    QVERIFY(disk.fill());
    const Run full = decode({"--log", path("stereo48.wav"), path("pass.wav")}, QString(), environment);
    QCOMPARE(full.status, 1);
    QCOMPARE(QString::fromUtf8(full.out), SampleLine + "\n" + both);
    // Told once when it stops, and at the end what is lost: no promise that
    // the frames are logged later.
    const QStringList told = full.err.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(told.size() == 2 && told[0].startsWith("quenlar-decode: frames are not logged for now: ")
            && (told[0].contains("database or disk is full") || told[0].contains("No space left on device"))
            && told[0].endsWith("; they are tried again until quenlar-decode ends")
            && told[1].startsWith("quenlar-decode: 3 frames are not logged: "),
        qPrintable(full.err));
    // Readable as the Frame Log window reads it.
    QCOMPARE(quenlar::framelog::FrameLog(log.toStdString(), quenlar::framelog::FrameLog::ReadOnly).count(), 2LL);

    QVERIFY(disk.makeRoom());
    QCOMPARE(queryLog(log, "SELECT COUNT(*) FROM frames"), QStringList{"2"});
    QCOMPARE(queryLog(log, "PRAGMA integrity_check"), QStringList{"ok"});
    QVERIFY(disk.setReadOnly(true));
    const Run readOnly = decode({"--log", path("stereo48.wav")}, QString(), environment);
    QCOMPARE(readOnly.status, 1);
    QCOMPARE(QString::fromUtf8(readOnly.out), SampleLine + "\n");
    const QString why = "cannot write to the folder " + home + "/quenlar: Read-only file system";
    QCOMPARE(readOnly.err,
        "quenlar-decode: frames are not logged for now: " + why
            + "; they are tried again until quenlar-decode ends\nquenlar-decode: 1 frame is not logged: " + why + "\n");

    QVERIFY(disk.setReadOnly(false));
    for (int again = 0; again < 2; ++again) {
        const Run room = decode({"--log", path("stereo48.wav"), path("pass.wav")}, QString(), environment);
        QVERIFY2(room.status == 0 && room.err.isEmpty(), qPrintable(describe(room)));
    }
    QCOMPARE(queryLog(log, "SELECT source, COUNT(*) FROM frames GROUP BY source ORDER BY source"),
        (QStringList{"pass.wav|2", "stereo48.wav|1"}));
}

// The log owned by another user, in a folder this one may write: told
// once, the frames printed, the file as it was.
void DecodeCliLogTest::aLogOfAnotherUserIsToldAndLeftAlone()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("runs the program as another user: needs root and setpriv");
    const QString home = path(QStringLiteral("another user"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/quenlar")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    const QString log = home + QStringLiteral("/quenlar/frames.sqlite");
    QCOMPARE(decode({"--log", path("one.wav")}, QString(), environment).status, 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The recordings readable, the log's folder writable by all, the log by its owner alone.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), all));
    QVERIFY(QFile::setPermissions(home, all));
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/quenlar"), all | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(path("pass.wav"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QProcess nobody;
    nobody.setProcessEnvironment(environment);
    nobody.start(setpriv,
        {"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(QUENLAR_DECODE), "--log",
            path("pass.wav")});
    QVERIFY(nobody.waitForFinished(120000));
    const QString err = QString::fromUtf8(nobody.readAllStandardError());
    QCOMPARE(nobody.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(nobody.readAllStandardOutput()), SampleLine + "\n" + otherLine + "\n");
    const QString why = "cannot write to " + log + ": Permission denied";
    QCOMPARE(err,
        "quenlar-decode: frames are not logged for now: " + why
            + "; they are tried again until quenlar-decode ends\nquenlar-decode: 2 frames are not logged: " + why
            + "\n");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(DecodeCliLogTest)
#include "tst_decode_cli_log.moc"
