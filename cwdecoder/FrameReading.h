// Reading a frame placed on the evidence: from a path traced through the
// lattice, where each character position of the layout sits; each one
// scored again against every letter it could be (align()), for the
// characters' confidences and the known letters' fit; and the figures the
// acceptance rule weighs.
#pragma once

#include "Acceptance.h"
#include "FrameSearch.h"
#include "Lattice.h"

#include <vector>

namespace quenlar::cw::search {

struct Reading {
    FoundFrame found;
    FrameFigures figures;
};

// What a reading is for: to compare two placements, which counts the known
// letters that fit and reads nothing else (no margins, letters or digits),
// or to report the frame.
enum class ReadFor { Comparing, Reporting };

// The frame the traced `path` reads; `atEnd` where the input ended inside
// it, `score` the path's score.
Reading readFrame(const Lattice &lattice, const std::vector<Segment> &path, bool atEnd, double score,
    ReadFor purpose = ReadFor::Reporting);

// The traced `path`'s elements' length against their nominal length at the
// search's speed (FrameFigures::stretch).
double pathStretch(const Graph &graph, const std::vector<Segment> &path);

// The best score of keying `c` from boundary a to boundary z, its trailing
// gap included.
double align(const Lattice &lattice, char c, Class trailing, long long a, long long z);

} // namespace quenlar::cw::search
