/*
 * Shows what FrameHub reports while it decodes or listens, and passes the user's choices back to
 * it. The constructor connects the hub's signals; decodeRecordings() and listen() start the work,
 * and the results come back later through those signals. Characters arrive first as free text,
 * with their places kept in m_recent. When a frame is found, showFrame() cuts its characters out
 * of the text and puts a headed paragraph in their place. m_doubtful counts the doubtful
 * characters in the text, so code that adds or removes them has to adjust it and then call
 * describeDoubts().
 */
#include "CwDecoderUnit10.h"
#include "ui_CwDecoderUnit10.h"

#include "Failure.h"
#include "FileDialog.h"
#include "FittedWindow.h"
#include "FrameHub.h"
#include "FrameRecord.h"
#include "HandlerWiring.h"
#include "LazyModule.h"
#include "MadeOnFirstUse.h"
#include "Platform.h"
#include "SafeSave.h"
#include "Settings.h"
#include "ShownClock.h"
#include "UdpAudio.h"
#include "WindowList.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using namespace quenlar;

TForm10 *Form10 = nullptr;

namespace {
// The UDP port listened to last.
const QString UdpPortSetting = QStringLiteral("Listen/UDP port");
// Whether UDP audio was last taken from other computers too.
const QString UdpFromOthersSetting = QStringLiteral("Listen/UDP from other computers");
// Whether a decode's frames are read as one pass.
const QString ReadPassSetting = QStringLiteral("Decoder/Read the pass together");
// Where the window was left, and its size.
const QString PlaceSetting = QStringLiteral("CW Decoder window");
// The design position, as the window list places it.
constexpr QPoint DesignPosition(20, 40);

// An empty format, passed explicitly: text inserted without one takes on the format at the cursor,
// so a plain character after a doubtful one would be underlined too.
QTextCharFormat plainFormat()
{
    return QTextCharFormat();
}

// Doubtful characters: coloured, underlined and described, not coloured alone.
QTextCharFormat doubtfulFormat(const cw::FrameCharacter &character)
{
    QTextCharFormat format;
    format.setForeground(QColor(0xc0, 0x30, 0x00));
    format.setFontUnderline(true);
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    // The tooltip is kept in the character's own format, where eventFilter() finds it when the
    // pointer rests there.
    format.setToolTip(doubtText(character));
    return format;
}

// The limit itself is not doubtful: a confidence equal to DoubtfulBelow gets the plain format.
QTextCharFormat formatOf(const cw::FrameCharacter &character)
{
    return character.confidence < DoubtfulBelow ? doubtfulFormat(character) : plainFormat();
}
} // namespace

