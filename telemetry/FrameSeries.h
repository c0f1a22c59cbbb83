#pragma once
// Every frame of a telemetry file or of a decoder's output, translated by
// the catalogue, for the Frames window's table, its plots and CSV export.
// A frame is kept packed (under 100 bytes: its readings, its codes' groups,
// its time and where its record lies); texts are made when asked for, so a
// season of frames costs little beyond the file itself.

#include "Catalogue.h"
#include "FrameColumns.h"
#include "FrameTime.h"
#include "TelemetryFile.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace telemetry {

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
    // One more frame from its text as the beacon sends it, "rs12 iik82 ...
    // mmd89 rs12" (as the frame log keeps it): only that line is kept, and
    // its record is made when asked for.
    void appendLine(QByteArrayView line, FrameTime time, const QString &sourceName);
    // Room for this many frames in all, before a long run of appends; and
    // what was reserved and not used given back, after.
    void reserve(std::size_t frames) { m_frames.reserve(frames); }
    void squeeze();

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
        // A frame line kept as its 16 groups alone (80 characters), its
        // calls those of its spacecraft: a log's frames fit in less.
        bool groupsOnly = false;
    };
    struct Source {
        QString name;
        QByteArray bytes;   // the file, the records of appended frames, or their lines
        bool lines = false; // bytes holds the frames' lines, one to a frame
    };

    quint16 sourceIndex(const QString &name, bool lines = false);
    void take(const RecordLines &lines, quint16 source, qint64 offset, FrameTime time);
    StatusGroup group(const Packed &frame, int channel) const;
    QString problems(int frame) const;
    QString mode(const Packed &frame) const;

    std::vector<Source> m_sources;
    // Each source's index by its name, for files and for frame lines: a
    // log's frames come from thousands of recordings.
    QHash<QString, quint16> m_recordSources, m_lineSources;
    std::vector<Packed> m_frames;
};

} // namespace telemetry
