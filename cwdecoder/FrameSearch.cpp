#include "FrameSearch.h"

#include "Morse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace quenlar::cw {

namespace {

constexpr int HistoryLength = 64; // longer than any element, in ticks
constexpr int RingBits = 13;      // ticks kept for tracing a frame back: longer than the slowest frame
constexpr int Ring = 1 << RingBits;
constexpr int RingMask = Ring - 1;
constexpr std::size_t LengthBlockRows = 256;
constexpr double Dead = -1e30;
constexpr float DeadF = -1e30f;
constexpr int RebaseTicks = 1024; // keeps the float history near zero
constexpr double Floor = -60;     // paths this far below silence are dropped
constexpr float FloorF = float(Floor);
constexpr double MidFramePenalty = 15;
constexpr long long MidFrameTicks = 12 * TicksPerUnit;
constexpr double MinScore = 40;
// A frame's known letters by their margins over other letters: each
// margin counts up to MarginCap; those that fit must outweigh those that
// do not by MarginShare of the whole, and the sum be at least MinMargin.
constexpr double MarginCap = 50;
constexpr double MarginShare = 0.5;
constexpr double MinMargin = 30;
// How much a path that lost must gain before it is weighed again.
constexpr double RegainShare = 0.1;
// A path ending some groups later may still beat a frame that ends now.
constexpr int DecisionDelay = 180 * TicksPerUnit;
// Between looks at paths that start inside a frame already reported: well
// within the pause after a frame, so the next frame's end is not missed.
constexpr int StaleTicks = 8 * TicksPerUnit;
constexpr int GroupTicks = 90 * TicksPerUnit;    // the longest group, slow
constexpr int ShowAfterTicks = 8 * TicksPerUnit; // a provisional frame waits for this much quiet
constexpr std::uint8_t FromEntry = 255;

enum Class : std::uint8_t { Dot, Dash, IntraGap, CharGap, WordGap, EndGap, ClassCount };

struct Shape {
    double units; // nominal length
    double low, high;
    double sigma; // spread of log(length / nominal); 0 for a flat prior
};
// Each element may stretch or shrink on its own, but always around its
// nominal length at the frame's speed.
constexpr Shape Shapes[ClassCount] = {
    {1, 0.55, 1.7, 0.18}, // dot
    {3, 0.6, 1.5, 0.15},  // dash
    {1, 0.55, 1.8, 0.2},  // gap inside a character
    {3, 0.6, 1.6, 0.18},  // gap between characters
    {7, 0.55, 1.8, 0.25}, // gap between groups
    {2, 0.5, 6, 0},       // the pause after a frame
};

struct Prior {
    int low = 1, high = 1;
    std::array<double, HistoryLength> logp{};
    // logp[high - j] at j, to meet the history window oldest first.
    std::array<float, HistoryLength> reversed{};
};

std::array<Prior, ClassCount> makePriors()
{
    std::array<Prior, ClassCount> priors;
    for (int c = 0; c < ClassCount; ++c) {
        const Shape &s = Shapes[c];
        const double nominal = s.units * TicksPerUnit;
        Prior &p = priors[c];
        p.low = std::max(1, int(std::ceil(nominal * s.low)));
        p.high = std::min(HistoryLength - 1, int(std::floor(nominal * s.high)));
        for (int d = 0; d < HistoryLength; ++d) {
            if (d < p.low || d > p.high) {
                p.logp[d] = Dead;
                continue;
            }
            const double r = std::log(d / nominal);
            p.logp[d] = s.sigma > 0 ? -r * r / (2 * s.sigma * s.sigma) : 0;
        }
        for (int j = 0; j <= p.high - p.low; ++j)
            p.reversed[std::size_t(j)] = float(p.logp[std::size_t(p.high - j)]);
    }
    return priors;
}

const std::array<Prior, ClassCount> &priors()
{
    static const auto table = makePriors();
    return table;
}

// The best length for each of `count` states of one class: over the
// history rows of the boundaries the lengths reach back to, oldest first,
// the score of each length; the first best is the longest. Branch-free, so
// that it runs in vectors, and built twice: for processors with AVX2 and for
// any x86-64 (or other) one.
struct Weighing {
    const float *history; // row 0 of the ring of rows
    std::size_t stride;   // floats from one row to the next
    long long oldest;     // the boundary of the first row to weigh
    int lengths;          // rows to weigh
    const float *logp;    // the prior of each, oldest first
    std::size_t from, count;
    float *top;
    std::int32_t *at;
};

inline __attribute__((always_inline)) void weighBody(const Weighing &w)
{
    float *top = w.top;
    std::int32_t *at = w.at;
    std::fill(top, top + w.count, DeadF);
    for (int j = 0; j < w.lengths; ++j) {
        const float *h = w.history + std::size_t((w.oldest + j) & (HistoryLength - 1)) * w.stride + w.from;
        const float r = w.logp[j];
        for (std::size_t k = 0; k < w.count; ++k) {
            const float v = h[k] + r;
            const bool better = v > top[k];
            top[k] = better ? v : top[k];
            at[k] = better ? j : at[k];
        }
    }
}

void weighPlain(const Weighing &w)
{
    weighBody(w);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void weighAvx2(const Weighing &w)
{
    weighBody(w);
}
#endif

using WeighFunction = void (*)(const Weighing &);

WeighFunction weighFunction()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2"))
        return weighAvx2;
#endif
    return weighPlain;
}

struct State {
    Class cls;
    bool mark;
    int pred = -1;          // the one predecessor, or -1
    std::vector<int> preds; // where several paths meet
    int choice = -1;        // slot in the choice ring, for meeting or entry states
    int entryUnit = -1;     // a frame may start here: 0 always, others mid-frame
    int unit = 0, position = 0;
    char leaf = 0; // the character this mark completes
};

// One character position of the layout: what may be keyed there.
struct Position {
    int unit;
    int index;
    std::string alternatives;
    bool known;
    Class trailing;
    int gapState = -1;
};

constexpr int Units = UnitCount; // call, sixteen groups, call

struct Segment {
    int state;
    int begin, end; // tick boundaries
};

// The layout compiled into the search's states: the same for every
// search, so it is built once and shared.
struct Graph {
    std::vector<State> states;
    std::vector<Position> positions;
    int finalState = -1;
    int choiceCount = 0;
    std::array<std::size_t, ClassCount + 1> classBegin{};
    // The states' hot fields, one array each.
    std::vector<int> predOf; // a state without one reads the Dead past the last state
    std::vector<int> choiceStates;

