// The Frame Log window and a log kept clean, through the real windows, a
// real SQLite file in the fixture's data folder and the built quenlar-decode:
// the window follows frames another program logs; a Read logs only beacon
// frames and says once what it left out; frames deleted, a source's or
// chosen ones, leave the rest as they were, and come back with Undo; the
// Kind column and filter; the two windows side by side, each where it was
// left.
#include "Controls.h"
#include "CwRecording.h"
#include "Fixture.h"
#include "LogQuery.h"
#include "SampleFrame.h"

#include "FrameHub.h"
#include "FrameLog.h"
#include "FrameLogPart.h"
#include "FrameLogger.h"
#include "FramesUnit11.h"
#include "QuenlarUnit1.h"
#include "ui_FramesUnit11.h"
#include "ui_QuenlarUnit1.h"

#include <QComboBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <random>
#include <sqlite3.h>

using namespace quenlar;
using namespace quenlar::test;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// "Read" of the file at `path`, with RS 12 chosen first, as a user who knows
// the spacecraft does.
void readFile(Fixture &f, const QString &path)
{
    auto *selector = child<QComboBox>(Form1, "ComboBox17");
    selector->setCurrentIndex(0);
    emit selector->activated(0);
    f.fake.dialogAnswers << path;
    Form1->Button3Click();
}

TForm11 *openLog()
{
    Form1->ui->FrameLog1->trigger();
    TForm11 *log = TForm11::logInstance();
    if (!QTest::qWaitFor([log] { return !log->loading(); }, 20000))
        qWarning("the log was not read");
    return log;
}

// Chooses the table's rows whose source is `source`.
void chooseSource(TForm11 *log, const QString &source)
{
    log->ui->FramesTable->clearSelection();
    for (int row = 0; row < log->frames.rowCount(); ++row)
        if (log->frames.series().sourceName(row) == source) {
            log->ui->FramesTable->selectionModel()->select(
                log->frames.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
}

} // namespace

class FrameLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theWindowFollowsFramesAnotherProgramLogs();
    void recordsThatAreNoFramesAreNotLogged_data();
    void recordsThatAreNoFramesAreNotLogged();
    void aSourceDeletedLeavesTheRestAndComesBackWithUndo();
    void chosenFramesDeletedAndAKindFilter();
    void theWindowsOpenSideBySideAndKeepTheirPlace();
    void aLongFileLogsWithProgressThatCanBeStopped();
    void columnsFitFramesAsTheyAreDecoded();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_log;
};

void FrameLogWindowTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    m_log = m_home->filePath("data") + QStringLiteral("/quenlar/frames.sqlite");
}

// The window open while a Read logs a file's frames, and while
// quenlar-decode --log decodes a recording into the same log: their frames
// join the table and the count, with no Refresh.
void FrameLogWindowTest::theWindowFollowsFramesAnotherProgramLogs()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    // Open before any frame was logged: the first ones, of a Read, come in too.
    TForm11 *log = openLog();
    QCOMPARE(log->ui->SourceLabel->text(), QStringLiteral("No frame has been logged yet."));
    writeFile(f.path("rstelem1.txt"), joined(sampleLines()) + joined(sampleLines("rs13")));
    readFile(f, f.path("rstelem1.txt"));
    QTRY_COMPARE(log->ui->SourceLabel->text(), QStringLiteral("Frame Log: 2 frames"));

    std::mt19937_64 random(45);
    const std::vector<std::string> keyed = cwsynth::randomPass(random, 3);
    const QString recording = writeRecording(f.path("gqrx_20230302_101500_145800000.wav"), keyed);
    QProcess decode;
    decode.start(QStringLiteral(QUENLAR_DECODE), {"--log", recording});
    QVERIFY(decode.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(decode.state(), QProcess::NotRunning, 120000);
    QCOMPARE(decode.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log->frames.rowCount(), 5, 5000);
    QCOMPARE(log->ui->SourceLabel->text(), QStringLiteral("Frame Log: 5 frames"));
    QCOMPARE(log->frames.series().sourceName(4), QStringLiteral("gqrx_20230302_101500_145800000.wav"));
    const int kindColumn = log->frames.columnCount() - 1;
    QCOMPARE(log->frames.headerData(kindColumn, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Kind"));
    QCOMPARE(
        log->frames.data(log->frames.index(4, kindColumn), Qt::DisplayRole).toString(), QStringLiteral("as heard"));
    QCOMPARE(log->frames.data(log->frames.index(0, kindColumn), Qt::DisplayRole).toString(),
        QStringLiteral("read from a file"));
    // Nothing was read twice: a Refresh shows the same frames.
    log->logPart->refreshClick();
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 5);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

void FrameLogWindowTest::recordsThatAreNoFramesAreNotLogged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("logged");
    QTest::addColumn<QString>("told");
    // About as long as a README: 105 lines of prose, three "records".
    QByteArray prose;
    for (int line = 0; line < 105; ++line)
        prose += "Quenlar reads the telemetry of the beacon, line " + QByteArray::number(line) + ".\n";
    QTest::newRow("prose") << prose << 0 << QStringLiteral("3 records are not beacon frames and are not logged.");
    QByteArray lonelyCr = joined(sampleLines()) + joined(sampleLines());
    lonelyCr.replace('\n', '\r');
    lonelyCr += "\n";
    QTest::newRow("lone carriage returns")
        << lonelyCr << 0 << QStringLiteral("1 record is not a beacon frame and is not logged.");
    QList<QByteArray> bad = sampleLines();
    bad[4] = "iik"; // channel 2's code with channel 1's letters
    QTest::newRow("one bad of three") << joined(sampleLines()) + joined(bad) + joined(sampleLines("rs13")) << 2
                                      << QStringLiteral("1 record is not a beacon frame and is not logged.");
    QTest::newRow("all frames") << joined(sampleLines()) << 1 << QString();
}

// A file whose records are not the beacon's frames logs none of them, and
// the Read says so once, however often the same file is read.
void FrameLogWindowTest::recordsThatAreNoFramesAreNotLogged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, logged);
    QFETCH(QString, told);
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    const QString path = f.path("readme.txt");
    writeFile(path, bytes);
    readFile(f, path);
    readFile(f, path);
    const QStringList once = told.isEmpty() ? QStringList() : QStringList{told};
    QTRY_COMPARE(f.fake.messages, once);
    f.windows.reset(); // what was handed to the log is written
    QCOMPARE(f.fake.messages, once);
    const QStringList count = queryLog(m_log, "SELECT COUNT(*) FROM frames");
    QCOMPARE(count.value(0, "0").toInt() * (count.size() == 1), logged);
}

