#pragma once
// The user's choice of the clock frames' times are shown in ("Clock Times in
// Local Time" of the Decode menu), kept between runs.

#include "TimeText.h"

namespace quenlar {

// As remembered: UTC unless local time was chosen.
cw::ClockZone rememberedClockZone();
// The clock taken for every window and file, and remembered.
void chooseClockZone(cw::ClockZone zone);

} // namespace quenlar
