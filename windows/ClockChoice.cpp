/*
 * Keeps the choice between UTC and local time as a remembered boolean, falling back to UTC, and
 * hands a new choice to the shared ShownClock.
 */
#include "ClockChoice.h"

#include "Settings.h"
#include "ShownClock.h"

namespace quenlar {

namespace {
const QString LocalTimeSetting = QStringLiteral("Clock/Local time");
} // namespace

cw::ClockZone rememberedClockZone()
{
    return rememberedSetting(LocalTimeSetting, false).toBool() ? cw::ClockZone::Local : cw::ClockZone::Utc;
}

void chooseClockZone(cw::ClockZone zone)
{
    rememberSetting(LocalTimeSetting, zone == cw::ClockZone::Local);
    ShownClock::instance().set(zone);
}

} // namespace quenlar