    Graph()
    {
        build();
        const std::size_t n = states.size();
        for (std::size_t i = 0; i < n; ++i) {
            predOf.push_back(states[i].pred >= 0 ? states[i].pred : int(n));
            if (states[i].choice >= 0)
                choiceStates.push_back(int(i));
        }
    }

    int addState(Class cls, int pred, int unit, int position)
    {
        State s;
        s.cls = cls;
        s.mark = cls == Dot || cls == Dash;
        s.pred = pred;
        s.unit = unit;
        s.position = position;
        states.push_back(s);
        return int(states.size()) - 1;
    }

    // The marks of every alternative as a tree sharing prefixes, each leaf
    // meeting in the one gap after the character.
    void addTree(const std::string &prefix, int pred, Position &p, int gap, int entryUnit)
    {
        for (char element : {'.', '-'}) {
            const std::string code = prefix + element;
            bool leaf = false, inner = false;
            for (char a : p.alternatives) {
                const std::string_view c = morseCode(a);
                if (c == code)
                    leaf = true;
                else if (c.substr(0, code.size()) == code)
                    inner = true;
            }
            if (!leaf && !inner)
                continue;
            const int mark = addState(element == '.' ? Dot : Dash, pred, p.unit, p.index);
            if (prefix.empty())
                states[mark].entryUnit = entryUnit;
            if (leaf) {
                states[mark].leaf = morseCharacter(code);
                states[gap].preds.push_back(mark);
            }
            if (inner) {
                const int intra = addState(IntraGap, mark, p.unit, p.index);
                addTree(code, intra, p, gap, -1);
            }
        }
    }

