#pragma once
// What every event of the CW decoder must hold, whatever the audio: a frame
// names RS 12 or RS 13, lies inside the input, and each of its groups has the
// channel's known letters; a whole frame reads in the beacon's form; every
// confidence lies between 0 and 1.

#include "Decoder.h"
#include "FrameLayout.h"
#include "FuzzCheck.h"

#include <cmath>
#include <string>

namespace quenlar::fuzz {

using cw::isDigit;
using cw::isStatusLetter;

inline bool isConfidence(float c)
{
    return c >= 0 && c <= 1; // false for NaN too
}

// `inputSeconds`: how much audio the decoder had taken when it reported.
inline void checkFrame(const cw::Frame &frame, double inputSeconds)
{
    FUZZ_CHECK(frame.spacecraft == 12 || frame.spacecraft == 13, QStringLiteral("spacecraft %1").arg(frame.spacecraft));
    FUZZ_CHECK(std::isfinite(frame.startTime) && std::isfinite(frame.endTime) && frame.startTime >= 0
            && frame.startTime <= frame.endTime && frame.endTime <= inputSeconds + 0.5,
        QStringLiteral("frame from %1 to %2 s in %3 s of input")
            .arg(frame.startTime)
            .arg(frame.endTime)
            .arg(inputSeconds));
    FUZZ_CHECK(isConfidence(frame.confidence()), QStringLiteral("confidence %1").arg(frame.confidence()));
    int present = 0;
    for (int g = 0; g < cw::GroupCount; ++g) {
        const cw::FrameGroup &group = frame.groups[std::size_t(g)];
        if (!group.present)
            continue;
        ++present;
        const std::string text = group.text();
        FUZZ_CHECK(text.compare(0, 2, cw::ChannelLetters[std::size_t(g)]) == 0,
            QStringLiteral("group %1 reads %2").arg(g + 1).arg(QString::fromStdString(text)));
        // A partial frame may leave a character it could not guess as '?'.
        const auto fits = [&frame](bool ok, char c) { return ok || (frame.partial && c == '?'); };
        FUZZ_CHECK(fits(isStatusLetter(text[cw::StatusIndex]), text[cw::StatusIndex])
                && fits(isDigit(text[cw::StatusIndex + 1]), text[cw::StatusIndex + 1])
                && fits(isDigit(text[cw::StatusIndex + 2]), text[cw::StatusIndex + 2]),
            QStringLiteral("group %1 reads %2").arg(g + 1).arg(QString::fromStdString(text)));
        for (const cw::FrameCharacter &c : group.characters)
            FUZZ_CHECK(isConfidence(c.confidence), QStringLiteral("character confidence %1").arg(c.confidence));
    }
    if (!frame.partial) {
        FUZZ_CHECK(present == cw::GroupCount, QStringLiteral("a whole frame of %1 groups").arg(present));
        const std::string call(cw::callOf(frame.spacecraft));
        const std::string text = frame.text();
        // The calls and the groups, each group after a blank, and a blank before the closing call.
        const std::size_t length = cw::CallLength + cw::GroupCount * (1 + cw::GroupLength) + 1 + cw::CallLength;
        FUZZ_CHECK(text.size() == length && text.compare(0, call.size() + 1, call + " ") == 0
                && text.compare(text.size() - call.size() - 1, call.size() + 1, " " + call) == 0,
            "a whole frame reads " + QString::fromStdString(text));
    }
}

inline void checkText(const cw::TextCharacter &c, double inputSeconds)
{
    // '/' is Morse too (-..-.), as in a portable call "ua3abc/p".
    const bool known =
        (c.value >= 'a' && c.value <= 'z') || isDigit(c.value) || c.value == '/' || c.value == '?' || c.value == ' ';
    FUZZ_CHECK(known, QStringLiteral("text character %1").arg(int(c.value)));
    FUZZ_CHECK(std::isfinite(c.time) && c.time >= 0 && c.time <= inputSeconds + 0.5,
        QStringLiteral("text character at %1 s").arg(c.time));
    FUZZ_CHECK(isConfidence(c.confidence), QStringLiteral("text confidence %1").arg(c.confidence));
}

} // namespace quenlar::fuzz