// The table's columns are measured first, since the window's size depends on them; then the
// controls are connected, then the hub. The hub connections name this window as their context, so
// Qt drops them when it is destroyed.
TForm10::TForm10(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm10)
    , m_entry(this, DesignPosition)
{
    ui->setupUi(this);
    ui->FramesTable->setModel(&frames);
    ui->FramesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every group whole, whichever letters and marks it holds: the widest
    // group there can be sets the width, not the rows that came first.
    const QFontMetrics metrics(ui->FramesTable->font());
    // The "?" and "*" are the marks CwFrameTable::data() adds to doubtful groups and to those
    // helped by the pass, so both are counted in the width. If the two samples measured 60 and 62
    // pixels and the margin were 3, a column would be 62 + 2 * 3 + 8 = 76 wide.
    int groupWidth = 0;
    for (const char *widest : {"mmm88?*", "mmw88?*"})
        groupWidth = std::max(groupWidth, metrics.horizontalAdvance(QString::fromLatin1(widest)));
    groupWidth += 2 * ui->FramesTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ui->FramesTable) + 8;
    // Takes the group columns out of the ResizeToContents set for the whole header above, so that
    // new rows cannot change their width.
    for (int c = CwFrameTable::FirstGroupColumn; c < CwFrameTable::SourceColumn; ++c) {
        ui->FramesTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        ui->FramesTable->horizontalHeader()->resizeSection(c, groupWidth);
    }
    // The source takes the room left, a long name shortened in its middle
    // (whole in its tooltip), so that the groups are not pushed out of view.
    QHeaderView *columns = ui->FramesTable->horizontalHeader();
    // Out of ResizeToContents as well: otherwise the longest name would set the width and the
    // elision below would have nothing to shorten.
    columns->setSectionResizeMode(CwFrameTable::SourceColumn, QHeaderView::Interactive);
    columns->resizeSection(
        CwFrameTable::SourceColumn, metrics.horizontalAdvance(QStringLiteral("RS12_230302cw.Wav")) + 16);
    columns->setStretchLastSection(true);
    ui->FramesTable->setTextElideMode(Qt::ElideMiddle);
    ui->FramesTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->Splitter->setStretchFactor(0, 3);
    ui->Splitter->setStretchFactor(1, 2);
    ui->Splitter->setStretchFactor(2, 3);
    // Nothing has been started from this window yet: listen() shows Stop, and decodeRecordings()
    // enables Cancel.
    ui->StopListening->hide();
    ui->CancelDecode->setEnabled(false);
    // In a scrolling text view the tooltip events go to the viewport, so the filter sits there and
    // not on the view itself. The bar is watched for resizing, which calls for its text to be
    // shortened anew.
    ui->DecodedText->viewport()->installEventFilter(this);
    ui->Progress->installEventFilter(this);
    describeDoubts();
    // The headings' clock times follow the clock the user chose, as the table's do.
    connect(&ShownClock::instance(), &ShownClock::changed, this, [this] {
        // A heading's new clock text may be longer or shorter than the old, which shifts the text
        // after it. m_recent remembers places in the document, so it is told of each shift;
        // without that, showFrame() would later cut at the wrong place.
        refreshHeadings(*ui->DecodedText->document(), [this](int end, int by) { m_recent.moved(end, by); });
    });
    openFitted(this, PlaceSetting, wantedSize(groupWidth), DesignPosition);

    onClick(ui->ToPanel, this, [this] { ToPanelClick(); });
    onClick(ui->SaveFrames, this, [this] { SaveFramesClick(); });
    onClick(ui->CancelDecode, this, [this] { CancelDecodeClick(); });
    onClick(ui->StopListening, this, [this] { StopListeningClick(); });
    onSignal(ui->FramesTable, &QAbstractItemView::doubleClicked, this, [this] { ToPanelClick(); });
    connect(ui->Waterfall1, &Waterfall::frequencyClicked, this, [this](double hz) {
        guarded([this, hz] {
            // A click takes the signal there: a held tone lets go for it.
            ui->ToneHold->setChecked(false);
            // Called after the box is cleared: clearing a ticked box runs holdTone() with no
            // value, so the hub lets go of the held tone before it is sent to the new frequency.
            FrameHub::instance().followToneNear(hz);
        });
    });
    // Remembered between runs; the hub reads each decode's pass by it.
    ui->ReadPassTogether->setChecked(rememberedSetting(ReadPassSetting, false).toBool());
    // The box is set before its handler is connected, so restoring the setting does not save it
    // again. The hub therefore has to be told here.
    FrameHub::instance().setReadPassTogether(ui->ReadPassTogether->isChecked());
    onSignal(ui->ReadPassTogether, &QCheckBox::toggled, this, [this] {
        FrameHub::instance().setReadPassTogether(ui->ReadPassTogether->isChecked());
        rememberSetting(ReadPassSetting, ui->ReadPassTogether->isChecked());
    });
    onSignal(ui->ToneHold, &QCheckBox::toggled, this, [this] { holdTone(); });
    onSignal(ui->SpeedHold, &QCheckBox::toggled, this, [this] { holdSpeed(); });
    // A new number concerns the hub only while its box is ticked. showStatus() also writes to this
    // box, with its signals blocked.
    onSignal(ui->ToneHz, &QSpinBox::valueChanged, this, [this] {
        if (ui->ToneHold->isChecked())
            holdTone();
    });
    onSignal(ui->SpeedWpm, &QSpinBox::valueChanged, this, [this] {
        if (ui->SpeedHold->isChecked())
            holdSpeed();
    });

    // What the frames layer hears, shown as it comes.
    FrameHub &hub = FrameHub::instance();
    // A new decode or a new listening starts from an empty text and an empty table. The place in
    // the set is put back to one of one here; recordingStarted() sets it when there is a set.
    connect(&hub, &FrameHub::started, this, [this](const QString &name) {
        guarded([this, name] {
            m_recordingName = name;
            m_recordingIndex = 0;
            m_recordingCount = 1;
            clearShown();
            frames.clear();
        });
    });
    connect(&hub, &FrameHub::statusChanged, this, [this](const cw::Status &s) { guarded([&] { showStatus(s); }); });
    connect(&hub, &FrameHub::spectrumLine, this,
        [this](const cw::SpectrumLine &line) { guarded([&] { showSpectrum(line); }); });
    connect(&hub, &FrameHub::textHeard, this, [this](const cw::TextCharacter &c) { guarded([&] { showText(c); }); });
    connect(&hub, &FrameHub::frameFound, this, [this](const FoundFrame &found) { guarded([&] { showFrame(found); }); });
    // A provisional frame goes into the table only. Its characters stay in the text as free text
    // until frameFound brings the confirmed frame, so a withdrawn one leaves nothing to undo in
    // the text.
    connect(&hub, &FrameHub::provisionalFrame, this, [this](const FoundFrame &found) {
        guarded([&] {
            frames.show(found);
            ui->FramesTable->scrollToBottom();
        });
    });
    connect(&hub, &FrameHub::provisionalWithdrawn, this, [this](qint64 id) { guarded([&] { frames.withdraw(id); }); });
    connect(&hub, &FrameHub::recordingStarted, this,
        [this](const QString &name, int index, int count) { guarded([=] { recordingStarted(name, index, count); }); });
    connect(&hub, &FrameHub::progressed, this,
        [this](double done, double total) { guarded([=] { showProgress(done, total); }); });
    connect(&hub, &FrameHub::passRead, this, [this] { guarded([this] { showPass(); }); });
    connect(&hub, &FrameHub::framesRefound, this,
        [this](const QString &path, double wpm) { guarded([=] { showRefound(path, wpm); }); });
    connect(&hub, &FrameHub::decodeEnded, this,
        [this](const QString &error, bool cancelled) { guarded([=] { decodeEnded(error, cancelled); }); });
    connect(&hub, &FrameHub::listeningStopped, this,
        [this](const QString &failure) { guarded([=] { listeningStopped(failure); }); });
}

