#pragma once
// The channel catalogue and the conversion state. Windows drive the
// translation only through this header; nothing here knows about widgets.

#include <QString>
#include <array>

namespace telemetry {

constexpr int ChannelCount = 16;

// Everything that lasts from one conversion run to the next. All zero or
// empty at start and never reset.
struct ConversionState {
    std::array<QString, ChannelCount> ChannelCode;  // [0] is channel 1
    std::array<double, ChannelCount> ChannelReading{};
    double SatelliteNumber = 0;
    // The sixteen remembered states and the fifteen values follow.
};

} // namespace telemetry
