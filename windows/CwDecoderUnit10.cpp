#include "CwDecoderUnit10.h"
#include "ui_CwDecoderUnit10.h"

#include "AudioInput.h"
#include "CwDecodeJob.h"
#include "DecoderModule.h"
#include "Failure.h"
#include "FrameSource.h"
#include "HandlerWiring.h"
#include "Output.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "SafeSave.h"
#include "WindowList.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <cmath>

using namespace quenlar;

TForm10 *Form10 = nullptr;

namespace {
// A character closer than this to a frame's ends belongs to the frame.
constexpr double FrameSlack = 0.3;
// Free text remembered for a frame to take back: longer than the longest frame.
constexpr double RecentSeconds = 180;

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
    format.setToolTip(doubtText(character));
    return format;
}

QTextCharFormat formatOf(const cw::FrameCharacter &character)
{
    return character.confidence < DoubtfulBelow ? doubtfulFormat(character) : plainFormat();
}

QString timeText(double seconds)
{
    return QString::fromStdString(cw::cli::timeText(seconds));
}
} // namespace

TForm10::TForm10(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TForm10)
    , m_entry(this, QPoint(20, 40))
{
    ui->setupUi(this);
    ui->FramesTable->setModel(&frames);
    ui->FramesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->FramesTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->Splitter->setStretchFactor(0, 3);
    ui->Splitter->setStretchFactor(1, 2);
    ui->Splitter->setStretchFactor(2, 3);
    ui->StopListening->hide();
    ui->CancelDecode->setEnabled(false);
    ui->DecodedText->viewport()->installEventFilter(this);
    describeDoubts();

    onClick(ui->ToPanel, this, [this] { ToPanelClick(); });
    onClick(ui->SaveFrames, this, [this] { SaveFramesClick(); });
    onClick(ui->CancelDecode, this, [this] { CancelDecodeClick(); });
    onClick(ui->StopListening, this, [this] { StopListeningClick(); });
    onSignal(ui->FramesTable, &QAbstractItemView::doubleClicked, this, [this] { ToPanelClick(); });
    connect(ui->Waterfall1, &Waterfall::frequencyClicked, this, [this](double hz) {
        guarded([this, hz] {
            // A click takes the signal there: a held tone lets go for it.
            ui->ToneHold->setChecked(false);
            steer([hz](CwEngine &engine) { engine.followToneNear(hz); });
        });
    });
    onSignal(ui->ToneHold, &QCheckBox::toggled, this, [this] { holdTone(); });
    onSignal(ui->SpeedHold, &QCheckBox::toggled, this, [this] { holdSpeed(); });
    onSignal(ui->ToneHz, &QSpinBox::valueChanged, this, [this] {
        if (ui->ToneHold->isChecked())
            holdTone();
    });
    onSignal(ui->SpeedWpm, &QSpinBox::valueChanged, this, [this] {
        if (ui->SpeedHold->isChecked())
            holdSpeed();
    });
}

TForm10::~TForm10()
{
    StopListeningClick();
    m_job.reset(); // cancels and waits for the decode
    delete ui;
}

TForm10 *TForm10::instance()
{
    if (!Form10)
        Form10 = new TForm10;
    return Form10;
}

bool TForm10::decoding() const
{
    return m_decoding;
}

void TForm10::decodeRecording(const QString &path)
{
    QString whyNot;
    DecoderModule *module = decoderModule(&whyNot);
    if (!module)
        fail(QStringLiteral("Cannot decode the recording \"%1\". %2").arg(path, whyNot));
    m_job.reset();
    m_decoding = false;
    clearShown();
    frames.clear();
    m_recordingPath = QFileInfo(path).absoluteFilePath();
    m_recordingName = QFileInfo(path).fileName();
    FrameSource::instance().startFrames(m_recordingName);
    m_job = std::make_unique<CwDecodeJob>(*module, path);
    connect(m_job.get(), &CwDecodeJob::ready, this, [this] { guarded([this] { takeBatch(); }); },
            Qt::QueuedConnection);
    connect(m_job.get(), &CwDecodeJob::finished, this, [this] { guarded([this] { decodeFinished(); }); },
            Qt::QueuedConnection);
    // Settings the user holds apply from the recording's start.
    if (ui->ToneHold->isChecked())
        holdTone();
    if (ui->SpeedHold->isChecked())
        holdSpeed();
    ui->Progress->setRange(0, 1000);
    ui->Progress->setValue(0);
    ui->Progress->setFormat(QStringLiteral("%1: starting").arg(m_recordingName));
    ui->CancelDecode->setEnabled(true);
    m_decoding = true;
    m_job->start();
}

