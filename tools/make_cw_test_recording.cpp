// Makes a synthetic test recording for the CW decoder: beacon frames with
// random status letters and digits, keyed at a seeded random (or given) tone
// and speed, in white Gaussian noise at a given SNR (tone power over the
// noise power in 3 kHz), with the impairments met off the air one by one or
// together: fading of several kinds, tape dropouts, other stations in the
// band. Writes the WAV file and prints the frames it keyed, one a line:
// start and end in seconds, then the frame's text. The same seed and options
// always write the same file.

#include "CwSynth.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The defaults and ranges are written out by hand here and again in main's calls of number, so
// both must change together.
const char Usage[] =
    "usage: make_cw_test_recording [--seed N] [--frames N] [--snr DB | --clean] [--wpm W] [--tone HZ]\n"
    "                              [--rate HZ] [--channels N] [--channel N] [--jitter F] [--fade DB]\n"
    "                              [--drift HZPS] [--interferer] [--interferer-db DB]\n"
    "                              [--fading slow|rayleigh|spin] [--doppler HZ] [--paths N]\n"
    "                              [--path-delay MS] [--spin-period S] [--spin-null DB] [--dropouts]\n"
    "                              [--stations N] [--noise-only SECONDS] OUT.wav\n"
    "  --seed N            pseudo-random seed (1)\n"
    "  --frames N          frames to key, 1 to 1000 (3)\n"
    "  --snr DB            tone power over noise power in 3 kHz (10)\n"
    "  --clean             no noise at all\n"
    "  --wpm W             keying speed, 5 to 60 (random 15 to 35)\n"
    "  --tone HZ           tone at the start (random 300 to 2500)\n"
    "  --rate HZ           sample rate, 8000 to 96000 (8000)\n"
    "  --channels N        1 to 8; the signal is in the first (1)\n"
    "  --channel N         the signal in channel N instead, 1 to --channels; 0: in\n"
    "                      every channel, each with noise of its own\n"
    "  --jitter F          each element's length times 1 +- up to F, 0 to 0.5 (0)\n"
    "  --fade DB           fading down to this depth, 0 to 40 (0; 10 with --fading slow)\n"
    "  --fading MODEL      swing: between 0 and --fade over 9 s (with --fade); slow: a new\n"
    "                      depth, uniform over 0 to --fade dB, every 1 to 3 s; rayleigh: a\n"
    "                      Rayleigh tap of Gaussian Doppler spectrum; spin: a spinning\n"
    "                      spacecraft's nulls, two a turn\n"
    "  --doppler HZ        rayleigh's Doppler spread, 0.05 to 10 (0.5; 1 is a poor channel)\n"
    "  --paths N           rayleigh's paths, 1 or 2, each its own tap (1)\n"
    "  --path-delay MS     the second path's delay, 0.5 to 10 ms (2)\n"
    "  --spin-period S     spin's turn, 0.2 to 60 seconds (3)\n"
    "  --spin-null DB      spin's nulls' depth, 1 to 60 (30)\n"
    "  --dropouts          tape dropouts: everything down 30 dB for 50 to 300 ms every 2 to 5 s\n"
    "  --stations N        0 to 8 other CW stations 80, 120, 200 Hz ... off, 0 to -3 dB (0)\n"
    "  --drift HZPS        tone drift in Hz per second (0)\n"
    "  --interferer        a second CW signal 100 Hz above, 6 dB weaker\n"
    "  --interferer-db DB  that signal at DB against the wanted one's, -40 to 10\n"
    "  --noise-only S      only noise, S seconds long; no frames\n";