    void build()
    {
        const auto unitPositions = [](int unit) {
            std::vector<std::pair<std::string, bool>> list;
            if (isCallUnit(unit)) {
                for (char c : CallStart)
                    list.push_back({std::string(1, c), true});
                list.push_back({std::string(CallEndings), false});
            } else {
                const std::string_view letters = ChannelLetters[std::size_t(unit - 1)];
                list = {{std::string(1, letters[0]), true}, {std::string(1, letters[1]), true},
                    {std::string(StatusLetters), false}, {std::string(Digits), false}, {std::string(Digits), false}};
            }
            return list;
        };
        int previousGap = -1;
        for (int unit = 0; unit < Units; ++unit) {
            const auto list = unitPositions(unit);
            for (std::size_t i = 0; i < list.size(); ++i) {
                Position p{unit, int(i), list[i].first, list[i].second, CharGap};
                if (i + 1 == list.size())
                    p.trailing = unit == Units - 1 ? EndGap : WordGap;
                const int gap = addState(p.trailing, -1, unit, int(i));
                const int entryUnit = i == 0 && unit < Units - 1 ? unit : -1;
                addTree("", previousGap, p, gap, entryUnit);
                p.gapState = gap;
                positions.push_back(p);
                previousGap = gap;
            }
        }
        finalState = previousGap;
        for (State &s : states) {
            if (s.preds.size() == 1) {
                s.pred = s.preds.front();
                s.preds.clear();
            }
            if (!s.preds.empty() || s.entryUnit >= 0)
                s.choice = choiceCount++;
        }
        groupByClass();
    }

    // Renumbers the states so that each class's are side by side.
    void groupByClass()
    {
        const std::size_t n = states.size();
        std::vector<int> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(),
            [this](int a, int b) { return states[std::size_t(a)].cls < states[std::size_t(b)].cls; });
        std::vector<int> renumbered(n);
        for (std::size_t k = 0; k < n; ++k)
            renumbered[std::size_t(order[k])] = int(k);
        std::vector<State> sorted;
        sorted.reserve(n);
        for (int i : order)
            sorted.push_back(std::move(states[std::size_t(i)]));
        for (State &st : sorted) {
            if (st.pred >= 0)
                st.pred = renumbered[std::size_t(st.pred)];
            for (int &p : st.preds)
                p = renumbered[std::size_t(p)];
        }
        for (Position &p : positions)
            p.gapState = renumbered[std::size_t(p.gapState)];
        finalState = renumbered[std::size_t(finalState)];
        states = std::move(sorted);
        std::size_t at = 0;
        for (int c = 0; c < ClassCount; ++c) {
            classBegin[std::size_t(c)] = at;
            while (at < n && states[at].cls == c)
                ++at;
        }
        classBegin[ClassCount] = n;
    }
};

const Graph &graph()
{
    static const Graph g;
    return g;
}

} // namespace

struct FrameSearch::Impl {
    std::function<void(const FoundFrame &)> found;
    const Graph &layout = graph();
    const std::vector<State> &states = layout.states;
    const std::vector<Position> &positions = layout.positions;
    const int finalState = layout.finalState;
    const int choiceCount = layout.choiceCount;
    const std::array<std::size_t, ClassCount + 1> &classBegin = layout.classBegin;
    const std::vector<int> &predOf = layout.predOf;
    const std::vector<int> &choiceStates = layout.choiceStates;

    // At each of the last HistoryLength boundaries, a row over the states:
    // the best way into each (minus the evidence sum there, for marks).
    // States are grouped by class, so that the search weighs one class's
    // lengths along contiguous rows. A row is written at its boundary before
    // anything reads it, and rows before the first boundary are never read,
    // so the ring is not filled: a short input never touches most of it.
    std::unique_ptr<float[]> history;
    std::vector<float> now;
    double base = 0; // the evidence sum the marks' history is measured from
    WeighFunction weigh = weighFunction();
    std::vector<float> best; // per state, while a boundary is worked out
    std::vector<std::int32_t> bestAt;
    // Rings over boundaries: the length chosen for each state's segment
    // ending there and the path chosen into meeting states, one row of
    // bytes per boundary; the evidence sum, and the time.
    // The rows come in blocks, made as the input reaches them, so that a
    // short input never pays for the whole ring.
    std::array<std::unique_ptr<std::uint8_t[]>, Ring / LengthBlockRows> rowBlocks;
    const std::size_t rowBytes = states.size() + std::size_t(choiceCount);
    // Written at each boundary before anything reads them there, so not
    // filled: only the first boundary's are set from the start.
    std::unique_ptr<double[]> sums{new double[Ring]};
    std::unique_ptr<double[]> times{new double[Ring]};
    std::unique_ptr<double[]> tickSeconds{new double[Ring]};

    long long boundary = 0; // boundaries seen; the evidence sum at 0 is 0
    double sum = 0;
    bool midFrame = false;
    bool weakFrames = true;

