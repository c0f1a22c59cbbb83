// The frames of a pass that its keying lost in a fade. The beacon keys frame
// after frame, so the frames heard give the period, and a stretch of a pass
// with no frame where one was due is a frame not heard: its place, tone and
// speed are known, and it is looked for there alone, where a frame may be
// taken on weaker figures than one met by chance. Window-free; no Qt.
#pragma once

#include "Frame.h"

#include <functional>
#include <vector>

namespace quenlar::cw {

// Where a frame not heard was keyed, in seconds of its recording.
struct Slot {
    double start = 0;
    double end = 0;
};

// The period the beacon keyed `frames` at (whole frames alone count: a
// partial one's start is not where it was keyed), in seconds; 0 where they
// give none (fewer than two, or starts that keep no rhythm).
double passPeriod(const std::vector<Frame> &frames);

// The slots of a pass where none of `frames` was heard: those between its
// first and last whole frame, and those before and after them whose whole
// span lies inside a recording `seconds` long (0: its length is not known,
// and none is looked for there), nearest the frames heard first. A slot a
// partial frame lies in is empty too: a whole frame may be found there. So
// is one whose frame was read off the pass's speed, or into the pause before
// or after it: it took a fade, or a call beside it, for its own keying.
// Frames that keep no rhythm give none.
std::vector<Slot> emptySlots(const std::vector<Frame> &frames, double seconds);

// A stretch of a recording to decode again for a slot's frame, with what
// the pass knows held: its tone and speed.
struct SlotSearch {
    Slot slot;
    double from = 0, to = 0; // the stretch decoded, the slot with a margin each side
    double toneHz = 0;
    double wpm = 0;
};

// `f` moved `seconds` later: a frame read from a stretch put on its
// recording's times.
void moveFrame(Frame &f, double seconds);

// `frames` (a pass's frames found, in any order) with the frames found in
// their empty slots added, in order of time; those frames found replace a
// partial frame in their slot, or one read off the pass's speed or pause. `decodeSlot` decodes a stretch as asked,
// expecting a frame there, and gives its frames (times in the recording).
// Slots outside the frames heard are searched outwards only while each
// gives a frame: the signal that left none there has gone.
std::vector<Frame> findSlotFrames(const std::vector<Frame> &frames,
    const std::function<std::vector<Frame>(const SlotSearch &)> &decodeSlot, double seconds);

} // namespace quenlar::cw
