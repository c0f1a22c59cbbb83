/*
 * Turns the frame layout into a numbered table of states and the length prior of each class. The
 * Graph constructor runs build(), which walks the character positions in order, adds each one's
 * trailing gap and then its tree of marks, and chains every tree to the gap before it.
 * groupByClass() then renumbers everything, so indices taken earlier are stale, and the
 * constructor derives its flat arrays only afterwards. graph() and priors() each build their table
 * on first use and hand out the same constant object from then on.
 */
#include "SearchGraph.h"

#include "Morse.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace quenlar::cw::search {

namespace {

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
            // The lower bound is at least 1, so length 0 is dead and never reaches the logarithm
            // below.
            if (d < p.low || d > p.high) {
                p.logp[d] = Dead;
                continue;
            }
            const double r = std::log(d / nominal);
            // A spread of 0 gives every length in range the same score, 0.
            p.logp[d] = s.sigma > 0 ? -r * r / (2 * s.sigma * s.sigma) : 0;
        }
        // Only the first high - low + 1 entries are filled, longest length first; the rest stay 0,
        // not Dead, so a reader must stop there.
        for (int j = 0; j <= p.high - p.low; ++j)
            p.reversed[std::size_t(j)] = float(p.logp[std::size_t(p.high - j)]);
    }
    return priors;
}

} // namespace

const std::array<Prior, ClassCount> &priors()
{
    static const auto table = makePriors();
    return table;
}

Graph::Graph()
{
    build();
    const std::size_t n = states.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The number of states, one past the last index, stands for no predecessor.
        predOf.push_back(states[i].pred >= 0 ? states[i].pred : int(n));
        if (states[i].choice >= 0)
            choiceStates.push_back(int(i));
    }
}

int Graph::addState(Class cls, int pred, int unit, int position)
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
void Graph::addTree(const std::string &prefix, int pred, Position &p, int gap, int entryUnit)
{
    for (char element : {'.', '-'}) {
        const std::string code = prefix + element;
        // A code can be both: with E and A allowed, "." completes E and also leads on to ".-".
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
        // Only a character's first mark can be an entry; the recursion passes -1.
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

void Graph::build()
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
            // The gap comes before its tree because each leaf adds itself to the gap's
            // predecessors.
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
        // A gap reached by one path needs no choice, so it becomes a plain link and takes no slot.
        if (s.preds.size() == 1) {
            s.pred = s.preds.front();
            s.preds.clear();
        }
        // Slots are numbers of their own, not state indices, so they survive the regrouping
        // unchanged.
        if (!s.preds.empty() || s.entryUnit >= 0)
            s.choice = choiceCount++;
    }
    groupByClass();
}

// Renumbers the states so that each class's are side by side.
void Graph::groupByClass()
{
    const std::size_t n = states.size();
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = int(i);
    // Stable, so states of one class keep their layout order.
    std::stable_sort(order.begin(), order.end(),
        [this](int a, int b) { return states[std::size_t(a)].cls < states[std::size_t(b)].cls; });
    // The inverse of order: classes CharGap, Dot, Dash give order 1, 2, 0 and renumbered 2, 0, 1.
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
        // A class without states gets an empty range, as its begin equals the next one's.
        classBegin[std::size_t(c)] = at;
        while (at < n && states[at].cls == c)
            ++at;
    }
    classBegin[ClassCount] = n;
}

const Graph &graph()
{
    static const Graph g;
    return g;
}

} // namespace quenlar::cw::search