void TForm10::listen()
{
    const QList<AudioInputDevice> inputs = platform().audioInputs();
    if (inputs.isEmpty())
        fail(noAudioInputMessage());
    const std::optional<QString> chosen = platform().chooseAudioInput(this, inputs);
    if (!chosen)
        return;
    QString whyNot;
    DecoderModule *module = decoderModule(&whyNot);
    if (!module)
        fail(QStringLiteral("Cannot listen. %1").arg(whyNot));
    std::unique_ptr<AudioInput> input = platform().openAudioInput(*chosen);

    // What was shown before makes way, as for a new recording.
    StopListeningClick();
    m_job.reset();
    m_decoding = false;
    clearShown();
    frames.clear();
    m_recordingPath.clear();
    m_recordingName = QStringLiteral("CW Decoder");
    FrameSource::instance().startFrames(m_recordingName);

    // The input delivers on this thread, and the engine reports inside
    // process(): everything it hears is shown as it comes.
    cw::Events events;
    events.text = [this](const cw::TextCharacter &c) { showText(c); };
    events.frame = [this](const cw::Frame &f) {
        const FoundFrame found{f, QStringLiteral("CW Decoder"), QString(), platform().now(), true};
        showFrame(found);
        FrameSource::instance().addFrames({found});
    };
    events.status = [this](const cw::Status &status) { showStatus(status); };
    events.spectrum = [this](const cw::SpectrumLine &line) { showSpectrum(line); };
    m_liveEngine = module->makeEngine(input->sampleRate(), input->channels(), events);
    liveEngine = m_liveEngine.get();
    input->samples = [this](const float *samples, std::size_t count) {
        guarded([&] { m_liveEngine->process(samples, count); });
    };
    input->failed = [this](const QString &message) {
        StopListeningClick();
        platform().showError(message);
    };
    m_input = std::move(input);
    if (ui->ToneHold->isChecked())
        holdTone();
    if (ui->SpeedHold->isChecked())
        holdSpeed();
    ui->Progress->setRange(0, 0);
    ui->Progress->setFormat(QStringLiteral("Listening to %1").arg(m_input->description()));
    ui->StopListening->show();
}

void TForm10::StopListeningClick()
{
    if (m_input) {
        m_input->stop();
        m_input.reset();
    }
    if (m_liveEngine) {
        // What the input still held is decoded; a frame it cut is partial.
        m_liveEngine->finish();
        liveEngine = nullptr;
        m_liveEngine.reset();
        ui->Progress->setRange(0, 1000);
        ui->Progress->setValue(0);
        ui->Progress->setFormat(QString());
    }
    ui->StopListening->hide();
}

void TForm10::closeEvent(QCloseEvent *event)
{
    // Closing the window stops listening; a recording's decode goes on.
    StopListeningClick();
    QWidget::closeEvent(event);
}

void TForm10::CancelDecodeClick()
{
    if (m_job)
        m_job->cancel();
}

void TForm10::takeBatch()
{
    if (!m_job)
        return;
    CwDecodeJob::Batch batch = m_job->take();
    if (batch.status)
        showStatus(*batch.status);
    for (const cw::SpectrumLine &line : batch.spectrum)
        showSpectrum(line);
    for (const cw::TextCharacter &c : batch.text)
        showText(c);
    std::vector<FoundFrame> found;
    for (const cw::Frame &frame : batch.frames) {
        found.push_back(FoundFrame{frame, m_recordingName, m_recordingPath, {}, true});
        showFrame(found.back());
    }
    FrameSource::instance().addFrames(found);
    if (batch.total > 0)
        ui->Progress->setValue(int(std::lround(1000 * std::min(1.0, batch.done / batch.total))));
    ui->Progress->setFormat(QStringLiteral("%1: %2 of %3")
                                .arg(m_recordingName, QString::fromStdString(cw::clockText(batch.done)),
                                     QString::fromStdString(cw::clockText(batch.total))));
}