    double candidateScore = Dead;
    long long candidateAt = -1;
    long long candidateDecideAt = -1;
    long long candidateStart = -1;
    int candidateSkipped = 0;
    // Frames that lost, by start and first group, with the score they had.
    struct PassedOver {
        long long start;
        int skipped;
        double score;
    };
    std::vector<PassedOver> passedOver;
    long long lastFrameEnd = -1;
    long long staleUntil = -1; // no new candidate before this boundary
    // The frame waiting as shown before it is decided.
    FrameSearch::Provisional provisional;
    long long shownId = 0;  // 0: none shown
    long long shownAt = -1; // the candidate's end when last looked at

    explicit Impl(std::function<void(const FoundFrame &)> f)
        : found(std::move(f))
    {
        const std::size_t n = states.size();
        history.reset(new float[std::size_t(HistoryLength) * n]);
        now.assign(n + 1, DeadF);
        best.assign(n, DeadF);
        bestAt.assign(n, 0);
        sums[0] = times[0] = tickSeconds[0] = 0;
        enter(0);
    }

    // The row of lengths and choices at a place in the ring, its block made
    // when first needed.
    std::uint8_t *rowAt(std::size_t ring)
    {
        std::unique_ptr<std::uint8_t[]> &block = rowBlocks[ring / LengthBlockRows];
        if (!block)
            block.reset(new std::uint8_t[LengthBlockRows * rowBytes]);
        return &block[(ring % LengthBlockRows) * rowBytes];
    }
    const std::uint8_t *rowIfAny(std::size_t ring) const
    {
        const std::uint8_t *block = rowBlocks[ring / LengthBlockRows].get();
        return block ? &block[(ring % LengthBlockRows) * rowBytes] : nullptr;
    }

    // Works out the best way into every state at the current boundary.
    void enter(long long b)
    {
        const int slot = int(b & (HistoryLength - 1));
        std::uint8_t *choiceRow = rowAt(std::size_t(b & RingMask)) + states.size();
        const double floor = Floor;
        // Only input that starts inside a frame may enter it at a later group.
        const double midEntry = midFrame && boundary < MidFrameTicks ? -MidFramePenalty : Dead;
        const std::size_t n = states.size();
        float *row = &history[std::size_t(slot) * n];
        // Most states have one way in; dots and dashes, the first two
        // classes, are kept less the evidence sum. Plain loops, so that they
        // run in vectors.
        const float *in = now.data();
        const int *pred = predOf.data();
        const double offset = sum - base;
        const std::size_t marks = classBegin[Dash + 1];
        for (std::size_t i = 0; i < marks; ++i) {
            const float value = in[pred[i]];
            row[i] = value < FloorF ? DeadF : float(double(value) - offset);
        }
        for (std::size_t i = marks; i < n; ++i) {
            const float value = in[pred[i]];
            row[i] = value < FloorF ? DeadF : value;
        }
        // Where paths meet or a frame may start: the best way in, and which
        // it was.
        for (const int i : choiceStates) {
            const State &s = states[std::size_t(i)];
            double value = s.pred >= 0 ? double(now[std::size_t(s.pred)]) : Dead;
            std::uint8_t pick = 0;
            for (std::size_t k = 0; k < s.preds.size(); ++k) {
                if (now[std::size_t(s.preds[k])] > value) {
                    value = double(now[std::size_t(s.preds[k])]);
                    pick = std::uint8_t(k);
                }
            }
            const double entry = s.entryUnit == 0 ? 0.0 : s.entryUnit > 0 ? midEntry : Dead;
            if (entry > value) {
                value = entry;
                pick = FromEntry;
            }
            choiceRow[s.choice] = pick;
            row[i] = value < floor ? DeadF : float(s.mark ? value - offset : value);
        }
    }

