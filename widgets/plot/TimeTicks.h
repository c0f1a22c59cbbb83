#pragma once
// Round ticks for a time axis: a clock's (whole minutes within a pass, hours
// or days over a season) in UTC or local time, and a recording's in m:ss as
// its table writes it; and the texts the plot writes a time in.

#include <QString>

#include <vector>

namespace quenlar::plot {

struct Tick {
    double at = 0;
    QString label;
};

struct Ticks {
    std::vector<Tick> ticks; // ascending, within [from, to]
    QString title;           // "UTC, 2 Mar 2023", "UTC", "Time in recording (m:ss)"
};

// Ticks over [from, to], milliseconds since 1970 UTC, at most about `most`
// of them, on the clock of UTC or of the computer's local time.
Ticks clockTicks(double from, double to, int most, bool local);

// Ticks over [from, to], seconds in a recording.
Ticks recordingTicks(double from, double to, int most);

// The name of the clock at `ms`: "UTC", or "UTC-05:00" for local time.
QString zoneName(double ms, bool local);

// A clock time as the plot's readout and title write it:
// "2023-03-02 10:15:01 UTC", or "10:15:01 UTC" without the date.
QString clockText(double ms, bool local, bool withDate);

} // namespace quenlar::plot