// Three sources in the log; every frame of one deleted from the window, with
// its confirmation: the others stay byte for byte, and Undo puts it back as
// it was, numbers and all.
void FrameLogWindowTest::aSourceDeletedLeavesTheRestAndComesBackWithUndo()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        writeFile(f.path(name), joined(sampleLines()) + joined(sampleLines("rs13")) + joined(sampleLines()));
        readFile(f, f.path(name));
    }
    QTRY_COMPARE(queryLog(m_log, "SELECT COUNT(*) FROM frames"), QStringList{"9"});
    const QStringList before = queryLog(m_log, WholeLog);
    const QStringList additionsBefore = queryLog(m_log, Additions);
    QCOMPARE(before.size(), 9);
    TForm11 *log = openLog();
    QCOMPARE(log->frames.rowCount(), 9);

    QStringList asked;
    bool answer = false;
    log->logPart->confirm = [&](const QString &question) {
        asked << question;
        return answer;
    };
    chooseSource(log, QStringLiteral("b.txt"));
    log->logPart->deleteSourceClick(); // answered No: nothing changes
    QCOMPARE(asked, QStringList{"Delete every frame of \"b.txt\" from the frame log?"});
    QCOMPARE(queryLog(m_log, WholeLog), before);
    answer = true;
    log->logPart->deleteSourceClick();
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 6);
    QCOMPARE(log->ui->SourceLabel->text(), QStringLiteral("Frame Log: 6 frames"));
    QStringList rest = before;
    rest.remove(3, 3); // b.txt's rows, logged after a.txt's
    QCOMPARE(queryLog(m_log, WholeLog), rest);
    QCOMPARE(queryLog(m_log, Additions), (QStringList{additionsBefore[0], additionsBefore[2]}));

    QVERIFY(log->logPart->undo->isEnabled());
    log->logPart->undoClick();
    QTRY_VERIFY(!log->loading());
    QCOMPARE(queryLog(m_log, WholeLog), before);
    QCOMPARE(queryLog(m_log, Additions), additionsBefore);
    QCOMPARE(log->frames.rowCount(), 9);
    QVERIFY(!log->logPart->undo->isEnabled());
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

