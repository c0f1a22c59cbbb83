#pragma once
// The clock time a recording's file name gives for its start. SDR programs
// and observation networks name recordings by when they began:
// "gqrx_20230302_101500_145800000.wav", "satnogs_1234567_2023-03-02T10-15-00.ogg".

#include <optional>
#include <string>

namespace quenlar::cw {

// Milliseconds since 1970-01-01 UTC of the start the name holds: the first
// "YYYYMMDD_HHMMSS" or "YYYY-MM-DDTHH-MM-SS" in the name (not its folders)
// that is a real date and time, not run together with more digits, taken as
// UTC as those programs write it. Nothing when the name holds none.
std::optional<long long> recordingStartFromName(const std::string &path);

// "2023-03-02T10:15:01.6Z": ISO 8601 in UTC, to the tenth.
std::string isoUtcText(long long ms);

// "2023-03-02 11:15:01.6": local time, to the tenth, as a telemetry record's
// header holds a date and time.
std::string localClockText(long long ms);

} // namespace quenlar::cw
