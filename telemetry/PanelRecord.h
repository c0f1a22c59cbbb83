#pragma once
// What "Read" writes into the channel entry panel from a telemetry file, and
// what "Save" writes into one from the panel. The handlers ask the dialogs,
// open the files and write the controls; the record and spacecraft rules are
// decided here, without any window.

#include "Catalogue.h"
#include "TelemetryFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>

namespace telemetry {

// The panel's texts as a record is written into it or taken from it.
struct PanelTexts {
    std::array<QString, ChannelCount> code;    // ComboBox1 ... ComboBox16
    std::array<QString, ChannelCount> reading; // Edit1 ... Edit16
    QString spacecraft;                        // the selector ComboBox17
};

// What a read of a file's bytes leaves behind.
struct ReadResult {
    enum class Outcome {
        NoRecord,          // an empty file: nothing changes, no message
        Read,              // the panel shows the last record
        UnknownSpacecraft, // the first record names no spacecraft while none is known
    };
    Outcome outcome = Outcome::NoRecord;
    // Read: the last record's texts, its spacecraft as the selector shows it.
    // UnknownSpacecraft: only `spacecraft` is set, the failing line as read.
    PanelTexts panel;
    // SatelliteNumber after the read (unchanged unless Read).
    double satelliteNumber = 0;
};

// Reads every record of a file's bytes in turn, with the spacecraft number
// known before the read (SatelliteNumber, 0 at start). A record's line
// "rs12" or "rs13" sets the number; a record read while it is still below 10
// stops the read. Each record that passes overwrites the whole panel, so only
// the last one's texts are decoded.
ReadResult readForPanel(const QByteArray &bytes, double satelliteNumber);
// The same for one record's texts, as a file of that record alone reads.
ReadResult readForPanel(const TelemetryRecord &record, double satelliteNumber);

// The whole records at the start of a text whose reading broke off: what
// follows the last complete 35-line record is dropped.
QByteArray wholeRecords(const QByteArray &bytes);

// A telemetry file's bytes as "Read" takes them. Not `opened` when it cannot
// be opened (a folder, no such file, no right to read it). Where reading
// broke off before the file's end, only the whole records before the break
// count, and `failure` says why; a failure past a Ctrl-Z is past the file's
// end and does not count.
struct FileBytes {
    bool opened = false;
    QByteArray bytes;
    QString failure;
};
FileBytes readFileBytes(const QString &path);

// What a save of the panel writes, or why it writes nothing.
struct SaveResult {
    enum class Refusal {
        None,              // `bytes` is the file's content
        UnknownSpacecraft, // neither SatelliteNumber nor the selector names RS 12 or RS 13
        TextNotWritable,   // `channel` holds a line end, Ctrl-Z or a letter beyond Latin-1
    };
    Refusal refusal = Refusal::None;
    int channel = 0;
    QByteArray bytes;
    // Why nothing is written, for the error box; empty when written.
    QString message() const;
};

// One record of the panel: the spacecraft from SatelliteNumber when that is
// 12 or 13, else from the selector ("RS 12", "rs12", "RS 13", "rs13"); a
// header line with the time of saving on the clock the user chose, marked
// with its zone ("Quenlar frame saved 2024-03-20 12:34:56Z"); the spacecraft
// again as closing line.
SaveResult saveFromPanel(const PanelTexts &panel, double satelliteNumber, const QDateTime &savedAt);

} // namespace telemetry