    void push(double llr, double time, double seconds)
    {
        const std::size_t startRing = std::size_t(boundary & RingMask);
        times[startRing] = time;
        tickSeconds[startRing] = seconds;
        sums[startRing] = sum;
        sum += llr;
        ++boundary;
        const long long b = boundary;
        const std::size_t ring = std::size_t(b & RingMask);
        sums[ring] = sum;
        times[ring] = time + seconds;
        tickSeconds[ring] = seconds;

        const std::size_t n = states.size();
        if (b % RebaseTicks == 0) {
            const float delta = float(sum - base);
            base = sum;
            // Dots and dashes, the marks, are the first two classes.
            for (std::size_t slot = 0; slot < std::size_t(HistoryLength); ++slot)
                for (std::size_t i = classBegin[Dot]; i < classBegin[Dash + 1]; ++i)
                    history[slot * n + i] += delta;
        }
        const float local = float(sum - base);
        const auto &table = priors();
        std::uint8_t *lengthRow = rowAt(ring);
        for (int c = 0; c < ClassCount; ++c) {
            const std::size_t from = classBegin[std::size_t(c)], count = classBegin[std::size_t(c) + 1] - from;
            const Prior &p = table[std::size_t(c)];
            float *top = &best[from];
            std::int32_t *at = &bestAt[from];
            // The boundaries b - high ... b - low, none before the first.
            const long long skip = std::max(0LL, p.high - b);
            const int lengths = int(std::max(0LL, p.high - p.low + 1 - skip));
            weigh({history.get(), n, b - p.high + skip, lengths, p.reversed.data() + skip, from, count, top, at});
            if (skip)
                for (std::size_t k = 0; k < count; ++k)
                    at[k] += std::int32_t(skip);
            const float add = c == Dot || c == Dash ? local : 0.0f;
            for (std::size_t k = 0; k < count; ++k)
                now[from + k] = top[k] < DeadF / 2 ? DeadF : top[k] + add;
            const std::int32_t high = p.high; // a local, or the store to at[] may change it
            for (std::size_t k = 0; k < count; ++k)
                at[k] = top[k] < DeadF / 2 ? 0 : high - at[k];
            for (std::size_t k = 0; k < count; ++k)
                lengthRow[from + k] = std::uint8_t(at[k]);
        }
        enter(b);

        // A frame ends where its closing pause scores best. A frame that
        // began at a later group (the input started inside it, or its start
        // was too weak) waits until a whole frame ending later could have
        // beaten it.
        const double f = now[finalState];
        if (f > MinScore && f > candidateScore && candidateAt >= 0 && b - candidateAt <= 3 * TicksPerUnit) {
            // The same frame's end a little later scores better.
            candidateScore = f;
            candidateAt = b;
        } else if (f > MinScore && f > candidateScore && b >= staleUntil) {
            newCandidate(b, f);
        }
        if (candidateAt >= 0 && b >= candidateDecideAt) {
            decide(candidateAt, finalState, false);
            candidateScore = Dead;
            candidateAt = -1;
            passedOver.clear();
        }
        // The frame waiting is shown once nothing was keyed for longer than
        // a word gap after its end: a path that squeezed the closing call
        // into keying that went on ends early, and is not shown.
        if (provisional.show && candidateAt >= 0 && candidateAt != shownAt && b - candidateAt >= ShowAfterTicks
            && quietSince(candidateAt))
            show();
    }

    // No dot's worth of ticks from boundary `from` on reads as tone.
    bool quietSince(long long from) const
    {
        for (long long x = from; x + TicksPerUnit <= boundary; ++x)
            if (sumAt(x + TicksPerUnit) - sumAt(x) > 0)
                return false;
        return true;
    }

    void show()
    {
        shownAt = candidateAt;
        FoundFrame result;
        if (evaluate(candidateAt, finalState, false, result, Acceptance::Margin) && !result.frame.partial) {
            if (shownId == 0)
                shownId = provisional.newId();
            result.frame.provisionalId = shownId;
            provisional.show(result);
        } else if (shownId != 0) {
            provisional.withdraw(shownId);
            shownId = 0;
        }
    }

