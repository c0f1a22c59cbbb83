/*
 * Settles, before any window exists, whether the program runs at all, and finds its installed data
 * folder. answerCommandLine() walks the arguments once from the left, steps over the toolkit's
 * options together with their values, and returns at the first argument that asks for something or
 * is wrong. An empty result lets main() go on to build the application object, which gets the same
 * untouched argv. installedDataFolder() is separate from this and shares no state with it.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <iterator>

#ifndef QUENLAR_DATA_DIR_FROM_BIN
// Relative to the program's folder, and must stay a string literal because it is pasted to "/"
// below. With the program in /usr/bin the default gives /usr/share/quenlar.
#define QUENLAR_DATA_DIR_FROM_BIN "../share/quenlar"
#endif

namespace quenlar {

// Read with fromLatin1(), one byte to a character, so keep this text plain ASCII.
const char ProgramUsage[] = "Usage: quenlar [--help | --version]\n"
                            "Translate the CW telemetry beacon of the amateur radio satellites RS 12 and\n"
                            "RS 13: type a frame, read it from a telemetry file or paste it, and see its\n"
                            "values on the Answers window and the Dashboard. The CW Decoder window\n"
                            "decodes recordings and listens to a receiver (a sound input, or the UDP\n"
                            "audio an SDR program sends); the Frames window plots a pass's channels,\n"
                            "and every frame found is kept in the frame log.\n"
                            "\n"
                            "  -h, --help     show this help and exit\n"
                            "  -V, --version  show the version and exit\n"
                            "\n"
                            "The program takes no file or other option (but the Qt toolkit's own, such\n"
                            "as -platform or -display). It starts in its data folder, where its LED\n"
                            "pictures and CW recording are, wherever it is typed. quenlar-decode decodes\n"
                            "recordings and UDP audio on the command line; see quenlar(1) and\n"
                            "quenlar-decode(1).\n";

namespace {

// The toolkit's options that QApplication takes out of the command line,
// with a value or without.
const char *const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet",
    "qmljsdebugger"};
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The array's size is deduced, so a list can grow without a count to keep in step. Only a whole,
// case-sensitive match counts.
template<std::size_t N> bool named(const char *const (&names)[N], const char *option)
{
    return std::any_of(std::begin(names), std::end(names), [option](const char *n) { return !std::strcmp(n, option); });
}

CommandLineAnswer usageError(const QString &message)
{
    return CommandLineAnswer{
        QStringLiteral("quenlar: %1\nTry 'quenlar --help' for more information.\n").arg(message), true, 2};
}

} // namespace

std::optional<CommandLineAnswer> answerCommandLine(int argc, char **argv, const QString &version)
{
    // The first argument that asks or is wrong is the one answered.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))
            return CommandLineAnswer{QString::fromLatin1(ProgramUsage)};
        if (!std::strcmp(arg, "--version") || !std::strcmp(arg, "-V"))
            return CommandLineAnswer{QStringLiteral("quenlar (Quenlar) %1\n").arg(version)};
        // Taken before i can move on to a value, so a message names the option itself.
        const QString shown = QString::fromLocal8Bit(arg);
        // An empty argument ends here too, so arg[1] below is always readable.
        if (arg[0] != '-')
            return usageError(QStringLiteral("'%1': the program takes no file; Read opens a telemetry file, "
                                             "the CW Decoder window a recording")
                                  .arg(shown));
        // "-name value", "--name value" or "-name=value", as Qt reads them.
        const char *name = arg + (arg[1] == '-' ? 2 : 1);
        const char *equals = std::strchr(name, '=');
        const std::string bare = equals ? std::string(name, equals) : std::string(name);
        // A flag written with a value, such as "-sync=1", falls through to the unknown option
        // error.
        if (named(QtFlags, bare.c_str()) && !equals)
            continue;
        if (named(QtOptionsWithValue, bare.c_str())) {
            // Without "=" the next argument is swallowed unread: "-platform --help" makes "--help"
            // the platform's value and shows no help. "-style=fusion" leaves i alone.
            if (!equals && ++i >= argc)
                return usageError(QStringLiteral("%1 needs a value").arg(shown));
            continue;
        }
        if (!std::strcmp(arg, "-v"))
            return usageError(QStringLiteral("unknown option '-v' (the version is -V or --version)"));
        return usageError(QStringLiteral("unknown option '%1'").arg(shown));
    }
    return std::nullopt;
}

std::optional<QString> installedDataFolder(const QString &programFolder)
{
    const QDir data(programFolder + QStringLiteral("/" QUENLAR_DATA_DIR_FROM_BIN));
    // The pictures tell the folder: the conversion loads them by bare name.
    if (!QFileInfo(data.filePath(QStringLiteral("GreenLedRound.bmp"))).isFile())
        return std::nullopt;
    // The folder exists by now, so this is never empty; it also resolves the ".." and symbolic
    // links.
    return data.canonicalPath();
}

} // namespace quenlar
