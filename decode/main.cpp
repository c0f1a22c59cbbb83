// quenlar-decode: decodes the RS 12 / RS 13 CW beacon in audio files, in
// audio piped to it, or in the UDP audio an SDR program sends, and prints
// the frames it finds. Exit status 0 when every input was decoded, 1 when
// one could not be read, 2 for a usage error.
#include "Arguments.h"
#include "AudioFile.h"
#include "FrameLog.h"
#include "LogWriter.h"
#include "Output.h"
#include "Pass.h"
#include "Pipeline.h"
#include "QuietInput.h"
#include "RecordingName.h"
#include "UdpAudio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

#ifndef QUENLAR_VERSION
#define QUENLAR_VERSION "unknown"
#endif

namespace {

using namespace quenlar::cw;
namespace framelog = quenlar::framelog;
using cli::Format;
using cli::Printing;
using cli::readArguments;
using cli::Request;
using cli::Stop;
using cli::Usage;

constexpr const char *Program = "quenlar-decode";

int usageError(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program, message.c_str(), Program);
    return 2;
}

// The progress line on standard error, only where a person watches it.
class ProgressLine {
public:
    ProgressLine()
        : m_shown(::isatty(STDERR_FILENO) == 1)
    {
    }

    void update(const std::string &file, double done, double total)
    {
        if (!m_shown)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_width > 0 && now - m_last < std::chrono::milliseconds(250))
            return;
        m_last = now;
        // The name alone, so the line fits on the terminal and \r can take it back.
        std::string line = cli::fileNameOf(file) + " " + recordingTimeText(done, Precision::Seconds);
        if (total > 0)
            line += " / " + recordingTimeText(total, Precision::Seconds);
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
        std::fprintf(stderr, "\r%*s\r", int(m_width), "");
        std::fflush(stderr);
        m_width = 0;
    }

private:
    bool m_shown;
    std::size_t m_width = 0;
    std::chrono::steady_clock::time_point m_last;
};

// Why standard output stopped taking what is written (an errno), 0 while it
// takes it; read by the decoding threads, which stop then.
std::atomic<int> outputError{0};

// False once standard output takes nothing more: there is no one to decode for then.
bool write(const std::string &text)
{
    if (outputError != 0)
        return false;
    // Each frame as soon as it is found, for a pipe into tee or a script.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        outputError = errno != 0 ? errno : EIO;
    return outputError == 0;
}

// Frames printed as they are found, the progress line taken back first.
std::function<void(const std::string &)> printNow(ProgressLine &progress)
{
    return [&progress](const std::string &text) {
        progress.clear();
        write(text);
    };
}

// One of the decoder's diagnostic lines on standard error, after the
// input's name, the progress line taken back first.
void printDiagnostic(ProgressLine &progress, const std::string &name, const std::string &line)
{
    progress.clear();
    std::fprintf(stderr, "%s: %s: %s\n", Program, name.c_str(), line.c_str());
}

long long wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The name an input goes by in headers, messages and the progress line.
std::string inputName(const std::string &path)
{
    return path == StandardInputPath ? std::string("standard input") : path;
}

// A whole frame as a line or a record; a partial frame is no frame of the
// beacon's, and goes only into JSON.
void printFrame(const Frame &f, Format format, const std::string &name, std::optional<long long> recordingStart,
    const std::function<void(const std::string &)> &print)
{
    if (f.partial)
        return;
    print(format == Format::Lines ? cli::frameLine(f) + "\n" : cli::telemetryRecord(f, name, recordingStart));
}

