// The CW Decoder window on generated recordings, through the real windows:
// its frames reach the panel exactly as "Read" would put them there, reach a
// file that "Read" reads back, and a long decode can be cancelled while the
// window goes on answering.
#include "Controls.h"
#include "Fixture.h"

#include "DecodeThroughMenu.h"
#include "ScriptedAudioInput.h"
#include "UdpSender.h"

#include "AnswersUnit6.h"
#include "ClockChoice.h"
#include "CwDecoderUnit10.h"
#include "CwRecording.h"
#include "CwSynth.h"
#include "DashBoardUnit7.h"
#include "Failure.h"
#include "FrameHub.h"
#include "FrameRecord.h"
#include "FrameTime.h"
#include "FramesUnit11.h"
#include "QuenlarUnit1.h"
#include "Settings.h"
#include "ui_CwDecoderUnit10.h"
#include "ui_FramesUnit11.h"
#include "ui_QuenlarUnit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <random>

using namespace quenlar;
using namespace quenlar::test;

namespace {
// Everything "Read" writes.
struct Panel {
    QStringList codes, readings;
    QString selector, source, dashboardSource;
    double satelliteNumber = 0;
    bool operator==(const Panel &o) const
    {
        return codes == o.codes && readings == o.readings && selector == o.selector && source == o.source
            && dashboardSource == o.dashboardSource && satelliteNumber == o.satelliteNumber;
    }
};

Panel panelNow()
{
    Panel p;
    for (int n = 1; n <= 16; ++n) {
        p.codes << Form1->codeField(n)->currentText();
        p.readings << Form1->numberField(n)->text();
    }
    p.selector = Form1->ui->ComboBox17->currentText();
    p.source = Form1->ui->Label38->text();
    p.dashboardSource = child<QLabel>(Form7, "Label43")->text();
    p.satelliteNumber = Form1->conversion.SatelliteNumber;
    return p;
}

char *describe(const Panel &p)
{
    return QTest::toString(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                               .arg(p.codes.join(' '), p.readings.join(' '), p.selector, p.source, p.dashboardSource)
                               .arg(p.satelliteNumber));
}

QStringList framesInTable()
{
    QStringList list;
    for (const FoundFrame &found : Form10->frames.frames())
        list << QString::fromStdString(found.frame.text());
    return list;
}

// The panel's start before a frame goes in: as after start-up, or after the
// user picked RS 13 in the selector.
void prepare(int selectorPick)
{
    if (selectorPick < 0)
        return;
    Form1->ui->ComboBox17->setCurrentIndex(selectorPick);
    emit Form1->ui->ComboBox17->activated(selectorPick);
}
} // namespace

namespace QTest {
template<> char *toString(const Panel &p)
{
    return describe(p);
}
} // namespace QTest

class CwDecoderWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decodeMenuFollowsInformation();
    void decodingFillsTheTable();
    void toPanelWritesWhatReadWrites_data();
    void toPanelWritesWhatReadWrites();
    void savedFramesReadBack();
    void theDataSampleRecordingGoesToThePanel();
    void cancelKeepsFramesAndWindowAnswers();
    void listeningLive();
    void listeningWithoutASoundInput();
    void listeningToUdpAudio();
    void aUdpPortInUseIsTold();
    void theListenDialogAsksForThePort();
    void otherComputersSendOnlyWhenChosen_data();
    void otherComputersSendOnlyWhenChosen();
    void severalRecordingsAsOneSet();
    void clockTimesAreUtcUnlessLocalTimeIsChosen();
    void headingsAreWrittenAgainInPlace();
    void listeningThroughTheSoundServer();

private:
    QTemporaryDir m_dir;
    std::vector<std::string> m_texts;
    QString m_recording;
};

void CwDecoderWindowTest::initTestCase()
{
    // Local time away from UTC, so that taking one for the other shows.
    qputenv("TZ", "America/New_York");
    tzset();
    QVERIFY(m_dir.isValid());
    m_texts = randomFrames(3, 14);
    m_recording = writeRecording(m_dir.filePath("pass 1.wav"), m_texts);
}

void CwDecoderWindowTest::decodeMenuFollowsInformation()
{
    // The menus and their items in order: tst_panel.
    Fixture f;
    QCOMPARE(Form1->ui->PasteFrame1->shortcut(), QKeySequence("Ctrl+Shift+V"));
    QVERIFY(!Form10); // made on first use only
}

