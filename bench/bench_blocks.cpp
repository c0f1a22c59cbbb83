// Micro-benchmarks of the CW engine's blocks, each on its own input: the
// search's graph, lattice, frame reading, acceptance rule and arbiter, and
// the evidence, mixer, tone follower, keying detector and speed estimate.
// A change to one block shows its cost here before it shows, diluted, in a
// whole decode.
#include "Acceptance.h"
#include "Arbiter.h"
#include "Evidence.h"
#include "FrameReading.h"
#include "KeyingDetector.h"
#include "Lattice.h"
#include "Mixer.h"
#include "Morse.h"
#include "SearchGraph.h"
#include "SpeedEstimate.h"
#include "ToneFollower.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace quenlar::cw;

namespace {

const std::string FrameText = "rs12 iik82 ink00 iad07 imk46 nid46 nnd00 nad00 nmk00 aid29 ank24 aak38 amk32 mik45 "
                              "mnk46 mak00 mmd89 rs12";
constexpr double Unit = 0.05; // seconds, 24 WPM
constexpr double TickSeconds = Unit / TicksPerUnit;

// Whether the frame keyed from `start` seconds is on at `t`, and where it ends.
struct Keying {
    std::vector<bool> units; // one per dot length
    bool at(double t) const
    {
        const long u = long(std::floor(t / Unit));
        return u >= 0 && u < long(units.size()) && units[std::size_t(u)];
    }
};

Keying keying(int silentBefore = 20, int silentAfter = 200)
{
    Keying k;
    k.units.assign(std::size_t(silentBefore), false);
    for (std::size_t i = 0; i < FrameText.size(); ++i) {
        if (FrameText[i] == ' ')
            continue;
        const std::string_view code = morseCode(FrameText[i]);
        for (std::size_t e = 0; e < code.size(); ++e) {
            k.units.insert(k.units.end(), code[e] == '-' ? 3 : 1, true);
            if (e + 1 < code.size())
                k.units.push_back(false);
        }
        if (i + 1 < FrameText.size())
            k.units.insert(k.units.end(), FrameText[i + 1] == ' ' ? 7 : 3, false);
    }
    k.units.insert(k.units.end(), std::size_t(silentAfter), false);
    return k;
}

// The frame as ticks of evidence, with seeded noise.
std::vector<float> evidence()
{
    const Keying k = keying();
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 2);
    std::vector<float> llr;
    for (bool on : k.units)
        for (int t = 0; t < TicksPerUnit; ++t)
            llr.push_back(float((on ? 3 : -3) + noise(random)));
    return llr;
}