// Where a decoder's events go: whole frames written as they are found, or
// everything kept for the JSON document. `recordingStart` tells the clock
// time of the input's start as known when a frame is reported.
Events frameEvents(const Printing &printing, cli::FileResult &result, const std::string &name,
    const std::function<std::optional<long long>()> &recordingStart,
    const std::function<void(const std::string &)> &print)
{
    const Format format = printing.format;
    // Only what is printed has a receiver: provisional frames, the
    // waterfall's lines and the status are not worked out.
    Events events;
    if (format == Format::Json || printing.combine) {
        // A pass is printed once it is read, in every form: its frames wait.
        if (format == Format::Json)
            events.text = [&result](const TextCharacter &c) { result.text.push_back(c); };
        events.frame = [&result, recordingStart](const Frame &f) {
            result.frames.push_back(f);
            if (const auto start = recordingStart())
                result.frameClocks.push_back(frameClock(f, *start));
        };
        return events;
    }
    events.frame = [format, name, recordingStart, print](
                       const Frame &f) { printFrame(f, format, name, recordingStart(), print); };
    return events;
}

// The frames of these files read as one pass: those of files whose names
// give their start on one clock time line (a pass recorded by several
// stations, or in several pieces), each other file's on its own.
void readAsPass(const std::vector<cli::FileResult *> &results)
{
    std::vector<std::vector<Frame>> frames;
    std::vector<std::optional<long long>> starts;
    for (cli::FileResult *result : results) {
        result->combined = true;
        frames.push_back(std::move(result->frames));
        starts.push_back(result->recordingStart);
    }
    readInputsAsPasses(frames, starts);
    for (std::size_t i = 0; i < results.size(); ++i)
        results[i]->frames = std::move(frames[i]);
}

// The frame log, when --log asks for it: opened at the first frame to log.
// A log that cannot be written now is told once and its frames held back,
// tried again with each later add and once more at the end; those still
// held back then are told as not logged. One that is not ours is told once
// and left alone. The decoding and printing go on either way.
class LogOutput {
public:
    explicit LogOutput(bool on)
    {
        if (on)
            m_writer.emplace(framelog::FrameLog::defaultPath());
    }
    // Frames left unlogged: refused, or still held back at the end.
    bool failed() const { return m_writer && (m_writer->refused() || m_writer->heldBack() > 0); }

    // The whole frames of one input, in one transaction, with any held back.
    void add(std::vector<framelog::LoggedFrame> frames)
    {
        if (!m_writer)
            return;
        switch (m_writer->add(std::move(frames))) {
        case framelog::LogWriter::Unchanged:
            break;
        case framelog::LogWriter::Refused:
            std::fprintf(stderr, "%s: frames are not logged: %s; the log is left as it is\n", Program,
                m_writer->message().c_str());
            break;
        case framelog::LogWriter::Stopped:
            std::fprintf(stderr,
                "%s: frames are not logged for now: %s; they are tried again until quenlar-decode ends\n", Program,
                m_writer->message().c_str());
            break;
        case framelog::LogWriter::Resumed:
            std::fprintf(stderr, "%s: the frame log can be written again; the frames held back are logged\n", Program);
            break;
        }
    }
    bool on() const { return m_writer.has_value(); }

    // The last try, at the end of the run: what is still held back is lost.
    void finish()
    {
        add({});
        if (m_writer && !m_writer->refused() && m_writer->heldBack() > 0)
            std::fprintf(stderr, "%s: %zu %s not logged: %s\n", Program, m_writer->heldBack(),
                m_writer->heldBack() == 1 ? "frame is" : "frames are", m_writer->message().c_str());
    }

private:
    std::optional<framelog::LogWriter> m_writer;
};

// One input decoded: its result for JSON and messages, and its whole frames
// for the log (with --combine, also those its pass read otherwise).
struct Decoded {
    cli::FileResult result;
    std::vector<Frame> heard;
    std::size_t whole = 0; // whole frames printed (or put into the JSON)
};

