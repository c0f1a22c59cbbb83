#pragma once
// A frame as the program keeps it once found: decoded from a recording or
// live, or read from another decoder's text, with where it came from. The
// one place that turns such a frame into a telemetry record, the record's
// text, and the time the windows show.

#include "Frame.h"
#include "FrameSeries.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace quenlar {

struct FoundFrame {
    cw::Frame frame;
    QString source;     // the recording's name without its folder, "CW Decoder", ...
    QString sourcePath; // the recording's full path; empty when there is no file
    // The clock time: when heard live, or in a recording whose name gives
    // its start, that start plus the frame's time in it; else invalid.
    QDateTime heardAt;
    bool timed = true; // false where the frame has no time (pasted text)
    // Live, shown before the decoder has confirmed it (frame.provisionalId
    // names it): it may still change or go; nothing else takes it.
    bool provisional = false;
};

// The record the Frames table translates: the call and each heard group's
// code and reading.
telemetry::TelemetryRecord recordOf(const FoundFrame &found);

// When it was heard: the clock time live, the tenth of a second the record's
// header names in a recording, none for text.
telemetry::FrameTime timeOf(const FoundFrame &found);

// That time as both windows show it: the time of day on the chosen clock
// where there is a clock time, "10:15:01" in UTC (the column's head says so)
// or "05:15:01 -05:00" in local time; "1:15.3" in a recording; empty for text.
QString timeText(const FoundFrame &found);

// The 35 lines of the frame's telemetry record, as "Save Frames..." writes it;
// a recording's frame with a clock time names both.
QByteArray recordText(const FoundFrame &found);
// The same record's texts, as "To Panel" hands them to the panel and "Read"
// would take them from the file.
telemetry::TelemetryRecord panelRecord(const FoundFrame &found);

// The frame as the CW Decoder window writes it after its heading: "rs13
// iio92 ... rs13", a group not heard as "-----", each character with how sure
// the decoder was of it (calls, blanks and groups not heard are sure).
std::vector<cw::FrameCharacter> shownCharacters(const cw::Frame &frame);

// Its heading there: "Frame at 0:59.0: ", "Partial frame at 14:03:27 UTC: ",
// "Frame at 09:03:27 -05:00: " in local time, or from the text's name where
// it has no time ("Frame from decoder_text.txt: ").
QString frameHeading(const FoundFrame &found);

// Where it came from as the Frames window shows it: its source, and where
// its pass read some of its characters otherwise, "pass.wav (read with its pass)".
QString sourceText(const FoundFrame &found);

// Frames `from` on appended to the series the Frames window shows.
void appendFrames(telemetry::FrameSeries &series, const std::vector<FoundFrame> &frames, std::size_t from = 0);

} // namespace quenlar
