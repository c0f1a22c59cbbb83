// The frame search's numerics: a Viterbi lattice over element lengths. For
// every tick of evidence it works out the best way into each state of the
// layout's graph at the tick's end, and keeps the lengths and choices made
// in a ring of the last few minutes, so that a path can be traced back from
// any state. It decides nothing: what a path reads, and whether it is a
// frame, is for the blocks after it.
#pragma once

#include "SearchGraph.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenlar::cw::search {

constexpr int RingBits = 13; // ticks kept for tracing a frame back: longer than the slowest frame
constexpr int Ring = 1 << RingBits;
constexpr int RingMask = Ring - 1;

// One element of a traced path: its state and its tick boundaries.
struct Segment {
    int state;
    int begin, end;
};

class Lattice {
public:
    explicit Lattice(const Graph &graph = search::graph());

    // One tick of evidence: `time` its start in seconds, `seconds` its length.
    void push(double llr, double time, double seconds);
    // While true, a path may enter the layout at any group for the first
    // few dots of input, at a cost: for input that starts inside a frame.
    void setMidFrameEntry(bool allowed) { midFrame = allowed; }

    // The path into `state` at boundary b, oldest segment first; false
    // where it reaches back past what the ring holds.
    bool trace(long long b, int state, std::vector<Segment> &path) const;

    const Graph &layout() const { return graph; }
    long long boundary() const { return boundaries; } // ticks pushed
    float score(int state) const { return now[std::size_t(state)]; }
    // At a boundary the ring still holds: the evidence summed from the
    // start, the time, and the length of the tick before it.
    double sumAt(long long b) const { return sums[std::size_t(b & RingMask)]; }
    double timeAt(long long b) const { return times[std::size_t(b & RingMask)]; }
    double secondsAt(long long b) const { return tickSeconds[std::size_t(b & RingMask)]; }

    // The best length for each of `count` states of one class, over the
    // history rows of the boundaries the lengths reach back to.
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
    using WeighFunction = void (*)(const Weighing &);

private:
    void enter(long long b);
    void weighClass(int c, long long b, float local, std::uint8_t *lengthRow);
    std::uint8_t *rowAt(std::size_t ring);
    const std::uint8_t *rowIfAny(std::size_t ring) const;

    static constexpr std::size_t LengthBlockRows = 256;

    const Graph &graph;
    // At each of the last HistoryLength boundaries, a row over the states:
    // the best way into each (minus the evidence sum there, for marks).
    // States are grouped by class, so that the search weighs one class's
    // lengths along contiguous rows. A row is written at its boundary before
    // anything reads it, and rows before the first boundary are never read,
    // so the ring is not filled: a short input never touches most of it.
    std::unique_ptr<float[]> history;
    std::vector<float> now;
    double base = 0; // the evidence sum the marks' history is measured from
    WeighFunction weigh;
    std::vector<float> best; // per state, while a boundary is worked out
    std::vector<std::int32_t> bestAt;
    // Rings over boundaries: the length chosen for each state's segment
    // ending there and the path chosen into meeting states, one row of
    // bytes per boundary; the evidence sum, and the time.
    // The rows come in blocks, made as the input reaches them, so that a
    // short input never pays for the whole ring.
    std::array<std::unique_ptr<std::uint8_t[]>, Ring / LengthBlockRows> rowBlocks;
    const std::size_t rowBytes;
    // Written at each boundary before anything reads them there, so not
    // filled: only the first boundary's are set from the start.
    std::unique_ptr<double[]> sums{new double[Ring]};
    std::unique_ptr<double[]> times{new double[Ring]};
    std::unique_ptr<double[]> tickSeconds{new double[Ring]};

    long long boundaries = 0; // the evidence sum at boundary 0 is 0
    double sum = 0;
    bool midFrame = false;
};

} // namespace quenlar::cw::search
