#include "TelemetryFile.h"

#include <algorithm>
#include <cstring>

namespace telemetry {

namespace {
using quenlar::cw::EndOfFile;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

TelemetryFile::TelemetryFile(const QByteArray &bytes)
    : m_bytes(bytes)
{
    const char *data = m_bytes.constData();
    m_size = m_bytes.size();
    if (const void *z = std::memchr(data, EndOfFile, size_t(m_size)))
        m_size = static_cast<const char *>(z) - data;

    // Blank lines after the last record are no record: the last record ends
    // with the last line that holds something other than blanks. A file of
    // blank lines alone has no such line; it is read as it stands, so its
    // empty spacecraft line is met like any other.
    qsizetype last = m_size - 1;
    while (last >= 0 && isBlank(data[last]))
        --last;
    if (last < 0) {
        m_lastRecordEnd = m_size;
    } else {
        const void *lf = std::memchr(data + last, '\n', size_t(m_size - last));
        m_lastRecordEnd = lf ? static_cast<const char *>(lf) - data + 1 : m_size;
    }
}

RecordLines TelemetryFile::nextRecord()
{
    RecordLines record;
    const char *data = m_bytes.constData();
    for (QByteArrayView &line : record.line) {
        if (m_pos >= m_size)
            break; // past the end: empty texts
        const void *lf = std::memchr(data + m_pos, '\n', size_t(m_size - m_pos));
        const qsizetype end = lf ? static_cast<const char *>(lf) - data : m_size;
        line = QByteArrayView(data + m_pos, end - m_pos);
        m_pos = lf ? end + 1 : m_size;
    }
    return record;
}

QString TelemetryFile::text(QByteArrayView line)
{
    QByteArray kept;
    return QString::fromLatin1(bytes(line, kept));
}

QByteArrayView TelemetryFile::bytes(QByteArrayView line, QByteArray &kept)
{
    while (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    // A plain loop: lines are a few bytes, and a library search costs more
    // to call than to run on them (a file's codes and readings are millions).
    if (std::find(line.begin(), line.end(), '\r') == line.end())
        return line;
    kept.clear();
    kept.reserve(line.size());
    for (char c : line)
        if (c != '\r')
            kept.append(c);
    return kept;
}

bool TelemetryFile::lineIs(QByteArrayView line, QByteArrayView text)
{
    qsizetype t = 0;
    for (char c : line) {
        if (c == '\r')
            continue;
        if (t >= text.size() || text[t] != c)
            return false;
        ++t;
    }
    return t == text.size();
}

TelemetryRecord RecordLines::decode() const
{
    TelemetryRecord record;
    using namespace quenlar::cw;
    record.header = TelemetryFile::text(line[0]);
    record.spacecraft = TelemetryFile::text(line[CallLine]);
    for (int n = 0; n < ChannelCount; ++n) {
        record.code[n] = TelemetryFile::text(line[codeLine(n)]);
        record.reading[n] = TelemetryFile::text(line[readingLine(n)]);
    }
    record.closing = TelemetryFile::text(line[ClosingLine]);
    return record;
}

std::vector<TelemetryRecord> parseRecords(const QByteArray &bytes)
{
    std::vector<TelemetryRecord> records;
    TelemetryFile file(bytes);
    while (!file.atEnd())
        records.push_back(file.nextRecord().decode());
    return records;
}

int spacecraftNumber(QByteArrayView line)
{
    for (int number : {12, 13})
        if (TelemetryFile::lineIs(line, quenlar::cw::callOf(number)))
            return number;
    return 0;
}

Spacecraft spacecraftOf(QByteArrayView line)
{
    Spacecraft s;
    s.number = spacecraftNumber(line);
    s.shown = s.number ? QStringLiteral("RS %1").arg(s.number) : TelemetryFile::text(line);
    return s;
}

QString fileNameWithoutFolder(const QString &path)
{
    return QString::fromStdString(quenlar::cw::fileNameOf(path.toStdString(), quenlar::cw::Folders::AnySystem));
}

bool canHold(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF || !quenlar::cw::mayStandOnLine(static_cast<unsigned char>(c.unicode())))
            return false;
    return true;
}

QByteArray formatRecord(const TelemetryRecord &record)
{
    QByteArray out;
    auto put = [&out](const QString &text) {
        out += text.toLatin1();
        out += quenlar::cw::LineEnd;
    };
    put(record.header);
    put(record.spacecraft);
    for (int n = 0; n < ChannelCount; ++n) {
        put(record.code[n]);
        put(record.reading[n]);
    }
    put(record.closing);
    return out;
}

} // namespace telemetry