void TForm10::decodeFinished()
{
    takeBatch();
    m_decoding = false;
    ui->CancelDecode->setEnabled(false);
    const QString error = m_job->error();
    if (!error.isEmpty()) {
        ui->Progress->setFormat(QStringLiteral("%1: not decoded").arg(m_recordingName));
        fail(QStringLiteral("Cannot decode the recording \"%1\": %2.").arg(m_recordingPath, error));
    }
    if (m_job->cancelled())
        ui->Progress->setFormat(ui->Progress->format() + QStringLiteral(", cancelled"));
    else
        ui->Progress->setValue(1000);
}

void TForm10::steer(std::function<void(CwEngine &)> command)
{
    if (liveEngine)
        command(*liveEngine);
    else if (m_job && m_job->running())
        m_job->steer(std::move(command));
}

void TForm10::holdTone()
{
    const std::optional<double> hz =
        ui->ToneHold->isChecked() ? std::optional<double>(ui->ToneHz->value()) : std::nullopt;
    steer([hz](CwEngine &engine) { engine.setTone(hz); });
}

void TForm10::holdSpeed()
{
    const std::optional<double> wpm =
        ui->SpeedHold->isChecked() ? std::optional<double>(ui->SpeedWpm->value()) : std::nullopt;
    steer([wpm](CwEngine &engine) { engine.setSpeed(wpm); });
}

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
    m_tone = status.toneFound ? status.toneHz : 0;
    ui->ToneFound->setText(status.toneFound ? QStringLiteral("%1 Hz").arg(std::lround(status.toneHz))
                                            : QStringLiteral("-"));
    ui->SpeedFound->setText(status.wpm > 0 ? QStringLiteral("%1 WPM").arg(std::lround(status.wpm))
                                           : QStringLiteral("-"));
    ui->InputLevel->setText(status.level > 0
                                ? QStringLiteral("%1 dBFS").arg(std::lround(20 * std::log10(status.level)))
                                : QStringLiteral("silent"));
    // The boxes show what is found until the user holds a value.
    if (!ui->ToneHold->isChecked() && status.toneFound) {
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
    ui->Waterfall1->addLine(line, m_tone);
}

void TForm10::showText(const cw::TextCharacter &character)
{
    appendFree(character);
    while (!m_recent.empty() && m_recent.front().character.time < character.time - RecentSeconds)
        m_recent.pop_front();
}

void TForm10::appendFree(const cw::TextCharacter &character)
{
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    const int position = cursor.position();
    const cw::FrameCharacter asFrame{character.value, '?', character.confidence};
    const bool doubtful = character.value != ' ' && character.confidence < DoubtfulBelow;
    if (doubtful)
        ++m_doubtful;
    cursor.insertText(QString(QChar::fromLatin1(character.value)), doubtful ? doubtfulFormat(asFrame) : plainFormat());
    m_recent.push_back(Shown{character, position});
    if (doubtful)
        describeDoubts();
}