void CwDecoderWindowTest::decodingFillsTheTable()
{
    Fixture f;
    decodeThroughMenu(f, m_recording);
    QVERIFY(Form10->isVisible());
    QCOMPARE(Form10->windowTitle(), "CW Decoder");
    QStringList expected;
    for (const std::string &text : m_texts)
        expected << QString::fromStdString(text);
    QCOMPARE(framesInTable(), expected);
    // The table shows the groups; the text shows the frames set apart.
    const QAbstractItemModel *model = Form10->ui->FramesTable->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(CwFrameTable::FirstGroupColumn, Qt::Horizontal).toString(), "II");
    QCOMPARE(model->index(0, CwFrameTable::FirstGroupColumn).data().toString(), expected[0].section(' ', 1, 1));
    QCOMPARE(model->index(0, CwFrameTable::SourceColumn).data().toString(), "pass 1.wav");
    QVERIFY(Form10->ui->DecodedText->toPlainText().contains("Frame at "));
    QCOMPARE(Form10->ui->Progress->value(), Form10->ui->Progress->maximum());
    QVERIFY(Form10->ui->Waterfall1->lineCount() > 0);
    // Every group shows whole, whatever rows came first.
    const QFontMetrics metrics(Form10->ui->FramesTable->font());
    for (int c = CwFrameTable::FirstGroupColumn; c < CwFrameTable::SourceColumn; ++c)
        for (const QString &group : {QStringLiteral("mmw88?"), QStringLiteral("iik82")})
            QVERIFY(Form10->ui->FramesTable->columnWidth(c) > metrics.horizontalAdvance(group) + 4);
}

void CwDecoderWindowTest::toPanelWritesWhatReadWrites_data()
{
    QTest::addColumn<int>("selectorPick");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("after start-up, an RS 12 frame") << -1 << 0 << false;
    QTest::newRow("RS 12 picked, an RS 13 frame, double-click") << 0 << 1 << true;
    QTest::newRow("RS 13 picked, an RS 12 frame") << 1 << 2 << false;
}

void CwDecoderWindowTest::toPanelWritesWhatReadWrites()
{
    QFETCH(int, selectorPick);
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    Panel decoded;
    QString lastRead;
    {
        Fixture f;
        prepare(selectorPick);
        decodeThroughMenu(f, m_recording);
        QTableView *table = Form10->ui->FramesTable;
        table->selectRow(row);
        if (doubleClick)
            emit table->doubleClicked(table->model()->index(row, 0));
        else
            Form10->ui->ToPanel->click();
        QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
        decoded = panelNow();
        lastRead = Form1->lastReadFile;
        QVERIFY(Form1->isActiveWindow() || QGuiApplication::platformName() == "offscreen");
    }
    // "Read" of a file holding the same frame, named as the recording.
    Panel read;
    {
        Fixture f;
        prepare(selectorPick);
        const QString text = QString::fromStdString(m_texts[std::size_t(row)]);
        QStringList lines{"header"};
        const QStringList groups = text.split(' ');
        lines << groups[0];
        for (int n = 1; n <= 16; ++n)
            lines << groups[n].left(3) << groups[n].mid(3);
        lines << groups[17];
        QDir().mkpath(f.path("read"));
        f.fake.dialogAnswers << f.writeFile("read/pass 1.wav", lines.join("\r\n").toLatin1() + "\r\n");
        Form1->ui->Button3->click();
        read = panelNow();
    }
    QCOMPARE(decoded, read);
    QCOMPARE(decoded.source, "pass 1.wav");
    QCOMPARE(lastRead, m_recording); // the file date is the recording's
}

// The program's own recording ends 0.6 s after its closing call, less than
// the pause after a frame: the frame is whole all the same.
void CwDecoderWindowTest::theDataSampleRecordingGoesToThePanel()
{
    Fixture f(Fixture::LedPictures | Fixture::Recording);
    decodeThroughMenu(f, f.path(QStringLiteral("RS12_230302cw.Wav")));
    const QString sample = QStringLiteral("rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 "
                                          "amk32 mik45 mnk46 mak00 mmd89 rs12");
    QCOMPARE(framesInTable(), QStringList{sample});
    QVERIFY(!Form10->frames.frames().front().frame.partial);
    Form10->ui->FramesTable->selectRow(0);
    Form10->ui->ToPanel->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    const Panel panel = panelNow();
    QCOMPARE(panel.codes.first(), "iik");
    QCOMPARE(panel.readings.first(), "82");
    QCOMPARE(panel.codes.last(), "mmd");
    QCOMPARE(panel.readings.last(), "89");
    QCOMPARE(panel.source, "RS12_230302cw.Wav");
}

