// The telemetry file parser on any bytes: never more records than whole or
// partial 35-line blocks, no line end or Ctrl-Z inside a text, and a record
// written back out reads in as the same record.
#include "FuzzCheck.h"
#include "TelemetryFile.h"

#include <QByteArray>
#include <cstdint>

using namespace telemetry;

namespace {

QStringList textsOf(const TelemetryRecord &r)
{
    QStringList texts{r.header, r.spacecraft};
    for (int i = 0; i < ChannelCount; ++i)
        texts << r.code[size_t(i)] << r.reading[size_t(i)];
    texts << r.closing;
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<TelemetryRecord> records = parseRecords(bytes);

    // Lines before the first Ctrl-Z, a last line without its end counted.
    QByteArray content = bytes;
    if (const qsizetype z = content.indexOf(char(26)); z >= 0)
        content.truncate(z);
    const qsizetype lines = content.count('\n') + (content.isEmpty() || content.endsWith('\n') ? 0 : 1);
    FUZZ_CHECK(qsizetype(records.size()) <= (lines + LinesPerRecord - 1) / LinesPerRecord,
        QStringLiteral("%1 records from %2 lines").arg(records.size()).arg(lines));

    for (const TelemetryRecord &record : records) {
        const QStringList texts = textsOf(record);
        for (const QString &t : texts)
            FUZZ_CHECK(canHold(t), "a text holds a line end or Ctrl-Z: " + t);

        const std::vector<TelemetryRecord> again = parseRecords(formatRecord(record));
        FUZZ_CHECK(again.size() <= 1, "one record written, several read");
        if (!again.empty())
            FUZZ_CHECK(textsOf(again.front()) == texts, "a record does not read back as written");
        if (!record.spacecraft.trimmed().isEmpty())
            FUZZ_CHECK(again.size() == 1, "a record with its spacecraft line written was not read back");
    }
    return 0;
}
