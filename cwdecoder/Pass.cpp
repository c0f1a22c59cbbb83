#include "Pass.h"

#include "Engine.h"
#include "PassChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>

namespace quenlar::cw {

namespace {

using namespace passchain;

// A reading is a status letter and a value 00 to 99.
constexpr int Statuses = int(StatusLetters.size());
constexpr int Values = 100;
constexpr int States = Statuses * Values;
using Belief = std::array<double, States>;

// From one frame to the next a value moves by up to two counts, any of
// them alike (staying is no likelier than a count's move: a prior that
// favoured it pulled a frame's clearly heard move back to its neighbours');
// now and then it jumps anywhere, and a status letter seldom changes.
constexpr std::array<double, 5> Drift{0.2, 0.2, 0.2, 0.2, 0.2}; // moves of -2 to +2
constexpr double JumpChance = 0.02;
constexpr double StatusChange = 0.01;
// The frame search's scores are sums over ticks that overlap in what they
// hear, so as log-likelihoods they overstate: weighed down by this much.
// Where a pass's frames are heard surer than they are right (Rayleigh
// fading, spin), the others' readings show it, and one of the lighter
// weights is taken, where it tells the frames better by LighterMargin.
constexpr double EvidenceWeight = 0.5;
constexpr std::array<double, 4> LighterWeights{0.35, 0.25, 0.15, 0.1};
constexpr double LighterMargin = 2;
// Frames this many periods apart drift as many steps (up to the cap); frames
// further apart than a pass lasts are of another pass, and tell nothing of
// each other.
constexpr int MostSteps = 30;
constexpr double PassSeconds = 20 * 60;

int stateOf(int status, int value)
{
    return status * Values + value;
}

// One frame's step of drift applied to a belief.
void drift(Belief &b)
{
    Belief moved{};
    double statusTotal[Statuses] = {};
    for (int s = 0; s < Statuses; ++s) {
        for (int v = 0; v < Values; ++v) {
            const double p = b[std::size_t(stateOf(s, v))];
            if (p == 0)
                continue;
            statusTotal[s] += p;
            for (int k = 0; k < int(Drift.size()); ++k) {
                const int to = std::clamp(v + k - 2, 0, Values - 1);
                moved[std::size_t(stateOf(s, to))] += p * Drift[std::size_t(k)];
            }
        }
    }
    double total = 0;
    for (double t : statusTotal)
        total += t;
    Belief out{};
    for (int s = 0; s < Statuses; ++s) {
        for (int v = 0; v < Values; ++v) {
            const std::size_t i = std::size_t(stateOf(s, v));
            // The value: mostly drifted, now and then anywhere of the same status.
            const double value = (1 - JumpChance) * moved[i] + JumpChance * statusTotal[s] / Values;
            // The status: mostly kept, now and then any other, value and all.
            const double others = (total - statusTotal[s]) / (Statuses - 1) / Values;
            out[i] = (1 - StatusChange) * value + StatusChange * others;
        }
    }
    b = out;
}

// What a character says of each value that may stand there, as
// likelihoods. Its evidence says how its marks compare with each value's;
// its confidence besides weighs whether its marks were heard at all (one
// placed on noise is a guess however it compares). So: the evidence where
// the marks were heard, any value alike where not.
template<std::size_t K>
std::array<double, K> likelihood(const FrameCharacter &c, std::string_view alternatives, double weight)
{
    std::array<double, K> l{}, own{};
    for (std::size_t i = 0; i < K; ++i) {
        l[i] = std::exp(weight * double(c.evidence[i]));
        own[i] = std::exp(double(c.evidence[i]));
    }
    normalise(l);
    normalise(own);
    const std::size_t chosen = alternatives.find(c.value);
    const double heard = chosen >= K ? 1.0 : std::clamp(double(c.confidence) / own[chosen], 0.0, 1.0);
    for (double &p : l)
        p = heard * p + (1 - heard) / K;
    return l;
}

// What one frame's group says of each reading, as likelihoods.
Belief likelihood(const FrameGroup &group, double weight)
{
    const auto status = likelihood<Statuses>(group.characters[StatusIndex], StatusLetters, weight);
    const auto tens = likelihood<10>(group.characters[StatusIndex + 1], Digits, weight);
    const auto units = likelihood<10>(group.characters[StatusIndex + 2], Digits, weight);
    Belief l{};
    for (int s = 0; s < Statuses; ++s)
        for (int v = 0; v < Values; ++v)
            l[std::size_t(stateOf(s, v))] =
                status[std::size_t(s)] * tens[std::size_t(v / 10)] * units[std::size_t(v % 10)];
    return l;
}

// A pass is of one spacecraft: each frame's calls weighed with the others,
// the spacecraft seldom changing from one frame to the next (two passes
// decoded together).
constexpr double SpacecraftChange = 0.01;
void change(std::array<double, 2> &b)
{
    b = {(1 - SpacecraftChange) * b[0] + SpacecraftChange * b[1],
        SpacecraftChange * b[0] + (1 - SpacecraftChange) * b[1]};
}

// What each frame's calls say, in the pass's order.
Channel<2> callsOf(const std::vector<Frame> &frames, const std::vector<std::size_t> &order,
    const std::vector<int> &steps, double weight)
{
    Channel<2> calls;
    for (std::size_t i : order) {
        // RS 12, RS 13, as likelihoods against each other.
        const double half = std::clamp(weight * double(frames[i].callEvidence) / 2, -300.0, 300.0);
        calls.seen.push_back({std::exp(-half), std::exp(half)});
    }
    fit(calls, steps, change);
    return calls;
}

void readSpacecraft(
    std::vector<Frame> &read, const std::vector<std::size_t> &order, const std::vector<std::array<double, 2>> &pass)
{
    for (std::size_t k = 0; k < order.size(); ++k) {
        Frame &frame = read[order[k]];
        const int spacecraft = pass[k][1] > pass[k][0] ? 13 : 12;
        if (spacecraft != frame.spacecraft) {
            frame.spacecraft = spacecraft;
            frame.spacecraftFromPass = !frame.spacecraftFromPass;
        }
    }
}

// How many steps of drift lie between each frame and the one before it in
// the pass's `order`, `at` giving each frame's place on its time line: the
// period is the shortest gap between frames that is not one frame heard
// twice (by two stations); frames further apart drift that many steps, one
// frame heard twice none.
std::vector<int> driftSteps(
    const std::vector<Frame> &frames, const std::vector<std::size_t> &order, const std::vector<double> &at)
{
    double period = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const double gap = at[order[k]] - at[order[k - 1]];
        const double length = frames[order[k - 1]].endTime - frames[order[k - 1]].startTime;
        if (gap > 0.5 * length && (period == 0 || gap < period))
            period = gap;
    }
    std::vector<int> steps(order.size(), 1);
    for (std::size_t k = 1; k < order.size(); ++k) {
        const double gap = at[order[k]] - at[order[k - 1]];
        const double length = frames[order[k - 1]].endTime - frames[order[k - 1]].startTime;
        steps[k] = gap > PassSeconds ? OtherPass
            : gap < 0.5 * length     ? 0
            : period > 0             ? std::clamp(int(std::lround(gap / period)), 1, MostSteps)
                                     : 1;
    }
    return steps;
}

// A character takes the pass's most likely value, marked where it differs
// from what its frame heard alone.
template<class Marginal> void take(FrameCharacter &c, std::string_view alternatives, const Marginal &marginal)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < marginal.size(); ++i)
        if (marginal[i] > marginal[best])
            best = i;
    std::size_t next = best == 0 ? 1 : 0;
    for (std::size_t i = 0; i < marginal.size(); ++i)
        if (i != best && marginal[i] > marginal[next])
            next = i;
    const char value = alternatives[best];
    if (c.aloneConfidence < 0)
        c.aloneConfidence = c.confidence;
    if (!c.fromPass && value != c.value) {
        c.fromPass = true;
        c.alone = c.value;
    }
    c.value = value;
    c.runnerUp = alternatives[next];
    c.confidence = float(marginal[best]);
}