    // A path reaches the end of a frame and scores better than the frame
    // waiting: the same frame ending better replaces it; a frame placed
    // elsewhere either follows it (which settles the one waiting) or
    // overlaps it, and then the one whose known letters fit better stays.
    void newCandidate(long long b, double f)
    {
        std::vector<Segment> path;
        if (!trace(b, finalState, path) || path.empty())
            return;
        const long long start = path.front().begin;
        const int skipped = states[path.front().state].unit;
        // A path that starts inside a frame reported already is no frame of
        // its own; were it to wait as a candidate, its score, which holds
        // that frame's marks, would keep the next frame from taking its place.
        // Such paths go on reaching the end for a while; tracing each at
        // every boundary would cost more than the search, so they are
        // looked at again only a few dots later.
        if (insideReported(start)) {
            staleUntil = b + StaleTicks;
            return;
        }
        const auto same = [&](long long otherStart, int otherSkipped) {
            return std::abs(start - otherStart) <= 2 * TicksPerUnit && skipped == otherSkipped;
        };
        // A frame that lost is not weighed again at every boundary; but the
        // same start may still end better once more of the frame is heard
        // (a path that squeezed the closing call into keying that went on
        // scores far less than the whole frame does at its true end).
        for (auto it = passedOver.begin(); it != passedOver.end(); ++it) {
            if (!same(it->start, it->skipped))
                continue;
            if (f < it->score + RegainShare * std::abs(it->score))
                return;
            passedOver.erase(it);
            break;
        }
        if (candidateAt >= 0 && !same(candidateStart, candidateSkipped)) {
            if (start >= candidateAt - 2 * TicksPerUnit) {
                // The frame waiting is followed by this one: it is decided
                // now, and what was shown of it confirmed or taken back.
                decide(candidateAt, finalState, false);
                passedOver.clear();
            } else {
                FoundFrame waiting, coming;
                const double q0 = evaluate(candidateAt, finalState, false, waiting) ? quality(waiting) : -1;
                const double q1 = evaluate(b, finalState, false, coming) ? quality(coming) : -1;
                // A waiting path that is no frame holds nothing back: the
                // coming one waits in its place, and its own later, better
                // ends replace it as the same frame's.
                const bool better = q0 < 0 || q1 > q0 + 0.02 || (q1 >= 0 && std::abs(q1 - q0) <= 0.02);
                if (!better) {
                    passedOver.push_back({start, skipped, f});
                    return;
                }
                passedOver.push_back({candidateStart, candidateSkipped, candidateScore});
            }
        }
        candidateScore = f;
        candidateAt = b;
        candidateStart = start;
        candidateSkipped = skipped;
        candidateDecideAt = b + DecisionDelay + skipped * GroupTicks;
    }

    bool trace(long long b, int state, std::vector<Segment> &path) const
    {
        path.clear();
        const long long oldest = boundary - Ring + HistoryLength;
        int s = state;
        while (true) {
            if (b < oldest || b < 0)
                return false;
            const std::size_t ring = std::size_t(b & RingMask);
            const std::uint8_t *row = rowIfAny(ring);
            const int length = row ? row[std::size_t(s)] : 0;
            if (length == 0)
                return false;
            const long long a = b - length;
            path.push_back({s, int(a), int(b)});
            const State &st = states[s];
            int previous = st.pred;
            if (st.choice >= 0) {
                const std::uint8_t *from = rowIfAny(std::size_t(a & RingMask));
                if (!from)
                    return false;
                const std::uint8_t pick = from[states.size() + std::size_t(st.choice)];
                if (pick == FromEntry)
                    break;
                if (!st.preds.empty())
                    previous = st.preds[pick];
            }
            if (previous < 0)
                return false;
            s = previous;
            b = a;
        }
        std::reverse(path.begin(), path.end());
        return true;
    }

    // Whether a path starting at boundary `start` begins inside the last
    // frame reported, so that it can only be a shifted copy of it.
    bool insideReported(long long start) const { return lastFrameEnd >= 0 && start < lastFrameEnd - 2 * TicksPerUnit; }

    double sumAt(long long b) const { return sums[std::size_t(b & RingMask)]; }
    double timeAt(long long b) const { return times[std::size_t(b & RingMask)]; }