// A file's frames as its pass read them, printed; JSON prints them with the
// whole document. The log keeps the frames as heard, and besides them those
// the pass read otherwise.
void printPass(const Printing &printing, Decoded &decoded, const std::string &name, bool keepHeard,
    const std::function<void(const std::string &)> &print)
{
    const cli::FileResult &result = decoded.result;
    decoded.whole = std::size_t(
        std::count_if(result.frames.begin(), result.frames.end(), [](const Frame &f) { return !f.partial; }));
    if (keepHeard)
        for (const Frame &f : result.frames)
            if (!f.partial && f.readWithPass())
                decoded.heard.push_back(f);
    if (printing.format == Format::Json)
        return;
    for (const Frame &f : result.frames)
        printFrame(f, printing.format, name, result.recordingStart, print);
}

// An input's frames once decoded for its pass: those found anew at a held
// speed take the place of those heard. Where it is the only input its pass
// is read, and printed, at once.
void tookPass(const Printing &printing, Decoded &decoded, const InputEnd &end, bool keepHeard,
    const std::function<void(const std::string &)> &print)
{
    cli::FileResult &result = decoded.result;
    if (end.refound)
        result.frames = end.frames;
    const std::optional<long long> start = result.recordingStart;
    result.frameClocks.clear();
    for (const Frame &f : result.frames) {
        if (start)
            result.frameClocks.push_back(frameClock(f, *start));
        if (keepHeard && !f.partial)
            decoded.heard.push_back(f);
    }
    // What was decoded before a failure is still a pass.
    if (!printing.acrossFiles) {
        readAsPass({&result});
        printPass(printing, decoded, inputName(result.path), keepHeard, print);
    }
}

// The tone and the speed the command line holds, and the stretch of each
// file it decodes.
struct Held {
    std::optional<double> toneHz;
    std::optional<double> wpm;
    std::optional<double> from;
    std::optional<double> to;
    bool stretch() const { return from || to; }
};

// To the end of any recording.
constexpr double RecordingEnd = 1e9;

// The pipeline's decoder here: the engine itself, on each input as the
// command line codes it.
class EngineDecoder : public InputDecoder {
public:
    EngineDecoder(const std::vector<std::string> &files, const InputCoding &coding, bool combine, const Held &held)
        : m_files(files)
        , m_coding(coding)
        , m_combine(combine)
        , m_held(held)
    {
    }

    InputOutcome decode(std::size_t, const std::string &path, const Events &events,
        const std::function<bool(double, double)> &progress, std::optional<double> heldWpm) override
    {
        InputOutcome outcome;
        const auto watch = [&](double done, double total) {
            outcome.cancelled = !progress(done, total);
            return !outcome.cancelled;
        };
        // As the window's Hold: what is held from the first block on; a pass
        // found again at its speed keeps the tone held.
        std::function<void(Decoder &)> hold;
        const std::optional<double> tone = m_held.toneHz;
        const std::optional<double> wpm = heldWpm ? heldWpm : m_held.wpm;
        if (tone || wpm)
            hold = [tone, wpm, fresh = true](Decoder &decoder) mutable {
                if (!std::exchange(fresh, false))
                    return;
                if (tone)
                    decoder.setTone(tone);
                if (wpm)
                    decoder.setSpeed(wpm);
            };
        try {
            const FileInfo info = m_held.stretch() ? decodeInputStretch(path, m_coding, events, m_held.from.value_or(0),
                                      m_held.to.value_or(RecordingEnd), watch, hold)
                                                   : decodeInput(path, m_coding, events, watch, hold);
            outcome.sampleRate = info.sampleRate;
            outcome.channels = info.channels;
            outcome.seconds = info.seconds;
        } catch (const AudioFileError &e) {
            outcome.error = e.what();
        } catch (const std::exception &e) {
            outcome.error = std::string("decoding failed: ") + e.what();
        }
        return outcome;
    }