TForm10::~TForm10()
{
    // Both calls need the window whole: the place is read from the widget, and
    // StopListeningClick() uses ui, so they come before ui is deleted.
    rememberPlace(this, PlaceSetting);
    StopListeningClick();
    // Frees the set of pointers made by the form; the widgets themselves are children of this
    // window and go with it.
    delete ui;
}

namespace {
quenlar::MadeOnFirstUse<TForm10> made(&Form10);
} // namespace

TForm10 *TForm10::instance()
{
    return made.get();
}

void TForm10::destroyInstance()
{
    made.reset();
}

// Asked of the hub each time, so the window has no flag of its own that could disagree with it.
bool TForm10::decoding() const
{
    return FrameHub::instance().decoding();
}

bool TForm10::listening() const
{
    return FrameHub::instance().listening();
}

// A set of one, which gives the messages that name the recording instead of counting failures.
void TForm10::decodeRecording(const QString &path)
{
    decodeRecordings(QStringList{path});
}

// The decoder module is fetched before the hub is called, so when it cannot be had, what is shown
// stays as it was. The code after each fail() in this class relies on fail() not returning: here
// the module pointer is used right after it.
void TForm10::decodeRecordings(const QStringList &paths)
{
    QString whyNot;
    DecoderModule *module = decoderModule(&whyNot);
    if (!module) {
        // The path is quoted for exactly one recording; a list of another length, an empty one
        // too, gets the general words, so front() is not called on an empty list.
        const QString what = paths.size() == 1 ? QStringLiteral("the recording \"%1\"").arg(paths.front())
                                               : QStringLiteral("the recordings");
        fail(QStringLiteral("Cannot decode %1. %2").arg(what, whyNot));
    }
    FrameHub::instance().decodeRecordings(*module, paths);
    // The bar counts in thousandths of the whole set. Setting the range also ends the busy display
    // that listen() may have left. This follows the hub call because the text below uses
    // m_recordingName, which the hub's signals fill in.
    ui->Progress->setRange(0, 1000);
    ui->Progress->setValue(0);
    setProgressText(QStringLiteral("%1: starting").arg(m_recordingName));
    ui->CancelDecode->setEnabled(true);
}

