// The Data Sample window and its player bar, on a fake audio output so that
// the states can be stepped through without a sound server.
#include "Fixture.h"

#include "DataSampUnit2.h"
#include "HandlerWiring.h"
#include "MediaPlayerBar.h"
#include "WaveAudio.h"
#include "WindowList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace quenlar;
using namespace quenlar::test;
using Mode = WaveAudio::Mode;

namespace {

// What the fake outputs did, kept beyond their lifetime.
struct OutputLog {
    // The counters add up over the outputs created in one test, since reopening the recording may
    // build another FakeOutput; init() sets them back to zero.
    int opened = 0;
    int started = 0;
    int stopped = 0;
    int suspended = 0;
    int resumed = 0;
    // Overwritten by each start(), so a test that compares two starts has to copy the first value
    // before playing again.
    QByteArray firstBytesPlayed;
    QString refuse; // when set, open() answers with this reason
};
OutputLog outputLog;

// Stands in for the sound device: it accepts calls and counts them but consumes no audio, so
// playback never ends by itself and a test has to call playToEnd().
class FakeOutput : public AudioOutput {
public:
    // Lets act() reach the output that the device under test owns. It is null while no output
    // exists.
    static inline FakeOutput *latest = nullptr;
    FakeOutput() { latest = this; }
    ~FakeOutput() override
    {
        // Clears the pointer only if it still refers to this object. If a replacement is
        // constructed before the old output is destroyed, latest already names the new one and
        // must survive this destructor.
        if (latest == this)
            latest = nullptr;
    }
    QString open(const quenlar::PcmFormat &) override
    {
        // Counted before the answer is given, so a refused attempt counts as well.
        ++outputLog.opened;
        return outputLog.refuse;
    }
    QString start(QIODevice *source) override
    {
        ++outputLog.started;
        // peek() leaves the source's read position where it was, so looking at up to 64 bytes does
        // not itself move playback forward.
        outputLog.firstBytesPlayed = source->peek(64);
        return {};
    }
    void suspend() override { ++outputLog.suspended; }
    void resume() override { ++outputLog.resumed; }
    void stop() override { ++outputLog.stopped; }
    qint64 processedUSecs() const override { return 0; }
    // Raises drained() from the base class, which is how a test makes the device believe that the
    // last sample has been heard.
    void playToEnd() { drained(); }
};

// Every recording opened in these tests plays into a fake output. Put in
// place around each test, underneath the fixture's own fake platform.
class FakeAudio : public Platform {
public:
    // Each call hands a fresh output to the caller, who owns it; tests keep track of it only
    // through outputLog and FakeOutput::latest.
    std::unique_ptr<AudioOutput> audioOutput() override { return std::make_unique<FakeOutput>(); }

private:
    // Tied to this object's lifetime: creating FakeAudio puts the platform in place, and
    // destroying it ends that.
    ScopedPlatform m_installed{*this};
};
// Global because init() creates it and cleanup() destroys it. A test's local Fixture is therefore
// built later and gone earlier, which keeps the two platforms properly nested.
std::unique_ptr<FakeAudio> fakeAudio;

const QString RecordingName = QStringLiteral("RS12_230302cw.Wav");

// Searched for anew on each call, because the form is used only while a test's Fixture stands; a
// pointer kept from an earlier test could dangle.
MediaPlayerBar *bar()
{
    return Form2->findChild<MediaPlayerBar *>(QStringLiteral("MediaPlayer1"));
}

QString enabledButtons()
{
    // Indexed by the value of MediaPlayerBar::Button, so the order here must follow that enum and
    // there must be a name for each value below ButtonCount. With buttons 0, 3 and 4 enabled the
    // result is "play next prev".
    static const char *names[] = {"play", "pause", "stop", "next", "prev", "step", "back", "record", "eject"};
    QStringList on;
    for (int i = 0; i < MediaPlayerBar::ButtonCount; ++i)
        if (bar()->button(MediaPlayerBar::Button(i))->isEnabled())
            on << names[i];
    return on.join(' ');
}

// What the main window's "Play Wave File" does: the steps of
// "Play CW Recording ", then the window is shown; a failure ends both.
void playWaveFile()
{
    // One guarded() surrounds both calls so that a failure in Button1Click() skips showWindow().
    // Guarding them separately would show the window after a refused file.
    guarded([] {
        Form2->Button1Click();
        showWindow(Form2);
    });
}

// Runs one user action by name, so that the tables can list actions as plain strings. A failed
// check in here returns from act() only; a caller that must not go on has to ask
// QTest::currentTestFailed().
void act(const QString &step)
{
    // click() does nothing on a disabled button, so a step that the current state does not offer
    // is ignored without failing the test.
    const auto click = [](MediaPlayerBar::Button b) { bar()->button(b)->click(); };
    if (step == "DataSample")
        showWindow(Form2);
    else if (step == "PlayCW")
        Form2->findChild<QPushButton *>("Button1")->click();
    else if (step == "Close")
        Form2->findChild<QPushButton *>("Button2")->click();
    else if (step == "PlayWaveFile")
        playWaveFile();
    else if (step == "closeBox")
        Form2->close();
    else if (step == "play")
        click(MediaPlayerBar::btPlay);
    else if (step == "pause")
        click(MediaPlayerBar::btPause);
    else if (step == "stop")
        click(MediaPlayerBar::btStop);
    else if (step == "next")
        click(MediaPlayerBar::btNext);
    else if (step == "prev")
        click(MediaPlayerBar::btPrev);
    else if (step == "end") {
        // This step needs an output that is still alive, so the recording must have been opened
        // before it.
        QVERIFY(FakeOutput::latest);
        FakeOutput::latest->playToEnd();
        // Delivers whatever the end of playback has queued, so that the checks that follow see the
        // final state.
        QCoreApplication::processEvents();
    } else
        QFAIL(qPrintable("unknown step " + step));
}

} // namespace

class DataSampleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void states_data();
    void states();
    void playAtEndStartsFromBeginning();
    void refusedFileUnderPlayWaveFileShowsNoWindow();
    void noAudioDeviceIsReported();
    void closingProgramClosesDevice();
    void recordingIsNeverWritten();
};

void DataSampleTest::init()
{
    // Also clears refuse, so a refusal set by one test cannot reach the next, and drops any stops
    // counted while the previous Fixture was torn down.
    outputLog = {};
    fakeAudio = std::make_unique<FakeAudio>();
}

void DataSampleTest::cleanup()
{
    // Runs after the test function has returned, when its local Fixture is already destroyed.
    fakeAudio.reset();
}

void DataSampleTest::texts_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("heading") << "Label4"
                             << "Recorded on Wednesday the 20th of March 2002. 29.408 MHz SSB" << QPoint(8, 16) << 8
                             << true;
    QTest::newRow("call") << "Label2"
                          << "rs12 " << QPoint(112, 48) << 10 << true;
    QTest::newRow("line 1") << "Label1"
                            << "iik82 ink00 iad07 imk46 " << QPoint(112, 64) << 10 << true;
    QTest::newRow("line 2") << "Label7"
                            << "nid46 nnd00 nad00 nmk00 " << QPoint(112, 80) << 10 << true;
    QTest::newRow("line 3") << "Label8"
                            << "aid29 ank24 aak38 amk32 " << QPoint(112, 96) << 10 << true;
    QTest::newRow("line 4") << "Label9"
                            << "mik45 mnk46 mak00 mmd89 " << QPoint(112, 112) << 10 << true;
    QTest::newRow("closing call") << "Label3"
                                  << "rs12 " << QPoint(112, 128) << 10 << true;
    QTest::newRow("decoder") << "Label5"
                             << "Decoded using CWGet" << QPoint(136, 160) << 8 << true;
    QTest::newRow("note 1") << "Label6"
                            << "Telemetry Received at QX9ZRT. Tarrowmere, Australia." << QPoint(72, 176) << 8 << false;
    QTest::newRow("note 4") << "Label12"
                            << "A tape recorder was placed in front of the radio ext. spkr. to record the CW audio."
                            << QPoint(16, 224) << 8 << false;
    QTest::newRow("note 7") << "Label15"
                            << "The text file was then viewed and cleaned up and formatted manually for Quenlar"
                            << QPoint(8, 272) << 8 << false;
}

