// What quenlar-decode writes: a frame as the beacon's line, as a record of
// the telemetry text file, and the whole run as one JSON document. Plain
// text in and out, so each form can be checked on frames built by hand.
#pragma once

#include "AudioFile.h"
#include "Decoder.h"
#include "FrameRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace quenlar::cw::cli {

// The frame's line and record as the windows write them.
using cw::fileNameOf;
using cw::frameLine;
using cw::telemetryRecord;

// A run of free text between frames: what was keyed that is no frame.
struct TextSpan {
    double start = 0;     // seconds, its first character
    double end = 0;       // seconds, the start of its last character
    std::string text;     // words separated by single blanks
    float confidence = 1; // of its least sure character
};
// The characters that lie outside every frame (whole or partial), in runs
// broken by frames and by pauses of more than SpanPause seconds.
constexpr double SpanPause = 6;
std::vector<TextSpan> freeText(const std::vector<TextCharacter> &characters, const std::vector<Frame> &frames);

// What the decoder made of one file, or why it could not.
struct FileResult {
    std::string path;
    std::string error; // empty when it was decoded
    FileInfo info;
    std::vector<Frame> frames;
    std::vector<TextCharacter> text;
    // Clock times, ms since 1970 UTC, where known: the recording's start
    // (from its name), and each frame's by its index (empty: the start's).
    std::optional<long long> recordingStart;
    std::vector<long long> frameClocks;
    // The frames were read as one pass: each character tells whether it
    // came from its frame alone or from the pass.
    bool combined = false;
};

// JSON, valid UTF-8 whatever the bytes given: a quoted string, and a number
// with up to `decimals` decimals (null where it is no number).
std::string jsonString(const std::string &text);
std::string jsonNumber(double value, int decimals);

// The run's JSON document, written a file at a time:
//   {"program": "quenlar-decode", "version": "1.0", "files": [ FILE, ... ]}
// where FILE is {"file", "sampleRate", "channels", "seconds", "frames": [...],
// "freeText": [...]} or {"file", "error"}. Where the recording has several
// channels, each frame has "audioChannel", the one it was read from, from 1.
// Where clock times are known, FILE
// has "recordingStart" and each frame "utc", ISO 8601 in UTC. Frames read as
// a pass have "pass" (whether the pass changed any of their characters) and
// each character "source", "frame" or "pass".
std::string jsonRunStart(const std::string &version);
std::string jsonFile(const FileResult &result, bool first);
std::string jsonRunEnd();

} // namespace quenlar::cw::cli
