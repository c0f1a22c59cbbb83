// Measures the CW decoder on synthetic beacon recordings: character error
// rate and whole frames read right by SNR and impairment, its speed on one
// core, what it reports on an hour of noise, and its memory over an hour;
// beside the table, a bound: the same recordings with the true tone and
// speed held, so that what finding them costs shows.
// Not a timing loop: every figure comes from decoding generated audio, and
// the same seed always makes the same audio. Prints Markdown tables on
// standard output, progress on standard error, and with --json PATH the
// same figures as JSON.

#include "CwSynth.h"
#include "Decoder.h"
#include "DecoderScore.h"
#include "Morse.h"
#include "Pass.h"
#include "PassSlots.h"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using quenlar::cwscore::Decoded;
using quenlar::cwscore::Keyed;
using quenlar::cwscore::Score;
namespace synth = quenlar::cwsynth;

// +10 dB, then 3 dB steps from 6 down to -15: every SNR a target names.
const std::vector<double> AllSnrs{10, 6, 3, 0, -3, -6, -9, -12, -15};
const std::vector<double> QuickSnrs{10, 0, -6, -9, -12};
// Speed changes by these factors, and (0) other keying before the beacon.
const std::vector<double> SpeedChangeFactors{0.6, 0.8, 1.25, 1.6, 0};
const std::vector<double> SpeedChangeSnrs{0, -6};

struct Condition {
    const char *name;
    double jitter;
    double fadeDb;
    double driftHzPerSecond;
    bool interferer;
    double interfererDb = -6; // its level against the beacon's
};
const Condition Conditions[] = {
    {"clean", 0, 0, 0, false},
    {"jitter ±10 %", 0.1, 0, 0, false},
    {"fading 10 dB", 0, 10, 0, false},
    {"drift 3 Hz/s", 0, 0, 3, false},
    {"interferer 100 Hz", 0, 0, 0, true},
    {"jitter + fading", 0.1, 10, 0, false},
    {"equal interferer", 0, 0, 0, true, 0},
};
constexpr int ConditionCount = int(sizeof Conditions / sizeof Conditions[0]);

constexpr int SampleRate = 8000;
constexpr std::size_t Block = 4096; // sample frames per call, about what a sound card hands over

struct Options {
    int framesPerCell = 40;
    bool quick = false;
    int threads = 2;
    std::uint64_t seed = 1;
    std::string json;
    std::vector<double> snrs = AllSnrs;
    double noiseSeconds = 3600;
    double speedSeconds = 600;
    double memorySeconds = 3600;
    // "speed-changes", "latency", "fading", "passes", "random-pass", "spread", "channels" (the harsher
    // channels' cells and passes) or "reliability" (their cells alone, for the confidences): that part alone,
    // for work on it
    std::string only;
    int spreadRecordings = 24;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    // splitmix64 of the pair: unrelated seeds for neighbouring cells.
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// What a partial frame says: its call, where known, and the groups it has.
std::string partialText(const quenlar::cw::Frame &frame)
{
    std::string text;
    const auto add = [&text](const std::string &part) {
        if (!text.empty())
            text += ' ';
        text += part;
    };
    const std::string call = frame.spacecraft ? "rs" + std::to_string(frame.spacecraft) : "";
    if (!call.empty())
        add(call);
    for (const auto &group : frame.groups)
        if (group.present)
            add(group.text());
    if (!call.empty())
        add(call);
    return text;
}

Decoded decoded(const quenlar::cw::Frame &f)
{
    return {f.partial ? partialText(f) : f.text(), f.startTime, f.endTime, f.wpm, f.partial};
}

std::vector<Decoded> decodedAll(const std::vector<quenlar::cw::Frame> &frames)
{
    std::vector<Decoded> list;
    for (const quenlar::cw::Frame &f : frames)
        list.push_back(decoded(f));
    return list;
}

// A decoder fed in blocks, keeping every frame it reports.
class Run {
public:
    // With `provisional`, the frames shown before they are decided are kept
    // too, as a live window shows them.
    Run(int rate, int channels, bool provisional = false)
        : channels_(channels)
        , provisional_(provisional)
        , decoder_(rate, channels, events())
    {
    }
    // Processor time spent inside the decoder, seconds.
    double feed(const std::vector<float> &samples, std::size_t block = Block)
    {
        const std::size_t frames = samples.size() / std::size_t(channels_);
        const double before = threadCpuSeconds();
        for (std::size_t at = 0; at < frames; at += block)
            decoder_.process(samples.data() + at * std::size_t(channels_), std::min(block, frames - at));
        const double spent = threadCpuSeconds() - before;
        cpu += spent;
        return spent;
    }
    void finish()
    {
        const double before = threadCpuSeconds();
        decoder_.finish();
        cpu += threadCpuSeconds() - before;
    }
    double time() const { return decoder_.time(); }
    quenlar::cw::Decoder &decoder() { return decoder_; }

