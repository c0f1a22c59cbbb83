/*
 * Answers the program's requests to the desktop with Qt: message boxes, file dialogs, screen
 * measures, the clock, the printer and audio inputs and outputs. Callers go through platform(),
 * which hands out one shared desktop object unless a ScopedPlatform has put a replacement in its
 * place. The three file dialogs share runDialog(), which sets up, sizes and runs one QFileDialog.
 * Printing and sound come from modules fetched on demand, so those methods also have to answer
 * when a module is not there. Choosing an audio input yields an id, which openAudioInput() turns
 * into an open input or a Failure.
 */
#include "Platform.h"

#include "Failure.h"
#include "PrintModule.h"
#include "SoundModule.h"
#include "UdpAudio.h"
#include "UdpAudioInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QTreeView>
#include <algorithm>

namespace quenlar {

// Builds the box without showing it; the caller owns it and runs it. The format is set explicitly
// because a QMessageBox otherwise guesses from the text whether it is rich text, and a file name
// with tags in it would be rendered.
std::unique_ptr<QMessageBox> errorBox(QWidget *parent, const QString &message)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
    // Messages carry file names and texts read from files: never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

// Blocks until the user closes the box. The temporary that owns the box lives to the end of the
// full expression, so it outlasts exec(). With no active window the parent is null and the box
// stands alone.
void Platform::showError(const QString &message)
{
    errorBox(QApplication::activeWindow(), message)->exec();
}

void Platform::showMessage(const QString &message)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), message, QMessageBox::Ok,
        QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString Platform::clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void Platform::showAbout(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

void Platform::beep()
{
    QApplication::beep();
}

void fitFileDialog(QFileDialog &dialog)
{
    // Qt's own dialog opens at 624 x 412, too narrow for its detail columns;
    // a third of the screen more, within the screen, and each column as wide
    // as the longest text it may show.
    const QRect screen = dialog.screen() ? dialog.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Half the screen, but at least 900 x 560 and at most nine tenths of the screen. An available
    // area of 1920 x 1080 gives 960 x 560, since half the height, 540, is below the minimum; 800 x
    // 600 gives 720 x 540, where the upper limit wins.
    dialog.resize(std::min(screen.width() * 9 / 10, std::max(900, screen.width() / 2)),
        std::min(screen.height() * 9 / 10, std::max(560, screen.height() / 2)));
    dialog.setViewMode(QFileDialog::Detail);
    // The view is looked up by its object name inside Qt's dialog; where there is no such child,
    // the column widths stay as they are.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(view->font());
        // Indexed by column number: entry 0 is an empty filler for the name column, which gets no
        // fixed width.
        const QString widest[] = {QString(), QStringLiteral("1,023.9 MiB"), QStringLiteral("Folder File Type"),
            QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat)};
        QHeaderView *header = view->header();
        // Otherwise the last column would take the spare width as well, which is meant for the
        // name column alone.
        header->setStretchLastSection(false);
        for (int column = 1; column < 4 && column < header->count(); ++column)
            header->resizeSection(column, metrics.horizontalAdvance(widest[column]) + 3 * metrics.averageCharWidth());
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

// Gives no value on a cancel and on an empty selection alike, so a list that is returned has at
// least one path and callers may take first() unchecked.
static std::optional<QStringList> runDialog(
    QWidget *parent, const FileDialogSettings &s, QFileDialog::AcceptMode mode, QFileDialog::FileMode files)
{
    QFileDialog dialog(parent, s.title, s.directory, s.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(files);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(s.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = s.filter.split(QStringLiteral(";;"));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!s.fileName.isEmpty())
        dialog.selectFile(s.fileName);
    fitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

// A name of a file that does not exist is accepted, as the program's first dialogs did.
std::optional<QString> Platform::openFileName(QWidget *parent, const FileDialogSettings &settings)
{
    const auto chosen = runDialog(parent, settings, QFileDialog::AcceptOpen, QFileDialog::AnyFile);
    return chosen ? std::optional<QString>(chosen->first()) : std::nullopt;
}

std::optional<QString> Platform::saveFileName(QWidget *parent, const FileDialogSettings &settings)
{
    const auto chosen = runDialog(parent, settings, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    return chosen ? std::optional<QString>(chosen->first()) : std::nullopt;
}

std::optional<QStringList> Platform::openFileNames(QWidget *parent, const FileDialogSettings &settings)
{
    return runDialog(parent, settings, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

QSize Platform::screenSize()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(800, 600);
}

int Platform::screenLogicalDpi()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchX());
    return 96;
}

// The primary screen's area comes first and the list is never empty: with no screen at all it
// holds one area of 800 x 600 at the origin, from screenSize()'s own fallback.
QList<QRect> Platform::screenAreas()
{
    QList<QRect> areas;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            areas << screen->availableGeometry();
    if (areas.isEmpty())
        areas << QRect(QPoint(0, 0), screenSize());
    return areas;
}

QDateTime Platform::now()
{
    return QDateTime::currentDateTime();
}

// Null when the module cannot be had; the reason is not asked for, so the caller learns only that
// there is no printer.
std::unique_ptr<QPrinter> Platform::defaultPrinter()
{
    PrintModule *module = printModule(nullptr);
    return module ? module->defaultPrinter() : nullptr;
}

// Asks the event loop to end with this code and returns at once; the statements after the call
// still run.
void Platform::endProgram(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

std::unique_ptr<AudioOutput> Platform::audioOutput()
{
    SoundModule *module = soundModule(nullptr);
    return module ? module->makeOutput() : nullptr;
}

QList<AudioInputDevice> Platform::audioInputs()
{
    SoundModule *module = soundModule(nullptr);
    return module ? defaultFirst(module->audioInputs()) : QList<AudioInputDevice>();
}

std::unique_ptr<AudioInput> Platform::openUdpAudioInput(int port, bool fromOtherMachines)
{
    return std::make_unique<UdpAudioInput>(port, fromOtherMachines);
}

// What the UDP audio's choice of senders means, under it.
static QString udpSendersText(bool fromOtherMachines)
{
    return fromOtherMachines ? QStringLiteral("Any computer that can reach this one over the network can send "
                                              "audio, and what it sends becomes frames in your frame log.")
                             : QStringLiteral("Only programs on this computer can send audio (to 127.0.0.1), "
                                              "where SDR programs send it unless told otherwise.");
}

// The inputs in a list, and the port and who may send beside UDP audio's,
// for it alone.
static std::optional<QString> chooseWithUdp(QWidget *parent, const QList<AudioInputDevice> &inputs)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Listen"));
    auto *form = new QFormLayout(&dialog);
    auto *list = new QComboBox(&dialog);
    // The caller comes here only with a UDP input in the list, so this ends up as a real row and
    // the list has a current item.
    int udpRow = -1;
    int port = cw::DefaultUdpAudioPort;
    bool fromOtherMachines = false;
    for (const AudioInputDevice &input : inputs) {
        if (const std::optional<int> udp = udpAudioPort(input.id)) {
            // Taken before addItem(), so the count is the row this input is about to get. Rows
            // therefore match the indexes of inputs, which the last return relies on.
            udpRow = int(list->count());
            port = *udp;
            fromOtherMachines = udpAudioFromOtherMachines(input.id);
        }
        list->addItem(input.description);
    }
    auto *portBox = new QSpinBox(&dialog);
    portBox->setRange(1, 65535);
    portBox->setValue(port > 0 ? port : cw::DefaultUdpAudioPort);
    auto *others = new QCheckBox(QStringLiteral("Take UDP audio from &other computers too"), &dialog);
    others->setObjectName(QStringLiteral("FromOtherMachines"));
    others->setChecked(fromOtherMachines);
    auto *sendersNote = new QLabel(&dialog);
    sendersNote->setObjectName(QStringLiteral("SendersNote"));
    sendersNote->setWordWrap(true);
    // Greys out the port, the check box and the note unless the UDP row is chosen, and keeps the
    // note in step with the check box.
    const auto follow = [&] {
        const bool udp = list->currentIndex() == udpRow;
        portBox->setEnabled(udp);
        others->setEnabled(udp);
        sendersNote->setEnabled(udp);
        sendersNote->setText(udpSendersText(others->isChecked()));
    };
    QObject::connect(list, &QComboBox::currentIndexChanged, &dialog, follow);
    QObject::connect(others, &QCheckBox::toggled, &dialog, follow);
    // The signals report changes only, so the first state has to be set by hand.
    follow();
    form->addRow(QStringLiteral("Audio &input to listen to:"), list);
    form->addRow(QStringLiteral("UDP &port:"), portBox);
    form->addRow(QString(), others);
    form->addRow(QString(), sendersNote);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The id is built anew from the port and check box as they stand now, since the one in the
    // list carries the earlier values.
    if (list->currentIndex() == udpRow)
        return udpAudioInputId(portBox->value(), others->isChecked());
    return inputs.at(list->currentIndex()).id;
}

std::optional<QString> Platform::chooseAudioInput(QWidget *parent, const QList<AudioInputDevice> &inputs)
{
    if (inputs.isEmpty())
        return std::nullopt;
    // Tested before the single-input shortcut below, because even a lone UDP input leaves a port
    // and its senders to choose.
    if (std::any_of(inputs.begin(), inputs.end(), [](const AudioInputDevice &d) { return udpAudioPort(d.id); }))
        return chooseWithUdp(parent, inputs);
    if (inputs.size() == 1)
        return inputs.front().id;
    QStringList names;
    for (const AudioInputDevice &input : inputs)
        names << input.description;
    bool chosen = false;
    const QString name = QInputDialog::getItem(
        parent, QStringLiteral("Listen"), QStringLiteral("Audio input to listen to:"), names, 0, false, &chosen);
    if (!chosen)
        return std::nullopt;
    return inputs.at(int(names.indexOf(name))).id;
}

// Never returns null: each way of not getting an input ends in fail(), whose Failure carries the
// text for the user.
std::unique_ptr<AudioInput> Platform::openAudioInput(const QString &id)
{
    QString why;
    SoundModule *module = soundModule(&why);
    if (!module)
        fail(noAudioInputMessage() + QLatin1Char(' ') + why);
    // No input at all is one message, whichever input was asked for.
    if (module->audioInputs().isEmpty())
        fail(noAudioInputMessage());
    std::unique_ptr<AudioInput> input = module->openInput(id, &why);
    if (!input)
        fail(why);
    return input;
}

namespace {
Platform &desktop()
{
    static Platform real;
    return real;
}
// Null stands for the desktop object.
Platform *current = nullptr;
} // namespace

Platform &platform()
{
    return current ? *current : desktop();
}

// The initializer runs before the body, so it still sees the platform in force until now.
// Replacements can nest: with B set inside A, ending B brings A back, provided they end in reverse
// order. The replacement is only pointed to and must outlive this object.
ScopedPlatform::ScopedPlatform(Platform &replacement)
    : m_previous(&platform())
{
    current = &replacement;
}

ScopedPlatform::~ScopedPlatform()
{
    current = m_previous;
}

} // namespace quenlar
