/*
 * Answers file dialogs from the test's queues and sends sound requests to the platform that was in
 * use before, unless the test scripted the inputs. Dialogs and input openings are recorded before
 * they are answered, so a cancelled or failed one still shows.
 */
#include "FakePlatform.h"

#include "Failure.h"
#include "SoundModule.h"

#include <QPrinter>

namespace quenlar::test {

std::optional<QString> FakePlatform::openFileName(QWidget *, const FileDialogSettings &s)
{
    dialogsShown.append(s);
    // An empty queue acts as Cancel, so an unexpected dialog cannot block a test.
    if (dialogAnswers.isEmpty())
        return std::nullopt;
    return dialogAnswers.takeFirst();
}

std::optional<QString> FakePlatform::saveFileName(QWidget *w, const FileDialogSettings &s)
{
    return openFileName(w, s);
}

std::optional<QStringList> FakePlatform::openFileNames(QWidget *w, const FileDialogSettings &s)
{
    if (fileListAnswers.isEmpty()) {
        // openFileName records the dialog itself; appending here too would count it twice.
        const std::optional<QString> one = openFileName(w, s);
        return one ? std::optional<QStringList>(QStringList{*one}) : std::nullopt;
    }
    dialogsShown.append(s);
    return fileListAnswers.takeFirst();
}

std::unique_ptr<QPrinter> FakePlatform::defaultPrinter()
{
    if (printerPdf.isEmpty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printerPdf);
    return printer;
}

std::unique_ptr<AudioOutput> FakePlatform::audioOutput()
{
    return m_installed.previous().audioOutput();
}

QList<AudioInputDevice> FakePlatform::audioInputs()
{
    // An unset list asks the previous platform; an empty one means no inputs.
    return inputs ? defaultFirst(*inputs) : m_installed.previous().audioInputs();
}

std::unique_ptr<AudioInput> FakePlatform::openAudioInput(const QString &id)
{
    inputsOpened.append(id);
    // Comes before openInput, so an empty list wins over a scripted opener.
    if (inputs && inputs->isEmpty())
        fail(noAudioInputMessage());
    if (openInput)
        return openInput(id);
    return m_installed.previous().openAudioInput(id);
}

} // namespace quenlar::test