// Choosing an input and fetching the module come before anything is remembered or opened, so a
// cancelled choice or a missing module leaves the settings and the hub untouched.
void TForm10::listen()
{
    // UDP audio from an SDR program beside the sound inputs, on the port
    // used last, from this computer alone unless the user chose otherwise.
    QList<AudioInputDevice> inputs = platform().audioInputs();
    // toInt() gives 0 for a stored value that is no number, so such a value falls back to the
    // default port just as 0 or 70000 does.
    int port = rememberedSetting(UdpPortSetting, cw::DefaultUdpAudioPort).toInt();
    if (port < 1 || port > 65535)
        port = cw::DefaultUdpAudioPort;
    const bool fromOthers = rememberedSetting(UdpFromOthersSetting, false).toBool();
    // The port and the choice about other computers travel inside the id, so the UDP entry can
    // stand in the same list as the sound inputs.
    inputs.append(AudioInputDevice{udpAudioInputId(port, fromOthers), QStringLiteral("UDP audio"), false});
    const std::optional<QString> chosen = platform().chooseAudioInput(this, inputs);
    if (!chosen)
        return;
    QString whyNot;
    DecoderModule *module = decoderModule(&whyNot);
    if (!module)
        fail(QStringLiteral("Cannot listen. %1").arg(whyNot));
    std::unique_ptr<AudioInput> input;
    // Both values are read back from the id that was chosen, not taken from the ones offered, so
    // what is remembered is what the user settled on. An id without a UDP port is a sound input.
    if (const std::optional<int> udp = udpAudioPort(*chosen)) {
        rememberSetting(UdpPortSetting, *udp);
        rememberSetting(UdpFromOthersSetting, udpAudioFromOtherMachines(*chosen));
        input = platform().openUdpAudioInput(*udp, udpAudioFromOtherMachines(*chosen));
    } else {
        input = platform().openAudioInput(*chosen);
    }
    FrameHub &hub = FrameHub::instance();
    // The hub takes over ownership of the input; the pointer here is empty afterwards. The clock
    // is handed over as a function, so the hub can ask for the time whenever it needs it.
    hub.listen(*module, std::move(input), [] { return platform().now(); });
    // With both ends at 0 Qt shows a busy bar, as live sound has no length to measure against.
    // listeningStopped() gives the bar its range back.
    ui->Progress->setRange(0, 0);
    setProgressText(QStringLiteral("Listening to %1").arg(hub.listeningTo()));
    ui->StopListening->show();
}

// Also run by closeEvent() and the destructor, whether or not anything is being listened to.
void TForm10::StopListeningClick()
{
    FrameHub::instance().stopListening();
    ui->StopListening->hide();
}

// The bar, its text and the button are put back before the error is shown, so the window is
// already idle behind the message. An empty failure is an ordinary stop and shows nothing.
void TForm10::listeningStopped(const QString &failure)
{
    ui->Progress->setRange(0, 1000);
    ui->Progress->setValue(0);
    setProgressText(QString());
    ui->StopListening->hide();
    if (!failure.isEmpty())
        platform().showError(failure);
}

// The destructor remembers the place too, since a window that is destroyed without being closed
// gets no close event.
void TForm10::closeEvent(QCloseEvent *event)
{
    // Closing the window stops listening; a recording's decode goes on.
    rememberPlace(this, PlaceSetting);
    StopListeningClick();
    QWidget::closeEvent(event);
}

// Only asks the hub to cancel. The button and the progress text change in decodeEnded(), once the
// hub reports the end.
void TForm10::CancelDecodeClick()
{
    FrameHub::instance().cancelDecode();
}

// index counts from 0. The first recording needs no break in the text, as the started signal has
// already emptied it.
void TForm10::recordingStarted(const QString &name, int index, int count)
{
    if (index > 0) {
        // The next recording's times start again from nought: its frames
        // must not take the place of the last one's text.
        m_recent.clear();
        // The next recording begins on a line of its own; when the text already ends at the start
        // of a line, no further one is added.
        QTextCursor cursor(ui->DecodedText->document());
        cursor.movePosition(QTextCursor::End);
        if (cursor.positionInBlock() > 0)
            cursor.insertBlock();
    }
    // The third file of five, "c.wav" with index 2, becomes "c.wav, 3 of 5"; a recording on its
    // own keeps its bare name.
    m_recordingName = count > 1 ? QStringLiteral("%1, %2 of %3").arg(name).arg(index + 1).arg(count) : name;
    m_recordingIndex = index;
    // At least 1, because showProgress() divides by it.
    m_recordingCount = std::max(count, 1);
}

