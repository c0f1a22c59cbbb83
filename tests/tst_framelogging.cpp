// Every frame the windows show goes into the frame log, once, through the
// real windows and a real SQLite file in the fixture's data folder: a Read's
// records, frames decoded from a recording or live, pasted text; "Log Every
// Frame" off; a log that is not ours left alone with one message.
#include "Controls.h"
#include "CwRecording.h"
#include "Faults.h"
#include "Fixture.h"
#include "LogQuery.h"
#include "SampleFrame.h"
#include "ScriptedAudioInput.h"

#include "CwDecoderUnit10.h"
#include "FrameHub.h"
#include "FramesUnit11.h"
#include "QuenlarUnit1.h"
#include "Settings.h"
#include "ui_CwDecoderUnit10.h"
#include "ui_FramesUnit11.h"
#include "ui_QuenlarUnit1.h"

#include <QtTest>
#include <algorithm>
#include <memory>
#include <random>

using namespace quenlar;
using namespace quenlar::test;

namespace {

// Three records of one file: one dated, one timed in its recording, one not.
QByteArray threeRecords()
{
    QList<QByteArray> first = sampleLines();
    first[0] = "Pass of 2023-03-02 10:15:00";
    QList<QByteArray> second = sampleLines("rs13");
    second[0] = "pass.wav at 1:02.5";
    return joined(first) + joined(second) + joined(sampleLines());
}

// Frames a quarter of a minute apart, faded 10 dB at -6 dB: alone, each is
// read with a few wrong characters.
cwsynth::Spec fadedPass()
{
    cwsynth::Spec spec;
    spec.toneHz = 900;
    spec.snrDb = -6;
    spec.fadeDb = 10;
    spec.pauseSeconds = 15;
    spec.seed = 11;
    return spec;
}

// Decode > Listen... on a scripted sound input, the only one, with the
// clock at `now`; the input, or null where none was opened.
ScriptedAudioInput *listen(Fixture &f, const QDateTime &now)
{
    const auto opened = std::make_shared<ScriptedAudioInput *>(nullptr);
    f.fake.inputs = QList<AudioInputDevice>{{"rx", "Receiver", true}};
    f.fake.openInput = [opened](const QString &) {
        auto made = std::make_unique<ScriptedAudioInput>(8000, 1, QStringLiteral("Receiver"));
        *opened = made.get();
        return made;
    };
    f.fake.clock = now;
    Form1->Listen1Click();
    return *opened;
}

QString logPath(const QString &dataHome)
{
    return dataHome + QStringLiteral("/quenlar/frames.sqlite");
}

} // namespace

class FrameLoggingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void aReadIsLoggedOnce();
    void decodedLiveAndPastedFramesWithTheirKind();
    void framesReadWithTheirPassAreMarkedAndLoggedAsSuch();
    void aLiveSessionIsReadAsOnePassWhenItStops();
    void aPassTooWeakForItsSpeedIsFoundAtTheSpeedItsFramesFit();
    void loggingTurnedOffIsRemembered();
    void aLogNotOursIsToldOnceAndLeftAlone();
    void aFullDiskIsToldOnceAndItsFramesLoggedLater();
    void theFrameLogShowsWhatWasLogged();

private:
    // The user's folders, kept across fixtures as across runs of the program.
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_log;
};

void FrameLoggingTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    m_log = logPath(m_home->filePath("data"));
}

