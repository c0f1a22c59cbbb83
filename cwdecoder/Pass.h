// A pass read as one. The beacon keys the same sixteen channels again and
// again; between one frame and the next a reading moves by a count or two
// and a status letter seldom changes. So each channel's frames are weighed
// together: a hidden reading (status letter and two digits) that mostly
// stays or drifts, seen through each frame's own evidence for every value
// (`FrameCharacter::evidence`, counted as far as its marks were heard), and
// read back by forward-backward. A frame too weak or too faded to read alone
// is then read with the help of the frames around it. Frames may also read
// independently of one another (random test frames, a channel that jumps),
// as often as the whole pass's frames fit: frames that do not agree read as
// alone. Window-free; no Qt.
#pragma once

#include "Frame.h"

#include <functional>
#include <vector>

namespace quenlar::cw {

// The frames of one source (a recording, recordings decoded together, a
// live session), in any order, on one time line (startTime): returned in the
// same order, each group that was heard read as the whole pass supports it:
// its characters' confidences are the pass's (`aloneConfidence` keeps the
// frame's own), and `fromPass` marks those that differ from the frame alone. Groups not heard stay so, and the
// layout's letters are untouched. Frames that overlap in time are one frame
// heard twice (two stations' recordings of a pass); frames more than twenty
// minutes apart are of different passes, read each on its own.
// `starts` puts frames whose own times are not on one line (recordings of
// their own) on the pass's: each frame's start there, in seconds; empty
// takes their startTime. The frames returned keep their own times.
std::vector<Frame> readPass(const std::vector<Frame> &frames, const std::vector<double> &starts = {});

// A pass's frames where the keying is too weak for its speed to be measured
// from marks (noise breaks them into what looks like fast dots): the frame
// layout measures it instead. `heard` are a recording's frames decoded as
// usual; `decodeAt(wpm)` decodes the whole recording again with the speed
// held at `wpm` and gives its frames. Where the frames heard place fewer
// than three frames' groups, a ladder of speeds from 9 to 44 WPM is tried;
// then the speed the best frames so far were keyed at. The frames that
// place the most groups are returned, those heard where nothing does better.
// `seconds`, the recording's length where known, spares the decode at the
// keyed speed where the frames heard leave it nothing to find
// (everyFrameWhole).
std::vector<Frame> findPassFrames(
    std::vector<Frame> heard, const std::function<std::vector<Frame>(double wpm)> &decodeAt, double seconds = 0);

// Whether the frames heard in a recording `seconds` long are every frame it
// holds, whole: none partial, each with all its groups, and no stretch
// before, between or after them long enough for groups of a frame not
// heard. A decode again, which is kept only where it places more groups,
// could then change nothing.
bool everyFrameWhole(std::vector<Frame> frames, double seconds);

// The speed most of the groups of `frames` were keyed at, in WPM; 0 for none.
double keyedSpeed(const std::vector<Frame> &frames);

} // namespace quenlar::cw
