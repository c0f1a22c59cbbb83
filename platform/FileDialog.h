#pragma once
// The main window's open and save dialogs: they keep their settings between
// uses, like the desktop components they stand for, and ask the platform
// seam to show the dialog so that tests can answer with a path or a cancel.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quenlar {

struct FileDialogSettings;

// Where the program's file dialogs start: the folder the user last read
// from or saved to, remembered between runs; the first time, the user's
// documents folder, or home where there is none. Never the program's own
// data folder (its working folder), which is no place for the user's files.
QString dialogStartFolder();
void rememberDialogFolder(const QString &chosenPath);

// The platform's dialogs, started where the user expects: in the folder the
// settings name where it exists (and, to save, may be written), otherwise
// in dialogStartFolder(); the folder of what the user confirmed is
// remembered.
std::optional<QString> askOpenFileName(QWidget *parent, FileDialogSettings settings);
std::optional<QString> askSaveFileName(QWidget *parent, FileDialogSettings settings);
std::optional<QStringList> askOpenFileNames(QWidget *parent, FileDialogSettings settings);

class FileDialog {
public:
    enum Kind { Open, Save };
    explicit FileDialog(Kind kind);

    QString Title;
    QString Filter;     // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"
    QString DefaultExt; // without the dot
    QString InitialDir;
    QString FileName; // proposed name before, the chosen path after a confirmed Execute

    // Shows the dialog; true when the user confirmed a name (then in FileName).
    bool Execute(QWidget *parent);

    // What is handed to the platform: the Qt filter, the folder to start in
    // (dialogStartFolder() when InitialDir does not exist) and the proposal.
    FileDialogSettings settings() const;

    // Whether the folder's permissions let this user create files in it.
    static bool userMayWriteTo(const QString &folder);

    // "Desc (*.a)|*.a|All (*.*)|*.*" -> "Desc (*.a);;All (*)".
    static QString qtFilter(const QString &pipeFilter);

private:
    Kind m_kind;
};

} // namespace quenlar
