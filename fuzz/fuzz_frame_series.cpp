// Every frame of any bytes, as the Frames window translates them: the same
// records as the reader finds, each record's texts back as read, every cell
// made without fault, a code's group as the conversion decodes it, and a CSV
// of one header row and one row a frame.
#include "Conversion.h"
#include "FrameSeries.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>

using namespace telemetry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const FrameSeries series = FrameSeries::fromFile(bytes, QStringLiteral("fuzz.txt"));
    const std::vector<TelemetryRecord> records = parseRecords(bytes);
    FUZZ_CHECK(series.size() == int(records.size()),
        QStringLiteral("%1 frames, %2 records").arg(series.size()).arg(records.size()));

    for (int i = 0; i < series.size(); ++i) {
        const TelemetryRecord back = series.record(i);
        const TelemetryRecord &read = records[size_t(i)];
        FUZZ_CHECK(back.header == read.header && back.spacecraft == read.spacecraft && back.code == read.code
                && back.reading == read.reading,
            QStringLiteral("frame %1 does not read back as its record").arg(i + 1));
        for (const FrameColumn &column : frameColumns()) {
            const QString text = series.text(i, column);
            const double number = series.number(i, column);
            if (column.kind == FrameColumn::Value)
                FUZZ_CHECK(text.isEmpty() == std::isnan(number), "a value's text and number disagree: " + column.name);
        }
        for (int n = 1; n <= ChannelCount; ++n) {
            ConversionState state;
            decodeStatus(state, n, read.code[size_t(n - 1)]);
            const double group = groupState(n, statusGroup(n, read.code[size_t(n - 1)].toLatin1()));
            if (std::isnan(group))
                FUZZ_CHECK(stateOf(state, n) == stateOf(ConversionState(), n),
                    "a code the table calls unknown set a state: " + read.code[size_t(n - 1)]);
            else
                FUZZ_CHECK(stateOf(state, n) == group, "a code's group differs: " + read.code[size_t(n - 1)]);
        }
    }
    const QByteArray csv = series.csv();
    FUZZ_CHECK(csv.endsWith("\r\n"), "the CSV does not end its last row");
    FUZZ_CHECK(csv.count("\r\n") >= series.size() + 1, "the CSV lacks rows");
    return 0;
}