void CwDecoderWindowTest::savedFramesReadBack()
{
    Fixture f;
    decodeThroughMenu(f, m_recording);
    const QString saved = f.path("frames.txt");
    f.fake.dialogAnswers << saved;
    Form10->ui->SaveFrames->click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(f.fake.dialogsShown.last().title, "Save the Frames as a Telemetry File. *.txt");

    // Every frame as a record of 35 lines, in order.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    QCOMPARE(lines.size(), 3 * 35 + 1);
    for (int i = 0; i < 3; ++i) {
        QStringList groups;
        groups << lines[35 * i + 1];
        for (int n = 1; n <= 16; ++n)
            groups << lines[35 * i + 2 * n] + lines[35 * i + 2 * n + 1];
        groups << lines[35 * i + 34];
        QCOMPARE(groups.join(' '), QString::fromStdString(m_texts[std::size_t(i)]));
    }
    // "Read" takes it, ending with the last frame.
    f.fake.dialogAnswers << saved;
    Form1->ui->Button3->click();
    QCOMPARE(f.fake.beeps, 0);
    const Panel panel = panelNow();
    const QStringList last = QString::fromStdString(m_texts[2]).split(' ');
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(panel.codes[n - 1] + panel.readings[n - 1], last[n]);
    QCOMPARE(panel.source, "frames.txt");
}

void CwDecoderWindowTest::cancelKeepsFramesAndWindowAnswers()
{
    // Long enough that the decode is well under way when the first frame shows.
    const int frameCount = 24;
    const QString path = writeRecording(m_dir.filePath("long.wav"), randomFrames(frameCount, 3), 35);
    Fixture f;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(0);
    f.fake.dialogAnswers << path;
    Form1->ui->DecodeRecording1->trigger();
    QVERIFY(Form10->decoding());
    QTRY_VERIFY_WITH_TIMEOUT(Form10->frames.rowCount() >= 1, 120000);
    // The window's own thread went on running events meanwhile.
    QVERIFY(Form10->decoding());
    QVERIFY(ticks > 1);
    Form10->ui->CancelDecode->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 60000);
    const int kept = Form10->frames.rowCount();
    QVERIFY(kept >= 1);
    QVERIFY2(kept < frameCount, qPrintable(QString::number(kept)));
    QVERIFY(Form10->ui->Progress->value() < Form10->ui->Progress->maximum());
    QVERIFY(Form10->ui->Progress->toolTip().endsWith(", cancelled"));
    QVERIFY(f.fake.errors.isEmpty());
}

QTEST_MAIN(CwDecoderWindowTest)
// "Listen...": the chosen input's audio is decoded as it comes; its frames
// join the table with the clock time, go to the panel as "CW Decoder", and
// "Stop" and closing the window end it.
void CwDecoderWindowTest::listeningLive()
{
    Fixture f;
    f.fake.inputs = QList<AudioInputDevice>{{"mic", "Microphone", false}, {"rx", "Receiver", true}};
    f.fake.chooseInput = [](const QList<AudioInputDevice> &inputs) {
        // The default is offered first.
        return inputs.front().id;
    };
    ScriptedAudioInput *input = nullptr;
    f.fake.openInput = [&input](const QString &) {
        auto made = std::make_unique<ScriptedAudioInput>(8000, 1, QStringLiteral("Receiver"));
        input = made.get();
        return made;
    };
    f.fake.clock = QDateTime(QDate(2026, 12, 16), QTime(8, 30));
    Form1->ui->Listen1->trigger();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(f.fake.inputsOpened, QStringList{"rx"});
    QVERIFY(input && Form10->listening());
    QVERIFY(Form10->ui->StopListening->isVisible());

    const std::vector<std::string> texts = randomFrames(2, 5);
    cwsynth::Spec spec;
    spec.snrDb = 10;
    spec.seed = 3;
    input->feed(cwsynth::synthesize(spec, texts).samples);
    // Both frames are in once the input has gone on a while.
    input->feed(std::vector<float>(8000 * 20, 0.0f));
    QStringList expected;
    for (const std::string &text : texts)
        expected << QString::fromStdString(text);
    QCOMPARE(framesInTable(), expected);
    QVERIFY(Form10->frames.frames().front().heardAt == f.fake.clock);
    QVERIFY(Form10->ui->Waterfall1->lineCount() > 0);

    Form10->ui->FramesTable->selectRow(1);
    Form10->ToPanelClick();
    QCOMPARE(Form1->ui->Label38->text(), "CW Decoder");
    QCOMPARE(Form1->codeField(1)->currentText(), expected[1].section(' ', 1, 1).left(3));

    Form10->ui->StopListening->click();
    QVERIFY(!Form10->listening());
    QVERIFY(!Form10->ui->StopListening->isVisible());

    // Closing the window stops listening too.
    Form1->ui->Listen1->trigger();
    QVERIFY(Form10->listening());
    Form10->close();
    QVERIFY(!Form10->listening());
}

// With no sound input, UDP audio is still offered, on the default port.
void CwDecoderWindowTest::listeningWithoutASoundInput()
{
    Fixture f;
    f.fake.inputs = QList<AudioInputDevice>{};
    QList<AudioInputDevice> offered;
    f.fake.chooseInput = [&offered](const QList<AudioInputDevice> &inputs) {
        offered = inputs;
        return QStringLiteral("mic"); // as if the dialog had gone stale: opening it fails
    };
    Form1->ui->Listen1->trigger();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.front().description, QStringLiteral("UDP audio"));
    QCOMPARE(offered.front().id, QStringLiteral("udp:7355"));
    QCOMPARE(f.fake.errors, QStringList{noAudioInputMessage()});
    QVERIFY(!Form10->listening());
}

