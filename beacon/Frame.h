// A beacon frame as heard: its groups' characters with how sure each is,
// where it lay in the recording, and the free text keyed around it. Plain
// structs, shared by the decoder, the log, the files and the windows.
#pragma once

#include "FrameLayout.h"

#include <array>
#include <string>

namespace quenlar::cw {

// One character of a frame's group, with how sure the decoder is of it.
struct FrameCharacter {
    char value = '?';
    char runnerUp = '?';  // the next best choice, '?' where there is none
    float confidence = 0; // 0 (a guess) to 1 (certain)
    // Read with the rest of its pass (see Pass.h) to another value than its
    // frame alone gave, which `alone` keeps.
    bool fromPass = false;
    char alone = 0;
    // How sure its frame alone was of what it heard here, where read with
    // its pass (`confidence` is then the pass's); below 0 where not.
    float aloneConfidence = -1;
    // What the frame alone says for each value that may stand here (the
    // status letters or the digits, in their layout order): the log-
    // likelihood against the best, so 0 for the best; all 0 for a letter the
    // layout fixes. Frames of a pass are weighed together by it.
    std::array<float, Digits.size()> evidence{};
};
static_assert(StatusLetters.size() <= Digits.size());

struct FrameGroup {
    bool present = false; // false where the frame was cut off before this group
    double time = 0;      // seconds from the start of the input
    std::array<FrameCharacter, GroupLength> characters{};
    std::string text() const; // "iik82"
};

struct Frame {
    double startTime = 0; // seconds from the start of the input
    double endTime = 0;
    int spacecraft = 0; // 12 or 13
    // What its calls say for RS 13 over RS 12, a log-likelihood ratio (0:
    // nothing either way); and whether its pass read the other spacecraft.
    float callEvidence = 0;
    bool spacecraftFromPass = false;
    bool partial = false; // cut off by the input's start or end, or too weak in part
    std::array<FrameGroup, GroupCount> groups{};
    double toneHz = 0;
    double wpm = 0;
    double snrDb = 0; // estimated, tone power over noise in 3 kHz
    // A provisional frame's number, while it waits to be confirmed; on a
    // confirmed frame, the number of the provisional one it confirms or
    // corrects (0: none was shown).
    long long provisionalId = 0;
    // The input's channel it was read from, 0-based, where the input has
    // more than one; -1 for a mono input.
    int audioChannel = -1;
    // "rs12 iik82 ... mmd89 rs12"; only meaningful for a whole frame.
    std::string text() const;
    // The lowest confidence of any character of the present groups.
    float confidence() const;
    // Whether its pass gave its spacecraft or any of its characters another value.
    bool readWithPass() const;
};

// A character closer than this to a frame's ends belongs to the frame: the
// frame's times and its characters' are measured a little apart.
constexpr double FrameSlack = 0.3;

// A character of free text: everything keyed, frame or not.
struct TextCharacter {
    double time = 0;  // seconds, the start of its first element
    char value = ' '; // lower-case letter, digit, '/', '?' for an unknown code, ' ' a word gap
    float confidence = 0;
};

} // namespace quenlar::cw
