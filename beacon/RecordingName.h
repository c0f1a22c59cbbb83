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

// The name without its folder. On this system a folder ends at the last
// "/"; in a name that may come from any system, at the last "/" or "\\", or
// at the colon of a drive ("C:name.txt").
enum class Folders { ThisSystem, AnySystem };
std::string fileNameOf(const std::string &path, Folders folders = Folders::ThisSystem);

} // namespace quenlar::cw
