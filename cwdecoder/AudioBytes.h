// Decoding audio that is already in memory: a whole file's bytes, read
// through libsndfile's virtual input as if from a file. The fuzz target of
// the file input goes through here, and a caller holding a download may too.
#pragma once

#include "AudioFile.h"

#include <cstddef>

namespace quenlar::cw {

// As decodeFile, on the bytes of an audio file (any format libsndfile reads).
FileInfo decodeBytes(
    const void *data, std::size_t size, const Events &events, const std::function<bool(double, double)> &progress = {});

} // namespace quenlar::cw
