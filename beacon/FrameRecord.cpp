/*
 * Turns a decoded frame into text, either one lower-case line or the 35 lines of a telemetry
 * record. telemetryRecord() joins what recordLines() builds, and recordLines() takes its header
 * from recordHeader() and its clock time from frameClock(). Besides the arguments, the result
 * depends on the clock zone chosen for the process, which decides how the header's stamp is
 * written.
 */
#include "FrameRecord.h"

#include <algorithm>

namespace quenlar::cw {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Swaps one byte for one '?', so the length stays the same and the later split at CodeLength falls
// in the same place. Bytes from 128 up pass, which leaves UTF-8 names whole.
std::string lineSafe(std::string text)
{
    for (char &c : text)
        if (!mayStandOnLine(static_cast<unsigned char>(c), LineText::Printable))
            c = '?';
    return text;
}

} // namespace

std::string frameLine(const Frame &frame)
{
    std::string line = frame.text();
    std::transform(line.begin(), line.end(), line.begin(), lower);
    return line;
}

std::array<std::string, LinesPerRecord> recordLines(
    const Frame &frame, const std::string &recording, std::optional<long long> recordingStart)
{
    std::array<std::string, LinesPerRecord> lines;
    lines[0] = recordHeader(lineSafe(fileNameOf(recording)),
        recordingStart ? stampText(frameClock(frame, *recordingStart), Precision::Tenths, shownClockZone())
                       : std::string(),
        recordingTimeText(frame.startTime));
    lines[CallLine] = lines[ClosingLine] = callOf(frame.spacecraft);
    for (int n = 0; n < GroupCount; ++n) {
        const FrameGroup &group = frame.groups[std::size_t(n)];
        std::string text = group.present ? group.text() : std::string(GroupLength, '?');
        std::transform(text.begin(), text.end(), text.begin(), lower);
        text = lineSafe(text);
        lines[std::size_t(codeLine(n))] = text.substr(0, CodeLength);
        lines[std::size_t(readingLine(n))] = text.substr(CodeLength);
    }
    return lines;
}

std::string telemetryRecord(const Frame &frame, const std::string &recording, std::optional<long long> recordingStart)
{
    std::string record;
    for (const std::string &line : recordLines(frame, recording, recordingStart))
        record.append(line).append(LineEnd);
    return record;
}

std::string recordHeader(const std::string &name, const std::string &clock, const std::string &inRecording)
{
    std::string header = clock.empty() ? name : clock + ' ' + name;
    return inRecording.empty() ? header : header + " at " + inRecording;
}

long long frameClock(const Frame &frame, long long recordingStart)
{
    // Rounds through tenthsOf() as recordingTimeText() does, so both times in a header agree: 1.64
    // s is 16 tenths, which adds 1600 ms here and reads "at 0:01.6" there.
    return recordingStart + tenthsOf(frame.startTime) * 100;
}

} // namespace quenlar::cw
