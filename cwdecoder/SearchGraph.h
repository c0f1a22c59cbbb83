// The frame layout compiled into the frame search's states: each element
// of every character the layout allows (dots, dashes and the gaps between
// them), with the lengths each may take. The same for every search, so it
// is built once and shared; it holds no evidence.
#pragma once

#include "Engine.h"
#include "FrameLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar::cw::search {

constexpr int HistoryLength = 64; // longer than any element, in ticks
constexpr double Dead = -1e30;
constexpr float DeadF = -1e30f;
constexpr int Units = UnitCount; // call, sixteen groups, call

enum Class : std::uint8_t { Dot, Dash, IntraGap, CharGap, WordGap, EndGap, ClassCount };

struct Shape {
    double units; // nominal length
    double low, high;
    double sigma; // spread of log(length / nominal); 0 for a flat prior
};
// Each element may stretch or shrink on its own, but always around its
// nominal length at the frame's speed.
inline constexpr Shape Shapes[ClassCount] = {
    {1, 0.55, 1.7, 0.18}, // dot
    {3, 0.6, 1.5, 0.15},  // dash
    {1, 0.55, 1.8, 0.2},  // gap inside a character
    {3, 0.6, 1.6, 0.18},  // gap between characters
    {7, 0.55, 1.8, 0.25}, // gap between groups
    {2, 0.5, 6, 0},       // the pause after a frame
};

// The log-prior of each length of one class, in ticks.
struct Prior {
    int low = 1, high = 1;
    std::array<double, HistoryLength> logp{};
    // logp[high - j] at j, to meet the history window oldest first.
    std::array<float, HistoryLength> reversed{};
};

const std::array<Prior, ClassCount> &priors();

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

struct Graph {
    std::vector<State> states;
    std::vector<Position> positions;
    int finalState = -1; // the pause after the closing call
    int choiceCount = 0;
    // States are grouped by class: class c's are classBegin[c] up to classBegin[c + 1].
    std::array<std::size_t, ClassCount + 1> classBegin{};
    // The states' hot fields, one array each.
    std::vector<int> predOf; // a state without one reads the Dead past the last state
    std::vector<int> choiceStates;

    Graph();

private:
    int addState(Class cls, int pred, int unit, int position);
    void addTree(const std::string &prefix, int pred, Position &p, int gap, int entryUnit);
    void build();
    void groupByClass();
};

// The one graph every search shares.
const Graph &graph();

} // namespace quenlar::cw::search