// Read a file of three records, quit, start again and read it again: three
// frames in the log, as they were in the file; and a record added to the
// file is logged when it is read once more.
void FrameLoggingTest::aReadIsLoggedOnce()
{
    for (int run = 0; run < 2; ++run) {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        // The same file both times, as the user's own would be.
        const QString path = m_home->filePath(QStringLiteral("rstelem1.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(threeRecords());
        file.close();
        f.fake.dialogAnswers << path << path;
        Form1->Button3Click();
        Form1->Button3Click();
        if (run == 1) {
            // A record more in the file: it alone is new.
            QVERIFY(file.open(QIODevice::Append));
            file.write(joined(sampleLines("rs13")));
            file.close();
            f.fake.dialogAnswers << path;
            Form1->Button3Click();
        }
        f.windows.reset(); // quits: what was handed to the log is written
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    }
    const QStringList rows = queryLog(m_log, "SELECT spacecraft, utc, recording_time, source, kind FROM frames");
    QCOMPARE(rows.size(), 4);
    const QString dated = QDateTime(QDate(2023, 3, 2), QTime(10, 15), Qt::LocalTime)
                              .toUTC()
                              .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.000Z"));
    QCOMPARE(rows[0], "12|" + dated + "||rstelem1.txt|read");
    QCOMPARE(rows[1], QStringLiteral("13||62.5|rstelem1.txt|read"));
    QCOMPARE(rows[2], QStringLiteral("12|||rstelem1.txt|read"));
    QCOMPARE(rows[3], QStringLiteral("13|||rstelem1.txt|read"));
    QCOMPARE(queryLog(m_log, "SELECT DISTINCT frame FROM frames WHERE spacecraft = 12"),
        QStringList{"rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 mnk46 mak00 "
                    "mmd89 rs12"});
}

void FrameLoggingTest::decodedLiveAndPastedFramesWithTheirKind()
{
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    std::mt19937_64 random(6);
    const std::string decoded = cwsynth::randomFrame(random, 12);
    f.fake.dialogAnswers << writeRecording(f.path("gqrx_20230302_101500_145800000.wav"), {decoded});
    Form1->DecodeRecording1Click();
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 60000);

    const std::string live = cwsynth::randomFrame(random, 13);
    ScriptedAudioInput *input = listen(f, QDateTime(QDate(2026, 12, 17), QTime(5, 30), Qt::UTC));
    QVERIFY(input);
    cwsynth::Spec spec;
    spec.snrDb = 10;
    input->feed(cwsynth::synthesize(spec, {live}).samples);
    input->feed(std::vector<float>(8000 * 20, 0.0f));
    Form10->StopListeningClick();

    f.fake.clipboard = QString::fromStdString(decoded).toUpper();
    Form1->PasteFrame1Click();
    f.windows.reset();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));

    const QString d = QString::fromStdString(decoded);
    QCOMPARE(queryLog(m_log, "SELECT kind, source, frame, tone_hz > 0 FROM frames ORDER BY id"),
        (QStringList{"decoded|gqrx_20230302_101500_145800000.wav|" + d + "|1",
            "live|CW Decoder|" + QString::fromStdString(live) + "|1", "pasted|Pasted Text|" + d + "|"}));
    // The recording's start from its name plus the frame's time in it; live, the clock.
    const QStringList times = queryLog(m_log, "SELECT utc FROM frames ORDER BY id");
    QVERIFY2(times[0].startsWith("2023-03-02T10:15:0"), qPrintable(times[0]));
    QCOMPARE(times[1], QStringLiteral("2026-12-17T05:30:00.000Z"));
    QCOMPARE(times[2], QString());
}

