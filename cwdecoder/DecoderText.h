// Frames in the text another CW decoder printed, as a user pastes or saves
// it: "rs12 iik82 ink00 ... mmd89 rs12" in any case, split across lines or
// run together, with the decoder's noise between the groups. Window-free;
// no Qt.
#pragma once

#include "Frame.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quenlar::cw {

struct TextFrame {
    // The groups found, in lower case, each with confidence 1; a group that
    // could not be placed is not present. spacecraft is 12 or 13 when a call
    // "rs12" or "rs13" opens or closes the frame, 0 when none tells it.
    // partial: the frame is not complete (see below). The times are 0.
    Frame frame;
    // Where the frame lies in the text: the offsets of its first placed
    // group's first character and one past its last placed group's last.
    std::size_t begin = 0;
    std::size_t end = 0;

    // Channels 1 to 16 whose group could not be placed, in order.
    std::vector<int> unplaced() const;
    bool complete() const { return !frame.partial; }
};

// Every frame of a text, in the text's order. Each group is two channel
// letters, a status letter of S D R G U K W O and two digits; blanks, line
// ends and punctuation inside or between groups are passed over, and so is
// any other character between groups. The channels' order places each group
// and tells where one frame ends and the next begins (where the order
// starts again, or where a call stands between two groups).
//
// A frame is complete when at least half of its groups are placed and,
// where the text holds more than one frame, the text does not cut it off:
// the first frame must begin with channel 1, the last end with channel 16.
// A lone stray group is no frame; a text with no frame gives none.
std::vector<TextFrame> framesInText(std::string_view text);

// The last complete frame of framesInText's result, or -1 when none is.
int lastCompleteFrame(const std::vector<TextFrame> &frames);

} // namespace quenlar::cw