    std::vector<Decoded> frames;
    std::vector<quenlar::cw::Frame> heard; // the same, as the decoder reported them
    // Seconds of input from each whole frame's end to its report.
    std::vector<double> latencies;
    double cpu = 0;
    // Provisional frames: from each confirmed frame's end to its first
    // showing; those whose text the confirmation changed, those taken back,
    // and confirmed frames never shown.
    std::vector<double> shownLatencies;
    std::size_t shownChanged = 0, shownWithdrawn = 0, neverShown = 0, shownConfirmed = 0;

private:
    quenlar::cw::Events events()
    {
        quenlar::cw::Events e;
        e.frame = [this](const quenlar::cw::Frame &f) {
            frames.push_back(decoded(f));
            heard.push_back(f);
            if (!f.partial)
                latencies.push_back(decoder_.time() - f.endTime);
            if (!provisional_ || f.partial)
                return;
            const auto it = shown_.find(f.provisionalId);
            if (it == shown_.end()) {
                ++neverShown;
                return;
            }
            ++shownConfirmed;
            shownLatencies.push_back(it->second.first - f.endTime);
            shownChanged += it->second.second != f.text();
            shown_.erase(it);
        };
        if (provisional_) {
            e.provisional = [this](const quenlar::cw::Frame &f) {
                // The first showing's time and text are what a user saw first.
                shown_.try_emplace(f.provisionalId, decoder_.time(), f.text());
            };
            e.withdrawn = [this](long long id) {
                shown_.erase(id);
                ++shownWithdrawn;
            };
        }
        return e;
    }
    int channels_;
    bool provisional_;
    std::map<long long, std::pair<double, std::string>> shown_;
    quenlar::cw::Decoder decoder_;
};

// Keying that is no frame, as heard between frames.
std::string otherKeying(std::mt19937_64 &random)
{
    std::string call;
    call += char('a' + random() % 26);
    call += char('a' + random() % 26);
    call += char('0' + random() % 10);
    for (int i = 0; i < 3; ++i)
        call += char('a' + random() % 26);
    switch (random() % 4) {
    case 0:
        return "cq cq cq de " + call + " " + call + " k";
    case 1:
        return "vvv vvv de " + call;
    case 2:
        return call + " de rs12 tu 73";
    default:
        return "qst qst de " + call + " ar";
    }
}

struct Cell {
    double snr = 0;
    int condition = 0;
    Score score;
    Score bound;                   // the same recordings with the true tone and speed held
    Score boundGain;               // and the true gain too, where the signal fades
    std::size_t onOtherKeying = 0; // reported frames lying on keying that is no frame
    double audioSeconds = 0;
    double cpuSeconds = 0;
};

// A cell's recording: what was keyed, and which of the texts is the other
// keying rather than a frame.
struct CellRecording {
    synth::Spec spec;
    synth::Recording recording;
    std::vector<Keyed> keyed;
    std::size_t otherAt = 0;
};

// Recordings of 4 to 8 frames each until a cell has its frames, with a
// piece of other keying among them. What is keyed (frames, tone, speed,
// other keying) comes from the run's seed alone, so every cell keys the same
// frames; `shape` gives each recording the cell's condition, and `salt` with
// the SNR its own noise and jitter.
template<typename Shape, typename Visit>
void forCellRecordings(const Options &options, double snr, std::uint64_t salt, Shape shape, Visit visit)
{
    std::mt19937_64 content(options.seed);
    std::uniform_real_distribution<double> toneOf(300, 2500), wpmOf(15, 35);
    int left = options.framesPerCell;
    for (int recordingIndex = 0; left > 0; ++recordingIndex) {
        const int count = std::min(left, int(4 + content() % 5));
        left -= count;
        CellRecording r;
        r.spec.sampleRate = SampleRate;
        r.spec.toneHz = toneOf(content);
        r.spec.wpm = wpmOf(content);
        r.spec.snrDb = snr;
        shape(r.spec);
        r.spec.seed = mix(
            mix(options.seed, salt), mix(std::uint64_t(std::lround(snr * 10) + 1000), std::uint64_t(recordingIndex)));
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(synth::randomFrame(content, content() % 2 ? 13 : 12));
        r.otherAt = content() % std::size_t(count + 1);
        texts.insert(texts.begin() + long(r.otherAt), otherKeying(content));
        r.recording = synth::synthesize(r.spec, texts);
        for (std::size_t i = 0; i < r.recording.placements.size(); ++i)
            if (i != r.otherAt)
                r.keyed.push_back({r.recording.placements[i].text, r.recording.placements[i].start,
                    r.recording.placements[i].end, r.spec.wpm});
        visit(r);
    }
}

// The bound: what the search makes of the same audio when the tone and the
// speed need not be found, held where they truly are (a drifting tone is
// still followed, as no single tone is true); with `trueGain`, the signal's
// true gain given as well.
void tallyReliability(quenlar::cwscore::Reliability &reliability, const std::vector<Keyed> &keyed,
    const std::vector<quenlar::cw::Frame> &frames);

// `reliability`, where given, tallies the confidences of the frames read.
Score heldScore(const CellRecording &r, bool trueGain, quenlar::cwscore::Reliability *reliability = nullptr)
{
    Run bound(r.spec.sampleRate, 1);
    if (r.spec.driftHzPerSecond == 0)
        bound.decoder().setTone(r.spec.toneHz);
    bound.decoder().setSpeed(r.spec.wpm);
    if (trueGain)
        bound.decoder().setTrueGain([&r](double t) { return r.recording.gainAt(t); });
    bound.feed(r.recording.samples);
    bound.finish();
    if (reliability)
        tallyReliability(*reliability, r.keyed, bound.heard);
    return quenlar::cwscore::score(r.keyed, bound.frames);
}

// One cell of the table, against its bound.
void runCell(Cell &cell, const Options &options)
{
    const Condition &condition = Conditions[cell.condition];
    const auto shape = [&condition](synth::Spec &spec) {
        spec.jitter = condition.jitter;
        spec.fadeDb = condition.fadeDb;
        // Towards the middle of the band and back every 150 s, as a pass's
        // Doppler shift would never run on for ten minutes at this rate: the
        // tone stays within 300 to 2,500 Hz.
        spec.driftHzPerSecond = spec.toneHz < 1400 ? condition.driftHzPerSecond : -condition.driftHzPerSecond;
        spec.driftTurnSeconds = 150;
        spec.interferer = condition.interferer;
        spec.interfererDb = condition.interfererDb;
    };
    forCellRecordings(options, cell.snr, std::uint64_t(cell.condition), shape, [&](const CellRecording &r) {
        Run run(r.spec.sampleRate, 1);
        run.feed(r.recording.samples);
        run.finish();
        cell.score += quenlar::cwscore::score(r.keyed, run.frames);
        const synth::Placement &other = r.recording.placements[r.otherAt];
        for (const Decoded &d : run.frames) {
            const auto overlaps = [&d](double start, double end) { return d.start < end && d.end > start; };
            if (!overlaps(other.start, other.end))
                continue;
            if (std::none_of(r.keyed.begin(), r.keyed.end(), [&](const Keyed &k) { return overlaps(k.start, k.end); }))
                ++cell.onOtherKeying;
        }
        cell.audioSeconds += r.recording.seconds();
        cell.cpuSeconds += run.cpu;
        cell.bound += heldScore(r, false);
        if (r.spec.fadeDb > 0)
            cell.boundGain += heldScore(r, true);
    });
}

// Passes of ten frames at 25 WPM whose readings drift, a frame about a
// minute, each read alone and read as one pass; both against the bound, the
// true tone, speed and gain held.
struct PassCondition {
    const char *name;
    double snr;
    double jitter;
    double fadeDb;
    double target;    // character error rate with the pass
    int stations = 1; // recordings of the pass, each with its own noise and fading, read as one
    // Keyed far under the noise: what the pass finds there is found on noise.
    bool noiseAlone = false;
};
const PassCondition PassConditions[] = {
    {"clean", 10, 0, 0, 0},
    {"clean", -12, 0, 0, 0.005},
    {"clean", -15, 0, 0, 0.05},
    {"fading 10 dB", -6, 0, 10, 0.02},
    {"fading 10 dB", -9, 0, 10, 0.05},
    {"jitter ±10 % + fading", -6, 0.1, 10, 0.03},
    {"fading 10 dB, two stations", -9, 0, 10, 0.05, 2},
    {"noise alone", -40, 0, 0, 0, 1, true},
};
constexpr int PassFrames = 10;

struct PassRow {
    int condition = 0;
    Score alone, pass, boundAlone, boundPass;
    quenlar::cwscore::Reliability reliability; // the characters read with the pass
    std::size_t worse = 0;                     // frames read right alone and wrong with the pass
    std::size_t framesFound = 0;               // by the pass, partial ones too
    double audioSeconds = 0, cpuSeconds = 0;
};

// The characters of `frames` against the frames keyed that each overlaps
// most: how sure each was and whether it was right.
void tallyReliability(quenlar::cwscore::Reliability &reliability, const std::vector<Keyed> &keyed,
    const std::vector<quenlar::cw::Frame> &frames)
{
    const std::vector<Decoded> decoded = decodedAll(frames);
    std::vector<std::string> against(frames.size());
    for (const auto &[k, d] : quenlar::cwscore::match(keyed, decoded))
        against[d] = keyed[k].text;
    for (std::size_t d = 0; d < frames.size(); ++d)
        quenlar::cwscore::tallyGroups(reliability, frames[d], against[d]);
}

// A slot's stretch of a mono `recording` decoded as `quenlar-decode
// --combine` decodes it: the tone and speed held, a frame expected; its
// frames on the recording's times. The processor time goes to `cpu`.
std::vector<quenlar::cw::Frame> slotFramesIn(
    const synth::Recording &recording, const quenlar::cw::SlotSearch &search, double *cpu = nullptr)
{
    const auto at = [&recording](double t) {
        return std::min(recording.samples.size(), std::size_t(std::max(0.0, t) * recording.sampleRate));
    };
    Run run(recording.sampleRate, 1);
    run.decoder().setTone(search.toneHz);
    run.decoder().setSpeed(search.wpm);
    run.decoder().expectFrame(true);
    const std::size_t from = at(search.from);
    run.feed({recording.samples.begin() + long(from), recording.samples.begin() + long(at(search.to))});
    run.finish();
    if (cpu)
        *cpu += run.cpu;
    std::vector<quenlar::cw::Frame> frames = run.heard;
    for (quenlar::cw::Frame &f : frames)
        quenlar::cw::moveFrame(f, double(from) / recording.sampleRate);
    return frames;
}

// Passes keyed as `condition` says, with `channel` applied to each pass's
// settings beside it (a fading of another kind, say), read into `row`.
void readPasses(PassRow &row, const Options &options, const PassCondition &condition, std::uint64_t rowSeed,
    const std::function<void(synth::Spec &)> &channel)
{
    std::mt19937_64 content(mix(options.seed, 0x9a55));
    std::uniform_real_distribution<double> toneOf(300, 2500);
    // Twice a cell's frames: a pass's figures move more from draw to draw
    // than single frames', its frames sharing one tone, speed and noise.
    const int passes = std::max(1, 2 * options.framesPerCell / PassFrames);
    for (int p = 0; p < passes; ++p) {
        synth::Spec spec;
        spec.sampleRate = SampleRate;
        spec.toneHz = toneOf(content);
        spec.wpm = 25;
        spec.snrDb = condition.snr;
        spec.jitter = condition.jitter;
        spec.fadeDb = condition.fadeDb;
        spec.pauseSeconds = 12; // frames of 45 to 55 s, a minute apart
        spec.seed = mix(rowSeed, std::uint64_t(p));
        if (channel)
            channel(spec);
        const std::vector<std::string> texts = synth::randomPass(content, PassFrames, content() % 2 ? 13 : 12);
        std::vector<synth::Recording> recordings;
        for (int station = 0; station < condition.stations; ++station) {
            synth::Spec own = spec;
            own.seed = station == 0 ? spec.seed : mix(spec.seed, std::uint64_t(station));
            recordings.push_back(synth::synthesize(own, texts));
        }
        // Each station's frames alone, and all of them read as one pass.
        const auto read = [&](bool held, Score &alone, Score &pass) {
            std::vector<quenlar::cw::Frame> heard;
            std::vector<std::size_t> firstOf;
            std::vector<std::vector<Keyed>> keyedOf;
            std::vector<std::vector<Decoded>> aloneOf;
            for (const synth::Recording &recording : recordings) {
                std::vector<Keyed> keyed;
                for (const synth::Placement &placed : recording.placements)
                    keyed.push_back({placed.text, placed.start, placed.end, spec.wpm});
                Run run(spec.sampleRate, 1);
                if (held) {
                    run.decoder().setTone(spec.toneHz);
                    run.decoder().setSpeed(spec.wpm);
                    if (spec.fadeDb > 0 || spec.fading != synth::Fading::Swing)
                        run.decoder().setTrueGain([&recording](double t) { return recording.gainAt(t); });
                }
                run.feed(recording.samples);
                run.finish();
                alone += quenlar::cwscore::score(keyed, run.frames);
                aloneOf.push_back(run.frames);
                firstOf.push_back(heard.size());
                // As quenlar-decode --combine finds a file's frames: where the
                // keying alone gives few, again at held speeds.
                std::vector<quenlar::cw::Frame> found = held ? run.heard
                                                             : quenlar::cw::findPassFrames(
                                                                 run.heard,
                                                                 [&](double wpm) {
                                                                     Run again(spec.sampleRate, 1);
                                                                     again.decoder().setSpeed(wpm);
                                                                     again.feed(recording.samples);
                                                                     again.finish();
                                                                     row.cpuSeconds += again.cpu;
                                                                     return again.heard;
                                                                 },
                                                                 recording.seconds());
                // ... and in the slots of the pass where none was heard.
                if (!held)
                    found = quenlar::cw::findSlotFrames(
                        found,
                        [&](const quenlar::cw::SlotSearch &search) {
                            return slotFramesIn(recording, search, &row.cpuSeconds);
                        },
                        recording.seconds());
                if (!held) {
                    row.cpuSeconds += run.cpu;
                    row.audioSeconds += recording.seconds();
                    row.framesFound += found.size();
                }
                heard.insert(heard.end(), found.begin(), found.end());
                keyedOf.push_back(keyed);
            }
            firstOf.push_back(heard.size());
            const std::vector<quenlar::cw::Frame> together = quenlar::cw::readPass(heard);
            for (std::size_t r = 0; r < recordings.size(); ++r) {
                const std::vector<Decoded> &before = aloneOf[r];
                const std::vector<Decoded> after =
                    decodedAll({together.begin() + long(firstOf[r]), together.begin() + long(firstOf[r + 1])});
                pass += quenlar::cwscore::score(keyedOf[r], after);
                if (held)
                    continue;
                tallyReliability(row.reliability, keyedOf[r],
                    {together.begin() + long(firstOf[r]), together.begin() + long(firstOf[r + 1])});
                for (const Keyed &k : keyedOf[r])
                    row.worse += quenlar::cwscore::score({k}, before).wholeCorrect
                        > quenlar::cwscore::score({k}, after).wholeCorrect;
            }
        };
        read(false, row.alone, row.pass);
        read(true, row.boundAlone, row.boundPass);
    }
}

void runPass(PassRow &row, const Options &options)
{
    readPasses(
        row, options, PassConditions[row.condition], mix(options.seed, 0x9a55 + std::uint64_t(row.condition)), nullptr);
}

// A whole recording decoded as a file is: its frames.
std::vector<Decoded> framesOf(const synth::Recording &recording)
{
    Run run(recording.sampleRate, recording.channels);
    run.feed(recording.samples);
    run.finish();
    return run.frames;
}

// Whether the text keyed at `placed`, at `wpm`, was reported whole and exactly.
bool wholeAndRight(const synth::Placement &placed, double wpm, const std::vector<Decoded> &decoded)
{
    return quenlar::cwscore::score({{placed.text, placed.start, placed.end, wpm}}, decoded).wholeCorrect == 1;
}

// Frames that start one second into a recording, against the frame after
// them: clean recordings of two frames each, at one SNR, with their own
// noise; the first frame has only a second of noise before it to find the
// tone and the speed in.
struct FirstFrames {
    double snr = 0;
    std::size_t recordings = 0;
    std::size_t first = 0; // first frames read whole and exactly
    std::size_t later = 0; // second frames read whole and exactly
};

void runFirstFrames(FirstFrames &row, const Options &options)
{
    std::mt19937_64 content(mix(options.seed, 0xf1257));
    std::uniform_real_distribution<double> toneOf(300, 2500), wpmOf(15, 35);
    // As many frames as a cell of the table.
    const int recordings = std::max(1, options.framesPerCell / 2);
    for (int r = 0; r < recordings; ++r) {
        synth::Spec spec;
        spec.sampleRate = SampleRate;
        spec.toneHz = toneOf(content);
        spec.wpm = wpmOf(content);
        spec.snrDb = row.snr;
        spec.leadSeconds = 1;
        spec.seed =
            mix(mix(options.seed, 0xf1257), mix(std::uint64_t(std::lround(row.snr * 10) + 1000), std::uint64_t(r)));
        const std::vector<std::string> texts{
            synth::randomFrame(content, content() % 2 ? 13 : 12), synth::randomFrame(content, content() % 2 ? 13 : 12)};
        const synth::Recording recording = synth::synthesize(spec, texts);
        const std::vector<Decoded> frames = framesOf(recording);
        ++row.recordings;
        row.first += wholeAndRight(recording.placements[0], spec.wpm, frames);
        row.later += wholeAndRight(recording.placements[1], spec.wpm, frames);
    }
}

// Recordings whose keying changes speed: two frames, then two more at
// `factor` times the speed (recordings joined, or the keyer turned), or,
// with factor 0, two minutes of an ordinary contact at one speed and then
// two frames at another. Against them, the same frames keyed at one speed
// with the same noise: whole frames after the change must match those.
struct SpeedChange {
    double factor = 0; // 0: other keying before the beacon
    double snr = 0;
    std::size_t recordings = 0;
    std::size_t before = 0, beforeWhole = 0; // frames before the change (none for other keying)
    std::size_t after = 0, afterWhole = 0;   // frames after it
    std::size_t firstAfterWhole = 0;         // the first frame after the change
    std::size_t oneSpeedWhole = 0;           // the frames after it, in the recording of one speed
    std::size_t oneSpeedFirstWhole = 0;
    std::size_t extra = 0; // frames reported where none was keyed
};

// A contact's worth of ordinary keying, at least `units` dot lengths long.
std::string contact(std::mt19937_64 &random, double units)
{
    std::string text;
    double keyed = 0;
    while (keyed < units) {
        const std::string part = otherKeying(random);
        text += (text.empty() ? "" : " ") + part;
        keyed = 0;
        for (const auto &[on, length] : synth::keying(text))
            keyed += length;
    }
    return text;
}

void runSpeedChange(SpeedChange &row, const Options &options)
{
    const std::uint64_t rowSeed = mix(options.seed, 0x5c4a + std::uint64_t(std::lround(row.factor * 100)));
    std::mt19937_64 content(rowSeed);
    std::uniform_real_distribution<double> toneOf(300, 2500), unit(0, 1);
    const int recordings = std::max(1, options.framesPerCell / 4);
    for (int r = 0; r < recordings; ++r) {
        synth::Spec spec;
        spec.sampleRate = SampleRate;
        spec.toneHz = toneOf(content);
        spec.snrDb = row.snr;
        spec.seed = mix(rowSeed, mix(std::uint64_t(std::lround(row.snr * 10) + 1000), std::uint64_t(r)));
        std::vector<std::string> texts;
        double first = 0, then = 0;
        if (row.factor > 0) {
            // Both speeds within 15 to 35 WPM.
            const double low = std::max(15.0, 15.0 / row.factor), high = std::min(35.0, 35.0 / row.factor);
            first = low + (high - low) * unit(content);
            then = first * row.factor;
            for (int i = 0; i < 4; ++i)
                texts.push_back(synth::randomFrame(content, content() % 2 ? 13 : 12));
            spec.textWpm = {first, first, then, then};
        } else {
            // A contact at 12 to 20 WPM, the beacon 1.25 to 1.8 times faster,
            // or a faster contact before a slower beacon.
            const bool faster = content() % 3 != 0;
            first = faster ? 12 + 8 * unit(content) : 25 + 10 * unit(content);
            then = std::clamp(
                first * (faster ? 1.25 + 0.55 * unit(content) : 1 / (1.25 + 0.3 * unit(content))), 15.0, 35.0);
            texts.push_back(contact(content, 120 / quenlar::cw::unitFromWpm(first)));
            for (int i = 0; i < 2; ++i)
                texts.push_back(synth::randomFrame(content, content() % 2 ? 13 : 12));
            spec.textWpm = {first, then, then};
        }
        spec.wpm = then;
        // The texts that are frames (the contact is none), and the first
        // keyed at the new speed.
        const std::size_t firstFrame = row.factor > 0 ? 0 : 1, changeAt = row.factor > 0 ? 2 : 1;
        const synth::Recording changed = synth::synthesize(spec, texts);
        const std::vector<Decoded> frames = framesOf(changed);
        // The same frames at one speed, with no contact before them.
        synth::Spec oneSpeed = spec;
        oneSpeed.textWpm.clear();
        const synth::Recording single =
            synth::synthesize(oneSpeed, std::vector<std::string>(texts.begin() + long(firstFrame), texts.end()));
        const std::vector<Decoded> singleFrames = framesOf(single);

        std::vector<Keyed> keyed;
        for (std::size_t i = firstFrame; i < texts.size(); ++i) {
            const synth::Placement &p = changed.placements[i];
            keyed.push_back({p.text, p.start, p.end, spec.textWpm[i]});
        }
        ++row.recordings;
        for (std::size_t i = firstFrame; i < texts.size(); ++i) {
            const std::size_t whole = wholeAndRight(changed.placements[i], spec.textWpm[i], frames);
            if (i < changeAt) {
                ++row.before;
                row.beforeWhole += whole;
                continue;
            }
            const std::size_t singleWhole = wholeAndRight(single.placements[i - firstFrame], then, singleFrames);
            ++row.after;
            row.afterWhole += whole;
            row.oneSpeedWhole += singleWhole;
            if (i == changeAt) {
                row.firstAfterWhole += whole;
                row.oneSpeedFirstWhole += singleWhole;
            }
        }
        row.extra += quenlar::cwscore::score(keyed, frames).extra;
    }
}

// A long stream of frames, generated a few frames at a time so the whole
// never sits in memory: same tone and speed throughout, as in one pass.
class FrameStream {
public:
    FrameStream(int rate, double snr, std::uint64_t seed)
        : random_(seed)
    {
        spec_.sampleRate = rate;
        spec_.snrDb = snr;
        spec_.toneHz = std::uniform_real_distribution<double>(300, 2500)(random_);
        spec_.wpm = std::uniform_real_distribution<double>(15, 35)(random_);
    }
    // The next piece, about two minutes; `keyed` gets its frames, with their
    // times from the start of the stream.
    std::vector<float> next(std::vector<Keyed> &keyed)
    {
        spec_.seed = random_();
        const std::vector<std::string> texts{synth::randomFrame(random_), synth::randomFrame(random_)};
        synth::Recording piece = synth::synthesize(spec_, texts);
        for (const auto &p : piece.placements)
            keyed.push_back({p.text, offset_ + p.start, offset_ + p.end, spec_.wpm});
        offset_ += piece.seconds();
        return std::move(piece.samples);
    }
    double seconds() const { return offset_; }
    const synth::Spec &spec() const { return spec_; }

private:
    std::mt19937_64 random_;
    synth::Spec spec_;
    double offset_ = 0;
};

struct Speed {
    int rate = 0;
    double audioSeconds = 0;
    double cpuSeconds = 0;
    double realTime() const { return cpuSeconds > 0 ? audioSeconds / cpuSeconds : 0; }
};

// Seconds of audio per second of the decoding thread's processor time, on
// frames at 0 dB; generating the audio is not counted.
Speed measureSpeed(int rate, const Options &options)
{
    FrameStream stream(rate, 0, mix(options.seed, 0x5eed + std::uint64_t(rate)));
    Run run(rate, 1);
    std::vector<Keyed> keyed;
    while (stream.seconds() < options.speedSeconds)
        run.feed(stream.next(keyed));
    run.finish();
    return {rate, stream.seconds(), run.cpu};
}

// A pass heard live: frames at 0 dB fed in blocks of 1,024 samples (128 ms
// at 8 kHz, what a sound card hands over), the input taken so far when each
// whole frame is reported, against the end of its last element.
struct Latency {
    std::vector<double> seconds; // sorted
    std::vector<double> shown;   // provisional frames, sorted
    std::size_t shownConfirmed = 0, shownChanged = 0, shownWithdrawn = 0, neverShown = 0;
    double median() const { return seconds.empty() ? 0 : seconds[seconds.size() / 2]; }
    double most() const { return seconds.empty() ? 0 : seconds.back(); }
    double shownMedian() const { return shown.empty() ? 0 : shown[shown.size() / 2]; }
    double shown90() const { return shown.empty() ? 0 : shown[std::min(shown.size() - 1, shown.size() * 9 / 10)]; }
};

// Frames fed as a live input hands them over, at +10, 0 and −6 dB, each
// its own stream.
Latency measureLatency(const Options &options)
{
    Latency latency;
    for (const double snr : {10.0, 0.0, -6.0}) {
        FrameStream stream(SampleRate, snr, mix(mix(options.seed, 0x1a7e), std::uint64_t(std::lround(snr + 100))));
        Run run(SampleRate, 1, true);
        std::vector<Keyed> keyed;
        while (stream.seconds() < options.speedSeconds)
            run.feed(stream.next(keyed), 1024);
        run.finish();
        latency.seconds.insert(latency.seconds.end(), run.latencies.begin(), run.latencies.end());
        latency.shown.insert(latency.shown.end(), run.shownLatencies.begin(), run.shownLatencies.end());
        latency.shownConfirmed += run.shownConfirmed;
        latency.shownChanged += run.shownChanged;
        latency.shownWithdrawn += run.shownWithdrawn;
        latency.neverShown += run.neverShown;
    }
    std::sort(latency.seconds.begin(), latency.seconds.end());
    std::sort(latency.shown.begin(), latency.shown.end());
    return latency;
}

struct NoiseResult {
    double seconds = 0;
    std::size_t frames = 0;
    std::size_t partial = 0;
    double perHour() const { return seconds > 0 ? double(frames + partial) * 3600 / seconds : 0; }
};

NoiseResult measureNoise(const Options &options)
{
    NoiseResult result;
    synth::Spec spec;
    spec.sampleRate = SampleRate;
    spec.snrDb = 0; // only sets the noise level here
    Run run(SampleRate, 1);
    for (int minute = 0; result.seconds < options.noiseSeconds; ++minute) {
        spec.seed = mix(options.seed, 0x4015e + std::uint64_t(minute));
        const double length = std::min(60.0, options.noiseSeconds - result.seconds);
        run.feed(synth::noiseOnly(spec, length).samples);
        result.seconds += length;
    }
    run.finish();
    for (const Decoded &d : run.frames)
        ++(d.partial ? result.partial : result.frames);
    return result;
}

struct MemoryResult {
    double seconds = 0;
    double before = 0;             // MiB resident before the decoder was made
    std::vector<double> perMinute; // MiB resident above that, less the generated audio held at the time
    Score score;
    double growth() const // MiB, from the 10th (or first) minute to the last
    {
        if (perMinute.empty())
            return 0;
        const std::size_t from = std::min<std::size_t>(9, perMinute.size() - 1);
        return perMinute.back() - perMinute[from];
    }
};

// Resident memory sampled once a minute of input while an hour of frames
// streams through one decoder. Large blocks are given back to the system as
// soon as they are freed, so the audio pieces come and go without leaving
// their pages behind; the piece being decoded is taken off the figure.
MemoryResult measureMemory(const Options &options)
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0); // what the table's threads freed
    MemoryResult result;
    result.before = residentMiB();
    FrameStream stream(SampleRate, 0, mix(options.seed, 0x3e3));
    Run run(SampleRate, 1);
    std::vector<Keyed> keyed;
    double nextMinute = 60;
    while (stream.seconds() < options.memorySeconds) {
        const std::vector<float> piece = stream.next(keyed);
        const double pieceMiB = double(piece.capacity() * sizeof(float)) / (1024.0 * 1024.0);
        for (std::size_t at = 0; at < piece.size(); at += Block) {
            run.decoder().process(piece.data() + at, std::min(Block, piece.size() - at));
            if (run.time() >= nextMinute) {
                result.perMinute.push_back(residentMiB() - pieceMiB - result.before);
                nextMinute += 60;
            }
        }
    }
    run.finish();
    result.seconds = stream.seconds();
    result.score = quenlar::cwscore::score(keyed, run.frames);
    return result;
}