// Group g of every frame of the pass, in the pass's order: what each says.
Channel<States, Values> channelOf(const std::vector<Frame> &frames, const std::vector<std::size_t> &order,
    const std::vector<int> &steps, int g, double weight)
{
    Channel<States, Values> c;
    for (std::size_t i : order) {
        const FrameGroup &group = frames[i].groups[std::size_t(g)];
        c.seen.push_back({});
        if (group.present)
            c.seen.back() = likelihood(group, weight);
        else
            c.seen.back().fill(1.0);
    }
    fit(c, steps, drift);
    return c;
}

// A group's characters take the pass's reading of it.
void takeGroup(FrameGroup &group, const Belief &post)
{
    std::array<double, Statuses> status{};
    std::array<double, 10> tens{}, units{};
    for (int s = 0; s < Statuses; ++s)
        for (int v = 0; v < Values; ++v) {
            const double p = post[std::size_t(stateOf(s, v))];
            status[std::size_t(s)] += p;
            tens[std::size_t(v / 10)] += p;
            units[std::size_t(v % 10)] += p;
        }
    take(group.characters[StatusIndex], StatusLetters, status);
    take(group.characters[StatusIndex + 1], Digits, tens);
    take(group.characters[StatusIndex + 2], Digits, units);
}

// The pass's frames as one evidence weight reads them: the calls and every
// group, and how often they read independently as all of them fit it.
struct Reading {
    Channel<2> calls;
    std::vector<Channel<States, Values>> groups;
    Weighing weighing{};
};

