#pragma once
// The program reaches the desktop's services only through this seam, so that
// tests can script a dialog's answer, catch an error box, fake a screen,
// print into a PDF file instead of a printer or play sound into a fake.

#include "AudioInput.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace quenlar {

class AudioOutput;

// What a file dialog is set up with before it is shown.
struct FileDialogSettings {
    QString title;
    QString filter;        // Qt form: "Text Files (*.txt);;All Files (*)"
    QString defaultSuffix; // without the dot
    QString directory;     // folder to start in
    QString fileName;      // proposed name, bare or with folder
};

class Platform {
public:
    virtual ~Platform() = default;

    // The standard error box.
    virtual void showError(const QString &message);
    // A short information box, its text plain like the error box's.
    virtual void showMessage(const QString &message);
    // The program's About box: a title and a short rich text.
    virtual void showAbout(QWidget *parent, const QString &title, const QString &text);
    // The clipboard's text, empty when it holds none.
    virtual QString clipboardText();
    // The system's default beep.
    virtual void beep();
    // Modal file dialogs: the chosen path, or nothing when cancelled.
    virtual std::optional<QString> openFileName(QWidget *parent, const FileDialogSettings &settings);
    virtual std::optional<QString> saveFileName(QWidget *parent, const FileDialogSettings &settings);
    // An open dialog that takes several existing files: their paths, or
    // nothing when cancelled.
    virtual std::optional<QStringList> openFileNames(QWidget *parent, const FileDialogSettings &settings);
    // Primary screen in pixels, and its logical horizontal resolution.
    virtual QSize screenSize();
    virtual int screenLogicalDpi();
    // Every screen's area that windows may take (less the desktop's panels),
    // in desktop coordinates, the primary screen's first.
    virtual QList<QRect> screenAreas();
    virtual QDateTime now();
    // The default printer, or null when there is none.
    virtual std::unique_ptr<QPrinter> defaultPrinter();
    // Ends the program with the given exit code.
    virtual void endProgram(int exitCode);
    // A new output for a recording about to be played, on the default device;
    // null when the sound module cannot be loaded.
    virtual std::unique_ptr<AudioOutput> audioOutput();
    // The system's audio inputs, the default first; empty when there is none
    // or the sound module cannot be loaded.
    virtual QList<AudioInputDevice> audioInputs();
    // Starts capturing from the input with this id ("" the default input).
    // Throws a Failure with the user's message when there is no input or it
    // cannot be opened (noAudioInputMessage() when there is none at all).
    virtual std::unique_ptr<AudioInput> openAudioInput(const QString &id);
    // Listens for the audio an SDR program sends to this UDP port (0: any
    // free port), on the loopback, or on every address when other machines
    // may send. Throws a Failure with the user's message when the port
    // cannot be had.
    virtual std::unique_ptr<AudioInput> openUdpAudioInput(int port, bool fromOtherMachines = false);
    // Lets the user pick one of `inputs` (the default first): its id, or
    // nothing when cancelled. With a single sound input there is nothing to
    // ask; UDP audio (udpAudioInputId) is asked for with its port and whether
    // other machines may send it, which the id returned names.
    virtual std::optional<QString> chooseAudioInput(QWidget *parent, const QList<AudioInputDevice> &inputs);
};

// Sizes a file dialog for its detail columns to be read whole, within the
// screen it is on.
void fitFileDialog(QFileDialog &dialog);

// The standard error box as showError shows it, its text plain.
std::unique_ptr<QMessageBox> errorBox(QWidget *parent, const QString &message);

// The platform in use: the real desktop unless a ScopedPlatform replaces it.
Platform &platform();

// Puts a replacement (a test's fake) in place for the life of this object,
// then restores the platform that was in place when it was made, not the
// desktop: a fake inside another fake's scope hands back to the outer one.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform &replacement);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform &) = delete;
    ScopedPlatform &operator=(const ScopedPlatform &) = delete;

    // The platform this one replaced, for a fake that passes some services on.
    Platform &previous() const { return *m_previous; }

private:
    Platform *m_previous;
};

} // namespace quenlar
