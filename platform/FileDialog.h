#pragma once
// The main window's open and save dialogs: they keep their settings between
// uses, like the desktop components they stand for, and ask the platform
// seam to show the dialog so that tests can answer with a path or a cancel.

#include <QString>

class QWidget;

namespace quenlar {

struct FileDialogSettings;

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
    // (the working directory when InitialDir does not exist, the home folder
    // when the working directory is not the user's to write) and the proposal.
    FileDialogSettings settings() const;

    // Whether the folder's permissions let this user create files in it.
    static bool userMayWriteTo(const QString &folder);

    // "Desc (*.a)|*.a|All (*.*)|*.*" -> "Desc (*.a);;All (*)".
    static QString qtFilter(const QString &pipeFilter);

private:
    Kind m_kind;
};

} // namespace quenlar