std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string snrLabel(double snr)
{
    return snr > 0 ? format("+%.0f dB", snr) : snr < 0 ? "−" + format("%.0f dB", -snr) : "0 dB";
}

void printSpeedChanges(const std::vector<SpeedChange> &rows)
{
    std::printf("A change of speed (clean; two frames, then two at the factor times their speed, both 15 to "
                "35 WPM), and other keying before the beacon (two minutes of a contact at one speed, then two "
                "frames at a speed 1.25 to 1.8 times faster or slower), whole frames read exactly; beside them the "
                "same frames keyed at one speed in the same noise:\n\n"
                "| SNR | Change | Before it | After it | First after it | After it, one speed | First, one speed "
                "| Reported where none was keyed |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
    for (const SpeedChange &row : rows)
        std::printf("| %s | %s | %s | %zu/%zu | %zu/%zu | %zu/%zu | %zu/%zu | %zu |\n", snrLabel(row.snr).c_str(),
            row.factor > 0 ? format("× %.2f", row.factor).c_str() : "other keying first",
            row.factor > 0 ? (std::to_string(row.beforeWhole) + "/" + std::to_string(row.before)).c_str() : "—",
            row.afterWhole, row.after, row.firstAfterWhole, row.recordings, row.oneSpeedWhole, row.after,
            row.oneSpeedFirstWhole, row.recordings, row.extra);
    std::printf("\n");
}

// A score's error rate and whole frames, with the frames read only in part
// or not at all.
std::string figureWithMissed(const Score &score)
{
    return format("%.4f", score.characterErrorRate()) + ", " + std::to_string(score.wholeCorrect) + "/"
        + std::to_string(score.keyedFrames) + " (" + std::to_string(score.partial) + " partial, "
        + std::to_string(score.missed) + " missed)";
}

// The fading cells against two bounds: the true tone and speed held, and
// the true gain given as well, so that what fading itself allows shows.
void printFading(const std::vector<Cell> &cells)
{
    std::printf("Fading, character error rate and whole frames read exactly (and those read only in part or "
                "not at all), against the bound with the true tone "
                "and speed held, and with the true gain as well:\n\n"
                "| SNR | Condition | Decoded | Bound | Bound with the true gain |\n|---|---|---:|---:|---:|\n");
    for (const Cell &cell : cells)
        if (Conditions[cell.condition].fadeDb > 0)
            std::printf("| %s | %s | %s | %s | %s |\n", snrLabel(cell.snr).c_str(), Conditions[cell.condition].name,
                figureWithMissed(cell.score).c_str(), figureWithMissed(cell.bound).c_str(),
                figureWithMissed(cell.boundGain).c_str());
    std::printf("\n");
}

void printPasses(const std::vector<PassRow> &rows)
{
    if (rows.empty())
        return;
    const auto figure = [](const Score &score) {
        return format("%.4f", score.characterErrorRate()) + ", " + std::to_string(score.wholeCorrect) + "/"
            + std::to_string(score.keyedFrames);
    };
    std::printf("Passes of %d frames at 25 WPM, readings drifting by up to two counts a frame, a frame about a "
                "minute: character error rate and whole frames read exactly, each frame alone and the pass read "
                "as one (quenlar-decode --combine), against the bound with the true tone, speed and gain held; "
                "frames right alone and wrong with the pass; the frames the pass found, partial ones too, and "
                "how fast it found them (times real time, on one core):\n\n"
                "| SNR | Condition | Alone | With the pass | Target | Bound alone | Bound with the pass | Made "
                "worse | Frames found | Speed |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n",
        PassFrames);
    for (const PassRow &row : rows) {
        const PassCondition &c = PassConditions[row.condition];
        const std::string target = c.noiseAlone ? std::string("no frame")
            : c.target > 0                      ? format("≤ %.3f", c.target)
                                                : std::string("as alone");
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %zu | %zu | %.0f× |\n", snrLabel(c.snr).c_str(), c.name,
            figure(row.alone).c_str(), figure(row.pass).c_str(), target.c_str(), figure(row.boundAlone).c_str(),
            figure(row.boundPass).c_str(), row.worse, row.framesFound,
            row.cpuSeconds > 0 ? row.audioSeconds / row.cpuSeconds : 0.0);
    }
    std::printf("\n");
}

