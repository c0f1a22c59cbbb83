// Time without input is silence. A live input that stops (a sender that
// went quiet, a sound card that delivers no more) would leave the decoder
// waiting for the seconds a frame's decision needs; once nothing has come
// for a while, the silence that time held is handed to the decoder instead,
// so the last frame is decided as if noise had kept coming. Plain C++.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quenlar::cw {

class QuietInput {
public:
    // Well beyond a sound card's buffers and a network's jitter: audio that
    // is only late is not pushed back by silence put before it.
    static constexpr double WaitSeconds = 1.0;
    // Everything waiting is decided well within this; a longer gap (a
    // sender stopped for the night) only costs the decoder time.
    static constexpr double LongestSilence = 150.0;

    explicit QuietInput(double sampleRate)
        : rate(sampleRate)
    {
    }

    // Audio came at `now` (seconds on a steady clock).
    void delivered(double now)
    {
        last = now;
        given = 0;
    }

    // The sample frames of silence due at `now`: none while audio comes,
    // or before any came.
    std::size_t due(double now)
    {
        if (last < 0 || now - last < WaitSeconds)
            return 0;
        const double owed = std::floor(std::min(now - last, LongestSilence) * rate) - given;
        if (owed <= 0)
            return 0;
        given += owed;
        return std::size_t(owed);
    }

private:
    double rate;
    double last = -1;
    double given = 0; // frames of silence given since the last audio
};

} // namespace quenlar::cw