void TForm10::showProgress(double done, double total)
{
    // The bar for the whole set, the text for the recording decoded now.
    const double part = total > 0 ? std::min(1.0, done / total) : 0;
    // With four recordings, halfway through the second, this is 1000 * (1 + 0.5) / 4 = 375. An
    // unknown total counts as nothing done, and a recording that runs past its total stops at its
    // own share of the bar.
    ui->Progress->setValue(int(std::lround(1000 * (m_recordingIndex + part) / m_recordingCount)));
    setProgressText(
        QStringLiteral("%1: %2 of %3")
            .arg(m_recordingName, QString::fromStdString(cw::recordingTimeText(done, cw::Precision::Seconds)),
                QString::fromStdString(cw::recordingTimeText(total, cw::Precision::Seconds))));
}

// Called once for the whole set. A lone recording's error is a single reason; for a set it is a
// list with one line for each recording that failed.
void TForm10::decodeEnded(const QString &error, bool cancelled)
{
    // Done first, because the error branches leave through fail() and do not reach the end of the
    // method.
    ui->CancelDecode->setEnabled(false);
    if (!error.isEmpty()) {
        const FrameHub &hub = FrameHub::instance();
        if (hub.recordingCount() == 1) {
            setProgressText(QStringLiteral("%1: not decoded").arg(m_recordingName));
            fail(QStringLiteral("Cannot decode the recording \"%1\": %2.").arg(hub.recordingPath(), error));
        }
        // The others were decoded; those that were not are named.
        if (!cancelled)
            ui->Progress->setValue(1000);
        // The failures are counted by their line breaks: two lines hold one break, so 1 + 1 = 2
        // recordings were not decoded.
        fail(QStringLiteral("Cannot decode %1 of the %2 recordings:\n%3")
                 .arg(error.count(QLatin1Char('\n')) + 1)
                 .arg(hub.recordingCount())
                 .arg(error));
    }
    // Added to the last progress text, so the bar still tells how far the decode had got.
    // m_progressText is the whole text; the bar's own may have been shortened.
    if (cancelled)
        setProgressText(m_progressText + QStringLiteral(", cancelled"));
    else
        ui->Progress->setValue(1000);
}

// Puts the pass's readings into the table's rows. The frames' paragraphs in the text stay as they
// were shown, and one line of totals is added after them.
void TForm10::showPass()
{
    frames.takePass(FrameHub::instance().frames());
    int helped = 0, characters = 0;
    for (const FoundFrame &found : frames.frames())
        if (found.frame.readWithPass()) {
            // Counts frames the pass helped; the loop below counts single characters, adding 1 for
            // a character from the pass in a group that was heard and 0 otherwise. A frame with
            // two such characters adds 1 here and 2 there.
            ++helped;
            for (const cw::FrameGroup &g : found.frame.groups)
                for (const cw::FrameCharacter &c : g.characters)
                    characters += g.present && c.fromPass;
        }
    // A cursor made on the document is separate from the view's own, so writing at the end does
    // not move the user's cursor.
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nRead with its pass: %1 of %2 frames, %3 characters from the pass.\n")
                          .arg(helped)
                          .arg(frames.frames().size())
                          .arg(characters),
        plainFormat());
    scrollTextToEnd();
}

void TForm10::showRefound(const QString &path, double wpm)
{
    const auto ofPath = [&path](const FoundFrame &f) { return f.sourcePath == path; };
    const std::vector<FoundFrame> &all = FrameHub::instance().frames();
    // Counted before replaceAll() below, which overwrites the rows this goes through; afterwards
    // both counts would be equal. Only this recording's frames are counted, though the whole table
    // is replaced.
    const auto alone = std::count_if(frames.frames().begin(), frames.frames().end(), ofPath);
    const auto found = std::count_if(all.begin(), all.end(), ofPath);
    // A decode's rows are its frames, here in the hub's order.
    frames.replaceAll(all);
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n%1: %2 frames found at %3 WPM, the speed their layout fits (the keying alone "
                                     "gave %4).\n")
                          .arg(QFileInfo(path).fileName())
                          .arg(found)
                          .arg(wpm, 0, 'f', 1)
                          .arg(alone),
        plainFormat());
    scrollTextToEnd();
}

// Runs when the box is ticked or cleared, and when the number changes while it is ticked. An empty
// optional tells the hub that no tone is held.
void TForm10::holdTone()
{
    FrameHub::instance().holdTone(
        ui->ToneHold->isChecked() ? std::optional<double>(ui->ToneHz->value()) : std::nullopt);
}

// As holdTone(), for the speed in words per minute.
void TForm10::holdSpeed()
{
    FrameHub::instance().holdSpeed(
        ui->SpeedHold->isChecked() ? std::optional<double>(ui->SpeedWpm->value()) : std::nullopt);
}

