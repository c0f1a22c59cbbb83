#pragma once
// What `quenlar` takes on its command line: --help and --version, answered
// before any window or display is needed, and the toolkit's own options
// (-platform, -display, -style ...), which the application object takes.
// Anything else is a usage error. And the folder the program starts in.

#include <QString>
#include <optional>

namespace quenlar {

// The help, --help's whole output.
extern const char ProgramUsage[];

// What the command line came to: nothing, the program runs; else what to
// print, where, and the exit status to end with.
struct CommandLineAnswer {
    QString text;
    bool toStandardError = false;
    int exitStatus = 0;
};
std::optional<CommandLineAnswer> answerCommandLine(int argc, char **argv, const QString &version);

// The installed program's data folder, where its LED pictures and CW
// recording lie (beside the program's folder, as installed), when
// `programFolder` is an installed program's; nothing in a build tree.
std::optional<QString> installedDataFolder(const QString &programFolder);

} // namespace quenlar
