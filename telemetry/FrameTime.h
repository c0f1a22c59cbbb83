#pragma once
// When a frame was sent: the time a record's header line holds, and that
// time as the Frames table and its CSV write it.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace telemetry {

// When a frame was sent, as far as its record tells.
struct FrameTime {
    enum Kind : quint8 {
        None,      // no time known
        Recording, // `ms` from the start of a recording
        Clock,     // `ms` since 1970-01-01 UTC
    };
    Kind kind = None;
    qint64 ms = 0;
};

// The time a record's header line holds: a date and time
// "yyyy-MM-dd hh:mm[:ss[.z…]]" (or with a "T") anywhere in the line, in UTC
// when "Z" follows it, at that offset when "+hh:mm" or "-hh:mm" does, else
// in local time (as headers were written before they named their zone);
// else a recording's time "… at m:ss.s" or "… at h:mm:ss.s" at its end.
FrameTime headerTime(QByteArrayView header);

// A Clock time on the clock the user chose (quenlar::cw::shownClockZone), as
// the table shows it under a head naming the clock: "2023-03-02 10:15:01" in
// UTC, "2023-03-02 05:15:01 -05:00" in local time.
QString clockTimeText(qint64 ms);
// The same as a file holds it, its zone in it: "2023-03-02 10:15:01Z",
// "2023-03-02 05:15:01-05:00".
QString clockStampText(qint64 ms);
// The clock a table's time column names in its head: "UTC" or "Local".
QString timeHead();
// A Recording time as "m:ss.s" or "h:mm:ss.s", to the nearest tenth.
QString recordingTimeText(qint64 ms);

} // namespace telemetry