// Empties the text and what depends on it, but not the table, which the callers clear themselves.
// m_recent has to go along with the text: its places mean nothing in an emptied document.
void TForm10::clearShown()
{
    ui->DecodedText->clear();
    ui->Waterfall1->clear();
    m_recent.clear();
    m_doubtful = 0;
    m_tone = 0;
    ui->ToneFound->setText(QStringLiteral("-"));
    ui->SpeedFound->setText(QStringLiteral("-"));
    ui->InputLevel->setText(QStringLiteral("-"));
    describeDoubts();
}

void TForm10::showStatus(const cw::Status &status)
{
    // Kept for showSpectrum(), whose lines carry no tone of their own; 0 stands for none found.
    m_tone = status.toneFound ? status.toneHz : 0;
    ui->ToneFound->setText(
        status.toneFound ? QStringLiteral("%1 Hz").arg(std::lround(status.toneHz)) : QStringLiteral("-"));
    ui->SpeedFound->setText(
        status.wpm > 0 ? QStringLiteral("%1 WPM").arg(std::lround(status.wpm)) : QStringLiteral("-"));
    // Level 1 is full scale: 0.5 gives 20 * log10(0.5), about -6 dBFS, and 0.1 gives -20. Zero is
    // caught first, since its logarithm is minus infinity.
    ui->InputLevel->setText(status.level > 0 ? QStringLiteral("%1 dBFS").arg(std::lround(20 * std::log10(status.level)))
                                             : QStringLiteral("silent"));
    // The boxes show what is found until the user holds a value.
    if (!ui->ToneHold->isChecked() && status.toneFound) {
        // Blocked so that writing the found value does not pass for the user changing it.
        const QSignalBlocker quiet(ui->ToneHz);
        ui->ToneHz->setValue(int(std::lround(status.toneHz)));
    }
    if (!ui->SpeedHold->isChecked() && status.wpm > 0) {
        const QSignalBlocker quiet(ui->SpeedWpm);
        ui->SpeedWpm->setValue(int(std::lround(status.wpm)));
    }
}

void TForm10::showSpectrum(const cw::SpectrumLine &line)
{
    // Drawn with the tone of the latest status, or 0 if that had none.
    ui->Waterfall1->addLine(line, m_tone);
}

// The entry for newly heard characters, which also lets m_recent forget old ones. showFrame()
// calls appendFree() directly when it puts characters back, so nothing is forgotten on account of
// their earlier times.
void TForm10::showText(const cw::TextCharacter &character)
{
    appendFree(character);
    m_recent.forgetBefore(character.time);
}

void TForm10::appendFree(const cw::TextCharacter &character)
{
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    // Taken before the insertion, so it is the place of the character itself: in a text that ends
    // at position 10, the new character is remembered at 10.
    const int position = cursor.position();
    // A "?" is what doubtText() takes for no second choice, so the tooltip names just the
    // character and how sure it is.
    const cw::FrameCharacter asFrame{character.value, '?', character.confidence};
    // A space is not marked however unsure it is; showFrame() has to use the same test when it
    // takes characters out again.
    const bool doubtful = character.value != ' ' && character.confidence < DoubtfulBelow;
    if (doubtful)
        ++m_doubtful;
    cursor.insertText(QString(QChar::fromLatin1(character.value)), doubtful ? doubtfulFormat(asFrame) : plainFormat());
    m_recent.shown(character, position);
    if (doubtful)
        describeDoubts();
}

