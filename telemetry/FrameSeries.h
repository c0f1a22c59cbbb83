#pragma once
// Every frame of a telemetry file or of a decoder's output, translated by
// the catalogue, for the Frames window's table, its plots and CSV export.
// A frame is kept packed (under 100 bytes: its readings, its codes' groups,
// its time and where its record lies); texts are made when asked for, so a
// season of frames costs little beyond the file itself.

#include "Catalogue.h"
#include "TelemetryFile.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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

class FrameSeries {
public:
    // What a long build reports: the share done, 0 to 1; false to stop.
    using Progress = std::function<bool(double)>;

    // Every record of a telemetry file, as "Read" takes them in turn.
    // Stops, keeping what it has, when `progress` says so.
    static FrameSeries fromFile(const QByteArray &bytes, const QString &sourceName, const Progress &progress = {});

    // One more frame, from its record's texts (as a decoder gives them),
    // heard at `time`, from the source named.
    void append(const TelemetryRecord &record, FrameTime time, const QString &sourceName);

    int size() const { return int(m_frames.size()); }
    bool isEmpty() const { return m_frames.empty(); }
    // Bytes held beyond the files' own.
    std::size_t bytesUsed() const;

    // The frame's record: its texts, and its 35 lines as in the file.
    TelemetryRecord record(int frame) const;
    QByteArray recordBytes(int frame) const;
    QString sourceName(int frame) const;
    FrameTime time(int frame) const;
    // Whether any of the frame's readings or codes could not be translated.
    bool hasProblems(int frame) const;

    // The cell's text as the table shows it, numbers in the locale's form.
    QString text(int frame, const FrameColumn &column, const QLocale &locale = QLocale()) const;
    // The cell as a number for a plot; NaN where it has none.
    double number(int frame, const FrameColumn &column) const;

    // The CSV (RFC 4180: CR LF, quotes where needed, UTF-8) of every frame:
    // a header row of the columns' titles, numbers with a dot whatever the
    // locale, states as their texts.
    QByteArray csv() const;

private:
    struct Packed {
        qint64 timeMs = 0;
        qint64 offset = 0;  // where the record starts in its source's bytes
        quint32 groups = 0; // two bits a channel: its code's StatusGroup
        std::array<qint32, ChannelCount> reading{};
        quint16 badReading = 0; // a bit a channel: its reading is no whole number
        quint16 source = 0;     // index into m_sources
        FrameTime::Kind timeKind = FrameTime::None;
        qint8 spacecraft = 0; // 12, 13, or 0 for a line that names none
    };
    struct Source {
        QString name;
        QByteArray bytes; // the file, or the records of appended frames
    };

    quint16 sourceIndex(const QString &name);
    void take(const RecordLines &lines, quint16 source, qint64 offset, FrameTime time);
    StatusGroup group(const Packed &frame, int channel) const;
    QString problems(int frame) const;
    QString mode(const Packed &frame) const;

    std::vector<Source> m_sources;
    std::vector<Packed> m_frames;
};

} // namespace telemetry
