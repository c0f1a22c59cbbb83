#pragma once
// The columns of the Frames table and of its CSV: their order, titles, and
// how a plot draws each; and the catalogue's state answers they are made of.

#include "Catalogue.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace telemetry {

// A column of the Frames table and of its CSV.
struct FrameColumn {
    enum Kind : quint8 {
        Number,     // the frame's number, 1 = first
        Source,     // the file or recording it came from
        Time,       // as the table shows it
        Spacecraft, // "RS 12", "RS 13", or the record's line as read
        State,      // a channel's state, as the Answers window shows it
        Value,      // a channel's value (channels 1 to 15)
        RobotLog,   // channel 16's robot log text
        Mode,       // the Dashboard's mode line
        Problems,   // what could not be translated
    };
    Kind kind = Number;
    int channel = 0; // 1 ... 16 for State, Value and RobotLog
    int part = 0;    // State of channels 7 and 8: 0 the power, 1 "MAX"/"MIN"
    QString name;    // "Power Supply"
    QString unit;    // "Volts"; empty for none
    // How a plot draws it: values as lines, states as steps; the levels
    // name a state's values on its axis (empty: a state shown as its number).
    bool plottable = false;
    bool steps = false;
    std::vector<std::pair<double, QString>> levels;

    // "Power Supply (Volts)", "15m Rx Uplink"
    QString title() const;
};

// The table's columns, in the Answers window's order: frame, source, time,
// spacecraft, then each channel's state and value, the mode and problems.
const std::vector<FrameColumn> &frameColumns();

// The state texts the catalogue gives a channel whose code named `group`.
QStringList groupTexts(int channel, StatusGroup group, const QLocale &locale);

// The beacon powers of channels 7 and 8: a state that is a real number.
bool isBeaconPower(const FrameColumn &column);

// The value of the level `text` names (the level itself, or the level
// followed by a comma); NaN for none.
double levelOf(const FrameColumn &column, const QString &text);

// A State column of frameColumns() as a plot's number for the group: its
// level, or the number the catalogue shows; NaN for Unknown.
double stateNumber(const FrameColumn &column, StatusGroup group);

} // namespace telemetry