// Replaces the frame's own free text by a headed paragraph, then puts back what was heard after
// it. A frame that is not timed, or whose characters m_recent no longer has, goes at the end and
// removes nothing.
void TForm10::showFrame(const FoundFrame &found)
{
    const cw::Frame &frame = found.frame;
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    // The frame takes the place of its characters shown as free text; what
    // was heard after it is shown again after it.
    std::vector<cw::TextCharacter> after;
    if (found.timed) {
        const RecentText::Taken taken = m_recent.takeFor(frame);
        if (taken.from) {
            // Lowers the count by the same test appendFree() used to raise it; a different test
            // would let the number drift from what is underlined.
            for (const cw::TextCharacter &c : taken.removed)
                if (c.value != ' ' && c.confidence < DoubtfulBelow)
                    --m_doubtful;
            // Selects from the frame's first character to the end of the document, later
            // characters included. With the frame starting at 30 in a text that ends at 50, all
            // from 30 to 50 goes, and what followed the frame is written again from "after" below.
            cursor.setPosition(*taken.from);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            after = taken.after;
        }
    }
    // A paragraph of its own, set apart by its heading and its background.
    if (cursor.positionInBlock() > 0 || cursor.block().previous().isValid())
        cursor.insertBlock();
    // The block is either new or the single empty one of an empty document, so the background
    // cannot spread to free text already shown.
    QTextBlockFormat block;
    block.setBackground(QColor(0xe6, 0xee, 0xfa));
    block.setTopMargin(4);
    block.setBottomMargin(4);
    cursor.setBlockFormat(block);
    // The heading's format carries the clock time, from which refreshHeadings() can write it anew
    // when the user changes the clock.
    cursor.insertText(frameHeading(found), headingFormat(found));
    for (const cw::FrameCharacter &c : shownCharacters(frame)) {
        // These count as doubtful too, but they are not entered in m_recent, so a later frame
        // cannot take them out as free text.
        if (c.confidence < DoubtfulBelow)
            ++m_doubtful;
        cursor.insertText(QString(QChar::fromLatin1(c.value)), formatOf(c));
    }
    // Given an empty format on purpose: a plain insertBlock() would carry the frame's background
    // and margins over to the free text that follows.
    cursor.insertBlock(QTextBlockFormat());
    // Going through appendFree() counts the doubtful ones again and enters their new places in
    // m_recent.
    for (const cw::TextCharacter &c : after)
        appendFree(c);
    // Needed even when nothing was put back, since the count may have changed through the frame
    // itself.
    describeDoubts();
    frames.show(found); // in place of its provisional row, if it had one
    ui->FramesTable->scrollToBottom();
    ui->DecodedText->ensureCursorVisible();
}

void TForm10::addFrames(const std::vector<cw::Frame> &found, const QString &source)
{
    // Another decoder's text is a table of its own, as a decode is; a decode
    // or listening under way keeps its own progress text.
    clearShown();
    frames.clear();
    if (!decoding() && !listening()) {
        m_recordingName = source;
        m_recordingIndex = 0;
        m_recordingCount = 1;
        ui->Progress->setRange(0, 1000);
        ui->Progress->setValue(1000);
        setProgressText(found.size() == 1 ? QStringLiteral("%1: 1 frame").arg(source)
                                          : QStringLiteral("%1: %2 frames").arg(source).arg(found.size()));
    }
    // Shown the way decoded frames are, so the text, the doubtful count and the table are filled
    // by the same code.
    for (const cw::Frame &frame : found)
        showFrame(FoundFrame{frame, source, QString(), {}, false});
}

QSize TForm10::wantedSize(int groupWidth) const
{
    // Every column of the table side by side, as wide as its usual texts.
    const QTableView *table = ui->FramesTable;
    const QFontMetrics metrics(table->font());
    const int padding = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table) + 8;
    // Uses the width the constructor gave the group columns: at 70 pixels each they take 16 * 70 =
    // 1120, before the other columns, the scroll bar and the margins are added.
    int columns = 16 * groupWidth;
    for (const char *usual : {"00:00:00.0", "RS 12 (partial)", "RS12_230302cw.Wav", "9999"})
        columns += metrics.horizontalAdvance(QString::fromLatin1(usual)) + padding;
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    const QMargins margins = layout()->contentsMargins();
    const int width = columns + scrollBar + 2 * table->frameWidth() + margins.left() + margins.right();
    // Three quarters of the screen's height: room for the text and the table.
    const QList<QRect> areas = platform().screenAreas();
    // A screen 1080 high gives 810. Without a known screen, a fixed height is used.
    const int height = areas.isEmpty() ? 520 : areas.front().height() * 3 / 4;
    return QSize(width, height);
}

// Keeps the whole text, since elideProgress() runs again at each resize: shortening an already
// shortened text would lose more each time and could not grow back.
void TForm10::setProgressText(const QString &text)
{
    m_progressText = text;
    ui->Progress->setToolTip(text);
    elideProgress();
}

void TForm10::elideProgress()
{
    // One line, shortened in the middle: a long name keeps its start and the
    // times at its end.
    const int room = ui->Progress->contentsRect().width() - 8;
    // The bar may be narrower than the 8 pixels kept free, which would make the room negative,
    // hence the lower limit of 0.
    const QString shown = ui->Progress->fontMetrics().elidedText(m_progressText, Qt::ElideMiddle, std::max(room, 0));
    // The bar reads "%p", "%v" and "%m" as numbers: a word joiner keeps a
    // name's "%" its own.
    ui->Progress->setFormat(QString(shown).replace(QLatin1Char('%'), QStringLiteral("%\u2060")));
}