void DataSampleTest::texts()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    // Must come before the first use of Form2 and of bar().
    Fixture f;
    auto *l = Form2->findChild<QLabel *>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), pos);
    QCOMPARE(l->font().pointSize(), pointSize);
    QCOMPARE(l->font().bold(), bold);
    // Checks against the metrics of the font in use that the text is not cut off, which the fixed
    // positions alone would not show.
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(text));
    auto *play = Form2->findChild<QPushButton *>("Button1");
    QCOMPARE(play->text(), QStringLiteral("Play CW Recording "));
    QCOMPARE(play->geometry(), QRect(16, 344, 161, 33));
    // The two buttons share a row: the first ends at x = 16 + 161 = 177 and the second begins at
    // 232. The bar checked next ends at y = 312 + 25 = 337, 7 pixels above that row.
    QCOMPARE(Form2->findChild<QPushButton *>("Button2")->geometry(), QRect(232, 344, 161, 33));
    QCOMPARE(bar()->geometry(), QRect(80, 312, 253, 25));
}

void DataSampleTest::states_data()
{
    // Takes "wav", "folder", "text" or "none"; states() creates nothing for "none".
    QTest::addColumn<QString>("file"); // what lies in the working dir under the recording's name
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("starts");    // how often playback was started
    QTest::addColumn<QString>("error"); // part of the one error shown, or empty

    using L = QStringList;
    QTest::newRow("fresh Data Sample: no bar")
        << "wav" << L{"DataSample"} << true << false << Mode::NotOpen << "" << 0 << "";
    // The bar appears even though there is nothing to open; only the disabled buttons tell the
    // user so.
    QTest::newRow("recording absent: bar, all disabled, no message")
        << "none" << L{"DataSample", "PlayCW"} << true << true << Mode::NotOpen << "" << 0 << "";
    QTest::newRow("folder of that name counts as absent")
        << "folder" << L{"DataSample", "PlayCW"} << true << true << Mode::NotOpen << "" << 0 << "";
    QTest::newRow("recording present: opened, not started")
        << "wav" << L{"DataSample", "PlayCW"} << true << true << Mode::Stopped << "play next prev" << 0 << "";
    QTest::newRow("playing") << "wav" << L{"DataSample", "PlayCW", "play"} << true << true << Mode::Playing
                             << "pause stop" << 1 << "";
    QTest::newRow("paused") << "wav" << L{"DataSample", "PlayCW", "play", "pause"} << true << true << Mode::Paused
                            << "play stop" << 1 << "";
    QTest::newRow("stopped after play") << "wav" << L{"DataSample", "PlayCW", "play", "stop"} << true << true
                                        << Mode::Stopped << "play next prev" << 1 << "";
    QTest::newRow("played to the end: stopped") << "wav" << L{"DataSample", "PlayCW", "play", "end"} << true << true
                                                << Mode::Stopped << "play next prev" << 1 << "";
    // The number of starts stays at 1, which shows that opening again stops the sound but does not
    // begin it anew.
    QTest::newRow("pressed again while playing: reopened, stopped")
        << "wav" << L{"DataSample", "PlayCW", "play", "PlayCW"} << true << true << Mode::Stopped << "play next prev"
        << 1 << "";
    QTest::newRow("Close while playing: both hidden, closed")
        << "wav" << L{"DataSample", "PlayCW", "play", "Close"} << false << false << Mode::NotOpen << "" << 1 << "";
    QTest::newRow("Data Sample after Close: no bar")
        << "wav" << L{"DataSample", "PlayCW", "play", "Close", "DataSample"} << true << false << Mode::NotOpen << ""
        << 1 << "";
    QTest::newRow("Play Wave File while hidden: opened and shown")
        << "wav" << L{"PlayWaveFile"} << true << true << Mode::Stopped << "play next prev" << 0 << "";
    // Unlike the Close button, the window's close box only hides the form: the device stays open
    // and the bar keeps its own shown state.
    QTest::newRow("close box while playing: sound goes on")
        << "wav" << L{"PlayWaveFile", "play", "closeBox"} << false << true << Mode::Playing << "pause stop" << 1 << "";
    QTest::newRow("text file of that name: error, bar without device")
        << "text" << L{"DataSample", "PlayCW"} << true << true << Mode::NotOpen << "" << 0
        << "Cannot open the recording \"RS12_230302cw.Wav\".";
    // The same refusal as in the row above, but here the window was not yet open, and the error
    // keeps it from appearing.
    QTest::newRow("text file under Play Wave File: no window")
        << "text" << L{"PlayWaveFile"} << false << true << Mode::NotOpen << "" << 0
        << "Cannot open the recording \"RS12_230302cw.Wav\".";
    QTest::newRow("Close without a device does nothing more")
        << "none" << L{"DataSample", "PlayCW", "Close"} << false << false << Mode::NotOpen << "" << 0 << "";
}