// Processor time recording by recording, so that a cost that depends on
// chance shows beside the median: at every SNR, recordings of six frames at
// 25 WPM and 22,050 Hz, each its own tone and noise, clean and with a second
// signal 100 Hz above (6 dB weaker).
struct SpreadRow {
    double snr = 0;
    bool interferer = false;
    std::vector<double> realTimes; // seconds of audio per second of processor time, each recording
    int slowestIndex = -1;         // the recording that was slowest
    double median() const
    {
        std::vector<double> v = realTimes;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double slowest() const { return realTimes.empty() ? 0 : *std::min_element(realTimes.begin(), realTimes.end()); }
    // How many times the median's processor time the slowest recording took.
    double spread() const { return slowest() > 0 ? median() / slowest() : 0; }
};
constexpr int SpreadRate = 22050;
constexpr double SpreadWpm = 25;
constexpr double SpreadMostTimesMedian = 2;

void runSpread(SpreadRow &row, const Options &options)
{
    for (int i = 0; i < options.spreadRecordings; ++i) {
        std::mt19937_64 content(mix(mix(options.seed, 0x5b7ead), std::uint64_t(i)));
        synth::Spec spec;
        spec.sampleRate = SpreadRate;
        spec.toneHz = std::uniform_real_distribution<double>(300, 2500)(content);
        spec.wpm = SpreadWpm;
        spec.snrDb = row.snr;
        spec.interferer = row.interferer;
        spec.seed = mix(content(), std::uint64_t(std::lround(row.snr * 10) + 1000));
        std::vector<std::string> texts;
        for (int k = 0; k < 6; ++k)
            texts.push_back(synth::randomFrame(content, content() % 2 ? 13 : 12));
        const synth::Recording recording = synth::synthesize(spec, texts);
        Run run(spec.sampleRate, 1);
        run.feed(recording.samples);
        run.finish();
        row.realTimes.push_back(run.cpu > 0 ? recording.seconds() / run.cpu : 0);
        if (row.realTimes.back() <= row.slowest())
            row.slowestIndex = i;
    }
}

void printSpread(const std::vector<SpreadRow> &rows, int recordings)
{
    std::printf("Speed recording by recording: %d recordings of six frames at %.0f WPM and %d Hz at each SNR, "
                "seconds of audio per second of processor time, one core; the slowest against the median "
                "(wanted within %.0f×):\n\n"
                "| SNR | Signal | Median | Slowest | Slowest recording | Median / slowest |\n"
                "|---:|---|---:|---:|---:|---:|\n",
        recordings, SpreadWpm, SpreadRate, SpreadMostTimesMedian);
    for (const SpreadRow &r : rows)
        std::printf("| %+.0f dB | %s | %.0f× | %.0f× | %d | %.1f× |\n", r.snr,
            r.interferer ? "second signal 100 Hz above" : "clean", r.median(), r.slowest(), r.slowestIndex, r.spread());
    std::printf("\n");
}

struct Target {
    std::string what;
    std::string target;
    std::string measured;
    std::optional<bool> met; // nullopt: not measured in this run
};

std::string jsonString(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

#include "ChannelCells.h"
#include "PassRandomRows.h"

namespace {

[[noreturn]] void usageError(const std::string &message)
{
    std::fprintf(stderr,
        "bench_decoder: %s\n"
        "usage: bench_decoder [--frames-per-cell N] [--quick] [--threads N] [--seed N] [--json PATH]\n"
        "                     [--spread-recordings N]\n"
        "                     [--only speed-changes|latency|fading|passes|random-pass|spread|channels|reliability]\n",
        message.c_str());
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> long {
            if (i + 1 >= argc)
                usageError(arg + " wants a value");
            char *end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!*argv[i] || *end || v < 0)
                usageError(arg + " wants a whole number, not \"" + argv[i] + "\"");
            return v;
        };
        if (arg == "--frames-per-cell") {
            options.framesPerCell = int(std::max(1L, value()));
        } else if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--threads") {
            options.threads = int(std::max(1L, value()));
        } else if (arg == "--seed") {
            options.seed = std::uint64_t(value());
        } else if (arg == "--only") {
            const std::string parts =
                "speed-changes, latency, fading, passes, random-pass, spread, channels or reliability";
            if (i + 1 >= argc)
                usageError("--only wants " + parts);
            options.only = argv[++i];
            if (options.only != "speed-changes" && options.only != "latency" && options.only != "fading"
                && options.only != "passes" && options.only != "random-pass" && options.only != "spread"
                && options.only != "channels" && options.only != "reliability")
                usageError("--only wants " + parts + ", not \"" + options.only + "\"");
        } else if (arg == "--spread-recordings") {
            options.spreadRecordings = int(std::max(1L, value()));
        } else if (arg == "--json") {
            if (i + 1 >= argc)
                usageError("--json wants a path");
            options.json = argv[++i];
        } else {
            usageError("unknown argument " + arg);
        }
    }
    if (options.quick) {
        bool framesGiven = false;
        for (int i = 1; i < argc; ++i)
            framesGiven = framesGiven || std::string(argv[i]) == "--frames-per-cell";
        if (!framesGiven)
            options.framesPerCell = 8;
        options.snrs = QuickSnrs;
        options.noiseSeconds = 600;
        options.speedSeconds = 120;
        options.memorySeconds = 600;
        bool spreadGiven = false;
        for (int i = 1; i < argc; ++i)
            spreadGiven = spreadGiven || std::string(argv[i]) == "--spread-recordings";
        if (!spreadGiven)
            options.spreadRecordings = 8;
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    const auto started = std::chrono::steady_clock::now();

    // The table cell by cell, and the first frames SNR by SNR, on the
    // worker threads.
    std::vector<Cell> cells;
    std::vector<FirstFrames> firstFrames;
    if (options.only.empty() || options.only == "fading") {
        for (double snr : options.snrs)
            for (int c = 0; c < ConditionCount; ++c)
                if (options.only.empty() || Conditions[c].fadeDb > 0)
                    cells.push_back({snr, c, {}, {}, {}, 0, 0, 0});
    }
    if (options.only.empty()) {
        for (double snr : options.snrs)
            firstFrames.push_back({snr, 0, 0, 0});
    }
    std::vector<PassRow> passRows;
    if (options.only.empty() || options.only == "passes")
        for (int c = 0; c < int(sizeof PassConditions / sizeof PassConditions[0]); ++c)
            passRows.push_back({c, {}, {}, {}, {}, {}, 0});
    std::vector<quenlar::passbench::RandomPassRow> randomPassRows;
    if (options.only.empty() || options.only == "random-pass")
        randomPassRows = quenlar::passbench::randomPassRows(options.snrs);
    std::vector<SpreadRow> spreadRows;
    if (options.only.empty() || options.only == "spread")
        for (double snr : options.snrs)
            for (bool interferer : {false, true})
                spreadRows.push_back({snr, interferer, {}, -1});
    std::vector<ChannelCell> channelCells;
    if (options.only.empty() || options.only == "channels" || options.only == "reliability")
        for (int c = 0; c < ChannelConditionCount; ++c)
            for (double snr : options.quick ? QuickChannelSnrs : ChannelSnrs)
                channelCells.push_back({snr, c, {}, {}, {}, {}, 0, 0});
    std::vector<PassRow> channelPasses;
    if (options.only.empty() || options.only == "channels")
        for (int c = 0; c < ChannelPassCount; ++c)
            channelPasses.push_back({c, {}, {}, {}, {}, {}, 0});
    std::vector<SpeedChange> speedChanges;
    for (double snr : options.only.empty() || options.only == "speed-changes" ? SpeedChangeSnrs : std::vector<double>{})
        for (double factor : SpeedChangeFactors) {
            speedChanges.emplace_back();
            speedChanges.back().factor = factor;
            speedChanges.back().snr = snr;
        }
    {
        // The longest first, so that no thread is left with one at the end.
        std::vector<std::function<void()>> jobs;
        for (PassRow &row : channelPasses)
            jobs.push_back([&row, &options] { runChannelPass(row, options); });
        for (ChannelCell &cell : channelCells)
            jobs.push_back([&cell, &options] { runChannelCell(cell, options); });
        for (Cell &cell : cells)
            jobs.push_back([&cell, &options] { runCell(cell, options); });
        for (FirstFrames &row : firstFrames)
            jobs.push_back([&row, &options] { runFirstFrames(row, options); });
        for (SpeedChange &row : speedChanges)
            jobs.push_back([&row, &options] { runSpeedChange(row, options); });
        for (PassRow &row : passRows)
            jobs.push_back([&row, &options] { runPass(row, options); });
        for (SpreadRow &row : spreadRows)
            jobs.push_back([&row, &options] { runSpread(row, options); });
        for (auto &row : randomPassRows)
            jobs.push_back([&row, &options] {
                quenlar::passbench::runRandomPass(row, std::max(1, 2 * options.framesPerCell / 10), options.seed);
            });
        std::atomic<std::size_t> next{0};
        std::mutex progress;
        std::size_t done = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < options.threads; ++t) {
            workers.emplace_back([&] {
                for (std::size_t i; (i = next++) < jobs.size();) {
                    jobs[i]();
                    std::lock_guard<std::mutex> lock(progress);
                    std::fprintf(stderr, "\rcells %zu/%zu", ++done, jobs.size());
                }
            });
        }
        for (auto &w : workers)
            w.join();
        std::fputc('\n', stderr);
    }
    if (options.only == "speed-changes") {
        printSpeedChanges(speedChanges);
        return 0;
    }
    if (options.only == "fading") {
        printFading(cells);
        return 0;
    }
    if (options.only == "passes" || options.only == "random-pass") {
        options.only == "passes" ? printPasses(passRows) : quenlar::passbench::printRandomPass(randomPassRows);
        return 0;
    }
    if (options.only == "channels" || options.only == "reliability") {
        printChannelCells(channelCells);
        printChannelPasses(channelPasses);
        printReliability(channelCells, channelPasses, {});
        printTargets(channelTargets(channelCells, channelPasses));
        return 0;
    }
    if (options.only == "spread") {
        printSpread(spreadRows, options.spreadRecordings);
        return 0;
    }
    if (options.only == "latency") {
        const Latency latency = measureLatency(options);
        std::printf("Provisional frames: median %.2f s, 90th percentile %.2f s, most %.2f s after the frame's end "
                    "(%zu shown and confirmed, %zu changed, %zu taken back, %zu confirmed never shown); "
                    "confirmed: median %.2f s, most %.2f s.\n",
            latency.shownMedian(), latency.shown90(), latency.shown.empty() ? 0.0 : latency.shown.back(),
            latency.shownConfirmed, latency.shownChanged, latency.shownWithdrawn, latency.neverShown, latency.median(),
            latency.most());
        return 0;
    }
    const auto cellAt = [&](double snr, int condition) -> const Cell * {
        for (const Cell &cell : cells)
            if (cell.snr == snr && cell.condition == condition)
                return &cell;
        return nullptr;
    };

