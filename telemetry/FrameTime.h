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
// "yyyy-MM-dd hh:mm[:ss[.z…]]" (or with a "T"), local time, anywhere in the
// line; else a recording's time "… at m:ss.s" or "… at h:mm:ss.s" at its end.
FrameTime headerTime(QByteArrayView header);

// A Clock time as local "yyyy-MM-dd hh:mm:ss".
QString clockTimeText(qint64 ms);
// A Recording time as "m:ss.s" or "h:mm:ss.s", to the nearest tenth.
QString recordingTimeText(qint64 ms);

} // namespace telemetry
