#include "FileDialog.h"

#include "Platform.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenlar {

FileDialog::FileDialog(Kind kind)
    : m_kind(kind)
{
}

QString FileDialog::qtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // The description repeats its patterns in brackets; Qt reads the
        // patterns from there, so rebuild them from the pattern part.
        const int bracket = description.indexOf(QLatin1Char('('));
        if (bracket >= 0)
            description = description.left(bracket).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*"); // names without a dot are files too here
        }
        entries.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

static bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

static bool inGroup(gid_t group)
{
    if (group == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    if (count > 0 && getgroups(count, groups.data()) == count)
        for (gid_t g : groups)
            if (g == group)
                return true;
    return false;
}

bool FileDialog::userMayWriteTo(const QString &folder)
{
    // Decided by the permission bits of the user's class (owner, group or
    // others), as for an ordinary user: the superuser could write anywhere,
    // but a folder its owner keeps read-only, such as an installed program's
    // data folder, is still no place to offer for the user's files. The
    // access check adds what the bits do not show, such as a read-only mount.
    const QByteArray name = QFile::encodeName(folder);
    struct stat st;
    if (stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const mode_t bit = st.st_uid == geteuid() ? S_IWUSR : inGroup(st.st_gid) ? S_IWGRP : S_IWOTH;
    return (st.st_mode & bit) && faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0;
}

FileDialogSettings FileDialog::settings() const
{
    FileDialogSettings s;
    s.title = Title;
    s.filter = qtFilter(Filter);
    s.defaultSuffix = DefaultExt;
    const bool haveInitialDir = !InitialDir.isEmpty() && QFileInfo(InitialDir).isDir();
    s.directory = haveInitialDir ? QFileInfo(InitialDir).absoluteFilePath() : dialogStartFolder();

    // A proposal inside a folder that does not exist here becomes its bare
    // name in the starting folder.
    s.fileName = FileName;
    int cut = -1;
    for (int i = FileName.size() - 1; i >= 0; --i) {
        if (isSeparator(FileName.at(i))) {
            cut = i;
            break;
        }
    }
    if (cut >= 0 && !QFileInfo(FileName.left(cut + 1)).isDir())
        s.fileName = FileName.mid(cut + 1);
    return s;
}

bool FileDialog::Execute(QWidget *parent)
{
    // Asked as every dialog is, so that where it starts and what it
    // remembers follow one rule.
    const std::optional<QString> chosen =
        m_kind == Open ? askOpenFileName(parent, settings()) : askSaveFileName(parent, settings());
    if (!chosen || chosen->isEmpty())
        return false;
    FileName = *chosen;
    return true;
}

namespace {

const QString FolderKey = QStringLiteral("dialogs/folder");

bool isDataFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath() == QFileInfo(QDir::currentPath()).canonicalFilePath();
}

// The settings' folder where it will do, else where the user last was.
FileDialogSettings startedWell(FileDialogSettings settings, FileDialog::Kind kind)
{
    const QString folder = settings.directory;
    const bool usable = !folder.isEmpty() && QFileInfo(folder).isDir() && !isDataFolder(folder)
        && (kind == FileDialog::Open || FileDialog::userMayWriteTo(folder));
    settings.directory = usable ? QFileInfo(folder).absoluteFilePath() : dialogStartFolder();
    return settings;
}

} // namespace

QString dialogStartFolder()
{
    const QString remembered = rememberedSetting(FolderKey, QString()).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && !isDataFolder(remembered))
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && !isDataFolder(documents))
        return documents;
    return QDir::homePath();
}

void rememberDialogFolder(const QString &chosenPath)
{
    const QString folder = QFileInfo(chosenPath).absolutePath();
    if (!chosenPath.isEmpty() && QFileInfo(folder).isDir() && !isDataFolder(folder))
        rememberSetting(FolderKey, folder);
}

std::optional<QString> askOpenFileName(QWidget *parent, FileDialogSettings settings)
{
    const auto chosen = platform().openFileName(parent, startedWell(std::move(settings), FileDialog::Open));
    if (chosen && !chosen->isEmpty())
        rememberDialogFolder(*chosen);
    return chosen;
}

std::optional<QString> askSaveFileName(QWidget *parent, FileDialogSettings settings)
{
    const auto chosen = platform().saveFileName(parent, startedWell(std::move(settings), FileDialog::Save));
    if (chosen && !chosen->isEmpty())
        rememberDialogFolder(*chosen);
    return chosen;
}

std::optional<QStringList> askOpenFileNames(QWidget *parent, FileDialogSettings settings)
{
    const auto chosen = platform().openFileNames(parent, startedWell(std::move(settings), FileDialog::Open));
    if (chosen && !chosen->isEmpty())
        rememberDialogFolder(chosen->first());
    return chosen;
}

} // namespace quenlar