Reading readingAt(const std::vector<Frame> &frames, const std::vector<std::size_t> &order,
    const std::vector<int> &steps, double weight)
{
    // The calls and every group are read with one independence, as the
    // pass's frames all together fit it: a test recording's random frames
    // change spacecraft too.
    Reading r;
    r.calls = callsOf(frames, order, steps, weight);
    Weighing fit = r.calls.fit;
    for (int g = 0; g < GroupCount; ++g) {
        r.groups.push_back(channelOf(frames, order, steps, g, weight));
        for (int j = 0; j < Weights; ++j)
            fit[std::size_t(j)] += r.groups.back().fit[std::size_t(j)];
    }
    r.weighing = weighingOf(fit);
    return r;
}

// How well group g's characters, weighed at `weight`, are told by the other
// frames (`told`: the group's reading in each frame as the others say it):
// the log-likelihood of each character's evidence given what they say.
double toldFit(const std::vector<Frame> &frames, const std::vector<std::size_t> &order, int g,
    const std::vector<Belief> &told, double weight)
{
    double fit = 0;
    const auto score = [&fit](const auto &l, const auto &m) {
        double sum = 0;
        for (std::size_t i = 0; i < l.size(); ++i)
            sum += l[i] * m[i];
        fit += std::log(std::max(sum * double(l.size()), 1e-300));
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
        const FrameGroup &group = frames[order[k]].groups[std::size_t(g)];
        if (!group.present)
            continue;
        std::array<double, Statuses> status{};
        std::array<double, 10> tens{}, units{};
        for (int s = 0; s < Statuses; ++s)
            for (int v = 0; v < Values; ++v) {
                const double p = told[k][std::size_t(stateOf(s, v))];
                status[std::size_t(s)] += p;
                tens[std::size_t(v / 10)] += p;
                units[std::size_t(v % 10)] += p;
            }
        score(likelihood<Statuses>(group.characters[StatusIndex], StatusLetters, weight), status);
        score(likelihood<10>(group.characters[StatusIndex + 1], Digits, weight), tens);
        score(likelihood<10>(group.characters[StatusIndex + 2], Digits, weight), units);
    }
    return fit;
}

// The evidence weight the pass's frames bear out: where frames were heard
// surer than the others show them right (a fading that the level does not
// follow), their evidence is weighed down further.
double weightFor(
    const std::vector<Frame> &frames, const std::vector<std::size_t> &order, const std::vector<int> &steps, Reading &r)
{
    double usual = LighterMargin;
    std::array<double, LighterWeights.size()> lighter{};
    for (int g = 0; g < GroupCount; ++g) {
        const std::vector<Belief> others = told(r.groups[std::size_t(g)], steps, r.weighing, drift);
        usual += toldFit(frames, order, g, others, EvidenceWeight);
        for (std::size_t i = 0; i < LighterWeights.size(); ++i)
            lighter[i] += toldFit(frames, order, g, others, LighterWeights[i]);
    }
    double best = usual, weight = EvidenceWeight;
    for (std::size_t i = 0; i < LighterWeights.size(); ++i)
        if (lighter[i] > best) {
            best = lighter[i];
            weight = LighterWeights[i];
        }
    return weight;
}

} // namespace

std::vector<Frame> readPass(const std::vector<Frame> &frames, const std::vector<double> &starts)
{
    std::vector<Frame> read = frames;
    if (frames.empty())
        return read;
    // Each frame's place on the pass's time line: its own start where none is given.
    std::vector<double> at = starts;
    if (at.empty())
        for (const Frame &f : frames)
            at.push_back(f.startTime);
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&at](std::size_t a, std::size_t b) { return at[a] < at[b]; });
    const std::vector<int> steps = driftSteps(frames, order, at);
    Reading r = readingAt(frames, order, steps, EvidenceWeight);
    const double weight = weightFor(frames, order, steps, r);
    if (weight != EvidenceWeight)
        r = readingAt(frames, order, steps, weight);
    const std::vector<std::array<double, 2>> calls = readChannel(r.calls, steps, r.weighing, change);
    readSpacecraft(read, order, calls);
    for (int g = 0; g < GroupCount; ++g) {
        const std::vector<Belief> pass = readChannel(r.groups[std::size_t(g)], steps, r.weighing, drift);
        r.groups[std::size_t(g)] = {};
        for (std::size_t k = 0; k < order.size(); ++k)
            if (frames[order[k]].groups[std::size_t(g)].present)
                takeGroup(read[order[k]].groups[std::size_t(g)], pass[k]);
    }
    return read;
}