namespace {
// The port in "UDP audio, port 7355".
int listeningPort()
{
    return FrameHub::instance().listeningTo().section(QLatin1Char(' '), -1).toInt();
}
} // namespace

// An SDR program's UDP audio on the loopback, as a sound input is listened
// to: level, waterfall, frames with the clock time, the last frame once the
// sender stops, Stop; the port is remembered for the next time.
void CwDecoderWindowTest::listeningToUdpAudio()
{
    Fixture f;
    f.fake.inputs = QList<AudioInputDevice>{{"rx", "Receiver", true}};
    const int port = freeUdpPort();
    QVERIFY(port > 0);
    QList<AudioInputDevice> offered;
    f.fake.chooseInput = [&offered, port](const QList<AudioInputDevice> &inputs) {
        offered = inputs;
        return udpAudioInputId(port);
    };
    f.fake.clock = QDateTime(QDate(2026, 12, 17), QTime(9, 45));
    Form1->ui->Listen1->trigger();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.back().description, QStringLiteral("UDP audio"));
    QVERIFY(f.fake.inputsOpened.isEmpty()); // no sound input opened
    QVERIFY(Form10->listening());
    QCOMPARE(listeningPort(), port);
    QCOMPARE(Form10->ui->Progress->toolTip(), QStringLiteral("Listening to UDP audio, port %1").arg(port));
    QCOMPARE(rememberedSetting(QStringLiteral("Listen/UDP port"), 0).toInt(), port);

    // Paced as a receiver sends it, many times faster than it plays.
    const std::vector<std::string> texts = randomFrames(1, 21);
    cwsynth::Spec spec;
    spec.sampleRate = 48000;
    spec.snrDb = 10;
    spec.seed = 4;
    std::vector<float> samples = cwsynth::synthesize(spec, texts).samples;
    // Then a second of the receiver's hiss, and the sender stops: the time
    // without audio is silence to the decoder, so the frame comes without
    // waiting for Stop.
    std::mt19937 hiss(9);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    for (int i = 0; i < 48000; ++i)
        samples.push_back(noise(hiss));
    UdpSender sender(port);
    constexpr std::size_t Datagram = 1024;
    std::size_t sent = 0;
    bool levelShown = false;
    QTimer pace;
    connect(&pace, &QTimer::timeout, [&] {
        levelShown = levelShown || Form10->ui->InputLevel->text().endsWith(QStringLiteral("dBFS"));
        // Never more than the window can hold: one it drops would cost the frame.
        for (int i = 0; i < 24 && sent < samples.size() && receiverKeepsUp(port); ++i) {
            const std::size_t count = std::min(Datagram, samples.size() - sent);
            sender.sendSamples(samples.data() + sent, count);
            sent += count;
        }
    });
    pace.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(sent == samples.size(), 120000);
    // Confirmed: only confirmed frames reach the frame list.
    QTRY_COMPARE_WITH_TIMEOUT(FrameHub::instance().frames().size(), size_t(1), 60000);
    QCOMPARE(framesInTable(), QStringList{QString::fromStdString(texts.front())});
    QVERIFY(Form10->frames.frames().front().heardAt == f.fake.clock);
    QVERIFY(Form10->ui->Waterfall1->lineCount() > 0);
    QVERIFY(levelShown);
    QCOMPARE(Form10->ui->InputLevel->text(), QStringLiteral("silent"));

    Form10->ui->StopListening->click();
    QVERIFY(!Form10->listening());
    // The port is free again, and offered first next time.
    f.fake.chooseInput = [&offered](const QList<AudioInputDevice> &inputs) {
        offered = inputs;
        return inputs.back().id;
    };
    Form1->ui->Listen1->trigger();
    QCOMPARE(offered.back().id, udpAudioInputId(port));
    QVERIFY(Form10->listening());
    Form10->close();
    QVERIFY(!Form10->listening());
}

void CwDecoderWindowTest::aUdpPortInUseIsTold()
{
    Fixture f;
    f.fake.inputs = QList<AudioInputDevice>{};
    const int port = freeUdpPort();
    f.fake.chooseInput = [port](const QList<AudioInputDevice> &) { return udpAudioInputId(port); };
    Form1->ui->Listen1->trigger();
    QVERIFY(Form10->listening());
    // A second program, here the window's own first listening, holds the port.
    std::unique_ptr<AudioInput> second;
    try {
        second = platform().openUdpAudioInput(port);
        QFAIL("the port was taken twice");
    } catch (const Failure &e) {
        QCOMPARE(e.message(),
            QStringLiteral("Cannot listen for UDP audio: port %1 is in use by another program.").arg(port));
    }
    Form10->ui->StopListening->click();
}