    // Speed and noise side by side, one thread each; speed counts only its
    // own thread's processor time.
    std::fprintf(stderr, "speed and noise ...\n");
    Speed speed8k, speed48k;
    NoiseResult noise;
    {
        std::thread noiseThread([&] { noise = measureNoise(options); });
        speed8k = measureSpeed(8000, options);
        speed48k = measureSpeed(48000, options);
        noiseThread.join();
    }
    // Memory alone, so nothing else moves the process's resident size.
    std::fprintf(stderr, "memory ...\n");
    const MemoryResult memory = measureMemory(options);
    std::fprintf(stderr, "latency ...\n");
    const Latency latency = measureLatency(options);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    Score total;
    std::size_t onOtherKeying = 0;
    double tableAudio = 0, tableCpu = 0;
    for (const Cell &cell : cells) {
        total += cell.score;
        onOtherKeying += cell.onOtherKeying;
        tableAudio += cell.audioSeconds;
        tableCpu += cell.cpuSeconds;
    }

    // Targets.
    std::vector<Target> targets;
    const auto cerTarget = [&](const std::string &what, double snr, int condition, double limit) {
        const Cell *cell = cellAt(snr, condition);
        Target t{what, "CER ≤ " + format("%g", limit), "not measured", std::nullopt};
        if (cell) {
            t.measured = format("%.4f", cell->score.characterErrorRate());
            t.met = cell->score.characterErrorRate() <= limit;
        }
        targets.push_back(t);
    };
    cerTarget("Clean, +10 dB", 10, 0, 0.001);
    cerTarget("Clean, −9 dB", -9, 0, 0.01);
    cerTarget("Clean, −12 dB", -12, 0, 0.02);
    cerTarget("Fading 10 dB alone, −6 dB", -6, 2, 0.05);
    cerTarget("Jitter ±10 % and fading 10 dB, 0 dB", 0, 5, 0.02);
    cerTarget("Jitter ±10 % and fading 10 dB, −6 dB", -6, 5, 0.05);
    cerTarget("Drift 3 Hz/s, −9 dB", -9, 3, 0.01);
    cerTarget("Interferer 100 Hz (6 dB weaker), +10 dB", 10, 4, 0.001);
    cerTarget("Interferer 100 Hz as strong as the beacon, +10 dB", 10, 6, 0.001);
    for (const PassRow &row : passRows) {
        const PassCondition &c = PassConditions[row.condition];
        const std::string what = std::string("Pass of ten frames read as one, ") + c.name + ", " + snrLabel(c.snr);
        if (c.noiseAlone)
            targets.push_back({what, "no frame", std::to_string(row.framesFound) + " frames", row.framesFound == 0});
        else if (c.target > 0)
            targets.push_back({what, "CER ≤ " + format("%g", c.target), format("%.4f", row.pass.characterErrorRate()),
                row.pass.characterErrorRate() <= c.target});
        else
            targets.push_back({what, "no frame made worse", std::to_string(row.worse) + " made worse",
                row.worse == 0 && row.pass.errors <= row.alone.errors});
    }
    for (const Target &t : channelTargets(channelCells, channelPasses))
        targets.push_back(t);
    for (const auto &row : randomPassRows)
        targets.push_back({std::string(row.jumps ? "Pass with jumping channels" : "Random frames") + " read as one, "
                + snrLabel(row.snr),
            "no frame made worse", std::to_string(row.worse) + " made worse",
            row.worse == 0 && row.pass.errors <= row.alone.errors});
    FirstFrames allFirst;
    for (const FirstFrames &row : firstFrames) {
        allFirst.recordings += row.recordings;
        allFirst.first += row.first;
        allFirst.later += row.later;
    }
    // "As often": within a frame in twenty of the frame after it.
    targets.push_back(
        {"Frames starting one second into a recording, over all SNRs", "found as often as any other frame",
            std::to_string(allFirst.first) + "/" + std::to_string(allFirst.recordings)
                + " whole and exact, the frame after them " + std::to_string(allFirst.later) + "/"
                + std::to_string(allFirst.recordings),
            allFirst.first * 20 + allFirst.recordings >= allFirst.later * 20});
    SpeedChange changes, others;
    for (const SpeedChange &row : speedChanges) {
        SpeedChange &sum = row.factor > 0 ? changes : others;
        sum.recordings += row.recordings;
        sum.after += row.after;
        sum.afterWhole += row.afterWhole;
        sum.firstAfterWhole += row.firstAfterWhole;
        sum.oneSpeedWhole += row.oneSpeedWhole;
        sum.oneSpeedFirstWhole += row.oneSpeedFirstWhole;
        sum.extra += row.extra;
    }
    // Within a frame in twenty of the same frames keyed at one speed, and
    // the first frame after the change as well.
    for (const SpeedChange *sum : {&changes, &others})
        targets.push_back(
            {sum == &changes ? "Frames after a change of speed by × 0.6 to × 1.6, over the SNRs of its table"
                             : "Frames after two minutes of other keying at another speed",
                "as many whole as at one speed",
                std::to_string(sum->afterWhole) + "/" + std::to_string(sum->after) + " whole and exact (the first "
                    + std::to_string(sum->firstAfterWhole) + "/" + std::to_string(sum->recordings) + "), at one speed "
                    + std::to_string(sum->oneSpeedWhole) + "/" + std::to_string(sum->after) + " (the first "
                    + std::to_string(sum->oneSpeedFirstWhole) + "/" + std::to_string(sum->recordings) + ")",
                sum->afterWhole * 20 + sum->after >= sum->oneSpeedWhole * 20
                    && sum->firstAfterWhole * 20 + sum->recordings >= sum->oneSpeedFirstWhole * 20});
    targets.push_back({"Frames reported on noise alone (8 kHz)", "none in an hour",
        format("%.1f per hour", noise.perHour()) + format(" (%.0f s of noise)", noise.seconds),
        noise.frames + noise.partial == 0});
    const std::size_t wrongSpeed = total.wrongSpeed + memory.score.wrongSpeed;
    targets.push_back({"Frames reported at a wrong speed (off by more than 20 %)", "none",
        std::to_string(wrongSpeed) + " of " + std::to_string(total.keyedFrames + memory.score.keyedFrames)
            + " keyed frames",
        wrongSpeed == 0});
    targets.push_back(
        {"Frames reported on keying that is no frame", "none", std::to_string(onOtherKeying), onOtherKeying == 0});
    for (const Speed *s : {&speed8k, &speed48k})
        targets.push_back({format("Speed on one core, %.0f kHz", s->rate / 1000.0), "≥ 1,200× real time",
            format("%.0f×", s->realTime()), s->realTime() >= 1200});
    {
        double most = 0;
        for (const SpreadRow &r : spreadRows)
            most = std::max(most, r.spread());
        targets.push_back({"Speed, the slowest recording against the median at its SNR (clean and with a second "
                           "signal)",
            format("within %.0f×", SpreadMostTimesMedian), format("%.1f× at most", most),
            most <= SpreadMostTimesMedian});
    }
    targets.push_back({"Live latency (+10, 0 and −6 dB): the last element of a frame to the frame shown, not yet "
                       "confirmed",
        "≤ 2 s (median and 90th percentile)",
        format("median %.1f s", latency.shownMedian()) + format(", 90th percentile %.1f s", latency.shown90())
            + format(" (%.0f frames", double(latency.shown.size()))
            + format("; %.0f confirmed frames never shown)", double(latency.neverShown)),
        !latency.shown.empty() && latency.shown90() <= 2});
    targets.push_back({"… and to the frame confirmed", "(as before: the search's wait)",
        format("median %.1f s", latency.median()) + format(", at most %.1f s", latency.most())
            + format(" (%.0f frames)", double(latency.seconds.size())),
        std::nullopt});
    targets.push_back({"… provisional frames the confirmation changed or took back", "(for information)",
        format("%.0f changed", double(latency.shownChanged))
            + format(", %.0f taken back", double(latency.shownWithdrawn))
            + format(", of %.0f shown", double(latency.shownConfirmed + latency.shownWithdrawn)),
        std::nullopt});
    const bool flat = !memory.perMinute.empty() && memory.growth() <= 1.0;
    targets.push_back({"Memory over " + format("%.0f minutes", memory.seconds / 60) + " of frames", "flat",
        memory.perMinute.empty() ? std::string("no sample")
                                 : format("%.2f MiB", memory.perMinute.front()) + " in the first minute, "
                + format("%.2f MiB", memory.perMinute.back()) + " in the last; " + format("%+.2f MiB", memory.growth())
                + " from the " + (memory.perMinute.size() > 9 ? "10th" : "first") + " minute on",
        flat});