// "Read the Pass Together" on, a faded pass of six frames: the CW Decoder
// window marks the characters the pass supplied, "To Panel" takes the frame
// as shown, the Frames window names the frames the pass helped, and the log
// keeps each frame as heard ("decoded") and, where the pass read it
// otherwise, that reading too ("pass"). The choice is remembered.
void FrameLoggingTest::framesReadWithTheirPassAreMarkedAndLoggedAsSuch()
{
    std::mt19937_64 random(21);
    const std::vector<std::string> keyed = cwsynth::randomPass(random, 6);
    {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        const cwsynth::Spec spec = fadedPass();
        const QString path = f.path("gqrx_20230302_101500_145800000.wav");
        QVERIFY(cwsynth::writeWav(path.toStdString(), cwsynth::synthesize(spec, keyed), spec));
        TForm10::instance()->ui->ReadPassTogether->setChecked(true);
        QCOMPARE(TForm10::instance()->ui->ReadPassTogether->text(), QStringLiteral("Read the Pass Together"));
        f.fake.dialogAnswers << path;
        Form1->DecodeRecording1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 60000);
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));

        // Marked where the pass supplied a character: "*" and a tooltip.
        const QAbstractItemModel *table = Form10->ui->FramesTable->model();
        QCOMPARE(table->rowCount(), int(keyed.size()));
        int row = -1, column = -1;
        for (int r = 0; r < table->rowCount() && row < 0; ++r)
            for (int c = CwFrameTable::FirstGroupColumn; c < CwFrameTable::SourceColumn && row < 0; ++c)
                if (table->index(r, c).data().toString().endsWith('*')) {
                    row = r;
                    column = c;
                }
        QVERIFY(row >= 0);
        // The pass's value and how sure it is, and what the frame heard, as
        // sure as the frame alone was.
        const QString tip = table->index(row, column).data(Qt::ToolTipRole).toString();
        const cw::FrameGroup &marked = Form10->frames.frames()[std::size_t(row)]
                                           .frame.groups[std::size_t(column - CwFrameTable::FirstGroupColumn)];
        const auto supplied = std::find_if(
            marked.characters.begin(), marked.characters.end(), [](const cw::FrameCharacter &c) { return c.fromPass; });
        QVERIFY(supplied != marked.characters.end() && supplied->aloneConfidence >= 0);
        const QString expected = QStringLiteral("From the pass: %1 (%2 % sure), the frame alone heard %3 (%4 % sure)")
                                     .arg(QChar::fromLatin1(supplied->value))
                                     .arg(int(supplied->confidence * 100 + 0.5f))
                                     .arg(QChar::fromLatin1(supplied->alone))
                                     .arg(int(supplied->aloneConfidence * 100 + 0.5f));
        QVERIFY2(tip.startsWith(expected), qPrintable(tip + " / " + expected));
        QVERIFY(Form10->ui->DecodedText->toPlainText().contains("Read with its pass: "));

        // Fewer wrong characters than the frames alone had.
        int wrong = 0, wrongAlone = 0;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            const cw::Frame &frame = Form10->frames.frames()[i].frame;
            std::string alone = frame.text();
            for (int g = 0; g < cw::GroupCount; ++g)
                for (int k = 0; k < cw::GroupLength; ++k)
                    if (frame.groups[std::size_t(g)].characters[std::size_t(k)].fromPass)
                        alone[std::size_t(5 + g * 6 + k)] =
                            frame.groups[std::size_t(g)].characters[std::size_t(k)].alone;
            for (std::size_t k = 0; k < keyed[i].size(); ++k) {
                wrong += frame.text()[k] != keyed[i][k];
                wrongAlone += alone[k] != keyed[i][k];
            }
        }
        QVERIFY2(wrong < wrongAlone, qPrintable(QStringLiteral("%1 against %2 alone").arg(wrong).arg(wrongAlone)));

        // "To Panel" takes the frame as shown.
        Form10->ui->FramesTable->selectRow(row);
        Form10->ToPanelClick();
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
        const cw::FrameGroup &group = Form10->frames.frames()[std::size_t(row)]
                                          .frame.groups[std::size_t(column - CwFrameTable::FirstGroupColumn)];
        const QString shown = QString::fromStdString(group.text());
        const int channel = column - CwFrameTable::FirstGroupColumn + 1;
        QCOMPARE(Form1->codeField(channel)->currentText() + Form1->numberField(channel)->text(), shown);

        // The Frames window names the frames the pass helped.
        Form1->Frames1Click();
        QTRY_VERIFY(Form11 && !Form11->loading());
        int helped = 0;
        for (int r = 0; r < Form11->frames.rowCount(); ++r)
            for (int c = 0; c < Form11->frames.columnCount(); ++c)
                helped += Form11->frames.index(r, c).data().toString().endsWith(" (read with its pass)");
        QVERIFY(helped > 0);
        QCOMPARE(helped,
            int(std::count_if(Form10->frames.frames().begin(), Form10->frames.frames().end(),
                [](const FoundFrame &found) { return found.frame.readWithPass(); })));
        f.windows.reset();
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
        QCOMPARE(
            queryLog(m_log, "SELECT COUNT(*) FROM frames WHERE kind = 'pass'"), QStringList{QString::number(helped)});
    }
    QCOMPARE(queryLog(m_log, "SELECT COUNT(*) FROM frames WHERE kind = 'decoded'"),
        QStringList{QString::number(keyed.size())});
    // Remembered for the next run.
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    QVERIFY(TForm10::instance()->ui->ReadPassTogether->isChecked());
}