// The desktop's own dialog: the port beside UDP audio, for it alone.
void CwDecoderWindowTest::theListenDialogAsksForThePort()
{
    const QList<AudioInputDevice> inputs{{"rx", "Receiver", true}, {udpAudioInputId(7355), "UDP audio", false}};
    const auto answer = [](const std::function<void(QDialog &)> &user) {
        QTimer::singleShot(0, [user] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            user(*dialog);
        });
    };
    Platform desktop;
    answer([](QDialog &dialog) {
        auto *list = dialog.findChild<QComboBox *>();
        auto *port = dialog.findChild<QSpinBox *>();
        auto *others = dialog.findChild<QCheckBox *>(QStringLiteral("FromOtherMachines"));
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("SendersNote"));
        QCOMPARE(list->currentText(), QStringLiteral("Receiver"));
        QVERIFY(!port->isEnabled());
        QVERIFY(!others->isEnabled());
        list->setCurrentIndex(1);
        QVERIFY(port->isEnabled());
        QCOMPARE(port->value(), 7355);
        port->setValue(7400);
        // This computer alone unless asked, and said so either way.
        QVERIFY(others->isEnabled() && !others->isChecked());
        QCOMPARE(others->text(), QStringLiteral("Take UDP audio from &other computers too"));
        QVERIFY2(note->text().startsWith(QStringLiteral("Only programs on this computer can send audio")),
            qPrintable(note->text()));
        dialog.accept();
    });
    QCOMPARE(desktop.chooseAudioInput(nullptr, inputs), std::optional<QString>(udpAudioInputId(7400)));
    const QList<AudioInputDevice> fromOthers{
        {"rx", "Receiver", true}, {udpAudioInputId(7400, true), "UDP audio", false}};
    answer([](QDialog &dialog) {
        auto *list = dialog.findChild<QComboBox *>();
        auto *others = dialog.findChild<QCheckBox *>(QStringLiteral("FromOtherMachines"));
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("SendersNote"));
        list->setCurrentIndex(1);
        QVERIFY(others->isChecked()); // as chosen last
        QVERIFY2(
            note->text().startsWith(QStringLiteral("Any computer that can reach this one")), qPrintable(note->text()));
        others->setChecked(false);
        QVERIFY2(note->text().startsWith(QStringLiteral("Only programs on this computer")), qPrintable(note->text()));
        others->setChecked(true);
        dialog.accept();
    });
    QCOMPARE(desktop.chooseAudioInput(nullptr, fromOthers), std::optional<QString>(udpAudioInputId(7400, true)));
    answer([](QDialog &dialog) { dialog.accept(); });
    QCOMPARE(desktop.chooseAudioInput(nullptr, inputs), std::optional<QString>("rx"));
    answer([](QDialog &dialog) { dialog.reject(); });
    QCOMPARE(desktop.chooseAudioInput(nullptr, inputs), std::nullopt);
}

namespace {
// The IPv4 address, in /proc/net/udp's hexadecimal ("0100007F" for
// 127.0.0.1), that a socket on `port` is bound to; empty when none is.
QString boundAddress(int port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        const QList<QByteArray> local = fields.value(1).split(':');
        if (local.size() == 2 && local[1].toInt(nullptr, 16) == port)
            return QString::fromLatin1(local[0]);
    }
    return QString();
}
} // namespace

void CwDecoderWindowTest::otherComputersSendOnlyWhenChosen_data()
{
    QTest::addColumn<bool>("fromOthers");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("this computer alone") << false << "0100007F"
                                         << "Listening to UDP audio, port %1";
    QTest::newRow("other computers too") << true << "00000000"
                                         << "Listening to UDP audio from any machine, port %1";
}

// The choice reaches the socket: the loopback alone, or every address; it
// is shown while listening and offered again the next time.
void CwDecoderWindowTest::otherComputersSendOnlyWhenChosen()
{
    QFETCH(bool, fromOthers);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    Fixture f;
    f.fake.inputs = QList<AudioInputDevice>{};
    const int port = freeUdpPort();
    QList<AudioInputDevice> offered;
    f.fake.chooseInput = [&offered, port, fromOthers](const QList<AudioInputDevice> &inputs) {
        offered = inputs;
        return udpAudioInputId(port, fromOthers);
    };
    Form1->ui->Listen1->trigger();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QVERIFY(Form10->listening());
    QCOMPARE(boundAddress(port), address);
    QCOMPARE(Form10->ui->Progress->toolTip(), shown.arg(port));
    Form10->ui->StopListening->click();
    Form1->ui->Listen1->trigger();
    QCOMPARE(offered.back().id, udpAudioInputId(port, fromOthers));
    Form10->ui->StopListening->click();
}