namespace {

// The ladder's steps: the search still places frames keyed 7 % off the
// speed held, if less well; the speed they were keyed at is then tried.
constexpr double SlowestWpm = 9, FastestWpm = 44, LadderStep = 1.14;
constexpr int FewGroups = 3 * GroupCount;

int groupsPlaced(const Frame &frame)
{
    return int(std::count_if(frame.groups.begin(), frame.groups.end(), [](const FrameGroup &g) { return g.present; }));
}

int groupsPlaced(const std::vector<Frame> &frames)
{
    int groups = 0;
    for (const Frame &f : frames)
        groups += groupsPlaced(f);
    return groups;
}

// A decode at one speed held over the whole recording hears a frame no
// better than its own keying did, now and then worse: where a frame heard
// places as many groups as its reading at the speed held, and was surer of
// them, it stands.
void keepSurer(std::vector<Frame> &found, const std::vector<Frame> &heard)
{
    for (Frame &f : found)
        for (const Frame &h : heard)
            if (sameSpan(f.startTime, f.endTime, h.startTime, h.endTime) && groupsPlaced(h) >= groupsPlaced(f)
                && h.partial <= f.partial && h.confidence() > f.confidence())
                f = h;
}

} // namespace

double keyedSpeed(const std::vector<Frame> &frames)
{
    std::vector<std::pair<double, int>> speeds;
    for (const Frame &f : frames)
        speeds.emplace_back(f.wpm, groupsPlaced(f));
    std::sort(speeds.begin(), speeds.end());
    int below = 0;
    const int half = groupsPlaced(frames) / 2;
    for (const auto &[wpm, groups] : speeds) {
        below += groups;
        if (below > half)
            return wpm;
    }
    return 0;
}

bool everyFrameWhole(std::vector<Frame> frames, double seconds)
{
    if (frames.empty() || seconds <= 0)
        return false;
    std::sort(frames.begin(), frames.end(), [](const Frame &a, const Frame &b) { return a.startTime < b.startTime; });
    double shortest = seconds;
    for (const Frame &f : frames) {
        if (f.partial || groupsPlaced(f) < GroupCount)
            return false;
        shortest = std::min(shortest, f.endTime - f.startTime);
    }
    // A frame keys its call, sixteen groups and its call again, each about
    // as long as the others (a group's two digits are most of it). A
    // stretch shorter than one of those parts holds no whole group, so a
    // decode again could place none there besides those heard.
    const double longestStretch = shortest / UnitCount;
    double heardTo = 0;
    for (const Frame &f : frames) {
        if (f.startTime - heardTo >= longestStretch)
            return false;
        heardTo = std::max(heardTo, f.endTime);
    }
    return seconds - heardTo < longestStretch;
}

std::vector<Frame> findPassFrames(
    std::vector<Frame> heard, const std::function<std::vector<Frame>(double wpm)> &decodeAt, double seconds)
{
    std::vector<Frame> best = heard;
    int bestGroups = groupsPlaced(best);
    // The keying found every frame whole: a decode again at its speed is
    // kept only where it places more groups, and there are none to place.
    // (Too few frames for a pass still try the ladder's speeds.)
    if (bestGroups >= FewGroups && everyFrameWhole(best, seconds))
        return best;
    const auto tryAt = [&](double wpm) {
        std::vector<Frame> frames = decodeAt(wpm);
        const int groups = groupsPlaced(frames);
        // A frame or two at a speed held is what noise gives at some speed
        // of the ladder now and then; a pass's frames are more.
        if (groups > bestGroups && groups >= FewGroups) {
            best = std::move(frames);
            bestGroups = groups;
        }
    };
    if (bestGroups < FewGroups)
        for (double wpm = SlowestWpm; wpm < FastestWpm * LadderStep; wpm *= LadderStep)
            tryAt(std::min(wpm, FastestWpm));
    // Again while the frames kept give another speed than the one tried.
    double tried = 0;
    for (int i = 0; i < 3; ++i) {
        const double keyed = keyedSpeed(best);
        if (keyed <= 0 || (tried > 0 && std::abs(keyed / tried - 1) < 0.001))
            break;
        tryAt(keyed);
        tried = keyed;
    }
    keepSurer(best, heard);
    return best;
}

} // namespace quenlar::cw
