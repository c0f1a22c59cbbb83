// quenlar-decode: decodes the RS 12 / RS 13 CW beacon in audio files and
// prints the frames it finds. Exit status 0 when every file was decoded,
// 1 when one could not be read, 2 for a usage error.
#include "AudioFile.h"
#include "Output.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef QUENLAR_VERSION
// A build that sets this itself must define it as a quoted string, since it goes to printf's %s
// and to cli::jsonRunStart().
#define QUENLAR_VERSION "unknown"
#endif

namespace {

using namespace quenlar::cw;

constexpr const char *Program = "quenlar-decode";

enum class Format { Lines, Telemetry, Json };

const char Usage[] = "Usage: quenlar-decode [--format lines|telemetry|json] FILE...\n"
                     "Decode the CW telemetry beacon of RS 12 and RS 13 in audio files (any\n"
                     "format libsndfile reads, 8,000 to 96,000 Hz, the first channel).\n"
                     "\n"
                     "  --format lines      each whole frame on a line, as the beacon sends it:\n"
                     "                      rs12 iik82 ink00 ... mmd89 rs12 (the default)\n"
                     "  --format telemetry  each whole frame as a 35-line record of the telemetry\n"
                     "                      file that Quenlar's \"Read\" reads\n"
                     "  --format json       one JSON document: the frames, partial ones too, with\n"
                     "                      times, tone, speed and each character's confidence,\n"
                     "                      and the free text keyed between frames\n"
                     "  -h, --help          show this help and exit\n"
                     "  --version           show the version and exit\n"
                     "\n"
                     "Exit status: 0 when every file was decoded, 1 when a file could not be\n"
                     "read (the others are still decoded), 2 for a usage error.\n";

// Returns the exit status so that main() can tell the error and leave in one statement; the
// message goes to standard error, so standard output holds nothing but decoded data.
int usageError(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program, message.c_str(), Program);
    return 2;
}

// The progress line on standard error, only where a person watches it.
class ProgressLine {
public:
    // Asked once, at the start. When standard error is redirected, update() returns before it sets
    // m_width, so clear() has nothing to do either.
    ProgressLine()
        : m_shown(::isatty(STDERR_FILENO) == 1)
    {
    }

    void update(const std::string &file, double done, double total)
    {
        if (!m_shown)
            return;
        const auto now = std::chrono::steady_clock::now();
        // The wait holds only while a line is on the screen: drawn at 0 ms, an update at 100 ms is
        // dropped and one at 250 ms drawn. After clear() has made way for a frame, the next update
        // draws at once.
        if (m_width > 0 && now - m_last < std::chrono::milliseconds(250))
            return;
        m_last = now;
        // The name alone, so the line fits on the terminal and \r can take it back.
        std::string line = cli::fileNameOf(file) + " " + clockText(done);
        if (total > 0)
            line += " / " + clockText(total);
        // A shorter line written over a longer one would leave the old line's tail standing.
        clear();
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        m_width = line.size();
    }

    // Before anything else is written to the terminal.
    void clear()
    {
        if (m_width == 0)
            return;
        // An empty string padded to m_width: for a line of 12, a return, twelve spaces and a
        // return, so the cursor ends at the start of a blank line.
        std::fprintf(stderr, "\r%*s\r", int(m_width), "");
        std::fflush(stderr);
        m_width = 0;
    }

private:
    bool m_shown;
    // Length of the line now on the screen, 0 when there is none; m_last means something only
    // while this is above 0.
    std::size_t m_width = 0;
    std::chrono::steady_clock::time_point m_last;
};

void write(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout); // each frame as soon as it is found
}

} // namespace

int main(int argc, char **argv)
{
    Format format = Format::Lines;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Files and options may come in any order. A lone "-" and an empty argument count as
        // files, as does everything after "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s (Quenlar) %s\n", Program, QUENLAR_VERSION);
            return 0;
        } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            std::string value;
            if (arg == "--format") {
                if (i + 1 >= argc)
                    return usageError("--format needs a value: lines, telemetry or json");
                // Stepping i keeps the value from being read again as a file or an option. The
                // next argument is taken whatever it looks like, so "--format --help" is refused
                // as an unknown format.
                value = argv[++i];
            } else {
                value = arg.substr(std::strlen("--format="));
            }
            if (value == "lines")
                format = Format::Lines;
            else if (value == "telemetry")
                format = Format::Telemetry;
            else if (value == "json")
                format = Format::Json;
            else
                return usageError("unknown format '" + value + "': use lines, telemetry or json");
        } else {
            return usageError("unknown option '" + arg + "'");
        }
    }
    if (files.empty())
        return usageError("no audio file named");

    ProgressLine progress;
    int status = 0;
    bool firstJson = true;
    // The document's start and end are written whatever becomes of the files, with one jsonFile()
    // for each path between them.
    if (format == Format::Json)
        write(cli::jsonRunStart(QUENLAR_VERSION));

    for (const std::string &path : files) {
        // Made anew for each file, as the receivers below hold references to it while decodeFile()
        // runs.
        cli::FileResult result;
        result.path = path;
        // Every event has a receiver, wanted or not.
        Events events{
            [](const TextCharacter &) {}, [](const Frame &) {}, [](const Status &) {}, [](const SpectrumLine &) {}};
        if (format == Format::Json) {
            // JSON is gathered here and written once decodeFile() has ended; the other formats
            // print from inside the frame receiver, while the file is still being decoded.
            events.text = [&result](const TextCharacter &c) { result.text.push_back(c); };
            events.frame = [&result](const Frame &f) { result.frames.push_back(f); };
        } else {
            events.frame = [&](const Frame &f) {
                if (f.partial)
                    return; // only in JSON: a partial frame is no frame of the beacon's
                // Standard output and standard error may be the same terminal, and the frame would
                // otherwise start behind the progress text.
                progress.clear();
                write(format == Format::Lines ? cli::frameLine(f) + "\n" : cli::telemetryRecord(f, path));
            };
        }
        // Caught for each file, so one that fails sets the status to 1 and the loop goes on to the
        // next.
        try {
            result.info = decodeFile(path, events, [&](double done, double total) {
                progress.update(path, done, total);
                return true;
            });
        } catch (const AudioFileError &e) {
            result.error = e.what();
        } catch (const std::exception &e) {
            result.error = std::string("decoding failed: ") + e.what();
        }
        progress.clear();
        if (!result.error.empty()) {
            std::fprintf(stderr, "%s: %s: %s\n", Program, path.c_str(), result.error.c_str());
            status = 1;
        }
        if (format == Format::Json) {
            // Written for a failed file too, with its error and whatever text and frames came
            // before it.
            write(cli::jsonFile(result, firstJson));
            firstJson = false;
        }
    }
    if (format == Format::Json)
        write(cli::jsonRunEnd());

    // write() does not check its own result. The stream keeps its error mark, so a write that
    // failed during the first file is still seen here, and 1 is returned even if every file was
    // decoded.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the output: %s\n", Program, std::strerror(errno));
        return 1;
    }
    return status;
}
