/*
 * Builds the whole CSV in memory as UTF-8 text: a header line, then one line for each frame. The
 * list from frameColumns() sets the order of both, so header and rows must treat each kind of
 * column alike. Cells that repeat from frame to frame are made and escaped once, either before the
 * frame loop or when a reading first appears, and the loop mostly copies them out.
 */
#include "FrameSeries.h"

#include <array>
#include <vector>

namespace telemetry {

namespace {

// CSV: a number with a dot and no grouping, whatever the user's locale.
QString plainNumber(double value)
{
    // formatDisplay always groups, so 1234.5 arrives as "1,234.50"; left in, the comma would force
    // quotes around the number.
    return formatDisplay(value, QLocale::c()).remove(QLatin1Char(','));
}

void appendCsvField(QByteArray &out, const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    // Searching the bytes is enough, since no byte of a multi-byte UTF-8 character equals an ASCII
    // one.
    const bool quote = bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r');
    if (!quote) {
        out += bytes;
        return;
    }
    out += '"';
    for (char c : bytes) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

QByteArray FrameSeries::csv() const
{
    const std::vector<FrameColumn> &columns = frameColumns();
    const QLocale c = QLocale::c();
    QByteArray out;
    // Only an estimate that spares reallocations; the array still grows if the text is longer.
    out.reserve(qsizetype(m_frames.size()) * 320 + 2048);
    bool first = true;
    // Writes the comma before every field but a line's first, so `first` must be set again for
    // each line. Fields must arrive already escaped.
    const auto put = [&out, &first](QByteArrayView field) {
        if (!first)
            out += ',';
        first = false;
        out += field;
    };
    const auto escaped = [](const QString &text) {
        QByteArray field;
        appendCsvField(field, text);
        return field;
    };

    // The time splits in two, so that each column holds one kind of value.
    for (const FrameColumn &column : columns) {
        // The two titles here must match the two fields written for Time in the frame loop, or the
        // columns after them shift.
        if (column.kind == FrameColumn::Time) {
            put("Date and Time");
            put("Time in Recording (s)");
        } else {
            put(escaped(column.title()));
        }
    }
    out += "\r\n";

    // A state's text depends on its code's group alone, a value's on its
    // reading alone: each is made once, not once a frame, for a season of
    // frames takes seconds otherwise. Numbers in the C locale, without
    // grouping; a beacon power is a number too.
    std::vector<std::array<QByteArray, 3>> stateCells(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const FrameColumn &column = columns[i];
        if (column.kind != FrameColumn::State)
            continue;
        // The slot for Unknown stays empty, so a code that named no group gives an empty cell and
        // not a guessed state.
        for (StatusGroup g : {StatusGroup::SDRG, StatusGroup::UKWO}) {
            stateCells[i][size_t(g)] =
                escaped(isBeaconPower(column) ? plainNumber(groupState(column.channel, g))
                                              : groupTexts(column.channel, g, c).value(column.part));
        }
    }
    constexpr qint32 Cached = 1024; // readings from -1024 to 1023, far more than a beacon sends
    std::vector<std::vector<QByteArray>> readingCells(columns.size());
    const auto readingCell = [&](size_t i, qint32 reading) -> QByteArray {
        const FrameColumn &column = columns[i];
        const auto make = [&] {
            return column.kind == FrameColumn::Value ? escaped(plainNumber(computeValue(column.channel, reading)))
                                                     : escaped(robotLogText(reading));
        };
        // Readings outside the table are converted afresh each time, which keeps the table small
        // while any 32-bit reading still works.
        if (reading < -Cached || reading >= Cached)
            return make();
        std::vector<QByteArray> &cells = readingCells[i];
        // A column gets its 2048 slots on its first reading; those without readings take none.
        if (cells.empty())
            cells.resize(2 * Cached);
        // Shifts the range to start at 0: -1024 uses slot 0 and 1023 slot 2047. A null slot has
        // not been made yet, as a finished cell is never empty.
        QByteArray &cell = cells[size_t(reading + Cached)];
        if (cell.isNull())
            cell = make();
        return cell;
    };
    std::vector<QByteArray> sourceCells;
    for (const Source &source : m_sources)
        sourceCells.push_back(escaped(source.name));

    for (int frame = 0; frame < size(); ++frame) {
        first = true;
        const Packed &f = m_frames[size_t(frame)];
        for (size_t i = 0; i < columns.size(); ++i) {
            const FrameColumn &column = columns[i];
            // Bit 0 stands for channel 1. Columns without a channel hold 0 and stop at the first
            // test, before the shift count could become -1.
            const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
            switch (column.kind) {
            case FrameColumn::Number:
                put(QByteArray::number(frame + 1));
                break;
            case FrameColumn::Source:
                put(sourceCells[f.source]);
                break;
            case FrameColumn::Time:
                // Both fields are written for every frame, at most one of them filled, so the
                // number of columns holds. A recording time of 12340 ms shows as 12.3.
                put(f.timeKind == FrameTime::Clock ? clockStampText(f.timeMs).toLatin1() : QByteArray());
                put(f.timeKind == FrameTime::Recording ? QByteArray::number(double(f.timeMs) / 1000, 'f', 1)
                                                       : QByteArray());
                break;
            case FrameColumn::State:
                put(stateCells[i][size_t(group(f, column.channel))]);
                break;
            case FrameColumn::Value:
            case FrameColumn::RobotLog:
                // An unreadable reading leaves the cell empty, so it cannot be taken for a real
                // value.
                put(badReading ? QByteArray() : readingCell(i, f.reading[size_t(column.channel - 1)]));
                break;
            // The spacecraft, the mode and the problems depend on more than one code or reading,
            // so their text is made for each frame.
            default:
                put(escaped(text(frame, column, c)));
                break;
            }
        }
        out += "\r\n";
    }
    return out;
}

} // namespace telemetry