// Two chosen frames deleted; the kind filter and the CSV's Kind column.
void FrameLogWindowTest::chosenFramesDeletedAndAKindFilter()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    writeFile(f.path("a.txt"), joined(sampleLines()) + joined(sampleLines("rs13")) + joined(sampleLines()));
    readFile(f, f.path("a.txt"));
    f.fake.clipboard = QStringLiteral("rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 "
                                      "mik45 mnk46 mak00 mmd89 rs12");
    Form1->PasteFrame1Click();
    QTRY_COMPARE(queryLog(m_log, "SELECT COUNT(*) FROM frames"), QStringList{"4"});
    const QStringList before = queryLog(m_log, WholeLog);
    QCOMPARE(before.size(), 4);
    TForm11 *log = openLog();
    log->logPart->confirm = [](const QString &) { return true; };

    log->logPart->kind->setCurrentIndex(4); // Pasted
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 1);
    log->logPart->kind->setCurrentIndex(3); // Read from a file
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 3);

    log->logPart->kind->setCurrentIndex(0);
    QTRY_VERIFY(!log->loading());
    f.fake.dialogAnswers << f.path("log.csv");
    log->ExportCsvClick();
    QFile csv(f.path("log.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.size(), 6); // the head, four frames, and the end of the last line
    QVERIFY(lines[0].endsWith(",Kind\r"));
    QVERIFY(lines[1].endsWith(",read from a file\r"));
    QVERIFY(lines[4].endsWith(",pasted\r"));

    log->ui->FramesTable->clearSelection();
    for (int row : {0, 2})
        log->ui->FramesTable->selectionModel()->select(
            log->frames.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    log->logPart->deleteSelectedClick();
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 2);
    QCOMPARE(queryLog(m_log, WholeLog), (QStringList{before[1], before[3]}));
    log->logPart->undoClick();
    QTRY_VERIFY(!log->loading());
    QCOMPARE(queryLog(m_log, WholeLog), before);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

// The Frames and Frame Log windows open beside each other; moved and sized,
// each opens there in the next run, closed before or left open at the end.
void FrameLogWindowTest::theWindowsOpenSideBySideAndKeepTheirPlace()
{
    const QRect moved(100, 120, 640, 480);
    {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        Form1->ui->Frames1->trigger();
        TForm11 *log = openLog();
        const QRect frames = TForm11::instance()->frameGeometry();
        QVERIFY2(!frames.intersects(log->frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(log->x()).arg(log->y()).arg(log->width()).arg(log->height())));
        log->setGeometry(moved);
        log->close();
        // Left open as the program ends.
        TForm11::instance()->setGeometry(moved.translated(20, 30));
    }
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    TForm11 *log = openLog();
    QCOMPARE(log->geometry(), moved);
    Form1->ui->Frames1->trigger();
    QCOMPARE(TForm11::instance()->geometry(), moved.translated(20, 30));
}

// A file of more than ten thousand records: a progress window while it is
// logged, whose Cancel stops the logging after the batch being written; the
// frames logged stay, and the file read again logs the rest. Another writer
// holds the log meanwhile, so that the Cancel comes while the first batch waits.
void FrameLogWindowTest::aLongFileLogsWithProgressThatCanBeStopped()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    {
        framelog::FrameLog made(QFile::encodeName(m_log).toStdString());
    }
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(m_log).constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QByteArray bytes;
    for (int n = 0; n < 25000; ++n)
        bytes += joined(n % 2 ? sampleLines("rs13") : sampleLines());
    writeFile(f.path("season.txt"), bytes);
    readFile(f, f.path("season.txt"));

    const auto progress = [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QProgressDialog *>(window); dialog && dialog->isVisible())
                return dialog;
        return static_cast<QProgressDialog *>(nullptr);
    };
    QTRY_VERIFY(progress());
    QCOMPARE(progress()->labelText(), QStringLiteral("Logging the frames of the file read…"));
    QPushButton *cancel = progress()->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click(); // the window goes; the batch waiting is written, and no other
    QVERIFY(!progress());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QTRY_COMPARE_WITH_TIMEOUT(queryLog(m_log, "SELECT COUNT(*) FROM frames"), QStringList{"20000"}, 20000);

    readFile(f, f.path("season.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(queryLog(m_log, "SELECT COUNT(*) FROM frames"), QStringList{"25000"}, 20000);
    QTRY_VERIFY(!progress());
    // The batches' write-ahead file is given back once the file is logged.
    QCOMPARE(QFileInfo(m_log + "-wal").size(), 0);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
}

// Frames decoded one at a time into the open Frames window: the Source and
// Time columns grow to show them whole.
void FrameLogWindowTest::columnsFitFramesAsTheyAreDecoded()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    Form1->ui->Frames1->trigger();
    TForm11 *window = TForm11::instance();
    const QString name = QStringLiteral("gqrx_20230302_101500_145800000.wav");
    FrameHub::instance().startFrames(name);
    cw::Frame heard;
    heard.spacecraft = 12;
    heard.startTime = 1.5;
    for (int n = 0; n < 16; ++n) {
        heard.groups[size_t(n)].present = true;
        for (int c = 0; c < 5; ++c)
            heard.groups[size_t(n)].characters[size_t(c)].value = (SampleCodes[n] + SampleReadings[n]).at(c).toLatin1();
    }
    const QDateTime at(QDate(2023, 3, 2), QTime(10, 15, 1), Qt::UTC);
    FrameHub::instance().addFrames({FoundFrame{heard, name, f.path(name), at, true}});
    QCOMPARE(window->frames.rowCount(), 1);
    QTableView *table = window->ui->FramesTable;
    for (int column = 0; column < window->frames.columnCount(); ++column) {
        const QString text = window->frames.data(window->frames.index(0, column), Qt::DisplayRole).toString();
        if (text.contains(QStringLiteral("gqrx_")) || text.contains(QStringLiteral("2023")))
            QVERIFY2(table->columnWidth(column) >= table->fontMetrics().horizontalAdvance(text),
                qPrintable(QStringLiteral("%1: %2 px").arg(text).arg(table->columnWidth(column))));
    }
}

QTEST_MAIN(FrameLogWindowTest)
#include "tst_framelogwindow.moc"