    InputOutcome decodeStretch(std::size_t, const std::string &path, const Events &events,
        const std::function<bool(double, double)> &progress, const SlotSearch &search) override
    {
        InputOutcome outcome;
        const auto watch = [&](double done, double total) {
            outcome.cancelled = !progress(done, total);
            return !outcome.cancelled;
        };
        const double tone = m_held.toneHz.value_or(search.toneHz);
        const auto hold = [&search, tone, held = false](Decoder &decoder) mutable {
            if (std::exchange(held, true))
                return;
            decoder.setTone(tone);
            decoder.setSpeed(search.wpm);
            decoder.expectFrame(true);
        };
        try {
            const FileInfo info = decodeInputStretch(path, m_coding, events, search.from, search.to, watch, hold);
            outcome.sampleRate = info.sampleRate;
            outcome.channels = info.channels;
            outcome.seconds = info.seconds;
        } catch (const std::exception &e) {
            outcome.error = e.what();
        }
        return outcome;
    }

    // Too weak for the keying to give its speed, a pass may still give its
    // frames at the speed their layout fits; standard input is read only
    // once. A speed held is the speed: none is looked for.
    bool findsPassFrames(std::size_t index) const override
    {
        return m_combine && m_files[index] != StandardInputPath && !m_held.wpm;
    }

private:
    const std::vector<std::string> &m_files;
    InputCoding m_coding;
    bool m_combine;
    Held m_held;
};

// The inputs decoded through the pipeline, side by side, and handed to
// `report` in the order given: an input's frames are printed as they are
// found once its turn has come, and the progress line follows it.
void decodeFiles(const std::vector<std::string> &files, const InputCoding &coding, const Held &held,
    const Printing &printing, bool keepHeard, bool diagnostics, ProgressLine &progress,
    const std::function<void(const std::string &, Decoded &)> &report)
{
    std::vector<Decoded> decoded(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        decoded[i].result.path = files[i];
        decoded[i].result.recordingStart = recordingStartFromName(files[i]);
    }
    DecodePipeline *pipeline = nullptr;
    // A reader that took no more: there is no one to decode for.
    const auto print = [&pipeline, &progress](const std::string &text) {
        progress.clear();
        if (!write(text))
            pipeline->cancel();
    };
    InputReports reports;
    reports.text = [&](std::size_t i, const TextCharacter &c) {
        if (printing.format == Format::Json)
            decoded[i].result.text.push_back(c);
    };
    reports.frame = [&](std::size_t i, const Frame &f) {
        cli::FileResult &result = decoded[i].result;
        const std::optional<long long> start = result.recordingStart;
        // A pass is printed once it is read, in every form: its frames wait.
        if (printing.format == Format::Json || printing.combine) {
            result.frames.push_back(f);
            if (start)
                result.frameClocks.push_back(frameClock(f, *start));
        } else {
            printFrame(f, printing.format, inputName(files[i]), start, print);
        }
        if (!printing.combine && !f.partial)
            ++decoded[i].whole;
        // A pass's frames are logged once it is found.
        if (keepHeard && !printing.combine && !f.partial)
            decoded[i].heard.push_back(f);
    };
    reports.progress = [&](std::size_t i, double done, double total) {
        progress.update(inputName(files[i]), done, total);
    };
    reports.ended = [&](std::size_t i, const InputEnd &end) {
        progress.clear();
        if (outputError != 0 || !end.begun)
            return;
        cli::FileResult &result = decoded[i].result;
        result.error = end.outcome.error;
        if (result.error.empty())
            result.info = FileInfo{end.outcome.sampleRate, end.outcome.channels, end.outcome.seconds};
        if (printing.combine)
            tookPass(printing, decoded[i], end, keepHeard, print);
        report(files[i], decoded[i]);
        decoded[i] = Decoded{}; // its memory goes
        if (outputError != 0)
            pipeline->cancel();
    };
    if (diagnostics)
        reports.diagnostic = [&](std::size_t i, const std::string &line) {
            printDiagnostic(progress, inputName(files[i]), line);
        };
    EngineDecoder decoder(files, coding, printing.combine, held);
    DecodePipeline running(decoder, files, reports);
    pipeline = &running;
    running.run();
    progress.clear();
}

