/*
 * Renders a decoded frame as text, its groups between two copies of the call, and rates it by its
 * weakest character.
 */
#include "Decoder.h"

#include <algorithm>

namespace quenlar::cw {

std::string FrameGroup::text() const
{
    std::string s;
    for (const FrameCharacter &c : characters)
        s += c.value;
    return s;
}

std::string Frame::text() const
{
    const std::string call = spacecraft == 13 ? "rs13" : "rs12";
    std::string s = call;
    for (const FrameGroup &g : groups) {
        s += ' ';
        // Five question marks hold an unheard group's place, so later groups keep their positions.
        s += g.present ? g.text() : std::string("?????");
    }
    s += ' ' + call;
    return s;
}

float Frame::confidence() const
{
    // Stays 1 when no group is present; characters at 0.9 and 0.4 give 0.4.
    float lowest = 1;
    for (const FrameGroup &g : groups)
        if (g.present)
            for (const FrameCharacter &c : g.characters)
                lowest = std::min(lowest, c.confidence);
    return lowest;
}

} // namespace quenlar::cw
