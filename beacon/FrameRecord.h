#pragma once
// A decoded frame written out: as the beacon's line, and as a record of the
// telemetry text file that "Read" reads back. The command-line program and
// the program's windows write frames through these alone, so a frame read
// back names the same time wherever it was written.

#include "Frame.h"

#include <optional>
#include <string>

namespace quenlar::cw {

// "rs12 iik82 ink00 ... mmd89 rs12": lower case, single blanks.
std::string frameLine(const Frame &frame);

// The 35 lines of one telemetry record, each ended by CR LF as "Save" writes
// them: a header naming the recording (without its folder) and where in it
// the frame starts ("RS12_230302cw.Wav at 0:01.6"), "rs12" or "rs13", each
// channel's code (the group's first three characters) and reading (its last
// two), and the call again. Where the recording's start is known (ms since
// 1970 UTC), the header begins with the frame's local date and time, which
// "Read" takes before the rest: "2023-03-02 11:15:01.6 gqrx_….wav at 0:01.6".
std::string telemetryRecord(
    const Frame &frame, const std::string &recording, std::optional<long long> recordingStart = std::nullopt);

// The frame's clock time, ms since 1970 UTC: the recording's start plus the
// frame's time in it to the tenth, as its header names it.
long long frameClock(const Frame &frame, long long recordingStart);

// A time in a recording: "0:01.6", "12:30.0", "1:02:03.4": minutes (hours
// past the first) and seconds to a tenth.
std::string recordingTimeText(double seconds);
std::string recordingTimeText(long long tenths);
// The tenths of a second a recording's time is written to; none before its start.
long long tenthsOf(double seconds);

// The name without its folder.
std::string fileNameOf(const std::string &path);

// A character closer than this to a frame's ends belongs to the frame: the
// frame's times and its characters' are measured a little apart.
constexpr double FrameSlack = 0.3;

} // namespace quenlar::cw
