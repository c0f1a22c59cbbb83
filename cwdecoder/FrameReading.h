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

// The frame the traced `path` reads; `atEnd` where the input ended inside
// it, `score` the path's score.
Reading readFrame(const Lattice &lattice, const std::vector<Segment> &path, bool atEnd, double score);

// The best score of keying `c` from boundary a to boundary z, its trailing
// gap included.
double align(const Lattice &lattice, char c, Class trailing, long long a, long long z);

} // namespace quenlar::cw::search