// Recordings chosen together are decoded as one set: the frames in the
// order they were sent whatever the order picked, each with its recording,
// and with the clock time the recording's name gives.
void CwDecoderWindowTest::severalRecordingsAsOneSet()
{
    const std::vector<std::string> first = randomFrames(1, 31);
    const std::vector<std::string> second = randomFrames(2, 32);
    const QString early = writeRecording(m_dir.filePath("gqrx_20230302_101500_145800000.wav"), first);
    const QString late = writeRecording(m_dir.filePath("satnogs_1234567_2023-03-02T11-52-30.wav"), second);
    Fixture f;
    f.fake.fileListAnswers << QStringList{late, early};
    Form1->ui->DecodeRecording1->trigger();
    QVERIFY(Form10->decoding());
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->decoding(), 120000);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(Form10->ui->Progress->value(), Form10->ui->Progress->maximum());
    QVERIFY(Form10->ui->Progress->toolTip().startsWith(
        QStringLiteral("satnogs_1234567_2023-03-02T11-52-30.wav, 2 of 2: ")));

    const std::vector<FoundFrame> &found = Form10->frames.frames();
    QCOMPARE(framesInTable(),
        (QStringList{
            QString::fromStdString(first[0]), QString::fromStdString(second[0]), QString::fromStdString(second[1])}));
    QCOMPARE(Form10->ui->DecodedText->toPlainText().count(QStringLiteral("Frame at ")), 3);
    QCOMPARE(found[0].source, QFileInfo(early).fileName());
    QCOMPARE(found[2].sourcePath, QFileInfo(late).absoluteFilePath());
    const QDateTime start(QDate(2023, 3, 2), QTime(11, 52, 30), Qt::UTC);
    QCOMPARE(found[2].heardAt.toMSecsSinceEpoch(), cw::frameClock(found[2].frame, start.toMSecsSinceEpoch()));
    QCOMPARE(Form10->frames.index(2, CwFrameTable::TimeColumn).data().toString(),
        found[2].heardAt.toUTC().toString("HH:mm:ss"));

    // The Frames window holds the same, in time order.
    Form1->Frames1Click();
    QCOMPARE(child<QTableView>(TForm11::instance(), "FramesTable")->model()->rowCount(), 3);
    QCOMPARE(FrameHub::instance().name(), QStringLiteral("2 recordings"));
    for (int row = 1; row < 3; ++row)
        QVERIFY(FrameHub::instance().frames()[size_t(row - 1)].heardAt
            < FrameHub::instance().frames()[size_t(row)].heardAt);
}

