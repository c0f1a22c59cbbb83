#pragma once
// The frames the tests type, read and save: the Data Sample window's frame,
// the panel's start, and a frame as the lines of a telemetry record.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quenlar::test {

// The decoded frame of the Data Sample window, channel 1 first.
inline const QStringList SampleCodes{
    "iik", "ink", "iad", "imk", "nid", "nnd", "nad", "nmk", "aid", "ank", "aak", "amk", "mik", "mnk", "mak", "mmd"};
inline const QStringList SampleReadings{
    "82", "00", "07", "46", "46", "00", "00", "00", "29", "24", "38", "32", "45", "46", "00", "89"};

// The base codes, the code fields' first items and their text at start.
inline const QStringList BaseCodes{
    "II", "IN", "IA", "IM", "NI", "NN", "NA", "NM", "AI", "AN", "AA", "AM", "MI", "MN", "MA", "MM"};

// A frame as the 35 lines of one record: header, spacecraft line, code and
// reading of each channel, closing line.
inline QList<QByteArray> sampleLines(const QByteArray &spacecraft = "rs12", const QStringList &codes = SampleCodes,
    const QStringList &readings = SampleReadings)
{
    QList<QByteArray> lines{"RS 12 frame of 2 March 2023", spacecraft};
    for (int n = 0; n < 16; ++n)
        lines << codes[n].toLatin1() << readings[n].toLatin1();
    lines << spacecraft;
    return lines;
}

// A record whose texts name their place: spacecraft line, then codes
// "c1".."c16" and readings "r1".."r16", each behind tag, between a "header"
// and a "closing" line.
inline QList<QByteArray> numberedLines(const QByteArray &spacecraft = "rs12", const QByteArray &tag = "")
{
    QList<QByteArray> lines{"header", spacecraft};
    for (int n = 1; n <= 16; ++n)
        lines << tag + "c" + QByteArray::number(n) << tag + "r" + QByteArray::number(n);
    lines << "closing";
    return lines;
}

// Lines joined into a file's text, each ended by eol.
inline QByteArray joined(const QList<QByteArray> &lines, const QByteArray &eol = "\n")
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + eol;
    return out;
}

} // namespace quenlar::test