    // Markdown.
    std::printf("Decoder on synthetic beacon frames: %d frames per cell, %d Hz, tone 300 to 2,500 Hz and "
                "15 to 35 WPM at random (seed %llu), fed in blocks of %zu samples.\n",
        options.framesPerCell, SampleRate, static_cast<unsigned long long>(options.seed), Block);
    std::printf("SNR is tone power over noise power in 3 kHz; +10 dB, then 3 dB steps from +6 dB down to −15 dB, "
                "so every SNR a target names is a row%s.\n",
        options.quick ? " (quick run: only the SNRs the targets name, fewer frames, shorter hours)" : "");
    std::printf("CER: Levenshtein distance from each keyed frame's text (blanks included) to the frame "
                "reported over it, over the keyed frames' length; a keyed frame with nothing reported counts "
                "its whole length, a frame reported where none was keyed counts its own length; a partial "
                "frame counts as its call and the groups it has. Whole frames: reported whole and exactly right.\n\n");

    const auto table = [&](const char *title, auto value) {
        std::printf("%s\n\n| SNR |", title);
        for (const Condition &c : Conditions)
            std::printf(" %s |", c.name);
        std::printf("\n|---|");
        for (int c = 0; c < ConditionCount; ++c)
            std::printf("---:|");
        std::printf("\n");
        for (double snr : options.snrs) {
            std::printf("| %s |", snrLabel(snr).c_str());
            for (int c = 0; c < ConditionCount; ++c)
                std::printf(" %s |", value(*cellAt(snr, c)).c_str());
            std::printf("\n");
        }
        std::printf("\n");
    };
    table("Character error rate:", [](const Cell &c) { return format("%.4f", c.score.characterErrorRate()); });
    table("Whole frames read exactly:",
        [](const Cell &c) { return std::to_string(c.score.wholeCorrect) + "/" + std::to_string(c.score.keyedFrames); });
    table("Bound: the same recordings with the true tone and speed held (a drifting tone still followed), "
          "character error rate and whole frames read exactly:",
        [](const Cell &c) {
            return format("%.4f", c.bound.characterErrorRate()) + ", " + std::to_string(c.bound.wholeCorrect) + "/"
                + std::to_string(c.bound.keyedFrames);
        });