// Moves the scroll bar and not the view's cursor, so a selection the user has made is kept.
void TForm10::scrollTextToEnd()
{
    QScrollBar *bar = ui->DecodedText->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Tells screen readers what sighted users see from the colour and the underline. It does not
// follow m_doubtful by itself and has to be called after each change.
void TForm10::describeDoubts()
{
    ui->DecodedText->setAccessibleDescription(m_doubtful == 0
            ? QStringLiteral("No doubtful characters.")
            : QStringLiteral("%1 doubtful characters, shown underlined in red; each names its "
                             "alternative when pointed at.")
                  .arg(m_doubtful));
}

bool TForm10::eventFilter(QObject *watched, QEvent *event)
{
    // A doubtful character's description, under the pointer.
    if (watched == ui->DecodedText->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QTextCursor cursor = ui->DecodedText->cursorForPosition(help->pos());
        // The format of the character under the pointer, not the one before it.
        if (!cursor.atBlockEnd())
            cursor.movePosition(QTextCursor::NextCharacter);
        const QString tip = cursor.charFormat().toolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, ui->DecodedText);
        // The event ends here, with or without a tip, so the text view does not answer it as well.
        return true;
    }
    // Not held back: after the text is shortened the event goes on, so the bar still handles its
    // own resize.
    if (watched == ui->Progress && event->type() == QEvent::Resize)
        elideProgress();
    return QWidget::eventFilter(watched, event);
}

// Takes the first selected row or, with none selected, the latest frame that is whole and
// confirmed. The table shows the model directly, so a row's number is also its index in the list
// of frames.
void TForm10::ToPanelClick()
{
    const std::vector<FoundFrame> &all = frames.frames();
    int row = -1;
    const QModelIndexList chosen = ui->FramesTable->selectionModel()->selectedRows();
    if (!chosen.isEmpty())
        row = chosen.first().row();
    else
        for (int i = int(all.size()) - 1; i >= 0 && row < 0; --i)
            if (!all[std::size_t(i)].frame.partial && !all[std::size_t(i)].provisional)
                row = i;
    // Still -1 when nothing is selected and the table is empty or holds only partial and
    // unconfirmed frames.
    if (row < 0)
        fail(QStringLiteral("No frame has been found yet."));
    const FoundFrame &found = all[std::size_t(row)];
    // These two refusals concern a row the user selected; the search above has already passed over
    // such frames.
    if (found.provisional)
        fail(QStringLiteral("This frame is not yet confirmed; it can go into the panel once it is."));
    if (found.frame.partial)
        fail(QStringLiteral("This frame was cut off, so it cannot go into the panel whole."));
    FrameHub::instance().toPanel(PanelRequest{panelRecord(found), found.source, found.sourcePath, false, false});
}

// Saves every whole, confirmed frame in the table, whatever is selected. That there is something
// to save is checked before the dialog opens, so the user is not asked for a name in vain.
void TForm10::SaveFramesClick()
{
    QByteArray records;
    for (const FoundFrame &found : frames.frames())
        if (!found.frame.partial && !found.provisional)
            records += recordText(found);
    if (records.isEmpty())
        fail(QStringLiteral("There is no whole frame to save."));
    FileDialogSettings settings;
    settings.title = QStringLiteral("Save the Frames as a Telemetry File. *.txt");
    settings.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    settings.defaultSuffix = QStringLiteral("txt");
    // completeBaseName() drops everything from the last dot on, and with it the place in a set:
    // "pass.wav, 2 of 3" becomes "pass.txt".
    settings.fileName = m_recordingName.isEmpty()
        ? QStringLiteral("frames.txt")
        : QFileInfo(m_recordingName).completeBaseName() + QStringLiteral(".txt");
    // The dialog opens beside the recording when the hub has a path for one; otherwise the
    // directory is left unset.
    const QString recordingPath = FrameHub::instance().recordingPath();
    if (!recordingPath.isEmpty())
        settings.directory = QFileInfo(recordingPath).absolutePath();
    const std::optional<QString> path = askSaveFileName(this, settings);
    if (!path)
        return;
    // A returned value is the reason the save failed; an empty one means that it succeeded.
    if (const auto reason = saveFileSafely(*path, records))
        fail(QStringLiteral("Cannot save \"%1\". %2").arg(*path, *reason));
}