// The frame as audio at Rate, a 700 Hz tone in noise at about 0 dB in 3 kHz.
std::vector<float> audio()
{
    const Keying k = keying();
    std::mt19937 random(4);
    std::normal_distribution<double> noise(0, 0.1);
    std::vector<float> samples(std::size_t(double(k.units.size()) * Unit * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / Rate;
        samples[i] = float((k.at(t) ? 0.12 * std::sin(2 * Pi * 700 * t) : 0) + noise(random));
    }
    return samples;
}

void BM_GraphBuild(benchmark::State &state)
{
    for (auto _ : state) {
        search::Graph graph;
        benchmark::DoNotOptimize(graph.states.data());
    }
}
BENCHMARK(BM_GraphBuild)->Unit(benchmark::kMicrosecond);

void BM_LatticePush(benchmark::State &state)
{
    const std::vector<float> llr = evidence();
    for (auto _ : state) {
        search::Lattice lattice;
        double time = 0;
        for (float v : llr) {
            lattice.push(v, time, TickSeconds);
            time += TickSeconds;
        }
        benchmark::DoNotOptimize(lattice.score(lattice.layout().finalState));
    }
    state.SetItemsProcessed(state.iterations() * long(llr.size())); // ticks
}
BENCHMARK(BM_LatticePush)->Unit(benchmark::kMillisecond);

// A lattice that has heard the frame, and the path of the frame in it.
struct Placed {
    search::Lattice lattice;
    std::vector<search::Segment> path;
    int end = 0;
    Placed()
    {
        const std::vector<float> llr = evidence();
        const int finalState = lattice.layout().finalState;
        float best = -1e30f;
        double time = 0;
        for (float v : llr) {
            lattice.push(v, time, TickSeconds);
            time += TickSeconds;
            if (lattice.score(finalState) > best) {
                best = lattice.score(finalState);
                end = int(lattice.boundary());
            }
        }
        lattice.trace(end, finalState, path);
    }
};

void BM_FrameReading(benchmark::State &state)
{
    const Placed placed;
    for (auto _ : state) {
        const search::Reading reading = search::readFrame(placed.lattice, placed.path, false, 0);
        benchmark::DoNotOptimize(reading.figures.fixedFit);
    }
}
BENCHMARK(BM_FrameReading)->Unit(benchmark::kMillisecond);

void BM_Acceptance(benchmark::State &state)
{
    const search::AcceptancePolicy policy;
    search::FrameFigures figures{25, 38, 400, 700, 16, false, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(figures);
        benchmark::DoNotOptimize(search::accept(policy, figures));
    }
}
BENCHMARK(BM_Acceptance);

// The arbiter's own work a tick, on a stream of end scores where a frame
// ends every 2,000 ticks; reading a frame is a stored reading.
void BM_Arbiter(benchmark::State &state)
{
    const search::Graph &graph = search::graph();
    search::Reading reading;
    reading.figures = {38, 38, 1000, 1000, 16, false, false};
    reading.found.fixedFit = reading.found.fixedCount = 38;
    int firstMark = 0;
    while (graph.states[std::size_t(firstMark)].entryUnit != 0)
        ++firstMark;
    search::Arbiter::Sources sources{[&](long long b, int, std::vector<search::Segment> &path) {
                                         path.assign(1, {firstMark, int(b - 1500), int(b)});
                                         return true;
                                     },
        [&](const std::vector<search::Segment> &, bool, int, search::ReadFor) { return reading; },
        [](long long) { return true; }};
    long frames = 0;
    const long ticks = 200000;
    for (auto _ : state) {
        search::Arbiter arbiter(graph, sources, [&frames](const FoundFrame &) { ++frames; });
        for (long b = 1; b <= ticks; ++b)
            arbiter.atBoundary(b, b % 2000 < 20 ? 100.0 + double(b % 2000) : 0.0);
        arbiter.settle();
    }
    benchmark::DoNotOptimize(frames);
    state.SetItemsProcessed(state.iterations() * ticks);
}
BENCHMARK(BM_Arbiter)->Unit(benchmark::kMillisecond);

// The fine stream of the frame's audio, mixed on its tone.
struct Mixed {
    Mixer mixer{0};
    Mixed()
    {
        for (float s : audio())
            mixer.push(s, 700);
    }
};

void BM_Evidence(benchmark::State &state)
{
    const Mixed mixed;
    long ticks = 0;
    for (auto _ : state) {
        Evidence evidence([&ticks](float, double, double) { ++ticks; });
        evidence.advance(mixed.mixer.fine(), Unit, 0.01);
        evidence.finish();
    }
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_Evidence)->Unit(benchmark::kMillisecond);

void BM_Mixer(benchmark::State &state)
{
    const std::vector<float> samples = audio();
    for (auto _ : state) {
        Mixer mixer;
        for (float s : samples)
            mixer.push(s, 700);
        benchmark::DoNotOptimize(mixer.fine().count());
    }
    state.SetItemsProcessed(state.iterations() * long(samples.size()));
}
BENCHMARK(BM_Mixer)->Unit(benchmark::kMillisecond);

// Without a receiver of the waterfall's lines (0), and with one that
// throws them away (1), as a front end that shows none should not give.
void BM_ToneFollower(benchmark::State &state)
{
    const std::vector<float> samples = audio();
    long lines = 0;
    std::function<void(const SpectrumLine &)> receiver;
    if (state.range(0))
        receiver = [&lines](const SpectrumLine &) { ++lines; };
    for (auto _ : state) {
        ToneFollower tone(receiver);
        for (float s : samples)
            tone.push(s);
        benchmark::DoNotOptimize(tone.hz());
    }
    state.SetItemsProcessed(state.iterations() * long(samples.size()));
}
BENCHMARK(BM_ToneFollower)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KeyingDetector(benchmark::State &state)
{
    const Mixed mixed;
    const FineStream &fine = mixed.mixer.fine();
    long characters = 0;
    for (auto _ : state) {
        SpeedEstimate speed;
        KeyingDetector keying(KeyingDetector::speedOf(speed), [&characters](const TextCharacter &) { ++characters; });
        for (long long k = 0; k < fine.count(); ++k)
            keying.step(fine[k], k, 0.01, true);
        keying.finish(fine.count());
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * fine.count()); // fine steps
}
BENCHMARK(BM_KeyingDetector)->Unit(benchmark::kMillisecond);

void BM_SpeedEstimate(benchmark::State &state)
{
    // The frame's marks and gaps as a detector measures them.
    const Keying k = keying(0, 0);
    std::vector<std::pair<double, double>> elements; // mark, gap after it
    for (std::size_t u = 0; u < k.units.size();) {
        std::size_t on = u;
        while (on < k.units.size() && k.units[on])
            ++on;
        std::size_t off = on;
        while (off < k.units.size() && !k.units[off])
            ++off;
        elements.emplace_back(double(on - u) * Unit, double(off - on) * Unit);
        u = off;
    }
    for (auto _ : state) {
        SpeedEstimate speed;
        long long at = 0;
        for (const auto &[mark, gap] : elements) {
            at += (long long)(mark * FineRate);
            speed.markEnded(mark, at);
            at += (long long)(gap * FineRate);
            speed.gapEnded(gap);
            speed.estimate(at);
        }
        benchmark::DoNotOptimize(speed.unit());
    }
    state.SetItemsProcessed(state.iterations() * long(elements.size())); // marks
}
BENCHMARK(BM_SpeedEstimate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