void TForm10::showFrame(const FoundFrame &found)
{
    const cw::Frame &frame = found.frame;
    QTextCursor cursor(ui->DecodedText->document());
    cursor.movePosition(QTextCursor::End);
    // The frame takes the place of its characters shown as free text; what
    // was heard after it is shown again after it.
    std::vector<cw::TextCharacter> after;
    if (found.timed) {
        auto first = m_recent.begin();
        while (first != m_recent.end() && first->character.time < frame.startTime - FrameSlack)
            ++first;
        if (first != m_recent.end()) {
            for (auto it = first; it != m_recent.end(); ++it) {
                if (it->character.time > frame.endTime + FrameSlack)
                    after.push_back(it->character);
                if (it->character.value != ' ' && it->character.confidence < DoubtfulBelow)
                    --m_doubtful;
            }
            cursor.setPosition(first->position);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_recent.erase(first, m_recent.end());
        }
    }
    // A paragraph of its own, set apart by its heading and its background.
    if (cursor.positionInBlock() > 0 || cursor.block().previous().isValid())
        cursor.insertBlock();
    QTextBlockFormat block;
    block.setBackground(QColor(0xe6, 0xee, 0xfa));
    block.setTopMargin(4);
    block.setBottomMargin(4);
    cursor.setBlockFormat(block);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    const QString when = found.heardAt.isValid() ? found.heardAt.toString(QStringLiteral("HH:mm:ss"))
                         : found.timed           ? timeText(frame.startTime)
                                                 : found.source;
    cursor.insertText(QStringLiteral("%1 at %2: ")
                          .arg(frame.partial ? QStringLiteral("Partial frame") : QStringLiteral("Frame"), when),
                      heading);
    const QString call = frame.spacecraft == 13 ? QStringLiteral("rs13") : QStringLiteral("rs12");
    cursor.insertText(call, plainFormat());
    for (const cw::FrameGroup &group : frame.groups) {
        cursor.insertText(QStringLiteral(" "), plainFormat());
        if (!group.present) {
            cursor.insertText(QStringLiteral("-----"), plainFormat());
            continue;
        }
        for (const cw::FrameCharacter &c : group.characters) {
            if (c.confidence < DoubtfulBelow)
                ++m_doubtful;
            cursor.insertText(QString(QChar::fromLatin1(c.value)), formatOf(c));
        }
    }
    cursor.insertText(QStringLiteral(" ") + call, plainFormat());
    cursor.insertBlock(QTextBlockFormat());
    for (const cw::TextCharacter &c : after)
        appendFree(c);
    describeDoubts();
    frames.add({found});
    ui->FramesTable->scrollToBottom();
    ui->DecodedText->ensureCursorVisible();
}

void TForm10::addFrames(const std::vector<cw::Frame> &found, const QString &source)
{
    for (const cw::Frame &frame : found)
        showFrame(FoundFrame{frame, source, QString(), {}, false});
}

void TForm10::describeDoubts()
{
    ui->DecodedText->setAccessibleDescription(
        m_doubtful == 0 ? QStringLiteral("No doubtful characters.")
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
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm10::ToPanelClick()
{
    const std::vector<FoundFrame> &all = frames.frames();
    int row = -1;
    const QModelIndexList chosen = ui->FramesTable->selectionModel()->selectedRows();
    if (!chosen.isEmpty())
        row = chosen.first().row();
    else
        for (int i = int(all.size()) - 1; i >= 0 && row < 0; --i)
            if (!all[std::size_t(i)].frame.partial)
                row = i;
    if (row < 0)
        fail(QStringLiteral("No frame has been found yet."));
    const FoundFrame &found = all[std::size_t(row)];
    if (found.frame.partial)
        fail(QStringLiteral("This frame was cut off, so it cannot go into the panel whole."));
    Form1->frameToPanel(found.frame, found.source, found.sourcePath);
}

void TForm10::SaveFramesClick()
{
    std::string records;
    for (const FoundFrame &found : frames.frames())
        if (!found.frame.partial)
            records += cw::cli::telemetryRecord(found.frame, found.source.toStdString());
    if (records.empty())
        fail(QStringLiteral("There is no whole frame to save."));
    FileDialogSettings settings;
    settings.title = QStringLiteral("Save the Frames as a Telemetry File. *.txt");
    settings.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    settings.defaultSuffix = QStringLiteral("txt");
    settings.fileName = m_recordingName.isEmpty() ? QStringLiteral("frames.txt")
                                                  : QFileInfo(m_recordingName).completeBaseName() + QStringLiteral(".txt");
    if (!m_recordingPath.isEmpty())
        settings.directory = QFileInfo(m_recordingPath).absolutePath();
    const std::optional<QString> path = platform().saveFileName(this, settings);
    if (!path)
        return;
    if (const auto reason = saveFileSafely(*path, QByteArray::fromStdString(records)))
        fail(QStringLiteral("Cannot save \"%1\". %2").arg(*path, *reason));
}