// At -15 dB the keying gives a speed no frame fits: with Read the Pass
// Together the recording is decoded again at the speed its frames fit, and
// the table, the Frames window and the log take the frames found there, in
// their place before the frame of the clean recording decoded with it.
void FrameLoggingTest::aPassTooWeakForItsSpeedIsFoundAtTheSpeedItsFramesFit()
{
    const test::WeakPass weak = test::weakPass();
    const std::vector<std::string> &keyed = weak.keyed;
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    const QString path = f.path("weak.wav");
    QVERIFY(cwsynth::writeWav(path.toStdString(), cwsynth::synthesize(weak.spec, keyed), weak.spec));
    std::mt19937_64 random(35);
    const std::string clear = cwsynth::randomFrame(random, 13);
    const QString after = writeRecording(f.path("zulu.wav"), {clear});
    TForm10::instance()->ui->ReadPassTogether->setChecked(true);
    f.fake.fileListAnswers << QStringList{after, path};
    Form1->DecodeRecording1Click();
    // The recording is decoded fifteen times over (the ladder of speeds):
    // seconds in a normal build, minutes in the sanitizer build.
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 900000);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));

    QCOMPARE(Form10->ui->FramesTable->model()->rowCount(), int(keyed.size()) + 1);
    const std::vector<FoundFrame> &rows = Form10->frames.frames();
    QCOMPARE(rows.back().sourcePath, after);
    QCOMPARE(rows.back().frame.text(), clear);
    int wrong = 0, characters = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        QCOMPARE(rows[i].sourcePath, path);
        const std::string read = rows[i].frame.text();
        for (std::size_t k = 0; k < keyed[i].size(); ++k)
            wrong += k >= read.size() || read[k] != keyed[i][k];
        characters += int(keyed[i].size());
    }
    QVERIFY2(wrong * 10 <= characters, qPrintable(QStringLiteral("%1 of %2 wrong").arg(wrong).arg(characters)));
    const QString text = Form10->ui->DecodedText->toPlainText();
    QVERIFY2(text.contains(QRegularExpression("weak\\.wav: 5 frames found at 2[4-6]\\.\\d WPM, the speed their "
                                              "layout fits \\(the keying alone gave [0-4]\\)\\.")),
        qPrintable(text.right(400)));

    Form1->Frames1Click();
    QTRY_VERIFY(Form11 && !Form11->loading());
    QCOMPARE(Form11->frames.rowCount(), int(keyed.size()) + 1);
    f.windows.reset();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    // The frames found at that speed are logged as heard there.
    QVERIFY(queryLog(m_log, "SELECT COUNT(*) FROM frames WHERE kind = 'decoded'").value(0).toInt()
        >= int(keyed.size()) + 1);
}

void FrameLoggingTest::aLiveSessionIsReadAsOnePassWhenItStops()
{
    std::mt19937_64 random(21);
    const std::vector<std::string> keyed = cwsynth::randomPass(random, 6);
    {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        TForm10::instance()->ui->ReadPassTogether->setChecked(true);
        ScriptedAudioInput *input = listen(f, QDateTime(QDate(2026, 12, 18), QTime(5, 30), Qt::UTC));
        QVERIFY(input);
        input->feed(cwsynth::synthesize(fadedPass(), keyed).samples);
        QVERIFY(!Form10->ui->DecodedText->toPlainText().contains("Read with its pass: "));
        Form10->StopListeningClick();
        QVERIFY(Form10->ui->DecodedText->toPlainText().contains("Read with its pass: "));
        const int helped = int(std::count_if(Form10->frames.frames().begin(), Form10->frames.frames().end(),
            [](const FoundFrame &found) { return found.frame.readWithPass(); }));
        QVERIFY(helped > 0);
        f.windows.reset();
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
        QCOMPARE(queryLog(m_log, "SELECT COUNT(*) FROM frames WHERE kind = 'pass' AND source = 'CW Decoder'"),
            QStringList{QString::number(helped)});
    }
}

void FrameLoggingTest::loggingTurnedOffIsRemembered()
{
    {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        QVERIFY(Form1->ui->LogEveryFrame1->isChecked());
        Form1->ui->LogEveryFrame1->trigger();
        QVERIFY(!Form1->ui->LogEveryFrame1->isChecked());
        f.fake.dialogAnswers << f.writeFile(QStringLiteral("rstelem1.txt"), threeRecords());
        Form1->Button3Click();
    }
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    QVERIFY(!Form1->ui->LogEveryFrame1->isChecked());
    f.fake.dialogAnswers << f.writeFile(QStringLiteral("rstelem1.txt"), threeRecords());
    Form1->Button3Click();
    f.windows.reset();
    QVERIFY(!QFile::exists(m_log));
}

// Another program's file where the log goes: the user is told once, Read
// goes on working, and the file is as it was.
void FrameLoggingTest::aLogNotOursIsToldOnceAndLeftAlone()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_log).path()));
    QFile other(m_log);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("my own notes, not a database\n");
    other.close();
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    const QString path = f.writeFile(QStringLiteral("rstelem1.txt"), threeRecords());
    f.fake.dialogAnswers << path << path;
    Form1->Button3Click();
    QTRY_COMPARE(f.fake.errors.size(), 1);
    QCOMPARE(f.fake.errors.front(),
        "Frames are no longer logged: " + m_log + " is damaged (file is not a database). The log is left as it is.");
    QCOMPARE(Form1->codeField(1)->currentText(), SampleCodes[0]);
    Form1->Button3Click();
    f.windows.reset();
    QCOMPARE(f.fake.errors.size(), 1);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("my own notes, not a database\n"));
}

