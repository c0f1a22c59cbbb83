/*
 * Turns the command line into a Request, or into a Stop that says why there is none: help, version
 * or a usage error. Each option is registered with CLI11 together with a callback that runs while
 * the parse goes on, checks its value with the small readers above it and writes it into the
 * Request. A callback ends the parse by throwing a Stop. The argument list is shared between the
 * parse, which empties it, and the callbacks, which work out from its length where the parse is.
 * The result is chosen only afterwards, because an unknown option goes before any other error.
 */
#include "Arguments.h"

#include "Engine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace quenlar::cw::cli {

// The ranges are written out as text, here and again in the messages of readArguments(): a change
// to rateOf() or to the limits given to numberIn() has to be made in those places too.
const char Usage[] = "Usage: quenlar-decode [OPTION]... FILE...\n"
                     "       quenlar-decode [OPTION]... --udp [ADDRESS:]PORT\n"
                     "Decode the CW telemetry beacon of RS 12 and RS 13 in audio files (any\n"
                     "format libsndfile reads, 8,000 to 96,000 Hz, 1 to 8 channels: each channel\n"
                     "is read, a frame two channels hold given once, and JSON names its channel).\n"
                     "\n"
                     "  -                   as FILE: standard input, such as WAV or raw samples\n"
                     "                      from a pipe\n"
                     "  --raw RATE          the audio has no header: 16-bit signed little-endian\n"
                     "                      mono samples at RATE Hz (8000 to 96000)\n"
                     "  --udp [ADDRESS:]PORT  listen for the UDP audio an SDR program sends\n"
                     "                      (16-bit mono at 48,000 Hz unless --raw gives the\n"
                     "                      rate; gqrx sends to port 7355) and decode it as it\n"
                     "                      comes, until Ctrl-C or SIGTERM. A PORT alone listens\n"
                     "                      on 127.0.0.1, for programs of this machine only;\n"
                     "                      0.0.0.0:PORT takes audio from other machines too\n"
                     "                      (anyone who can reach this one can send)\n"
                     "  --tone HZ           hold the tone at HZ (300 to 2500) instead of looking\n"
                     "                      for the strongest, as the CW Decoder window's Hold does\n"
                     "  --wpm W             hold the speed at W words a minute (10 to 40) instead\n"
                     "                      of measuring it from the keying\n"
                     "  --from TIME, --to TIME  decode only this stretch of each file, TIME in\n"
                     "                      seconds or as M:SS or H:MM:SS from the file's start;\n"
                     "                      the frames keep their times in the whole recording\n"
                     "  --format lines      each whole frame on a line, as the beacon sends it:\n"
                     "                      rs12 iik82 ink00 ... mmd89 rs12 (the default)\n"
                     "  --format telemetry  each whole frame as a 35-line record of the telemetry\n"
                     "                      file that Quenlar's \"Read\" reads\n"
                     "  --format json       one JSON document: the frames, partial ones too, with\n"
                     "                      times, tone, speed and each character's confidence,\n"
                     "                      the audio channel it came from (\"audioChannel\",\n"
                     "                      from 1, where the file has several), and the free\n"
                     "                      text keyed between frames\n"
                     "  --combine           read the frames as one pass: a channel's reading\n"
                     "                      drifts slowly from frame to frame, so each frame is\n"
                     "                      read with the help of the others (JSON marks each\n"
                     "                      character the pass supplied); each file on its own,\n"
                     "                      but files whose names give their start together, by\n"
                     "                      clock time (a pass recorded by several stations);\n"
                     "                      printed once the files are decoded\n"
                     "  --log               add the frames found to the frame log the program keeps\n"
                     "                      ($XDG_DATA_HOME/quenlar/frames.sqlite); frames logged\n"
                     "                      before are not added again\n"
                     "  --diagnostics       write what the decoder decided and why to standard\n"
                     "                      error, a line each: the tone and speed it took, each\n"
                     "                      frame taken or refused and the rule that refused it\n"
                     "                      (for a report of a recording it reads wrongly)\n"
                     "  -h, --help          show this help and exit\n"
                     "  -V, --version       show the version and exit\n"
                     "\n"
                     "Frames are printed as soon as they are found; several files are decoded side\n"
                     "by side, one on each core, and printed in their order. A file name holding\n"
                     "its start as YYYYMMDD_HHMMSS or YYYY-MM-DDTHH-MM-SS (gqrx, SatNOGS), taken as\n"
                     "UTC, gives each frame its clock time: local time in the telemetry header, UTC\n"
                     "in JSON; frames heard over UDP take theirs from this machine's clock.\n"
                     "A file that gives no frame is told on standard error; at a terminal a last\n"
                     "line there tells the files, the frames and the time taken.\n"
                     "\n"
                     "Exit status: 0 when every file was decoded, 1 when a file could not be\n"
                     "read (the others are still decoded) or frames could not be logged, 2 for\n"
                     "a usage error.\n";

