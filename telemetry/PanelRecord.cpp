/*
 * Turns telemetry records into the panel's texts, and the panel's texts back into a record's
 * bytes. For a read, readFileBytes delivers the bytes, cut down by wholeRecords where reading
 * broke off, and readForPanel walks them while carrying the spacecraft number along. For a save,
 * saveFromPanel settles the spacecraft, tests the channel texts and formats one record. Nothing is
 * kept between calls: the caller passes the known number in and takes the new one from the result.
 */
#include "PanelRecord.h"

#include "FrameTime.h"

#include <QFile>
#include <QFileInfo>

namespace telemetry {

ReadResult readForPanel(const QByteArray &bytes, double satelliteNumber)
{
    ReadResult result;
    result.satelliteNumber = satelliteNumber;

    TelemetryFile file(bytes);
    RecordLines last;
    bool anyRecord = false;
    // Carried from record to record, since a line that names no spacecraft leaves it alone:
    // starting at 0, "rs12" in the first record makes it 12, and a garbled line in the second
    // keeps it at 12.
    double satellite = satelliteNumber;
    while (!file.atEnd()) {
        const RecordLines record = file.nextRecord();
        if (const int number = spacecraftNumber(record.spacecraft()))
            satellite = number;
        if (satellite < 10) {
            // Once a spacecraft is known it stays so: only a file's first
            // record can get here.
            result.outcome = ReadResult::Outcome::UnknownSpacecraft;
            result.panel.spacecraft = spacecraftOf(record.spacecraft()).shown;
            return result;
        }
        last = record;
        anyRecord = true;
    }
    if (!anyRecord)
        return result;

    result.outcome = ReadResult::Outcome::Read;
    result.satelliteNumber = satellite;
    // The lines in `last` are views into the bytes that `file` holds, so they must be decoded
    // before `file` goes out of scope.
    const TelemetryRecord texts = last.decode();
    result.panel.code = texts.code;
    result.panel.reading = texts.reading;
    // Taken from the last record's own line: after a garbled one the selector shows that text
    // while satelliteNumber keeps the earlier spacecraft.
    result.panel.spacecraft = spacecraftOf(last.spacecraft()).shown;
    return result;
}

ReadResult readForPanel(const TelemetryRecord &record, double satelliteNumber)
{
    ReadResult result;
    result.satelliteNumber = satelliteNumber;
    const Spacecraft named = spacecraftOf(record.spacecraft.toLatin1());
    const double satellite = named.number ? named.number : satelliteNumber;
    result.panel.spacecraft = named.shown;
    if (satellite < 10) {
        result.outcome = ReadResult::Outcome::UnknownSpacecraft;
        return result;
    }
    result.outcome = ReadResult::Outcome::Read;
    result.satelliteNumber = satellite;
    result.panel.code = record.code;
    result.panel.reading = record.reading;
    return result;
}

QByteArray wholeRecords(const QByteArray &bytes)
{
    qsizetype end = 0;
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The count rises at line feeds alone, and `end` moves just past every 35th: 80 of them
        // keep the text up to the 70th, fewer than 35 keep nothing.
        if (bytes[i] == '\n' && ++lines % LinesPerRecord == 0)
            end = i + 1;
    }
    return bytes.left(end);
}

FileBytes readFileBytes(const QString &path)
{
    FileBytes read;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return read;
    read.opened = true;
    read.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError && !read.bytes.contains(quenlar::cw::EndOfFile)) {
        read.failure = file.errorString();
        read.bytes = wholeRecords(read.bytes);
    }
    return read;
}

namespace {
int spacecraftToSave(double satelliteNumber, const QString &selector)
{
    if (satelliteNumber == 12 || satelliteNumber == 13)
        return int(satelliteNumber);
    // Reached for any other number, 0 or 11 say. The selector must then match exactly, letter case
    // and space included.
    for (int number : {12, 13})
        if (selector == QStringLiteral("RS %1").arg(number)
            || selector == QLatin1String(quenlar::cw::callOf(number).data(), quenlar::cw::CallLength))
            return number;
    return 0;
}
} // namespace

SaveResult saveFromPanel(const PanelTexts &panel, double satelliteNumber, const QDateTime &savedAt)
{
    SaveResult result;
    const int satellite = spacecraftToSave(satelliteNumber, panel.spacecraft);
    if (satellite == 0) {
        result.refusal = SaveResult::Refusal::UnknownSpacecraft;
        return result;
    }
    TelemetryRecord record;
    // The time says its zone, so that the record reads back as the same instant anywhere.
    record.header = QStringLiteral("Quenlar frame saved %1").arg(clockStampText(savedAt.toMSecsSinceEpoch()));
    record.spacecraft = QString::fromStdString(quenlar::cw::callText(satellite));
    record.closing = record.spacecraft;
    // The bytes are formatted after this loop, so a refusal at any channel leaves them empty.
    // Channels are told from 1: n = 0 is reported as channel 1.
    for (int n = 0; n < ChannelCount; ++n) {
        if (!canHold(panel.code[n]) || !canHold(panel.reading[n])) {
            result.refusal = SaveResult::Refusal::TextNotWritable;
            result.channel = n + 1;
            return result;
        }
        record.code[n] = panel.code[n];
        record.reading[n] = panel.reading[n];
    }
    result.bytes = formatRecord(record);
    return result;
}

QString SaveResult::message() const
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::UnknownSpacecraft:
        return QStringLiteral("The spacecraft is not known: pick RS 12 or RS 13 in the selector before saving.");
    case Refusal::TextNotWritable:
        return QStringLiteral("Channel %1 holds a character that a telemetry text file cannot hold "
                              "(a line end, Ctrl-Z or a letter beyond Latin-1); nothing was saved.")
            .arg(channel);
    }
    return QString();
}

} // namespace telemetry
