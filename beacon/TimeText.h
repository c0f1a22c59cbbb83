#pragma once
// Times as a frame's texts write them: a time in a recording ("0:01.6"), a
// clock time in UTC ("2023-03-02 10:15:01.6Z") or in local time. Where one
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

// An offset from UTC as ISO 8601 writes it: "+01:00", "-05:00", "+00:00".
std::string offsetText(long long offsetSeconds);

// A clock time as a window shows it, under a head that names the clock: in
// UTC the bare "2023-03-02 10:15:01.6"; in local time with the offset it has
// then, "2023-03-02 05:15:01.6 -05:00", for a list may span a change of
// summer time.
std::string clockText(long long ms, Precision precision, ClockZone zone);

// A clock time as a file holds it, which says its own clock: ISO 8601 with a
// blank for the "T", "2023-03-02 10:15:01.6Z" in UTC and
// "2023-03-02 05:15:01.6-05:00" in local time.
std::string stampText(long long ms, Precision precision, ClockZone zone);

// "2023-03-02T10:15:01.6Z": ISO 8601 in UTC, to the tenth.
std::string isoUtcText(long long ms);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, int month, int day);

} // namespace quenlar::cw
