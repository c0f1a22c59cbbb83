#include "FileDialog.h"

#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

FileDialogSettings FileDialog::settings() const
{
    FileDialogSettings s;
    s.title = Title;
    s.filter = qtFilter(Filter);
    s.defaultSuffix = DefaultExt;
    const bool haveInitialDir = !InitialDir.isEmpty() && QFileInfo(InitialDir).isDir();
    s.directory = haveInitialDir ? QFileInfo(InitialDir).absoluteFilePath() : QDir::currentPath();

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
    const FileDialogSettings s = settings();
    const std::optional<QString> chosen = m_kind == Open ? platform().openFileName(parent, s)
                                                         : platform().saveFileName(parent, s);
    if (!chosen || chosen->isEmpty())
        return false;
    FileName = *chosen;
    return true;
}

} // namespace quenlar