    printFading(cells);
    printPasses(passRows);
    quenlar::passbench::printRandomPass(randomPassRows);
    printChannelCells(channelCells);
    printChannelPasses(channelPasses);
    printReliability(channelCells, channelPasses, passRows);

    std::printf("Frames starting one second into a recording (clean; recordings of two frames, the first "
                "after 1 s of noise), whole frames read exactly:\n\n"
                "| SNR | First frame | The frame after it |\n|---|---:|---:|\n");
    for (const FirstFrames &row : firstFrames)
        std::printf("| %s | %zu/%zu | %zu/%zu |\n", snrLabel(row.snr).c_str(), row.first, row.recordings, row.later,
            row.recordings);
    std::printf("\n");

    printSpeedChanges(speedChanges);
    printSpread(spreadRows, options.spreadRecordings);

    std::printf("Over all SNRs, frames by condition:\n\n"
                "| Condition | Keyed | Whole, exact | Partial | Missed | Reported where none was keyed | "
                "Wrong speed |\n|---|---:|---:|---:|---:|---:|---:|\n");
    for (int c = 0; c < ConditionCount; ++c) {
        Score s;
        for (const Cell &cell : cells)
            if (cell.condition == c)
                s += cell.score;
        std::printf("| %s | %zu | %zu | %zu | %zu | %zu | %zu |\n", Conditions[c].name, s.keyedFrames, s.wholeCorrect,
            s.partial, s.missed, s.extra, s.wrongSpeed);
    }
    std::printf("\n");

