/*
 * Joins a frame's characters back into the line as it was keyed and sums up how they were read.
 * Frame::text() builds on FrameGroup::text(), while confidence() and readWithPass() walk the
 * characters of the groups that are present.
 */
#include "Frame.h"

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
    const std::string call(callOf(spacecraft));
    std::string s = call;
    for (const FrameGroup &g : groups) {
        s += ' ';
        s += g.present ? g.text() : std::string(GroupLength, '?');
    }
    s += ' ' + call;
    return s;
}

float Frame::confidence() const
{
    // Starts at certainty, so a frame with no group present gives 1.
    float lowest = 1;
    for (const FrameGroup &g : groups)
        if (g.present)
            for (const FrameCharacter &c : g.characters)
                lowest = std::min(lowest, c.confidence);
    return lowest;
}

bool Frame::readWithPass() const
{
    if (spacecraftFromPass)
        return true;
    for (const FrameGroup &g : groups)
        if (g.present)
            for (const FrameCharacter &c : g.characters)
                if (c.fromPass)
                    return true;
    return false;
}

} // namespace quenlar::cw