void DataSampleTest::states()
{
    QFETCH(QString, file);
    QFETCH(QStringList, steps);
    QFETCH(bool, windowShown);
    QFETCH(bool, barShown);
    QFETCH(Mode, mode);
    QFETCH(QString, enabled);
    QFETCH(int, starts);
    QFETCH(QString, error);

    // The real recording is requested only for "wav"; in the other cases its name must stay free
    // for the folder or text file made below.
    Fixture f(Fixture::LedPictures | (file == "wav" ? Fixture::Recording : 0));
    if (file == "wav")
        QVERIFY(QFileInfo(f.path(RecordingName)).isFile());
    else if (file == "folder")
        QVERIFY(QDir(f.dir.path()).mkdir(RecordingName));
    else if (file == "text")
        f.writeFile(RecordingName, "rs12\r\niik82 ink00 iad07 imk46\r\n");

    for (const QString &step : steps) {
        act(step);
        // Stops at the first failed step, since the state checks below would only add misleading
        // failures.
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(Form2->isVisible(), windowShown);
    // isHidden() reads the bar's own flag. isVisible() would be false whenever the form is hidden,
    // and the close box row could not tell the two apart.
    QCOMPARE(!bar()->isHidden(), barShown);
    QCOMPARE(bar()->mode(), mode);
    QCOMPARE(enabledButtons(), enabled);
    QCOMPARE(outputLog.started, starts);
    if (error.isEmpty()) {
        QCOMPARE(f.fake.errors, QStringList());
    } else {
        QCOMPARE(f.fake.errors.size(), 1);
        // Only the beginning is compared, because the reason for the refusal follows the file's
        // name.
        QVERIFY2(f.fake.errors.first().startsWith(error), qPrintable(f.fake.errors.first()));
    }
    // Whenever playback stopped or the device closed, the output was stopped.
    if (starts > 0 && mode != Mode::Playing && mode != Mode::Paused)
        QVERIFY(outputLog.stopped >= starts);
    // Opened, playback is always at the start unless it played to the end.
    if (mode == Mode::Stopped && !steps.contains("end") && !steps.contains("stop"))
        QCOMPARE(bar()->device().positionFrames(), 0);
}

void DataSampleTest::playAtEndStartsFromBeginning()
{
    Fixture f(Fixture::LedPictures | Fixture::Recording);
    Form2->Button1Click();
    // At least 661,500 frames, so the start and the end are clearly different positions and the
    // comparisons below mean something.
    QVERIFY(bar()->device().lengthFrames() > 22050 * 30);
    act("play");
    const QByteArray fromStart = outputLog.firstBytesPlayed;
    act("end");
    // Playing to the end leaves the position there; the rewind happens only with the next play.
    QCOMPARE(bar()->device().positionFrames(), bar()->device().lengthFrames());
    act("play");
    QCOMPARE(bar()->mode(), Mode::Playing);
    // Equal bytes show that the source itself was rewound, not merely the position reported.
    QCOMPARE(outputLog.firstBytesPlayed, fromStart);
    QCOMPARE(bar()->device().positionFrames(), 0);
    // next and previous move a stopped device to the end and back.
    act("stop");
    // Depends on the stop just before: next and prev are disabled while playing, and the click
    // would be lost.
    act("next");
    QCOMPARE(bar()->device().positionFrames(), bar()->device().lengthFrames());
    act("prev");
    QCOMPARE(bar()->device().positionFrames(), 0);
    // Pause and resume go to the output, not through a restart.
    act("play");
    act("pause");
    act("play");
    QCOMPARE(outputLog.suspended, 1);
    QCOMPARE(outputLog.resumed, 1);
    // The three starts are the first play, the one after the end and the one after prev. The play
    // that followed pause resumed instead and added none.
    QCOMPARE(outputLog.started, 3);
    QVERIFY(f.fake.errors.isEmpty());
}

void DataSampleTest::refusedFileUnderPlayWaveFileShowsNoWindow()
{
    Fixture f;
    f.writeFile(RecordingName, QByteArray(4096, 'x'));
    act("PlayWaveFile");
    QVERIFY(!Form2->isVisible());
    QCOMPARE(f.fake.errors.size(), 1);
    // The audio layer's own reason (libsndfile's, for bytes of no sound
    // format it knows) follows the file's name.
    QCOMPARE(f.fake.errors.first(),
        QStringLiteral("Cannot open the recording \"RS12_230302cw.Wav\". Format not recognised."));
    // A good recording afterwards opens normally.
    QFile::remove(f.path(RecordingName));
    copyRunFile(RecordingName, f.dir.path());
    // Uses the same form as the refused attempt, so this also shows that an earlier failure leaves
    // nothing behind that blocks opening.
    act("PlayWaveFile");
    QVERIFY(Form2->isVisible());
    QCOMPARE(bar()->mode(), Mode::Stopped);
}

void DataSampleTest::noAudioDeviceIsReported()
{
    Fixture f(Fixture::LedPictures | Fixture::Recording);
    // Set before the recording is opened, because the fake reads it at the moment open() is
    // called.
    outputLog.refuse = QStringLiteral("No audio output device is available, so the recording cannot be played.");
    act("PlayWaveFile");
    // The output's reason is shown word for word, without the "Cannot open the recording" text
    // that a bad file gets.
    QCOMPARE(f.fake.errors, QStringList{outputLog.refuse});
    QVERIFY(!Form2->isVisible());
    QVERIFY(!bar()->isHidden());
    QCOMPARE(bar()->mode(), Mode::NotOpen);
    QCOMPARE(enabledButtons(), QString());
}

void DataSampleTest::closingProgramClosesDevice()
{
    {
        // The inner block destroys the Fixture while the recording still plays, so that the
        // teardown's effect on the output can be checked afterwards.
        Fixture f(Fixture::LedPictures | Fixture::Recording);
        act("PlayWaveFile");
        act("play");
        // Zero here proves that the one stop counted below comes from the teardown.
        QCOMPARE(outputLog.stopped, 0);
    }
    QCOMPARE(outputLog.stopped, 1);
    // The output was destroyed too, not just stopped, since its destructor is what clears latest.
    QVERIFY(!FakeOutput::latest);
}

void DataSampleTest::recordingIsNeverWritten()
{
    Fixture f(Fixture::LedPictures | Fixture::Recording);
    // Opens and reads the file afresh on each call, so the second digest reflects what is on disk
    // after all the steps.
    const auto digest = [&] {
        QFile file(f.path(RecordingName));
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // The time catches a rewrite with identical bytes, which the digest would miss.
    const QDateTime modified = QFileInfo(f.path(RecordingName)).lastModified();
    // Leads through opening, playing, pausing, stopping, moving, reaching the end, reopening and
    // closing, so that a write in any of these would show.
    for (const char *step : {"PlayWaveFile", "play", "pause", "stop", "next", "play", "end", "PlayCW", "Close"})
        act(step);
    // Record is never offered, so pressing it does nothing.
    QVERIFY(!bar()->button(MediaPlayerBar::btRecord)->isEnabled());
    QCOMPARE(digest(), before);
    QCOMPARE(QFileInfo(f.path(RecordingName)).lastModified(), modified);
}

// Creates the QApplication that the form's widgets need before any test runs.
QTEST_MAIN(DataSampleTest)
#include "tst_datasample.moc"