    // The best score of keying `c` from boundary a to boundary z, its
    // trailing gap included.
    double align(char c, Class trailing, long long a, long long z) const
    {
        const std::string_view code = morseCode(c);
        if (code.empty() || z <= a)
            return Dead;
        std::vector<Class> classes;
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i)
                classes.push_back(IntraGap);
            classes.push_back(code[i] == '.' ? Dot : Dash);
        }
        classes.push_back(trailing);
        const int span = int(z - a);
        std::vector<double> f(span + 1, Dead), g(span + 1);
        f[0] = 0;
        const auto &table = priors();
        for (Class cls : classes) {
            std::fill(g.begin(), g.end(), Dead);
            const Prior &p = table[cls];
            const bool mark = cls == Dot || cls == Dash;
            for (int y = 0; y <= span; ++y) {
                if (f[y] < Dead / 2)
                    continue;
                for (int dlen = p.low; dlen <= p.high && y + dlen <= span; ++dlen) {
                    const double v = f[y] + p.logp[dlen] + (mark ? sumAt(a + y + dlen) - sumAt(a + y) : 0);
                    g[y + dlen] = std::max(g[y + dlen], v);
                }
            }
            f.swap(g);
        }
        return f[span];
    }

    void decide(long long b, int state, bool atEnd)
    {
        FoundFrame result;
        const long long id = std::exchange(shownId, 0);
        shownAt = -1;
        if (evaluate(b, state, atEnd, result, Acceptance::Margin)) {
            lastFrameEnd = b;
            result.frame.provisionalId = id;
            found(result);
        } else if (id != 0) {
            provisional.withdraw(id);
        }
    }

    // How a frame's known letters must fit: by count alone, to compare two
    // placements of a frame, or also by their margin, to report one.
    enum class Acceptance { Count, Margin };

    // The frame that the best path into `state` at boundary b reads, and
    // whether it is one: its known letters must fit.
    bool evaluate(long long b, int state, bool atEnd, FoundFrame &result, Acceptance acceptance = Acceptance::Count)
    {
        std::vector<Segment> path;
        if (!trace(b, state, path) || path.empty())
            return false;
        if (insideReported(path.front().begin))
            return false; // a shifted copy of a frame already reported

        // Where each character position sits: first mark to the end of its gap.
        struct Placed {
            long long begin = -1, end = -1;
            char value = 0;
            double markEvidence = 0;
        };
        std::vector<Placed> placed(positions.size());
        const auto positionIndex = [](const State &s) { return characterIndex(s.unit, s.position); };
        double nominalUnits = 0, ticks = 0;
        long long lastMarkEnd = path.front().begin;
        for (const Segment &seg : path) {
            const State &s = states[seg.state];
            Placed &p = placed[positionIndex(s)];
            if (s.mark && p.begin < 0)
                p.begin = seg.begin;
            if (s.leaf)
                p.value = s.leaf;
            if (s.mark) {
                lastMarkEnd = seg.end;
                p.markEvidence += sumAt(seg.end) - sumAt(seg.begin);
            }
            if (!s.mark && s.cls != IntraGap)
                p.end = seg.end;
            if (s.cls != EndGap) {
                nominalUnits += Shapes[s.cls].units;
                ticks += seg.end - seg.begin;
            }
        }

        result = FoundFrame();
        // Each known letter's score against the best other letter there,
        // summed, and the same without its sign: how strongly the whole
        // frame says "this is the layout" rather than counting letters.
        double margin = 0, marginSize = 0;
        Frame &frame = result.frame;
        double score12 = 0, score13 = 0;
        const auto &first = states[path.front().state];
        const bool whole = first.unit == 0 && path.back().state == finalState;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const Position &pos = positions[i];
            const Placed &p = placed[i];
            if (p.begin < 0 || p.end < 0 || !p.value)
                continue;
            if (pos.known) {
                ++result.fixedCount;
                const double own = align(pos.alternatives[0], pos.trailing, p.begin, p.end);
                bool fits = true;
                double bestOther = Dead;
                for (char other : morseAlphabet()) {
                    if (other != pos.alternatives[0]) {
                        const double o = align(other, pos.trailing, p.begin, p.end);
                        bestOther = std::max(bestOther, o);
                        if (o > own)
                            fits = false;
                    }
                }
                margin += std::clamp(own - bestOther, -MarginCap, MarginCap);
                marginSize += std::min(std::abs(own - bestOther), MarginCap);
                result.fixedFit += fits;
                if (pos.unit > 0 && pos.unit < Units - 1) {
                    FrameCharacter &fc = frame.groups[pos.unit - 1].characters[pos.index];
                    fc.value = pos.alternatives[0];
                    fc.confidence = 1; // the layout fixes it
                    frame.groups[pos.unit - 1].time =
                        pos.index == 0 ? timeAt(p.begin) : frame.groups[pos.unit - 1].time;
                }
                continue;
            }
            // The chosen letter or digit against the others it could be.
            std::vector<std::pair<double, char>> scores;
            for (char a : pos.alternatives)
                scores.emplace_back(align(a, pos.trailing, p.begin, p.end), a);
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
                continue;
            }
            FrameCharacter &fc = frame.groups[pos.unit - 1].characters[pos.index];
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
        for (int g = 0; g < GroupCount; ++g) {
            // A group is there when its last digit and its gap were placed.
            const std::size_t lastOfGroup = std::size_t(characterIndex(g + 1, GroupLength - 1));
            frame.groups[g].present = placed[lastOfGroup].begin >= 0 && placed[lastOfGroup].end >= 0;
        }
        // Input that starts inside a frame most likely starts inside a
        // group too: the group the path entered at is not taken as heard.
        if (first.unit > 0 && first.unit < Units - 1)
            frame.groups[std::size_t(first.unit - 1)].present = false;
        int present = 0;
        for (const FrameGroup &g : frame.groups)
            present += g.present;
        frame.spacecraft = score13 > score12 ? 13 : 12;
        frame.callEvidence = float(std::clamp(score13 - score12, -100.0, 100.0));
        frame.startTime = timeAt(path.front().begin);
        frame.endTime = timeAt(lastMarkEnd);
        frame.partial = !whole || atEnd;
        result.score = now[state];
        const double meanTick =
            ticks > 0 ? (frame.endTime - frame.startTime) / double(lastMarkEnd - path.front().begin) : 0;
        result.unitSeconds = nominalUnits > 0 ? ticks / nominalUnits * meanTick : 0;
        frame.wpm = result.unitSeconds > 0 ? wpmFromUnit(result.unitSeconds) : 0;

        // A frame only where its known letters fit: noise or other keying
        // squeezed into the layout leaves most of them unfit.
        // A frame cut off by the end of the input ends inside a group,
        // whose letters then fit less. One that the input starts inside may
        // have entered the layout at any group, which gives other keying at
        // the start of a recording many more ways to fit: it must fit as
        // well as a whole frame.
        const bool enteredMidFrame = first.unit > 0;
        const int needed = frame.partial && !enteredMidFrame ? 3 : 4;
        if (result.fixedCount == 0)
            return false;
        const bool countFits = result.fixedFit * 5 >= result.fixedCount * needed;
        // A weak frame's known letters are each a near thing, and a few are
        // lost to noise; the whole frame still tells: most of them fit, the
        // margins of those that fit outweigh those that do not, and their
        // sum stands clear of what the layout forced onto noise makes (at
        // the wrong speed, or below any signal, such fits sum to 8 to 20).
        const bool marginFits = acceptance == Acceptance::Margin && weakFrames && !enteredMidFrame
            && result.fixedFit * 5 >= result.fixedCount * 3 && margin >= MarginShare * marginSize
            && margin >= MinMargin;
        if (!countFits && !marginFits)
            return false;
        return !(frame.partial && present < 3);
    }

    static double quality(const FoundFrame &f) { return f.fixedCount ? double(f.fixedFit) / f.fixedCount : 0; }

    void finish()
    {
        // The input may end right after the last element: let the closing
        // pause complete on neutral evidence.
        for (int i = 0; i < 6 * TicksPerUnit; ++i)
            push(0, timeAt(boundary), tickSeconds[std::size_t(boundary & RingMask)]);
        if (candidateAt >= 0) {
            decide(candidateAt, finalState, false);
            candidateAt = -1;
        }
        // A frame still open: the best path that got past some groups and
        // is not a frame reported already.
        std::vector<std::pair<double, int>> open;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (int(i) != finalState && now[i] > MinScore && states[i].unit > 0)
                open.emplace_back(now[i], int(i));
        std::sort(open.begin(), open.end(), std::greater<>());
        std::vector<Segment> path;
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (!trace(boundary, open[k].second, path) || path.empty())
                continue;
            if (insideReported(path.front().begin))
                continue;
            decide(boundary, open[k].second, true);
            break;
        }
    }
};

FrameSearch::FrameSearch(std::function<void(const FoundFrame &)> found)
    : d(new Impl(std::move(found)))
{
}

FrameSearch::~FrameSearch() = default;

void FrameSearch::push(float llr, double time, double seconds)
{
    d->push(llr, time, seconds);
}

void FrameSearch::finish()
{
    d->finish();
}

void FrameSearch::restart()
{
    if (d->candidateAt >= 0)
        d->decide(d->candidateAt, d->finalState, false);
    auto fresh = std::make_unique<Impl>(std::move(d->found));
    fresh->midFrame = d->midFrame;
    fresh->weakFrames = d->weakFrames;
    fresh->provisional = std::move(d->provisional);
    d = std::move(fresh);
}

void FrameSearch::setProvisional(Provisional provisional)
{
    d->provisional = std::move(provisional);
}

void FrameSearch::setMidFrameStart(bool allowed)
{
    d->midFrame = allowed;
}

void FrameSearch::setWeakFrames(bool allowed)
{
    d->weakFrames = allowed;
}

} // namespace quenlar::cw
