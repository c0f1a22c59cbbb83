#pragma once
// A decoded frame written out: as the beacon's line, and as a record of the
// telemetry text file that "Read" reads back. The command-line program and
// the program's windows write frames through these alone, so a frame read
// back names the same time wherever it was written.

#include "Frame.h"
#include "RecordingName.h"
#include "TimeText.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar::cw {

// A record of the telemetry file: 35 lines, each ended by CR LF: a header,
// the call, each channel's code and reading, and the call again.
constexpr int LinesPerRecord = 3 + 2 * GroupCount;
constexpr int CallLine = 1;
constexpr int ClosingLine = LinesPerRecord - 1;
constexpr int codeLine(int channel) // channels from 0
{
    return 2 + 2 * channel;
}
constexpr int readingLine(int channel)
{
    return codeLine(channel) + 1;
}
constexpr std::string_view LineEnd = "\r\n";
// Ctrl-Z ends the file's text.
constexpr char EndOfFile = 26;

// What may stand on a line of the file: any byte but the line's end (CR or
// LF) and Ctrl-Z. A text written for people as well (a recording's name)
// keeps every other control character off too.
enum class LineText { Any, Printable };
constexpr bool mayStandOnLine(unsigned char c, LineText text = LineText::Any)
{
    if (text == LineText::Printable)
        return c >= 32 && c != 127;
    return c != '\r' && c != '\n' && c != EndOfFile;
}

// "rs12 iik82 ink00 ... mmd89 rs12": lower case, single blanks.
std::string frameLine(const Frame &frame);

// The 35 lines of one telemetry record, each ended by CR LF as "Save" writes
// them: a header naming the recording (without its folder) and where in it
// the frame starts ("RS12_230302cw.Wav at 0:01.6"), "rs12" or "rs13", each
// channel's code (the group's first three characters) and reading (its last
// two), and the call again. Where the recording's start is known (ms since
// 1970 UTC), the header begins with the frame's date and time on the clock
// the user chose, marked with its zone, which "Read" takes before the rest:
// "2023-03-02 10:15:01.6Z gqrx_….wav at 0:01.6" (stampText).
std::string telemetryRecord(
    const Frame &frame, const std::string &recording, std::optional<long long> recordingStart = std::nullopt);
// The same record's lines, without their ends.
std::array<std::string, LinesPerRecord> recordLines(
    const Frame &frame, const std::string &recording, std::optional<long long> recordingStart = std::nullopt);

// A record's header: "[clock ]name[ at inRecording]", each part where it is
// known. The date and time come first, so that no date in the name is
// read instead.
std::string recordHeader(const std::string &name, const std::string &clock, const std::string &inRecording);

// The frame's clock time, ms since 1970 UTC: the recording's start plus the
// frame's time in it to the tenth, as its header names it.
long long frameClock(const Frame &frame, long long recordingStart);

} // namespace quenlar::cw
