#pragma once
// The telemetry text file: plain single-byte text, records of 35 lines (a
// header, the spacecraft line, code and reading of channels 1 to 16 on lines
// 3 to 34, a closing line). "Read" and "Save" go through this header only;
// nothing here knows about windows.
//
// Lines: a line feed, or carriage return + line feed, ends a line; a lone
// carriage return is dropped from the line; Ctrl-Z (byte 26) ends the file;
// lines are taken whole, untrimmed; reading past the end gives empty texts.
// Blank lines after the last record are no record of their own; a file of
// blank lines alone is read as records of blank lines.

#include "Catalogue.h"
#include "FrameRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <vector>

namespace telemetry {

using quenlar::cw::LinesPerRecord;

// One record's texts, as "Read" writes them into the panel.
struct TelemetryRecord {
    QString header;
    QString spacecraft;
    std::array<QString, ChannelCount> code;
    std::array<QString, ChannelCount> reading;
    QString closing;
};

// One record's lines as views into the file's bytes, carriage returns still
// in. Decoding waits until a record's texts are really wanted, so a long
// file is walked without copying it.
struct RecordLines {
    std::array<QByteArrayView, LinesPerRecord> line;
    QByteArrayView spacecraft() const { return line[1]; }
    TelemetryRecord decode() const;
};

class TelemetryFile {
public:
    // Keeps a shallow copy of the bytes; the views handed out point into it.
    explicit TelemetryFile(const QByteArray &bytes);

    // The end-of-file test made before each record.
    bool atEnd() const { return m_pos >= m_lastRecordEnd; }
    RecordLines nextRecord();
    // Where the next record starts in the bytes, and how many bytes count.
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_size; }

    // A line's text: single-byte (Latin-1, so any byte is safe), carriage
    // returns dropped.
    static QString text(QByteArrayView line);
    // The same as bytes: the line itself when it ends in carriage returns
    // alone (CR LF), else a copy in `kept` without them.
    static QByteArrayView bytes(QByteArrayView line, QByteArray &kept);
    // Whether a line reads exactly as the given text (carriage returns dropped).
    static bool lineIs(QByteArrayView line, QByteArrayView text);

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;          // up to the first Ctrl-Z
    qsizetype m_lastRecordEnd = 0; // just past the last line that is not blank
    qsizetype m_pos = 0;
};

// Every record of a file's bytes, decoded.
std::vector<TelemetryRecord> parseRecords(const QByteArray &bytes);

// The spacecraft line's rule: exactly "rs12" or "rs13" names the spacecraft.
struct Spacecraft {
    QString shown;  // "RS 12", "RS 13", or the line as read
    int number = 0; // 12, 13, or 0 when the line names none
};
Spacecraft spacecraftOf(QByteArrayView line);
// Numbers a record's known spacecraft: 12 or 13, 0 for none (no decoding).
int spacecraftNumber(QByteArrayView line);

// The name of a file without its folder: the folder ends at the last "/" or
// "\", or at the colon of a drive ("C:name.txt").
QString fileNameWithoutFolder(const QString &path);

// Writing: one record as the 35 lines of the format, each ended by CR LF.
// canHold tells whether a text can stand as one line of such a file.
bool canHold(const QString &text);
QByteArray formatRecord(const TelemetryRecord &record);

} // namespace telemetry