namespace {
// What a gqrx recording's frames show and write, on the clock chosen.
struct ClockTexts {
    QString decoderHead, decoderCell, heading, framesHead, framesCell, csvField, header;
};

ClockTexts clockTexts(Fixture &f)
{
    ClockTexts t;
    const QAbstractItemModel &decoder = Form10->frames;
    t.decoderHead = decoder.headerData(CwFrameTable::TimeColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    t.decoderCell = decoder.index(0, CwFrameTable::TimeColumn).data().toString();
    const QString text = Form10->ui->DecodedText->toPlainText();
    t.heading = text.mid(
        text.indexOf("Frame at "), text.indexOf(": ", text.indexOf("Frame at ")) + 2 - text.indexOf("Frame at "));
    const QAbstractItemModel *frames = TForm11::instance()->ui->FramesTable->model();
    for (int c = 0; c < frames->columnCount(); ++c)
        if (frames->headerData(c, Qt::Horizontal).toString().startsWith("Time")) {
            t.framesHead = frames->headerData(c, Qt::Horizontal).toString();
            t.framesCell = frames->index(0, c).data().toString();
        }
    f.fake.dialogAnswers = {f.path("frames.csv")};
    TForm11::instance()->ExportCsvClick();
    QFile csv(f.path("frames.csv"));
    if (csv.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> rows = csv.readAll().split('\n');
        const int field = rows.value(0).split(',').indexOf("Date and Time");
        t.csvField = QString::fromLatin1(rows.value(1).split(',').value(field));
    }
    f.fake.dialogAnswers = {f.path("frames.txt")};
    Form10->SaveFramesClick();
    QFile saved(f.path("frames.txt"));
    if (saved.open(QIODevice::ReadOnly))
        t.header = QString::fromLatin1(saved.readLine().trimmed());
    return t;
}
} // namespace

// With the local zone New York's, a gqrx recording's frames (its name's
// time is UTC) show and are written in UTC, the heads and files saying so;
// "Clock Times in Local Time" shows and writes local time with its offset,
// at once and in the next run; what is saved reads back as the same instant
// either way.
void CwDecoderWindowTest::clockTimesAreUtcUnlessLocalTimeIsChosen()
{
    Fixture f;
    QCOMPARE(Form1->ui->Decode1->actions().last(), Form1->ui->ClockTimesInLocalTime1);
    QCOMPARE(Form1->ui->ClockTimesInLocalTime1->text(), QStringLiteral("Clock Times in Local Time"));
    QVERIFY(Form1->ui->ClockTimesInLocalTime1->isCheckable());
    QVERIFY(!Form1->ui->ClockTimesInLocalTime1->isChecked());
    const QString name = "gqrx_20230302_101500_145800000.wav";
    decodeThroughMenu(f, writeRecording(m_dir.filePath(name), randomFrames(2, 45)));
    Form1->Frames1Click();
    const FoundFrame first = Form10->frames.frames().at(0);
    const qint64 clock = first.heardAt.toMSecsSinceEpoch();
    const QDateTime utc = first.heardAt.toUTC();
    QCOMPARE(utc.date(), QDate(2023, 3, 2));
    QCOMPARE(utc.time().hour(), 10);
    const QString tenth = QString::number(cw::tenthsOf(first.frame.startTime) % 10);

    const ClockTexts inUtc = clockTexts(f);
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QCOMPARE(inUtc.decoderHead, "Time (UTC)");
    QCOMPARE(inUtc.decoderCell, utc.toString("hh:mm:ss"));
    QCOMPARE(inUtc.heading, "Frame at " + utc.toString("hh:mm:ss") + " UTC: ");
    QCOMPARE(inUtc.framesHead, "Time\n(UTC)");
    QCOMPARE(inUtc.framesCell, utc.toString("yyyy-MM-dd hh:mm:ss"));
    QCOMPARE(inUtc.csvField, utc.toString("yyyy-MM-dd hh:mm:ss") + "Z");
    QCOMPARE(inUtc.header,
        utc.toString("yyyy-MM-dd hh:mm:ss.") + tenth + "Z " + name + " at "
            + QString::fromStdString(cw::recordingTimeText(first.frame.startTime)));
    QCOMPARE(telemetry::headerTime(inUtc.header.toLatin1()).ms, cw::frameClock(first.frame, 1677752100000));

    Form1->ui->ClockTimesInLocalTime1->trigger();
    QCOMPARE(rememberedClockZone(), cw::ClockZone::Local);
    const QDateTime local = first.heardAt.toLocalTime();
    QCOMPARE(local.offsetFromUtc(), -5 * 3600);
    const ClockTexts inLocal = clockTexts(f);
    QCOMPARE(inLocal.decoderHead, "Time (Local)");
    QCOMPARE(inLocal.decoderCell, local.toString("hh:mm:ss") + " -05:00");
    QCOMPARE(inLocal.heading, "Frame at " + local.toString("hh:mm:ss") + " -05:00: ");
    QVERIFY(!Form10->ui->DecodedText->toPlainText().contains(" UTC: "));
    QCOMPARE(Form10->ui->DecodedText->toPlainText().count("Frame at "), 2);
    QCOMPARE(inLocal.framesHead, "Time\n(Local)");
    QCOMPARE(inLocal.framesCell, local.toString("yyyy-MM-dd hh:mm:ss") + " -05:00");
    QCOMPARE(inLocal.csvField, local.toString("yyyy-MM-dd hh:mm:ss") + "-05:00");
    QCOMPARE(inLocal.header.section(' ', 0, 1), local.toString("yyyy-MM-dd hh:mm:ss.") + tenth + "-05:00");
    QCOMPARE(telemetry::headerTime(inLocal.header.toLatin1()).ms, telemetry::headerTime(inUtc.header.toLatin1()).ms);
    QVERIFY(qAbs(telemetry::headerTime(inLocal.header.toLatin1()).ms - clock) < 100);

    // The next run starts with the choice; taking it back gives UTC again.
    f.windows.reset();
    cw::setShownClockZone(cw::ClockZone::Utc);
    f.windows = std::make_unique<WindowSet>();
    QVERIFY(Form1->ui->ClockTimesInLocalTime1->isChecked());
    QCOMPARE(cw::shownClockZone(), cw::ClockZone::Local);
    Form1->ui->ClockTimesInLocalTime1->trigger();
    QCOMPARE(cw::shownClockZone(), cw::ClockZone::Utc);
    QCOMPARE(rememberedClockZone(), cw::ClockZone::Utc);
}

// A change of clock writes each heading with a clock time again where it
// stood, keeping its format, and says how far what followed it moved, so
// that the free text shown after it can still be taken back by its frame.
void CwDecoderWindowTest::headingsAreWrittenAgainInPlace()
{
    FoundFrame heard;
    heard.heardAt = QDateTime(QDate(2023, 3, 2), QTime(10, 15, 1), Qt::UTC);
    FoundFrame partial = heard;
    partial.frame.partial = true;
    partial.heardAt = heard.heardAt.addSecs(60);
    FoundFrame inRecording;
    inRecording.frame.startTime = 75.25;
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("ab");
    for (const FoundFrame *found : {&heard, &inRecording, &partial}) {
        cursor.insertText(frameHeading(*found), headingFormat(*found));
        cursor.insertText("xyz", QTextCharFormat());
    }
    QCOMPARE(
        document.toPlainText(), "abFrame at 10:15:01 UTC: xyzFrame at 1:15.3: xyzPartial frame at 10:16:01 UTC: xyz");
    QList<std::pair<int, int>> moves;
    cw::setShownClockZone(cw::ClockZone::Local);
    refreshHeadings(document, [&moves](int end, int by) { moves.append({end, by}); });
    cw::setShownClockZone(cw::ClockZone::Utc);
    QCOMPARE(document.toPlainText(),
        "abFrame at 05:15:01 -05:00: xyzFrame at 1:15.3: xyzPartial frame at 05:16:01 -05:00: xyz");
    // From the last heading to the first, each end where it stood before:
    // "ab" and 23 characters; then "xyz", 17, "xyz" and 31.
    QCOMPARE(moves, (QList<std::pair<int, int>>{{79, 3}, {25, 3}}));
    QTextCursor bold(&document);
    bold.setPosition(5);
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
}

// The real thing: a recording played into the sound server's null sink
// reaches the window through the test input over the sink's monitor
// (scripts/test sets both up), and its frame goes to the panel and converts.
void CwDecoderWindowTest::listeningThroughTheSoundServer()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!info.waitForFinished(5000) || info.exitCode() != 0) {
        if (qEnvironmentVariableIntValue("QUENLAR_E2E") == 1)
            QFAIL("QUENLAR_E2E=1 but no sound server answers (pactl info failed)");
        QSKIP("no sound server; scripts/test starts one");
    }
    Fixture f; // inputs not set: the real ones
    const std::vector<std::string> texts = randomFrames(1, 9);
    const QString path = writeRecording(m_dir.filePath("live.wav"), texts, 30);
    Form1->ui->Listen1->trigger();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QVERIFY(Form10->listening());
    // What the window and the frame list are told, in order.
    QStringList told;
    FrameHub &hub = FrameHub::instance();
    QObject receiver;
    QDateTime shownAt;
    // A provisional frame may be shown again as it changes: told once.
    connect(&hub, &FrameHub::provisionalFrame, &receiver, [&](const FoundFrame &found) {
        if (told.isEmpty() || told.back() != "provisional")
            told << "provisional";
        shownAt = found.heardAt;
    });
    connect(&hub, &FrameHub::provisionalWithdrawn, &receiver, [&] { told << "withdrawn"; });
    connect(&hub, &FrameHub::frameFound, &receiver, [&](const FoundFrame &) { told << "confirmed"; });
    connect(&hub, &FrameHub::framesAdded, &receiver, [&] { told << "listed"; });
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("qa"), path});
    QVERIFY(player.waitForStarted(5000));
    // First the frame not yet confirmed: marked in its row, in no list.
    QTRY_VERIFY_WITH_TIMEOUT(!Form10->frames.frames().empty(), 120000);
    QCOMPARE(told, QStringList{"provisional"});
    const QModelIndex spacecraft = Form10->frames.index(0, CwFrameTable::SpacecraftColumn);
    QVERIFY2(spacecraft.data().toString().endsWith(QStringLiteral("(not yet confirmed)")),
        qPrintable(spacecraft.data().toString()));
    QVERIFY(hub.frames().empty());
    Form10->ui->FramesTable->selectRow(0);
    Form10->ui->ToPanel->click();
    QCOMPARE(f.fake.errors,
        QStringList{QStringLiteral("This frame is not yet confirmed; it can go into the panel once it is.")});
    f.fake.errors.clear();
    // Then confirmed in place, and only then in the list.
    QTRY_VERIFY_WITH_TIMEOUT(told.size() >= 3, 60000);
    QCOMPARE(told, (QStringList{"provisional", "confirmed", "listed"}));
    QCOMPARE(Form10->frames.rowCount(), 1);
    QCOMPARE(Form10->frames.index(0, CwFrameTable::SpacecraftColumn).data().toString(), QStringLiteral("RS 12"));
    QCOMPARE(framesInTable(), QStringList{QString::fromStdString(texts.front())});
    QCOMPARE(int(hub.frames().size()), 1);
    QCOMPARE(hub.frames().front().heardAt, shownAt); // the time it was first shown with
    Form10->ToPanelClick();
    QCOMPARE(Form1->ui->Label38->text(), "CW Decoder");
    Form1->Button2Click();
    QVERIFY2(f.fake.errors.isEmpty(), qPrintable(f.fake.errors.join('\n')));
    QVERIFY(Form6->isVisible());
    Form10->ui->StopListening->click();
    QVERIFY(!Form10->listening());
    player.waitForFinished(5000);
}

#include "tst_cwdecoderwindow.moc"