// The log's folder on a small disk that fills up: the user is told once,
// Read goes on working, and the frames read meanwhile are logged with the
// next ones once there is room, none twice.
void FrameLoggingTest::aFullDiskIsToldOnceAndItsFramesLoggedLater()
{
    SmallDisk disk(m_home->filePath("data"), 512);
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(disk.error()));
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    const auto read = [&f](const QString &name) {
        f.fake.dialogAnswers << f.writeFile(name, threeRecords());
        Form1->Button3Click();
    };
    read(QStringLiteral("before.txt"));
    QTRY_COMPARE(queryLog(m_log, "SELECT COUNT(*) FROM frames"), QStringList{"3"});

    QVERIFY(disk.fill());
    read(QStringLiteral("full 1.txt"));
    QTRY_COMPARE(f.fake.errors.size(), 1);
    QVERIFY2(f.fake.errors.front().startsWith("Frames cannot be logged for now: cannot write to " + m_log)
            && f.fake.errors.front().contains("database or disk is full"),
        qPrintable(f.fake.errors.front()));
    QCOMPARE(Form1->ui->Label38->text(), QStringLiteral("full 1.txt"));
    read(QStringLiteral("full 2.txt"));
    QCOMPARE(Form1->ui->Label38->text(), QStringLiteral("full 2.txt"));

    QVERIFY(disk.makeRoom());
    read(QStringLiteral("room.txt"));
    read(QStringLiteral("full 1.txt"));
    f.windows.reset();
    QCOMPARE(f.fake.errors.size(), 1);
    QCOMPARE(queryLog(m_log, "SELECT source, COUNT(*) FROM frames GROUP BY source ORDER BY source"),
        (QStringList{"before.txt|3", "full 1.txt|3", "full 2.txt|3", "room.txt|3"}));
    QCOMPARE(queryLog(m_log, "PRAGMA integrity_check"), QStringList{"ok"});
}

// Read a file of three records, quit, start again: Information > "Frame Log"
// shows them, a spacecraft or a span of dates at a time, and exports the rows
// shown.
void FrameLoggingTest::theFrameLogShowsWhatWasLogged()
{
    {
        Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
        f.fake.dialogAnswers << f.writeFile(QStringLiteral("rstelem1.txt"), threeRecords());
        Form1->Button3Click();
    }
    Fixture f(Fixture::LedPictures | Fixture::UserFoldersAsSet);
    f.fake.clock = QDateTime(QDate(2023, 3, 20), QTime(12, 0));
    Form1->ui->FrameLog1->trigger();
    TForm11 *log = TForm11::logInstance();
    QVERIFY(log->isVisible());
    QCOMPARE(log->windowTitle(), QStringLiteral("Frame Log"));
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->ui->SourceLabel->text(), QStringLiteral("Frame Log: 3 frames"));
    // The dated frame first, then the others in the order logged.
    QCOMPARE(log->frames.series().sourceName(0), QStringLiteral("rstelem1.txt"));
    QCOMPARE(log->frames.series().time(0).kind, telemetry::FrameTime::Clock);
    QCOMPARE(log->frames.series().time(1).ms, 62500);

    log->ui->Spacecraft->setCurrentIndex(2); // RS 13
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 1);
    log->ui->Spacecraft->setCurrentIndex(0);
    log->ui->Dated->setChecked(true); // the last month: 2023-02-20 to 2023-03-20
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 1);
    log->ui->ToDate->setDate(QDate(2023, 3, 1));
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 0);
    log->ui->Dated->setChecked(false);
    QTRY_VERIFY(!log->loading());
    QCOMPARE(log->frames.rowCount(), 3);

    // The rows shown, as CSV; a row back into the panel.
    log->ui->Spacecraft->setCurrentIndex(1); // RS 12
    QTRY_VERIFY(!log->loading());
    f.fake.dialogAnswers << f.path(QStringLiteral("log.csv"));
    log->ExportCsvClick();
    QFile csv(f.path(QStringLiteral("log.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), 3); // the header and two frames
    log->ui->FramesTable->selectRow(1);
    log->ToPanelClick();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(Form1->codeField(16)->currentText(), SampleCodes[15]);
    QCOMPARE(Form1->ui->Label38->text(), QStringLiteral("rstelem1.txt"));
}

QTEST_MAIN(FrameLoggingTest)
#include "tst_framelogging.moc"
