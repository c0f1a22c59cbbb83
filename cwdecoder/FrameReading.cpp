#include "FrameReading.h"

#include "Morse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace quenlar::cw::search {

namespace {

// Each known letter's margin over other letters counts up to this.
constexpr double MarginCap = 50;

// Where one character position sits: first mark to the end of its gap.
struct Placed {
    long long begin = -1, end = -1;
    char value = 0;
    double markEvidence = 0;
};

struct Placement {
    std::vector<Placed> placed;
    double nominalUnits = 0, ticks = 0; // of the elements before the closing pause
    long long lastMarkEnd = 0;
};

// Ticks spent against the ticks the elements' nominal lengths take at the
// search's speed.
double stretchOf(double nominalUnits, double ticks)
{
    return nominalUnits > 0 ? ticks / (nominalUnits * TicksPerUnit) : 1;
}

Placement place(const Lattice &lattice, const std::vector<Segment> &path)
{
    const Graph &g = lattice.layout();
    Placement out;
    out.placed.resize(g.positions.size());
    out.lastMarkEnd = path.front().begin;
    for (const Segment &seg : path) {
        const State &s = g.states[std::size_t(seg.state)];
        Placed &p = out.placed[std::size_t(characterIndex(s.unit, s.position))];
        if (s.mark && p.begin < 0)
            p.begin = seg.begin;
        if (s.leaf)
            p.value = s.leaf;
        if (s.mark) {
            out.lastMarkEnd = seg.end;
            p.markEvidence += lattice.sumAt(seg.end) - lattice.sumAt(seg.begin);
        }
        if (!s.mark && s.cls != IntraGap)
            p.end = seg.end;
        if (s.cls != EndGap) {
            out.nominalUnits += Shapes[s.cls].units;
            out.ticks += seg.end - seg.begin;
        }
    }
    return out;
}

// A known letter: whether it fits better than any other letter, and by
// what margin.
void readKnown(const Lattice &lattice, const Position &pos, const Placed &p, Reading &reading, ReadFor purpose)
{
    FrameFigures &figures = reading.figures;
    ++figures.fixedCount;
    const double own = align(lattice, pos.alternatives[0], pos.trailing, p.begin, p.end);
    bool fits = true;
    double bestOther = Dead;
    for (char other : morseAlphabet()) {
        if (other != pos.alternatives[0]) {
            const double o = align(lattice, other, pos.trailing, p.begin, p.end);
            bestOther = std::max(bestOther, o);
            if (o > own)
                fits = false;
            // Comparing placements counts the letters that fit, not by how much.
            if (!fits && purpose == ReadFor::Comparing)
                break;
        }
    }
    figures.margin += std::clamp(own - bestOther, -MarginCap, MarginCap);
    figures.marginSize += std::min(std::abs(own - bestOther), MarginCap);
    figures.fixedFit += fits;
    if (pos.unit > 0 && pos.unit < Units - 1) {
        FrameGroup &group = reading.found.frame.groups[std::size_t(pos.unit - 1)];
        FrameCharacter &fc = group.characters[std::size_t(pos.index)];
        fc.value = pos.alternatives[0];
        fc.confidence = 1; // the layout fixes it
        group.time = pos.index == 0 ? lattice.timeAt(p.begin) : group.time;
    }
}

// The chosen letter or digit against the others it could be; the calls'
// endings go to the spacecraft's two scores.
void readChosen(
    const Lattice &lattice, const Position &pos, const Placed &p, Frame &frame, double &score12, double &score13)
{
    std::vector<std::pair<double, char>> scores;
    for (char a : pos.alternatives)
        scores.emplace_back(align(lattice, a, pos.trailing, p.begin, p.end), a);
    double chosen = Dead;
    for (const auto &[sc, a] : scores)
        if (a == p.value)
            chosen = sc;
    double total = 0;
    char runnerUp = '?';
    double runnerScore = Dead;
    for (const auto &[sc, a] : scores) {
        total += std::exp(std::max(-50.0, sc - chosen));
        if (a != p.value && sc > runnerScore) {
            runnerScore = sc;
            runnerUp = a;
        }
    }
    if (pos.unit == 0 || pos.unit == Units - 1) {
        for (const auto &[sc, a] : scores)
            (a == '2' ? score12 : score13) += sc;
        return;
    }
    FrameCharacter &fc = frame.groups[std::size_t(pos.unit - 1)].characters[std::size_t(pos.index)];
    fc.value = p.value;
    fc.runnerUp = runnerUp;
    double top = Dead;
    for (const auto &[sc, a] : scores)
        top = std::max(top, sc);
    for (std::size_t k = 0; k < scores.size() && k < fc.evidence.size(); ++k)
        fc.evidence[k] = float(std::max(-100.0, scores[k].first - top));
    // Sure of it only where its marks were heard: a character
    // placed on noise is a guess however it compares.
    const double heard = p.markEvidence;
    fc.confidence = float(1.0 / total / (1.0 + std::exp(-heard / 4)));
}

// Which groups were heard, and how many.
int markPresent(Frame &frame, const std::vector<Placed> &placed, int firstUnit)
{
    for (int g = 0; g < GroupCount; ++g) {
        // A group is there when its last digit and its gap were placed.
        const std::size_t lastOfGroup = std::size_t(characterIndex(g + 1, GroupLength - 1));
        frame.groups[std::size_t(g)].present = placed[lastOfGroup].begin >= 0 && placed[lastOfGroup].end >= 0;
    }
    // Input that starts inside a frame most likely starts inside a
    // group too: the group the path entered at is not taken as heard.
    if (firstUnit > 0 && firstUnit < Units - 1)
        frame.groups[std::size_t(firstUnit - 1)].present = false;
    int present = 0;
    for (const FrameGroup &g : frame.groups)
        present += g.present;
    return present;
}

} // namespace