    std::printf("| Measure | Figure |\n|---|---:|\n");
    for (const Speed *s : {&speed8k, &speed48k})
        std::printf("| Speed, %.0f kHz: seconds of audio per second of processor time, one core (%.0f s of frames "
                    "at 0 dB) | %.0f× |\n",
            s->rate / 1000.0, s->audioSeconds, s->realTime());
    std::printf("| Speed over the whole table, %.1f hours of audio | %.0f× |\n", tableAudio / 3600,
        tableCpu > 0 ? tableAudio / tableCpu : 0.0);
    std::printf("| Noise alone, %.0f s at 8 kHz: frames reported per hour (whole + partial) | %.1f (%zu + %zu) |\n",
        noise.seconds, noise.perHour(), noise.frames, noise.partial);
    if (!memory.perMinute.empty()) {
        std::printf("| Decoder's resident memory (the process's above the %.1f MiB before, less the audio "
                    "being fed), first minute / last minute / most, over %.0f minutes of frames | "
                    "%.2f / %.2f / %.2f MiB |\n",
            memory.before, memory.seconds / 60, memory.perMinute.front(), memory.perMinute.back(),
            *std::max_element(memory.perMinute.begin(), memory.perMinute.end()));
        std::printf("| Frames read exactly in that stream (0 dB, clean) | %zu/%zu |\n", memory.score.wholeCorrect,
            memory.score.keyedFrames);
    }
    std::printf("\n| Target | Wanted | Measured | Met |\n|---|---|---|---|\n");
    for (const Target &t : targets)
        std::printf("| %s | %s | %s | %s |\n", t.what.c_str(), t.target.c_str(), t.measured.c_str(),
            !t.met       ? "—"
                : *t.met ? "yes"
                         : "**no**");
    std::printf("\nThe run took %.0f s on %d threads.\n", wall, options.threads);

    if (!options.json.empty()) {
        std::ostringstream j;
        j << "{\n  \"sampleRate\": " << SampleRate << ",\n  \"framesPerCell\": " << options.framesPerCell
          << ",\n  \"seed\": " << options.seed << ",\n  \"quick\": " << (options.quick ? "true" : "false")
          << ",\n  \"cells\": [\n";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell &c = cells[i];
            const Score &s = c.score;
            j << "    {\"snrDb\": " << c.snr << ", \"condition\": " << jsonString(Conditions[c.condition].name)
              << ", \"frames\": " << s.keyedFrames << ", \"characters\": " << s.referenceCharacters
              << ", \"errors\": " << s.errors << ", \"cer\": " << s.characterErrorRate()
              << ", \"wholeCorrect\": " << s.wholeCorrect << ", \"partial\": " << s.partial
              << ", \"missed\": " << s.missed << ", \"extra\": " << s.extra << ", \"wrongSpeed\": " << s.wrongSpeed
              << ", \"onOtherKeying\": " << c.onOtherKeying << ", \"boundCer\": " << c.bound.characterErrorRate()
              << ", \"boundWholeCorrect\": " << c.bound.wholeCorrect;
            if (Conditions[c.condition].fadeDb > 0)
                j << ", \"boundWithGainCer\": " << c.boundGain.characterErrorRate()
                  << ", \"boundWithGainWholeCorrect\": " << c.boundGain.wholeCorrect;
            j << ", \"audioSeconds\": " << c.audioSeconds << ", \"cpuSeconds\": " << c.cpuSeconds << "}"
              << (i + 1 < cells.size() ? "," : "") << "\n";
        }
        j << "  ],\n  \"channelCells\": [\n";
        for (std::size_t i = 0; i < channelCells.size(); ++i) {
            const ChannelCell &c = channelCells[i];
            j << "    {\"snrDb\": " << c.snr << ", \"channel\": " << jsonString(ChannelConditions[c.condition].name)
              << ", \"frames\": " << c.score.keyedFrames << ", \"cer\": " << c.score.characterErrorRate()
              << ", \"wholeCorrect\": " << c.score.wholeCorrect << ", \"boundCer\": " << c.bound.characterErrorRate()
              << ", \"boundWithGainCer\": " << c.boundGain.characterErrorRate() << ", \"reliability\": [";
            for (std::size_t b = 0; b < c.reliability.Bands; ++b)
                j << (b ? ", " : "") << "{\"characters\": " << c.reliability.count[b]
                  << ", \"right\": " << c.reliability.right[b] << "}";
            j << "]}" << (i + 1 < channelCells.size() ? "," : "") << "\n";
        }
        j << "  ],\n  \"channelPasses\": [";
        for (std::size_t i = 0; i < channelPasses.size(); ++i) {
            const PassRow &r = channelPasses[i];
            const ChannelPassCondition &c = ChannelPassConditions[r.condition];
            j << (i ? ", " : "") << "{\"snrDb\": " << c.snr << ", \"channel\": " << jsonString(c.channel)
              << ", \"aloneCer\": " << r.alone.characterErrorRate() << ", \"passCer\": " << r.pass.characterErrorRate()
              << ", \"boundPassCer\": " << r.boundPass.characterErrorRate() << "}";
        }
        j << "],\n  \"firstFrames\": [";
        for (std::size_t i = 0; i < firstFrames.size(); ++i)
            j << (i ? ", " : "") << "{\"snrDb\": " << firstFrames[i].snr
              << ", \"recordings\": " << firstFrames[i].recordings
              << ", \"firstWholeCorrect\": " << firstFrames[i].first
              << ", \"laterWholeCorrect\": " << firstFrames[i].later << "}";
        j << "],\n  \"speedChanges\": [";
        for (std::size_t i = 0; i < speedChanges.size(); ++i) {
            const SpeedChange &c = speedChanges[i];
            j << (i ? ", " : "") << "{\"factor\": " << c.factor << ", \"snrDb\": " << c.snr
              << ", \"recordings\": " << c.recordings << ", \"before\": " << c.before
              << ", \"beforeWholeCorrect\": " << c.beforeWhole << ", \"after\": " << c.after
              << ", \"afterWholeCorrect\": " << c.afterWhole << ", \"firstAfterWholeCorrect\": " << c.firstAfterWhole
              << ", \"oneSpeedWholeCorrect\": " << c.oneSpeedWhole
              << ", \"oneSpeedFirstWholeCorrect\": " << c.oneSpeedFirstWhole << ", \"extra\": " << c.extra << "}";
        }
        j << "],\n  \"speed\": [";
        for (const Speed *s : {&speed8k, &speed48k})
            j << (s == &speed8k ? "" : ", ") << "{\"sampleRate\": " << s->rate
              << ", \"audioSeconds\": " << s->audioSeconds << ", \"cpuSeconds\": " << s->cpuSeconds
              << ", \"realTime\": " << s->realTime() << "}";
        j << "],\n  \"speedSpread\": [";
        for (std::size_t i = 0; i < spreadRows.size(); ++i) {
            const SpreadRow &r = spreadRows[i];
            j << (i ? ", " : "") << "{\"snrDb\": " << r.snr << ", \"interferer\": " << (r.interferer ? "true" : "false")
              << ", \"sampleRate\": " << SpreadRate << ", \"recordings\": " << r.realTimes.size()
              << ", \"medianRealTime\": " << r.median() << ", \"slowestRealTime\": " << r.slowest()
              << ", \"slowestRecording\": " << r.slowestIndex << "}";
        }
        j << "],\n  \"frameLatencySeconds\": [";
        for (std::size_t i = 0; i < latency.seconds.size(); ++i)
            j << (i ? ", " : "") << latency.seconds[i];
        j << "],\n  \"provisionalLatencySeconds\": [";
        for (std::size_t i = 0; i < latency.shown.size(); ++i)
            j << (i ? ", " : "") << latency.shown[i];
        j << "],\n  \"provisional\": {\"confirmed\": " << latency.shownConfirmed
          << ", \"changed\": " << latency.shownChanged << ", \"withdrawn\": " << latency.shownWithdrawn
          << ", \"neverShown\": " << latency.neverShown;
        j << "},\n  \"noise\": {\"seconds\": " << noise.seconds << ", \"frames\": " << noise.frames
          << ", \"partial\": " << noise.partial << ", \"perHour\": " << noise.perHour() << "},\n";
        j << "  \"memory\": {\"seconds\": " << memory.seconds << ", \"residentMiBBefore\": " << memory.before
          << ", \"decoderResidentMiBPerMinute\": [";
        for (std::size_t i = 0; i < memory.perMinute.size(); ++i)
            j << (i ? ", " : "") << memory.perMinute[i];
        j << "], \"growthMiB\": " << memory.growth() << "},\n  \"targets\": [\n";
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const Target &t = targets[i];
            j << "    {\"what\": " << jsonString(t.what) << ", \"wanted\": " << jsonString(t.target)
              << ", \"measured\": " << jsonString(t.measured) << ", \"met\": "
              << (!t.met          ? "null"
                         : *t.met ? "true"
                                  : "false")
              << "}" << (i + 1 < targets.size() ? "," : "") << "\n";
        }
        j << "  ],\n  \"wallSeconds\": " << wall << "\n}\n";
        std::ofstream out(options.json);
        out << j.str();
        if (!out) {
            std::fprintf(stderr, "bench_decoder: cannot write %s\n", options.json.c_str());
            return 1;
        }
    }
    return 0;
}
