#include "Platform.h"

#include "Failure.h"
#include "PrintModule.h"
#include "SoundModule.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

namespace quenlar {

std::unique_ptr<QMessageBox> errorBox(QWidget *parent, const QString &message)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
    // Messages carry file names and texts read from files: never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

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

void Platform::beep()
{
    QApplication::beep();
}

static std::optional<QString> runDialog(QWidget *parent, const FileDialogSettings &s, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, s.title, s.directory, s.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile); // a name of a file that does not exist is accepted
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(s.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = s.filter.split(QStringLiteral(";;"));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!s.fileName.isEmpty())
        dialog.selectFile(s.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> Platform::openFileName(QWidget *parent, const FileDialogSettings &settings)
{
    return runDialog(parent, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> Platform::saveFileName(QWidget *parent, const FileDialogSettings &settings)
{
    return runDialog(parent, settings, QFileDialog::AcceptSave);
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

QDateTime Platform::now()
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<QPrinter> Platform::defaultPrinter()
{
    PrintModule *module = printModule(nullptr);
    return module ? module->defaultPrinter() : nullptr;
}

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

std::optional<QString> Platform::chooseAudioInput(QWidget *parent, const QList<AudioInputDevice> &inputs)
{
    if (inputs.isEmpty())
        return std::nullopt;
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
Platform *current = nullptr;
} // namespace

Platform &platform()
{
    return current ? *current : desktop();
}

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
