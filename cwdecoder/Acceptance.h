// Whether a frame placed on the evidence is taken as one: the rule in one
// place, its numbers named. A frame only where its known letters fit:
// noise or other keying squeezed into the layout leaves most of them unfit.
#pragma once

namespace quenlar::cw::search {

// What the rule weighs of a frame read from a traced path.
struct FrameFigures {
    int fixedFit = 0;   // known letters that fit better than any other letter
    int fixedCount = 0; // known letters placed
    // Each known letter's score against the best other letter there,
    // capped and summed; and the same without its sign.
    double margin = 0, marginSize = 0;
    int present = 0;              // groups heard whole
    bool partial = false;         // not the whole frame, or cut off by the end of the input
    bool enteredMidFrame = false; // the path entered the layout after the opening call
    // Its elements' length against their nominal length at the search's
    // speed: 1 where the frame keeps that speed.
    double stretch = 1;
};

struct AcceptancePolicy {
    // Of a frame's known letters, how many fifths must fit: for a whole
    // frame, and for one the input starts inside, which may have entered
    // the layout at any group (giving other keying at the start of a
    // recording many more ways to fit).
    int wholeFitFifths = 4;
    // For a frame cut off by the end of the input, entered at its start:
    // it ends inside a group, whose letters then fit less.
    int partialFitFifths = 3;
    // A weak frame's known letters are each a near thing, and a few are
    // lost to noise; the whole frame still tells: most of them fit
    // (marginFitFifths), the margins of those that fit outweigh those that
    // do not (by marginShare of marginSize), and their sum stands clear of
    // what the layout forced onto noise makes (minMargin; at the wrong
    // speed, or below any signal, such fits sum to 8 to 20).
    int marginFitFifths = 3;
    double marginShare = 0.5;
    double minMargin = 30;
    // Where a frame is expected (a slot of a pass its frames before and
    // after leave, its tone and speed held), the place is known and the
    // layout is not forced onto the input at every time: fewer of the
    // known letters need fit for the margins, and their sum stand less
    // clear, and those of the letters that fit outweigh the others less.
    // (Measured on 82 recordings of frames with noise in slots between
    // and after them: no frame found there.)
    bool expected = false;
    int expectedMarginFitFifths = 2;
    double expectedMarginShare = 0.35;
    double expectedMinMargin = 15;
    // A partial frame needs this many groups heard whole.
    int minPresentGroups = 3;
    // Whether margins may carry a frame at all: false for keying not yet
    // shown to be the beacon's.
    bool weakFrames = true;
    // How the known letters must fit: by count alone, to compare two
    // placements of a frame, or by count or margin, to report one.
    enum class Weigh { Count, CountOrMargin };
    Weigh weigh = Weigh::CountOrMargin;
    // The speed held there, a machine-keyed frame's length follows from
    // its text: one placed longer or shorter than that took a stretch of a
    // fade for keying, or a call of the frame beside it for its own.
    // (Frames placed right keep within 2.5 %.)
    double expectedStretchSlack = 0.03;
};

// The rule's answer: accepted, or the first rule that refused.
enum class Verdict {
    Accepted,
    NoKnownLetters, // no known letter was placed
    TooFewFit,      // too few known letters fit, and margins were not weighed
    MarginFewFit,   // margins weighed: too few known letters fit for them
    MarginUnclear,  // margins weighed: the unfit outweigh marginShare
    MarginSmall,    // margins weighed: their sum is under minMargin
    TooFewGroups,   // a partial frame with too few groups heard
    OffSpeed,       // expected: its length is not its text's at the speed held
};

Verdict accept(const AcceptancePolicy &policy, const FrameFigures &figures);

// A name for a verdict, for diagnostics.
const char *verdictName(Verdict verdict);

} // namespace quenlar::cw::search
