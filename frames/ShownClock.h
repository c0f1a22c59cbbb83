#pragma once
// The clock frames' times are shown in, told to whatever shows them: the
// windows redraw their times when the user changes it. The choice itself is
// quenlar::cw::shownClockZone(), which files and texts read directly.

#include "TimeText.h"

#include <QObject>

namespace quenlar {

class ShownClock : public QObject {
    Q_OBJECT
public:
    static ShownClock &instance();
    // The process's choice set, and `changed` emitted when it is new.
    void set(cw::ClockZone zone);

signals:
    void changed();

private:
    using QObject::QObject;
};

} // namespace quenlar