namespace {

// The speeds the CW Decoder window's Hold offers.
constexpr double LowestHeldWpm = 10, HighestHeldWpm = 40;

// A sample rate the decoder takes, or nothing.
std::optional<int> rateOf(const std::string &text)
{
    // Digits alone, so a sign, a space or "48k" is refused, and at most six of them, so std::stoi
    // cannot overflow: the largest it is given is 999999, which the range below turns away.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int rate = std::stoi(text);
    if (rate < 8000 || rate > 96000)
        return std::nullopt;
    return rate;
}

// A number from `low` to `high`, or nothing.
std::optional<double> numberIn(const std::string &text, double low, double high)
{
    // std::stod alone would also read "-5", "1e3", "inf" and "0x10"; the characters allowed here
    // keep these out.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
        // Throws for text without a digit, such as ".", and stops early at a second point: "1.2.3"
        // is read as 1.2 with 3 of its 5 characters used, which the comparison with the size then
        // refuses.
        value = std::stod(text, &used);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (used != text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// "90", "90.5", "1:30", "1:02:03.5" as seconds, or nothing.
std::optional<double> timeIn(const std::string &text)
{
    std::vector<std::string> pieces;
    // Splits at the colons and keeps empty pieces, so "1:" gives "1" and "", and the empty one is
    // refused below. Text without a colon is a single piece.
    for (std::size_t at = 0;;) {
        const std::size_t colon = text.find(':', at);
        pieces.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    if (pieces.size() > 3)
        return std::nullopt;
    double seconds = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string &piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        // Minutes and seconds after a colon have two digits; only the last
        // piece has a fraction.
        if ((i > 0 && piece.substr(0, piece.find('.')).size() != 2) || (!last && piece.find('.') != std::string::npos))
            return std::nullopt;
        // Only the pieces after a colon have to stay below 60. The first may be larger, so "90" is
        // 90 seconds and "90:00" is 5400.
        const std::optional<double> value = numberIn(piece, 0, 1e7);
        if (!value || (i > 0 && *value >= 60))
            return std::nullopt;
        // Each further piece moves what came before up by a factor of 60: "1:02:03.5" goes from 1
        // to 62 to 3723.5, and "1:30" from 1 to 90.
        seconds = seconds * 60 + *value;
    }
    return seconds;
}

// Returned, not thrown, as it is used both ways: a callback throws it to end the parse, while the
// code after the parse returns it.
Stop unknownOption(const std::string &arg)
{
    // Many programs take -v for their version; this one's is -V.
    if (arg == "-v")
        return Stop{Stop::UsageError, "unknown option '-v' (the version is -V or --version)"};
    return Stop{Stop::UsageError, "unknown option '" + arg + "'"};
}

} // namespace

// Of several errors, an unknown option left over by the parse is told first, then the Stop that
// ended the parse. The Request is returned only when there is neither, so one that is half filled
// never gets out.
std::variant<Request, Stop> readArguments(int argc, char **argv)
{
    Request request;
    CLI::App app;
    app.set_help_flag(); // the help is Usage
    // The parse takes the arguments from the back of this list; how many it
    // has taken tells which argument a flag or a value came in.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::reverse(args.begin(), args.end());
    // The argument taken last for back = 0, the one before it for 1. With "quenlar-decode --log
    // a.wav", argc is 3; once "--log" is taken one argument is left, and 3 - 1 - 1 - 0 = 1 is its
    // place in argv.
    const auto taken = [&args, argc, argv](int back) -> std::string { return argv[argc - 1 - args.size() - back]; };

    // A flag has no value, and -h is no bundle of letters: "--log=1" and
    // "-hx" are no options of ours.
    const auto flag = [&](const std::string &names, const std::function<void()> &act) {
        // trigger_on_parse() runs the callback as soon as the flag is met. Run at the end of the
        // parse, taken(0) would no longer be this flag, and --help would come after errors in
        // later arguments.
        app.add_flag_callback(names,
               [&taken, act] {
                   const std::string arg = taken(0);
                   // The second test is for the short form: "-h" has two characters and passes,
                   // "-hx" has three and is refused, and "--log" is let through by its second
                   // dash.
                   if (arg.find('=') != std::string::npos || (arg[1] != '-' && arg.size() > 2))
                       throw unknownOption(arg);
                   act();
               })
            ->trigger_on_parse()
            ->disable_flag_override();
    };
    // Options with a value, and what each says when it has none.
    struct Valued {
        std::string name;
        std::string needs;
        // The same function the parse calls, kept so that the handling of a mismatch below can
        // call it with an empty value.
        std::function<void(const std::string &)> take;
    };
    std::vector<Valued> valuedOptions;
    // Registers the option with the parser and notes it in valuedOptions, so that its own message
    // can be found when its value is missing. For "--tone=" the parser takes the following
    // argument as the value, which is then lost; that does no harm as long as `take` refuses an
    // empty string with a Stop, as all those below do.
    const auto valued = [&](const std::string &name, const std::string &needs,
                            const std::function<void(const std::string &)> &take) {
        // "--name=" gives the empty value, not the argument after it.
        app.add_option_function<std::string>(name,
               [&taken, name, take](const std::string &value) { take(taken(1) == name + "=" ? std::string() : value); })
            ->trigger_on_parse();
        valuedOptions.push_back(Valued{name, needs, take});
    };

    // The Stop passes up through the parse to the catch below, so the arguments after -h are not
    // looked at: "-h --format x" shows the help, "--format x -h" the error.
    flag("-h,--help", [] { throw Stop{Stop::Help, {}}; });
    flag("-V,--version", [] { throw Stop{Stop::Version, {}}; });
    valued("--format", "--format needs a value: lines, telemetry or json", [&](const std::string &value) {
        if (value == "lines")
            request.printing.format = Format::Lines;
        else if (value == "telemetry")
            request.printing.format = Format::Telemetry;
        else if (value == "json")
            request.printing.format = Format::Json;
        else
            throw Stop{Stop::UsageError, "unknown format '" + value + "': use lines, telemetry or json"};
    });
    flag("--log", [&] { request.logging = true; });
    flag("--combine", [&] { request.printing.combine = true; });
    flag("--diagnostics", [&] { request.diagnostics = true; });
    valued("--raw", "--raw needs a sample rate in Hz, 8000 to 96000", [&](const std::string &value) {
        const std::optional<int> rate = rateOf(value);
        if (!rate)
            throw Stop{Stop::UsageError, "--raw takes a sample rate in Hz from 8000 to 96000, not '" + value + "'"};
        request.coding.rawRate = *rate;
    });
    valued("--udp", "--udp needs a port to listen on: [ADDRESS:]PORT, such as 7355", [&](const std::string &value) {
        try {
            // The messages of parseUdpEndpoint() are already worded for the user and only get the
            // option's name in front: "--udp 0" gives "--udp: port 0 is out of range: give a
            // number from 1 to 65535".
            request.udp = parseUdpEndpoint(value);
        } catch (const std::invalid_argument &e) {
            throw Stop{Stop::UsageError, std::string("--udp: ") + e.what()};
        }
    });
    valued("--tone", "--tone needs a tone in Hz, 300 to 2500", [&](const std::string &value) {
        // An empty result stays in the Request only until the throw below, which ends the parse,
        // so a toneHz left unset in a returned Request means that no --tone was given.
        request.toneHz = numberIn(value, LowestTone, HighestTone);
        if (!request.toneHz)
            throw Stop{Stop::UsageError, "--tone takes a tone in Hz from 300 to 2500, not '" + value + "'"};
    });
    valued("--wpm", "--wpm needs a speed in words a minute, 10 to 40", [&](const std::string &value) {
        request.wpm = numberIn(value, LowestHeldWpm, HighestHeldWpm);
        if (!request.wpm)
            throw Stop{Stop::UsageError, "--wpm takes a speed in words a minute from 10 to 40, not '" + value + "'"};
    });
    const auto timeOption = [&](const std::string &name, std::optional<double> &into) {
        // `name` is copied because the string made for the call is gone when the parse runs the
        // callback; `into` may be a reference, as it is a member of `request`, which outlives the
        // parse.
        valued(name, name + " needs a time: seconds, M:SS or H:MM:SS", [&into, name](const std::string &value) {
            into = timeIn(value);
            if (!into)
                throw Stop{Stop::UsageError, name + " takes a time in seconds, M:SS or H:MM:SS, not '" + value + "'"};
        });
    };
    timeOption("--from", request.from);
    timeOption("--to", request.to);
    // "-5" or "---x" is a misspelt option until "--" has ended them, though
    // it names no option.
    app.add_option("FILE", request.files)->check([&app](const std::string &file) {
        // Asked afresh for each file: the parser puts "--" among the leftovers when it meets it,
        // so finding it there means that the options have ended.
        const std::vector<std::string> passed = app.remaining();
        const bool ended = std::find(passed.begin(), passed.end(), "--") != passed.end();
        // A text that is not empty is a refusal. "-" has one character and passes as a file; "-5"
        // is refused, but passes after "--".
        return file.size() > 1 && file[0] == '-' && !ended ? std::string("an option") : std::string();
    });
    // Has the check made before an argument is given to FILE, so that a refused one joins the
    // leftovers and is told as an unknown option.
    app.validate_positionals();

    std::optional<Stop> stop;
    // ArgumentMismatch is a kind of ParseError, so it has to be caught before it. A Stop is kept
    // instead of returned at once, as the leftovers are still to be looked at.
    try {
        // It has to be this very list: taken() counts what is left in it, and with a copy it would
        // point at the wrong argument.
        app.parse(args);
    } catch (const Stop &s) {
        stop = s;
    } catch (const CLI::ArgumentMismatch &) {
        // A flag given a value, or the last argument an option without its value.
        const std::string arg = taken(0);
        // Stands for a flag given a value, such as "--log=1"; the loop replaces it when the
        // argument is the name of an option that takes one.
        stop = unknownOption(arg);
        for (const Valued &option : valuedOptions) {
            if (arg == option.name) {
                stop = Stop{Stop::UsageError, option.needs};
            } else if (arg == option.name + "=") {
                try {
                    // "--tone=" as the last argument has nothing after it for the parser to take.
                    // Calling `take` with the empty value gives the message that "--tone="
                    // followed by more arguments gets from the callback.
                    option.take(std::string());
                } catch (const Stop &s) {
                    stop = s;
                }
            }
        }
    } catch (const CLI::ParseError &e) {
        // Unknown options are left over and told below; nothing else is
        // expected here.
        stop = Stop{Stop::UsageError, e.what()};
    }
    // An unknown option is left over as the parse goes on, so one that is
    // there came before whatever stopped it.
    for (const std::string &arg : app.remaining())
        if (arg != "--")
            return unknownOption(arg);
    // The parser also raises an error of its own for leftovers; the loop above has answered for
    // those before its wording could be returned here.
    if (stop)
        return *stop;
    return request;
}

} // namespace quenlar::cw::cli
