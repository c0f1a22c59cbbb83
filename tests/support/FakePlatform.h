#pragma once
// A scripted desktop for tests: dialogs answer from a queue, error boxes and
// beeps are recorded, the screen and clock are whatever the test sets. It is
// the platform in use while it lives and hands back to the one before after.
// Sound is the one service it passes on, to the platform it replaced: the
// real output and inputs, or fakes a test put in place around it; the inputs
// can be scripted here too.

#include "Platform.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quenlar::test {

class FakePlatform : public Platform {
public:
    void showError(const QString &message) override { errors.append(message); }
    void showMessage(const QString &message) override { messages.append(message); }
    void showAbout(QWidget *, const QString &title, const QString &text) override
    {
        abouts.append(title + "\n" + text);
    }
    QString clipboardText() override { return clipboard; }
    void beep() override { ++beeps; }
    std::optional<QString> openFileName(QWidget *, const FileDialogSettings &s) override;
    std::optional<QString> saveFileName(QWidget *, const FileDialogSettings &s) override;
    // Answered from fileListAnswers, or else as a single file from dialogAnswers.
    std::optional<QStringList> openFileNames(QWidget *, const FileDialogSettings &s) override;
    QSize screenSize() override { return screen; }
    int screenLogicalDpi() override { return dpi; }
    QList<QRect> screenAreas() override { return {QRect(QPoint(0, 0), screen)}; }
    QDateTime now() override { return clock.isValid() ? clock : QDateTime::currentDateTime(); }
    std::unique_ptr<QPrinter> defaultPrinter() override;
    void endProgram(int exitCode) override { endedWith = exitCode; }
    std::unique_ptr<AudioOutput> audioOutput() override;
    QList<AudioInputDevice> audioInputs() override;
    std::unique_ptr<AudioInput> openAudioInput(const QString &id) override;
    std::optional<QString> chooseAudioInput(QWidget *, const QList<AudioInputDevice> &inputs) override
    {
        return inputs.isEmpty() ? std::nullopt
                                : std::optional<QString>(chooseInput ? chooseInput(inputs) : inputs.front().id);
    }

    // Answers for the next dialogs; std::nullopt means "Cancel".
    QList<std::optional<QString>> dialogAnswers;
    QList<std::optional<QStringList>> fileListAnswers;
    QList<FileDialogSettings> dialogsShown;
    QStringList errors;
    QStringList messages; // information boxes shown
    QStringList abouts;   // About boxes shown: title, a line break, text
    QString clipboard;    // what the clipboard holds
    int beeps = 0;
    QSize screen{800, 600};
    int dpi = 96;
    QDateTime clock;
    // When set, the default printer prints into this PDF file.
    QString printerPdf;
    std::optional<int> endedWith;
    // When set, the audio inputs the system offers (none: opening one fails
    // as on a machine without any) and what opening one gives, for example
    // a ScriptedAudioInput; otherwise the platform before answers.
    std::optional<QList<AudioInputDevice>> inputs;
    std::function<std::unique_ptr<AudioInput>(const QString &id)> openInput;
    QStringList inputsOpened; // the ids asked for, in order
    // The user's pick among several inputs; the default when not set.
    std::function<QString(const QList<AudioInputDevice> &)> chooseInput;

private:
    ScopedPlatform m_installed{*this};
};

} // namespace quenlar::test
