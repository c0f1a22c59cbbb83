#include "FrameRecord.h"

#include "FrameLayout.h"
#include "RecordingName.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quenlar::cw {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A line of the telemetry file holds no line end and no Ctrl-Z.
std::string lineSafe(std::string text)
{
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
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

std::string telemetryRecord(const Frame &frame, const std::string &recording, std::optional<long long> recordingStart)
{
    const std::string call(callOf(frame.spacecraft));
    std::vector<std::string> lines;
    std::string header = lineSafe(fileNameOf(recording)) + " at " + recordingTimeText(frame.startTime);
    if (recordingStart)
        header = localClockText(frameClock(frame, *recordingStart)) + " " + header;
    lines.push_back(header);
    lines.push_back(call);
    for (const FrameGroup &group : frame.groups) {
        std::string text = group.present ? group.text() : std::string(GroupLength, '?');
        std::transform(text.begin(), text.end(), text.begin(), lower);
        text = lineSafe(text);
        lines.push_back(text.substr(0, CodeLength));
        lines.push_back(text.substr(CodeLength));
    }
    lines.push_back(call);
    std::string record;
    for (const std::string &line : lines)
        record += line + "\r\n";
    return record;
}

long long tenthsOf(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0LL;
}

long long frameClock(const Frame &frame, long long recordingStart)
{
    return recordingStart + tenthsOf(frame.startTime) * 100;
}

std::string recordingTimeText(double seconds)
{
    return recordingTimeText(tenthsOf(seconds));
}

std::string recordingTimeText(long long tenths)
{
    tenths = std::max(tenths, 0LL);
    const long long s = tenths / 10;
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", s / 3600, s / 60 % 60, s % 60, tenths % 10);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%lld", s / 60, s % 60, tenths % 10);
    return text;
}

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace quenlar::cw
