// Decodes an audio file, read block by block with libsndfile so a recording
// of hours never sits in memory whole.
#pragma once

#include "Decoder.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace quenlar::cw {

class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FileInfo {
    double sampleRate = 0;
    int channels = 0;
    double seconds = 0;
};

// Reads `path` through the decoder, calling `progress(secondsDone, secondsTotal)`
// after each block; `progress` returning false cancels (the decoder is not
// finished then). Throws AudioFileError with a reason a user can act on when
// the file cannot be opened or is no audio.
FileInfo decodeFile(
    const std::string &path, const Events &events, const std::function<bool(double, double)> &progress = {});
// As above, calling `beforeBlock` with the decoder before each block is
// processed, on the decoding thread: where a caller hands over settings the
// user changed while the file is being decoded (setTone, setSpeed, ...).
FileInfo decodeFile(const std::string &path, const Events &events, const std::function<bool(double, double)> &progress,
    const std::function<void(Decoder &)> &beforeBlock);

// The path that names standard input on a command line.
constexpr const char *StandardInputPath = "-";

// How an input's samples are coded: a header libsndfile knows (rawRate 0),
// or none, 16-bit signed little-endian mono at rawRate Hz, as SDR programs
// pipe their audio; a trailing odd byte, half a sample, is left out.
struct InputCoding {
    int rawRate = 0;
};

// As decodeFile, where `path` may also be StandardInputPath (read to its
// end, from a pipe or a file) and the samples may come without a header.
FileInfo decodeInput(const std::string &path, const InputCoding &coding, const Events &events,
    const std::function<bool(double, double)> &progress = {}, const std::function<void(Decoder &)> &beforeBlock = {});

// As decodeInput, the stretch from `from` to `to` seconds alone, of a file
// (not standard input): the decoder starts at `from`, and the times of the
// frames and text it reports are the recording's. The seconds returned are
// where it stopped.
FileInfo decodeInputStretch(const std::string &path, const InputCoding &coding, const Events &events, double from,
    double to, const std::function<bool(double, double)> &progress = {},
    const std::function<void(Decoder &)> &beforeBlock = {});

} // namespace quenlar::cw
