#pragma once
// Every frame of a telemetry file or of a decoder's output, translated by
// the catalogue, for the Frames window's table, its plots and CSV export.
// A frame is kept packed (48 bytes: its readings, its codes' groups, its
// time and where its record lies); texts are made when asked for, so a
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
    // The same for a frame of spacecraft 12 or 13 given as its 16 groups of
    // five characters, run together ("iik82ink00...mmd89").
    void appendGroups(QByteArrayView groups, int spacecraft, FrameTime time, const QString &sourceName);
    // Room for this many frames in all, before a long run of appends; and
    // what was reserved and not used given back, after.
    void reserve(std::size_t frames) { m_frames.reserve(frames); }
    void squeeze();
    // Puts the frames with a clock time first, in time order, and the others
    // after them; frames of one time, and the others, keep their order.
    void sortByClock();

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
    // How a frame's texts are kept.
    enum class Kept : quint8 {
        Record,  // its record's lines, at `offset` in its source's bytes
        Line,    // its line, at `offset` in its source's bytes
        Letters, // nothing but its status letters (in `offset`): a frame as
                 // the beacon sends it is made again from them and its readings
    };
    struct Packed {
        qint64 timeMs = 0;
        qint64 offset = 0;  // where its texts start, or its status letters, 3 bits a channel
        quint32 groups = 0; // two bits a channel: its code's StatusGroup
        quint32 source = 0; // index into m_sources: a log's frames come from many thousands of recordings
        // The readings as the beacon sends them, two digits; a frame with
        // any other keeps them all in m_wideReadings.
        std::array<quint8, ChannelCount> reading{};
        quint16 badReading = 0; // a bit a channel: its reading is no whole number
        FrameTime::Kind timeKind = FrameTime::None;
        qint8 spacecraft = 0; // 12, 13, or 0 for a line that names none
        Kept kept = Kept::Record;
        bool wide = false;
    };
    // A wider source index took the padding: a frame still costs what it did.
    static_assert(sizeof(Packed) <= 48);
    using Readings = std::array<qint32, ChannelCount>;
    struct Source {
        QString name;
        QByteArray bytes;   // the file, the records of appended frames, or their lines
        bool lines = false; // bytes holds the frames' lines, one to a frame
    };

    quint32 sourceIndex(const QString &name, bool lines = false);
    void take(const RecordLines &lines, quint32 source, qint64 offset, FrameTime time);
    // Adds `frame` with its readings, those beyond a byte kept aside.
    void push(Packed &frame, const Readings &readings);
    static bool keepLetters(Packed &frame, const std::array<QByteArrayView, ChannelCount> &groups);
    StatusGroup group(const Packed &frame, int channel) const;
    qint32 reading(int frame, int channel) const;
    QString problems(int frame) const;
    QString mode(int frame) const;

    std::vector<Source> m_sources;
    // Each source's index by its name, for files and for frame lines: a
    // log's frames come from thousands of recordings.
    QHash<QString, quint32> m_recordSources, m_lineSources;
    std::vector<Packed> m_frames;
    QHash<int, Readings> m_wideReadings; // by frame: readings a byte cannot hold
};

} // namespace telemetry
