#pragma once
// Times as a frame's texts write them: a time in a recording ("0:01.6"), a
// clock time in local time ("2023-03-02 11:15:01.6") or in UTC. Where one
// form is written to whole seconds and another to the tenth, it is on
// purpose, and the precision says which.

#include <string>

namespace quenlar::cw {

enum class Precision {
    Seconds, // whole seconds, cut: as a clock shows them ("12:30")
    Tenths,  // rounded to the tenth: as a record's header names a frame ("12:30.4")
};

// The tenths of a second a recording's time is written to; none before its start.
long long tenthsOf(double seconds);

// A time in a recording: minutes (hours past the first) and seconds, "0:01.6",
// "12:30.0", "1:02:03.4"; to whole seconds "0:01", "1:02:03".
std::string recordingTimeText(double seconds, Precision precision = Precision::Tenths);
std::string recordingTimeText(long long tenths);

// "2023-03-02 11:15:01.6" (tenths) or "2023-03-02 11:15:01" (seconds): a
// clock time, ms since 1970 UTC, in local time.
std::string localClockText(long long ms, Precision precision);

// Which clock the program shows a frame's time in: UTC unless the user
// chose local time. One choice for the whole process, read wherever a clock
// time is written for the user, so every window and file agrees.
enum class ClockZone { Utc, Local };
ClockZone shownClockZone();
void setShownClockZone(ClockZone zone);

// "2023-03-02T10:15:01.6Z": ISO 8601 in UTC, to the tenth.
std::string isoUtcText(long long ms);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, int month, int day);

} // namespace quenlar::cw