// The full path a frame's identity in the log names its recording by.
std::string fullPath(const std::string &path)
{
    if (path == StandardInputPath)
        return std::string();
    char *full = ::realpath(path.c_str(), nullptr);
    const std::string result = full ? full : path;
    std::free(full);
    return result;
}

// What the run came to, for the summary at a terminal.
struct Tally {
    std::size_t inputs = 0; // decoded, or listened to
    std::size_t failed = 0; // could not be read
    std::size_t frames = 0; // whole frames
};

// "0.4 s", "12 s", "3 min 5 s"
std::string durationText(double seconds)
{
    char text[48];
    if (seconds < 10)
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    else if (seconds < 60)
        std::snprintf(text, sizeof text, "%.0f s", std::floor(seconds));
    else
        std::snprintf(text, sizeof text, "%lld min %lld s", (long long)(seconds / 60), (long long)seconds % 60);
    return text;
}

// The last line at a terminal: the files, the frames, the time taken. A
// pipe or a log file gets none of it.
void printSummary(const Tally &tally, bool listened, std::chrono::steady_clock::time_point began)
{
    // Nothing was listened to when the port could not be had.
    if (::isatty(STDERR_FILENO) != 1 || (listened && tally.inputs == 0))
        return;
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto count = [](std::size_t n, const char *one, const char *many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string line = listened ? std::string("listened for ") + durationText(taken) + ", "
                                : count(tally.inputs, "file", "files") + " decoded";
    if (!listened && tally.failed > 0)
        line += " (" + std::to_string(tally.failed) + " could not be read)";
    line += listened ? count(tally.frames, "frame", "frames") + " heard"
                     : ", " + count(tally.frames, "frame", "frames") + " found in " + durationText(taken);
    std::fprintf(stderr, "%s: %s\n", Program, line.c_str());
}

// Set by SIGINT and SIGTERM: the UDP input ends.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int)
{
    stopRequested = 1;
}

// Decodes the UDP audio at `where` until SIGINT or SIGTERM, then reports
// what is pending. The exit status.
int listenUdp(const UdpEndpoint &where, int rate, const Held &held, Format format, bool diagnostics,
    ProgressLine &progress, LogOutput &log, Tally &tally)
{
    // The stop signals come in only while waiting for datagrams, so one sent
    // while a block is decoded ends the next wait at once instead of being
    // noticed after the next datagram.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t waitingMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitingMask);
    sigdelset(&waitingMask, SIGINT);
    sigdelset(&waitingMask, SIGTERM);
    struct sigaction action { };
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::optional<UdpAudioSocket> socket;
    try {
        socket.emplace(where);
    } catch (const UdpAudioError &e) {
        std::fprintf(stderr, "%s: cannot listen for UDP audio: %s\n", Program, e.what());
        return 1;
    }
    const std::string name = "UDP " + socket->description();
    // Nothing else says that it waits, and what for, until a frame comes;
    // nor who may send it.
    std::fprintf(stderr, "%s: listening for UDP audio on %s at %d Hz, %s; Ctrl-C ends\n", Program,
        socket->description().c_str(), rate,
        socket->loopbackOnly() ? "sent from this machine only" : "sent from other machines too");

    cli::FileResult result;
    result.path = name;
    const Decoder *listening = nullptr;
    // A frame heard now began (decoder time - its start) ago; lost datagrams
    // make that a little late, which is as near as the audio tells.
    const auto startNow = [&listening]() -> std::optional<long long> {
        return wallClockMs() - std::llround(listening->time() * 1000);
    };
    // Each frame logged as it comes: an end by a signal loses none.
    Events events = frameEvents(Printing{format, false}, result, name, startNow, printNow(progress));
    events.frame = [inner = events.frame, &log, &startNow, &tally, name](const Frame &f) {
        inner(f);
        if (f.partial)
            return;
        ++tally.frames;
        log.add({framelog::loggedFrame(f, framelog::Kind::Live, name, std::string(), frameClock(f, *startNow()))});
    };
    if (diagnostics)
        events.diagnostic = [&progress, name](const std::string &line) { printDiagnostic(progress, name, line); };
    Decoder decoder(rate, 1, events);
    listening = &decoder;
    if (held.toneHz)
        decoder.setTone(held.toneHz);
    if (held.wpm)
        decoder.setSpeed(held.wpm);

    int status = 0;
    std::vector<float> samples;
    // A sender that goes quiet is heard as silence, so its last frame is
    // decided without waiting for audio that may never come.
    QuietInput quiet(rate);
    const auto steadyNow = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const auto silence = [&] {
        giveSilence(
            quiet, steadyNow(), 1, [&decoder](const float *samples, std::size_t n) { decoder.process(samples, n); });
    };
    // The datagrams waiting, a few seconds' worth at most; false when none was.
    const auto take = [&] {
        samples.clear();
        if (!socket->receive(samples))
            return false;
        if (samples.empty())
            return true;
        quiet.delivered(steadyNow());
        decoder.process(samples.data(), samples.size());
        if (!result.recordingStart)
            result.recordingStart = startNow();
        progress.update(name, decoder.time(), 0);
        return true;
    };
    while (stopRequested == 0 && outputError == 0) {
        pollfd ready{socket->descriptor(), POLLIN, 0};
        const timespec quietLook{0, 250'000'000};
        const int woken = ::ppoll(&ready, 1, &quietLook, &waitingMask);
        if (woken < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "%s: %s: waiting for audio failed: %s\n", Program, name.c_str(), std::strerror(errno));
            status = 1;
            break;
        }
        if (woken > 0)
            take();
        silence();
    }
    // What came before the stop still counts: the socket's queue (a few
    // budgets of receive() at most), not what a sender goes on sending.
    for (int budget = 0; budget < 16 && outputError == 0 && take(); ++budget) { }
    decoder.finish();
    progress.clear();
    tally.inputs = 1;
    if (tally.frames == 0)
        std::fprintf(stderr, "%s: %s: no frame heard\n", Program, name.c_str());
    if (format == Format::Json) {
        result.info.sampleRate = rate;
        result.info.channels = 1;
        result.info.seconds = decoder.time();
        write(cli::jsonRunStart(QUENLAR_VERSION) + cli::jsonFile(result, true) + cli::jsonRunEnd());
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that went away (a closed pipe) ends the run through write()'s
    // check, not by killing the program in the middle of a line.
    std::signal(SIGPIPE, SIG_IGN);
    const auto began = std::chrono::steady_clock::now();

    std::variant<Request, Stop> read = readArguments(argc, argv);
    if (const Stop *stop = std::get_if<Stop>(&read)) {
        switch (stop->kind) {
        case Stop::Help:
            std::fputs(Usage, stdout);
            return 0;
        case Stop::Version:
            std::printf("%s (Quenlar) %s\n", Program, QUENLAR_VERSION);
            return 0;
        case Stop::UsageError:
            return usageError(stop->message);
        }
    }
    Request request = std::move(std::get<Request>(read));
    Printing &printing = request.printing;
    const Format format = printing.format;
    const std::vector<std::string> &files = request.files;
    const InputCoding &coding = request.coding;
    const std::optional<UdpEndpoint> &udp = request.udp;
    if (udp && !files.empty())
        return usageError("--udp listens for audio; it takes no file ('" + files.front() + "')");
    if (udp && printing.combine)
        return usageError("--combine reads the frames of files; it does not listen (--udp)");
    printing.acrossFiles = printing.combine && files.size() > 1;
    if (!udp && files.empty())
        return usageError("no audio file named");
    if (std::count(files.begin(), files.end(), std::string(StandardInputPath)) > 1)
        return usageError("standard input ('-') named more than once");
    if ((request.from || request.to) && udp)
        return usageError("--from and --to choose a stretch of a file; --udp listens");
    if ((request.from || request.to) && std::count(files.begin(), files.end(), std::string(StandardInputPath)) > 0)
        return usageError("--from and --to choose a stretch of a file; standard input ('-') is read once, as it comes");
    if (request.from && request.to && *request.to <= *request.from)
        return usageError("--to must come after --from");

    ProgressLine progress;
    LogOutput log(request.logging);
    const Held held{request.toneHz, request.wpm, request.from, request.to};
    Tally tally;
    int status = 0;
    if (udp) {
        status = listenUdp(*udp, coding.rawRate > 0 ? coding.rawRate : DefaultUdpAudioRate, held, format,
            request.diagnostics, progress, log, tally);
    } else {
        bool firstJson = true;
        if (format == Format::Json)
            write(cli::jsonRunStart(QUENLAR_VERSION));
        // Each input's decode, printed, logged and told in the order given.
        const auto told = [&](const std::string &path, Decoded &decoded) {
            const std::string name = inputName(path);
            std::vector<framelog::LoggedFrame> logged;
            const std::string full = fullPath(path);
            const std::optional<long long> start = decoded.result.recordingStart;
            for (const Frame &f : decoded.heard)
                logged.push_back(framelog::loggedFrame(f,
                    f.readWithPass() ? framelog::Kind::Pass : framelog::Kind::Decoded, fileNameOf(name), full,
                    start ? std::optional<long long>(frameClock(f, *start)) : std::nullopt));
            log.add(logged);
            tally.frames += decoded.whole;
            if (!decoded.result.error.empty()) {
                std::fprintf(stderr, "%s: %s: %s\n", Program, name.c_str(), decoded.result.error.c_str());
                ++tally.failed;
                status = 1;
            } else {
                ++tally.inputs;
                // Silence on standard error is no answer: a recording that
                // gives nothing says so.
                if (decoded.whole == 0) {
                    const double from = held.from.value_or(0);
                    const double end = decoded.result.info.seconds;
                    const std::string where = held.stretch()
                        ? "from " + recordingTimeText(from, Precision::Seconds) + " to "
                            + recordingTimeText(std::max(from, end), Precision::Seconds)
                        : "in " + recordingTimeText(end, Precision::Seconds) + " of audio";
                    std::fprintf(stderr, "%s: %s: no frame found %s\n", Program, name.c_str(), where.c_str());
                }
            }
            if (format == Format::Json) {
                write(cli::jsonFile(decoded.result, firstJson));
                firstJson = false;
            }
        };
        // Several files read as one pass: each is told once all are decoded
        // and the pass read.
        std::vector<std::pair<std::string, Decoded>> waiting;
        const auto report = [&](const std::string &path, Decoded &decoded) {
            if (!printing.acrossFiles)
                told(path, decoded);
            else
                waiting.emplace_back(path, std::move(decoded));
        };
        decodeFiles(files, coding, held, printing, log.on(), request.diagnostics, progress, report);
        if (printing.acrossFiles && outputError == 0) {
            std::vector<cli::FileResult *> results;
            for (auto &[path, decoded] : waiting)
                results.push_back(&decoded.result);
            readAsPass(results);
            for (auto &[path, decoded] : waiting) {
                printPass(printing, decoded, inputName(path), log.on(), printNow(progress));
                told(path, decoded);
            }
        }
        if (format == Format::Json)
            write(cli::jsonRunEnd());
    }

    // A last try for frames held back by a log that could not be written.
    log.finish();
    if (outputError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        outputError = errno != 0 ? errno : EIO;
    if (outputError != 0) {
        // A reader that closed the pipe wanted no more; anything else is news.
        if (outputError != EPIPE)
            std::fprintf(stderr, "%s: cannot write the output: %s\n", Program, std::strerror(outputError));
        return 1;
    }
    printSummary(tally, udp.has_value(), began);
    return log.failed() ? 1 : status;
}