// Exit status 2 marks a wrong command line, against 1 for a file that could not be written.
[[noreturn]] void usageError(const std::string &message)
{
    std::fprintf(stderr, "make_cw_test_recording: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// Accepts the text only if the whole of it is a number from low to high, both included; otherwise
// it leaves through usageError, so callers need no check. Where a whole number is wanted they cut
// the fraction with a cast: --frames 2.7 keys 2.
double number(const std::string &option, const char *text, double low, double high)
{
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    // *end catches trailing characters, as in 12x. The range test is a negated "inside" so that
    // NaN, for which both comparisons are false, is turned away too.
    if (!*text || *end || !(value >= low && value <= high)) {
        char range[80];
        std::snprintf(range, sizeof range, " wants a number from %g to %g", low, high);
        usageError(option + range + ", not \"" + text + "\"");
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    quenlar::cwsynth::Spec spec;
    spec.sampleRate = 8000;
    std::uint64_t seed = 1;
    int frames = 3;
    // -1 stands for "not given"; the lowest values accepted are 5, 50 and 0.001, so a test for > 0
    // tells them apart.
    double wpm = -1, tone = -1, noiseOnly = -1;
    // Counted from 1 as typed, with 0 for every channel, until it is converted after the loop.
    int signalChannel = 1;
    // snrDb and fadeDb have defaults, so their values alone cannot tell whether the option was
    // typed, which the checks after the loop need to know.
    bool snrGiven = false, fadeGiven = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop does not take it for an argument. That lets negative
        // values through: in --snr -5, the -5 never reaches the test for unknown options.
        const auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usageError(arg + " wants a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--seed") {
            // The limit is 2^53 - 1; up to there a double holds every whole number exactly, so a
            // whole seed is used just as typed.
            seed = std::uint64_t(number(arg, value(), 0, 9007199254740991.0));
        } else if (arg == "--frames") {
            frames = int(number(arg, value(), 1, 1000));
        } else if (arg == "--snr") {
            spec.snrDb = number(arg, value(), -60, 100);
            snrGiven = true;
        } else if (arg == "--clean") {
            spec.noise = false;
        } else if (arg == "--wpm") {
            wpm = number(arg, value(), 5, 60);
        } else if (arg == "--tone") {
            tone = number(arg, value(), 50, 20000);
        } else if (arg == "--rate") {
            spec.sampleRate = int(number(arg, value(), 8000, 96000));
        } else if (arg == "--channels") {
            spec.channels = int(number(arg, value(), 1, 8));
        } else if (arg == "--channel") {
            signalChannel = int(number(arg, value(), 0, 8));
        } else if (arg == "--jitter") {
            spec.jitter = number(arg, value(), 0, 0.5);
        } else if (arg == "--fade") {
            spec.fadeDb = number(arg, value(), 0, 40);
            fadeGiven = true;
        } else if (arg == "--drift") {
            spec.driftHzPerSecond = number(arg, value(), -100, 100);
        } else if (arg == "--interferer") {
            spec.interferer = true;
        } else if (arg == "--interferer-db") {
            // Giving a level switches the interferer on, so --interferer need not be typed as
            // well.
            spec.interferer = true;
            spec.interfererDb = number(arg, value(), -40, 10);
        } else if (arg == "--fading") {
            const std::string model = value();
            if (model == "swing")
                spec.fading = quenlar::cwsynth::Fading::Swing;
            else if (model == "slow")
                spec.fading = quenlar::cwsynth::Fading::Slow;
            else if (model == "rayleigh")
                spec.fading = quenlar::cwsynth::Fading::Rayleigh;
            else if (model == "spin")
                spec.fading = quenlar::cwsynth::Fading::Spin;
            else
                usageError("--fading wants swing, slow, rayleigh or spin, not \"" + model + "\"");
        } else if (arg == "--doppler") {
            spec.dopplerHz = number(arg, value(), 0.05, 10);
        } else if (arg == "--paths") {
            spec.rayleighPaths = int(number(arg, value(), 1, 2));
        } else if (arg == "--path-delay") {
            spec.pathDelaySeconds = number(arg, value(), 0.5, 10) / 1000;
        } else if (arg == "--spin-period") {
            spec.spinPeriodSeconds = number(arg, value(), 0.2, 60);
        } else if (arg == "--spin-null") {
            spec.spinNullDb = number(arg, value(), 1, 60);
        } else if (arg == "--dropouts") {
            spec.dropouts = true;
        } else if (arg == "--stations") {
            spec.stations = int(number(arg, value(), 0, 8));
        } else if (arg == "--noise-only") {
            noiseOnly = number(arg, value(), 0.001, 86400);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here; it is taken as the output file's name.
            usageError("unknown option " + arg);
        } else if (out.empty()) {
            out = arg;
        } else {
            usageError("one output file only");
        }
    }
    // Options may come in any order, so whatever depends on more than one of them is judged only
    // after the loop.
    if (out.empty())
        usageError("no output file");
    if (snrGiven && !spec.noise)
        usageError("--snr and --clean together");
    if (noiseOnly > 0 && !spec.noise)
        usageError("--noise-only and --clean together");
    // Slow fading draws its depths between 0 and fadeDb, whose default of 0 would leave it flat. A
    // typed --fade 0 is kept.
    if (spec.fading == quenlar::cwsynth::Fading::Slow && !fadeGiven)
        spec.fadeDb = 10;
    if (fadeGiven && spec.fading != quenlar::cwsynth::Fading::Swing && spec.fading != quenlar::cwsynth::Fading::Slow)
        usageError("--fade goes with the swing or slow fading only");
    if (signalChannel > spec.channels)
        usageError("--channel beyond --channels");
    // 1 becomes 0, the first channel; 0 becomes -1, which synthesize reads as every channel.
    spec.signalChannel = signalChannel - 1;
    // A tone not given is still -1 and passes; the random ones end at 2500 Hz, below the 4000 Hz
    // that the lowest rate leaves.
    if (tone > spec.sampleRate / 2.0)
        usageError("--tone must lie below half the sample rate");

    // The seed picks what was not given, then the noise and jitter.
    std::mt19937_64 random(seed);
    // Drawn before anything else, so synthesize and noiseOnly start from the same seed whether or
    // not tone and speed are given.
    spec.seed = random();
    // A value that was given takes no draw, so adding --tone to a command changes the random speed
    // and the frames that follow from the same seed.
    spec.toneHz = tone > 0 ? tone : std::uniform_real_distribution<double>(300, 2500)(random);
    spec.wpm = wpm > 0 ? wpm : std::uniform_real_distribution<double>(15, 35)(random);

    quenlar::cwsynth::Recording recording;
    if (noiseOnly > 0) {
        // This recording has no placements, so the loop at the end prints no frames.
        recording = quenlar::cwsynth::noiseOnly(spec, noiseOnly);
    } else {
        std::vector<std::string> texts;
        // One draw picks spacecraft 12 or 13, then randomFrame goes on with the same generator;
        // each frame thus depends on those before it.
        for (int i = 0; i < frames; ++i)
            texts.push_back(quenlar::cwsynth::randomFrame(random, random() % 2 ? 13 : 12));
        recording = quenlar::cwsynth::synthesize(spec, texts);
    }
    if (!quenlar::cwsynth::writeWav(out, recording, spec)) {
        std::fprintf(stderr, "make_cw_test_recording: cannot write %s\n", out.c_str());
        return 1;
    }
    // The summary goes to stderr, which leaves stdout with nothing but the lines of the frames.
    std::fprintf(
        stderr, "%s: %.1f s, %d Hz, %d channel(s)", out.c_str(), recording.seconds(), spec.sampleRate, spec.channels);
    // Noise alone uses neither tone nor speed, so they are left out.
    if (noiseOnly <= 0)
        std::fprintf(stderr, ", tone %.1f Hz, %.1f WPM", spec.toneHz, spec.wpm);
    std::fputc('\n', stderr);
    // The times include the silence in front: with the Spec's lead of 1.5 s the first frame starts
    // at 1.500.
    for (const auto &placement : recording.placements)
        std::printf("%.3f %.3f %s\n", placement.start, placement.end, placement.text.c_str());
    return 0;
}