Reading readFrame(const Lattice &lattice, const std::vector<Segment> &path, bool atEnd, double score, ReadFor purpose)
{
    const Graph &g = lattice.layout();
    const Placement placement = place(lattice, path);
    Reading reading;
    Frame &frame = reading.found.frame;
    double score12 = 0, score13 = 0;
    const State &first = g.states[std::size_t(path.front().state)];
    const bool whole = first.unit == 0 && path.back().state == g.finalState;
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        const Position &pos = g.positions[i];
        const Placed &p = placement.placed[i];
        if (p.begin < 0 || p.end < 0 || !p.value)
            continue;
        if (pos.known)
            readKnown(lattice, pos, p, reading, purpose);
        else if (purpose == ReadFor::Reporting)
            readChosen(lattice, pos, p, frame, score12, score13);
    }
    reading.figures.present = markPresent(frame, placement.placed, first.unit);
    frame.spacecraft = score13 > score12 ? 13 : 12;
    frame.callEvidence = float(std::clamp(score13 - score12, -100.0, 100.0));
    frame.startTime = lattice.timeAt(path.front().begin);
    frame.endTime = lattice.timeAt(placement.lastMarkEnd);
    frame.partial = !whole || atEnd;
    FoundFrame &found = reading.found;
    found.score = score;
    const double ticks = placement.ticks;
    const double meanTick =
        ticks > 0 ? (frame.endTime - frame.startTime) / double(placement.lastMarkEnd - path.front().begin) : 0;
    found.unitSeconds = placement.nominalUnits > 0 ? ticks / placement.nominalUnits * meanTick : 0;
    frame.wpm = found.unitSeconds > 0 ? wpmFromUnit(found.unitSeconds) : 0;
    found.fixedFit = reading.figures.fixedFit;
    found.fixedCount = reading.figures.fixedCount;
    reading.figures.partial = frame.partial;
    reading.figures.stretch = stretchOf(placement.nominalUnits, placement.ticks);
    reading.figures.enteredMidFrame = first.unit > 0;
    return reading;
}

double pathStretch(const Graph &graph, const std::vector<Segment> &path)
{
    double nominal = 0, ticks = 0;
    for (const Segment &seg : path)
        if (const Class cls = graph.states[std::size_t(seg.state)].cls; cls != EndGap) {
            nominal += Shapes[cls].units;
            ticks += seg.end - seg.begin;
        }
    return stretchOf(nominal, ticks);
}

double align(const Lattice &lattice, char c, Class trailing, long long a, long long z)
{
    const std::string_view code = morseCode(c);
    if (code.empty() || z <= a)
        return Dead;
    std::array<Class, 16> classes{}; // the longest code has six elements
    std::size_t count = 0;
    for (std::size_t i = 0; i < code.size() && count + 3 <= classes.size(); ++i) {
        if (i)
            classes[count++] = IntraGap;
        classes[count++] = code[i] == '.' ? Dot : Dash;
    }
    classes[count++] = trailing;
    // It runs for every letter at every known place of every frame weighed:
    // its rows are kept from call to call, one set a thread.
    thread_local std::vector<double> f, g, sums;
    const std::size_t span = std::size_t(z - a);
    f.assign(span + 1, Dead);
    g.resize(span + 1);
    sums.resize(span + 1);
    for (std::size_t y = 0; y <= span; ++y)
        sums[y] = lattice.sumAt(a + (long long)y);
    f[0] = 0;
    const auto &table = priors();
    for (std::size_t k = 0; k < count; ++k) {
        const Class cls = classes[k];
        std::fill(g.begin(), g.end(), Dead);
        const Prior &p = table[cls];
        const bool mark = cls == Dot || cls == Dash;
        for (std::size_t y = 0; y <= span; ++y) {
            if (f[y] < Dead / 2)
                continue;
            const std::size_t longest = std::min(std::size_t(p.high), span - y);
            for (std::size_t dlen = std::size_t(p.low); dlen <= longest; ++dlen) {
                const std::size_t to = y + dlen;
                const double v = f[y] + p.logp[dlen] + (mark ? sums[to] - sums[y] : 0);
                g[to] = std::max(g[to], v);
            }
        }
        f.swap(g);
    }
    return f[span];
}

} // namespace quenlar::cw::search
