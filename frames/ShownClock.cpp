/*
 * Stores a new zone before emitting changed(), so listeners already read the new choice.
 */
#include "ShownClock.h"

namespace quenlar {

ShownClock &ShownClock::instance()
{
    static ShownClock clock;
    return clock;
}

void ShownClock::set(cw::ClockZone zone)
{
    if (zone == cw::shownClockZone())
        return;
    cw::setShownClockZone(zone);
    emit changed();
}

} // namespace quenlar
