/*
 * Turns telemetry records and beacon lines into compact frames, and makes their texts, numbers and
 * problem reports again on request. Input reaches the frame list by three routes: whole records
 * through take(), lines through appendLine(), and run-together groups through appendGroups(),
 * which falls back to a line when they don't fit the tightest form. Each frame points to a source
 * by index, and its `kept` field decides how `offset` is to be read. Readings beyond a byte sit in
 * a side table keyed by frame index, so adding and sorting frames must keep that table in step.
 */
#include "FrameSeries.h"

#include "Conversion.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace telemetry {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

FrameSeries FrameSeries::fromFile(const QByteArray &bytes, const QString &sourceName, const Progress &progress)
{
    FrameSeries series;
    const quint32 source = series.sourceIndex(sourceName);
    // QByteArray shares its data, so this holds the file's bytes without copying them; each
    // frame's offset counts from their start.
    series.m_sources[source].bytes = bytes;
    // Records are about 140 bytes; a little spare costs less than regrowing.
    series.m_frames.reserve(size_t(bytes.size() / 128 + 1));

    TelemetryFile file(series.m_sources[source].bytes);
    // At least 1, so the share reported is never a division by zero.
    const double total = double(std::max<qsizetype>(file.size(), 1));
    // Counting from 1 puts the first progress call after record 4096, not before any work. The
    // record just read is already taken when the loop breaks, so a stopped build ends on a whole
    // record.
    for (int count = 1; !file.atEnd(); ++count) {
        const qint64 offset = file.position();
        const RecordLines lines = file.nextRecord();
        series.take(lines, source, offset, headerTime(lines.line[0]));
        if (progress && count % 4096 == 0 && !progress(double(file.position()) / total))
            break;
    }
    series.m_frames.shrink_to_fit();
    return series;
}

void FrameSeries::append(const TelemetryRecord &record, FrameTime time, const QString &sourceName)
{
    // The source is looked up before its bytes are referred to: a new name grows m_sources, which
    // may move every element and leave an earlier reference dangling.
    const quint32 source = sourceIndex(sourceName);
    QByteArray &bytes = m_sources[source].bytes;
    const qint64 offset = bytes.size();
    bytes += formatRecord(record);
    TelemetryFile file(bytes.sliced(offset));
    // The parser sees only the new record, so the offset handed on is the one measured in the
    // whole buffer before the record was added. The time is the caller's and isn't read back from
    // the header.
    take(file.nextRecord(), source, offset, time);
}

namespace {
// The status letters of the catalogue's codes in lower case, as the decoder
// writes them; a frame kept as its letters keeps each one's place among
// them, 3 bits.
using quenlar::cw::CodeLength;
using quenlar::cw::GroupLength;
using quenlar::cw::isDigit;
using quenlar::cw::StatusLetters;
// Places 0 to 7 are all that 3 bits can tell apart; a ninth letter would spill into the next
// channel's bits.
static_assert(StatusLetters.size() <= 8);

QByteArray callBytes(int spacecraft)
{
    return QByteArray::fromStdString(quenlar::cw::callText(spacecraft));
}
} // namespace

// Tries the smallest form, and writes to `frame` only once all the groups have passed. A false
// return thus leaves it untouched, which appendLine() relies on when it goes on to fill the same
// frame with |=.
bool FrameSeries::keepLetters(Packed &frame, const std::array<QByteArrayView, ChannelCount> &groups)
{
    // A code the catalogue knows, in lower case, and two digits, as the
    // decoder writes them: then the texts need not be kept.
    quint64 letters = 0;
    quint32 statusGroups = 0;
    std::array<quint8, ChannelCount> readings{};
    for (int n = 1; n <= ChannelCount; ++n) {
        const QByteArrayView g = groups[size_t(n - 1)];
        if (g.size() != GroupLength)
            return false;
        const StatusGroup group = statusGroup(n, g.first(CodeLength));
        // A known code in upper case has no place among the letters.
        const std::size_t letter =
            group == StatusGroup::Unknown ? std::string_view::npos : StatusLetters.find(g[quenlar::cw::StatusIndex]);
        if (letter == std::string_view::npos || !isDigit(g[3]) || !isDigit(g[4]))
            return false;
        // Channel 1 takes the lowest bits: place 5 in channel 3 is 5 << 6, or 320. Sixteen
        // channels need 48 bits, so the value stays positive in the signed offset.
        letters |= quint64(letter) << (3 * (n - 1));
        statusGroups |= quint32(group) << (2 * (n - 1));
        readings[size_t(n - 1)] = quint8((g[3] - '0') * 10 + (g[4] - '0'));
    }
    frame.kept = Kept::Letters;
    // From here on the offset is no position in any bytes, so `kept` has to be looked at before it
    // is used.
    frame.offset = qint64(letters);
    frame.groups = statusGroups;
    frame.reading = readings;
    frame.badReading = 0;
    return true;
}

// One reading outside 0 to 255 sends all sixteen aside. With 300 in channel 5, the first four
// bytes are already filled and the rest stay 0, so `wide` must be tested before the packed
// readings are used.
void FrameSeries::push(Packed &frame, const Readings &readings)
{
    for (int n = 0; n < ChannelCount; ++n) {
        if (readings[size_t(n)] < 0 || readings[size_t(n)] > 255) {
            frame.wide = true;
            // The key is the index the frame is about to get, so this has to come before the
            // push_back.
            m_wideReadings.insert(int(m_frames.size()), readings);
            break;
        }
        frame.reading[size_t(n)] = quint8(readings[size_t(n)]);
    }
    m_frames.push_back(frame);
}

void FrameSeries::appendGroups(QByteArrayView groups, int spacecraft, FrameTime time, const QString &sourceName)
{
    std::array<QByteArrayView, ChannelCount> each;
    // Only an exact 16 groups of 5, 80 characters, can be cut at fixed places; the sizes are
    // checked before sliced() is called, as it needs a range inside the view.
    if (groups.size() == GroupLength * ChannelCount && (spacecraft == 12 || spacecraft == 13)) {
        for (int n = 0; n < ChannelCount; ++n)
            each[size_t(n)] = groups.sliced(GroupLength * n, GroupLength);
        Packed frame;
        frame.timeKind = time.kind;
        frame.timeMs = time.ms;
        frame.spacecraft = qint8(spacecraft);
        if (keepLetters(frame, each)) {
            frame.source = sourceIndex(sourceName, true);
            // Two digits give at most 99, so this frame can't be wide and needs no push().
            m_frames.push_back(frame);
            return;
        }
    }
    // Any other frame as its line.
    const QByteArray call = callBytes(spacecraft);
    QByteArray line = call;
    // The last piece may be short: 12 characters become groups of 5, 5 and 2, and the line is then
    // judged like any other.
    for (qsizetype at = 0; at < groups.size(); at += GroupLength)
        line += ' ' + groups.sliced(at, std::min<qsizetype>(GroupLength, groups.size() - at)).toByteArray();
    appendLine(line + ' ' + call, time, sourceName);
}

void FrameSeries::appendLine(QByteArrayView line, FrameTime time, const QString &sourceName)
{
    const quint32 source = sourceIndex(sourceName, true);
    Packed frame;
    frame.source = source;
    frame.timeKind = time.kind;
    frame.timeMs = time.ms;
    // The call, then each channel's group in its place: its first three
    // characters the code, the rest the reading, as a record's two lines.
    // Split in place, blank by blank: a log's million frames make no copies.
    std::array<QByteArrayView, ChannelCount + 3> words{};
    int count = 0;
    // A full frame is 18 words, and the array has room for one more, so a line with something
    // extra counts 19 and fails the exact test below. Two blanks in a row make an empty word,
    // which still takes a channel's place.
    for (qsizetype start = 0; count < int(words.size());) {
        const qsizetype blank = line.indexOf(' ', start);
        words[size_t(count++)] = line.sliced(start, (blank < 0 ? line.size() : blank) - start);
        if (blank < 0)
            break;
        start = blank + 1;
    }
    // Words the line doesn't have read as empty, so a line cut short still makes a frame, with its
    // last channels marked as problems.
    const auto word = [&words, count](int i) { return i < count ? words[size_t(i)] : QByteArrayView(); };
    frame.spacecraft = qint8(spacecraftNumber(word(0)));
    // A frame as the beacon sends it keeps its status letters alone.
    if (frame.spacecraft != 0 && count == ChannelCount + 2 && words[0] == words[ChannelCount + 1]) {
        std::array<QByteArrayView, ChannelCount> groups;
        std::copy(words.begin() + 1, words.begin() + 1 + ChannelCount, groups.begin());
        if (keepLetters(frame, groups)) {
            m_frames.push_back(frame);
            return;
        }
    }
    Readings readings{};
    for (int n = 1; n <= ChannelCount; ++n) {
        const QByteArrayView group = word(n);
        // A group shorter than a code is taken whole as the code, and its reading is then empty.
        const QByteArrayView code = group.first(std::min<qsizetype>(group.size(), CodeLength));
        frame.groups |= quint32(statusGroup(n, code)) << (2 * (n - 1));
        if (const auto reading = tryConvertReading(group.sliced(code.size())))
            readings[size_t(n - 1)] = *reading;
        else
            frame.badReading |= quint16(1u << (n - 1));
    }
    QByteArray &bytes = m_sources[source].bytes;
    frame.kept = Kept::Line;
    // Taken before the line is added, so it marks the line's first character; the line feed added
    // after it is what recordBytes() searches for as the end.
    frame.offset = bytes.size();
    bytes += line;
    bytes += '\n';
    push(frame, readings);
}

// A name can have two sources, one for records and one for lines, since their bytes are laid out
// differently and are read back by different rules.
quint32 FrameSeries::sourceIndex(const QString &name, bool lines)
{
    // Frames come a source at a time: the last one asked is the likeliest.
    if (!m_sources.empty() && m_sources.back().name == name && m_sources.back().lines == lines)
        return quint32(m_sources.size() - 1);
    QHash<QString, quint32> &known = lines ? m_lineSources : m_recordSources;
    if (const auto found = known.constFind(name); found != known.cend())
        return *found;
    // Never reached in memory, but a frame must never take another's name.
    if (m_sources.size() > std::numeric_limits<quint32>::max())
        throw std::length_error("more sources than a frame series can tell apart");
    m_sources.push_back({name, {}, lines});
    known.insert(name, quint32(m_sources.size() - 1));
    return quint32(m_sources.size() - 1);
}

void FrameSeries::take(const RecordLines &lines, quint32 source, qint64 offset, FrameTime time)
{
    Packed frame;
    frame.offset = offset;
    frame.source = source;
    frame.timeKind = time.kind;
    frame.timeMs = time.ms;
    frame.spacecraft = qint8(spacecraftNumber(lines.spacecraft()));
    QByteArray kept; // a line without carriage returns, when it has one inside
    Readings readings{};
    for (int n = 1; n <= ChannelCount; ++n) {
        const StatusGroup group = statusGroup(n, TelemetryFile::bytes(lines.line[size_t(2 * n)], kept));
        frame.groups |= quint32(group) << (2 * (n - 1));
        if (const auto reading = tryConvertReading(TelemetryFile::bytes(lines.line[size_t(2 * n + 1)], kept)))
            readings[size_t(n - 1)] = *reading;
        else
            frame.badReading |= quint16(1u << (n - 1));
    }
    push(frame, readings);
}

void FrameSeries::squeeze()
{
    m_frames.shrink_to_fit();
    for (Source &source : m_sources)
        if (source.lines)
            source.bytes.squeeze();
}

void FrameSeries::sortByClock()
{
    // Frames without a clock time, those with a recording time among them, compare as equal to one
    // another. The stable sort then leaves them in the order they came.
    const auto before = [](const Packed &a, const Packed &b) {
        const bool aTimed = a.timeKind == FrameTime::Clock;
        const bool bTimed = b.timeKind == FrameTime::Clock;
        return aTimed != bTimed ? aTimed : aTimed && a.timeMs < b.timeMs;
    };
    // A log is mostly kept in time order already.
    if (std::is_sorted(m_frames.begin(), m_frames.end(), before))
        return;
    // Indices are sorted instead of the frames so that each frame's old place is still known: its
    // wide readings are filed under it.
    std::vector<int> order(m_frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return before(m_frames[size_t(a)], m_frames[size_t(b)]); });
    std::vector<Packed> sorted;
    sorted.reserve(m_frames.size());
    QHash<int, Readings> wide;
    for (int from : order) {
        // If frame 7 becomes frame 2, its wide readings move from key 7 to key 2. sorted.size() is
        // the new index only until the push_back below.
        if (m_frames[size_t(from)].wide)
            wide.insert(int(sorted.size()), m_wideReadings.value(from));
        sorted.push_back(m_frames[size_t(from)]);
    }
    // Both are swapped together, as either alone would pair frames with other frames' readings.
    // Frame indices a caller held from before the sort no longer name the same frames.
    m_frames.swap(sorted);
    m_wideReadings.swap(wide);
}

std::size_t FrameSeries::bytesUsed() const
{
    // An estimate: capacities count in full, spare room included, while the hash tables' own
    // overhead is left out.
    std::size_t used = m_frames.capacity() * sizeof(Packed) + m_sources.capacity() * sizeof(Source)
        + size_t(m_wideReadings.size()) * (sizeof(Readings) + sizeof(int));
    for (const Source &source : m_sources) {
        used += size_t(source.name.capacity()) * sizeof(QChar);
        // Frame lines are the series' own; a file's bytes are the file's.
        if (source.lines)
            used += size_t(source.bytes.capacity());
    }
    return used;
}

// Channels count from 1: channel 3 is shifted down by 4 bits and masked to two.
StatusGroup FrameSeries::group(const Packed &frame, int channel) const
{
    return StatusGroup((frame.groups >> (2 * (channel - 1))) & 3u);
}

// Gives 0 for a reading that failed to convert, so callers test the frame's badReading bit first.
qint32 FrameSeries::reading(int frame, int channel) const
{
    const Packed &f = m_frames[size_t(frame)];
    if (f.wide)
        return m_wideReadings.value(frame)[size_t(channel - 1)];
    return f.reading[size_t(channel - 1)];
}

QByteArray FrameSeries::recordBytes(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    const QByteArray &bytes = m_sources[f.source].bytes;
    if (f.kept != Kept::Record) {
        // The record of the frame's line, its header naming where it came from.
        QList<QByteArray> words;
        if (f.kept == Kept::Letters) {
            const QByteArray call = callBytes(f.spacecraft);
            words << call;
            for (int n = 1; n <= ChannelCount; ++n) {
                QByteArray g = channelLetters(n).toLatin1().toLower();
                // Undoes the packing in keepLetters(): the 3 bits give the letter's place, and a
                // reading of 82 becomes '8' and '2', while 7 becomes '0' and '7'.
                g += StatusLetters[(quint64(f.offset) >> (3 * (n - 1))) & 7u];
                g += char('0' + f.reading[size_t(n - 1)] / 10);
                g += char('0' + f.reading[size_t(n - 1)] % 10);
                words << g;
            }
            words << call;
        } else {
            const qsizetype end = bytes.indexOf('\n', f.offset);
            words = bytes.mid(f.offset, end - f.offset).split(' ');
        }
        TelemetryRecord record;
        const FrameTime when = time(frame);
        const QString &name = m_sources[f.source].name;
        // At most one of the two times is filled in; a frame with no time passes both empty.
        record.header = QString::fromStdString(quenlar::cw::recordHeader(name.toStdString(),
            when.kind == FrameTime::Clock ? clockStampText(when.ms).toStdString() : std::string(),
            when.kind == FrameTime::Recording ? recordingTimeText(when.ms).toStdString() : std::string()));
        const auto word = [&words](int i) { return i < words.size() ? QString::fromLatin1(words[i]) : QString(); };
        record.spacecraft = word(0);
        for (int n = 1; n <= ChannelCount; ++n) {
            const QString group = word(n);
            record.code[size_t(n - 1)] = group.left(CodeLength);
            record.reading[size_t(n - 1)] = group.mid(CodeLength);
        }
        record.closing = word(ChannelCount + 1);
        return formatRecord(record);
    }
    // The record's 35 lines, or what is left of the file.
    qsizetype end = f.offset;
    // `end` steps past one line feed a turn. A last line without one ends at the end of the bytes,
    // so a record cut off by the file's end comes back short.
    for (int line = 0; line < LinesPerRecord && end < bytes.size(); ++line) {
        const qsizetype lf = bytes.indexOf('\n', end);
        end = lf < 0 ? bytes.size() : lf + 1;
    }
    return bytes.sliced(f.offset, end - f.offset);
}

TelemetryRecord FrameSeries::record(int frame) const
{
    // Every kept form goes through the record's bytes and is parsed again, which costs far more
    // than reading the packed fields.
    TelemetryFile file(recordBytes(frame));
    return file.nextRecord().decode();
}

QString FrameSeries::sourceName(int frame) const
{
    return m_sources[m_frames[size_t(frame)].source].name;
}

FrameTime FrameSeries::time(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    return {f.timeKind, f.timeMs};
}

// Works from the packed bits alone, so problems() can ask it first and make texts just for the
// frames that need them.
bool FrameSeries::hasProblems(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    if (f.badReading)
        return true;
    for (int n = 1; n <= ChannelCount; ++n)
        if (group(f, n) == StatusGroup::Unknown)
            return true;
    return false;
}

QString FrameSeries::problems(int frame) const
{
    if (!hasProblems(frame))
        return {};
    const Packed &f = m_frames[size_t(frame)];
    const TelemetryRecord texts = record(frame);
    QStringList found;
    for (int n = 1; n <= ChannelCount; ++n) {
        const QString &code = texts.code[size_t(n - 1)];
        const QString &reading = texts.reading[size_t(n - 1)];
        const QString channel = QStringLiteral("Channel %1 (%2)").arg(n).arg(channelLetters(n));
        const bool badReading = f.badReading & (1u << (n - 1));
        // An absent channel would fail on both code and reading; it is reported once as missing
        // instead.
        if (code.isEmpty() && reading.isEmpty()) {
            found << channel + QStringLiteral(": missing");
            continue;
        }
        if (group(f, n) == StatusGroup::Unknown)
            found << channel + QStringLiteral(": the code '%1' is not known").arg(code);
        if (badReading)
            found << channel + QStringLiteral(": ") + invalidIntegerMessage(reading);
    }
    return found.join(QStringLiteral("; "));
}

QString FrameSeries::mode(int frame) const
{
    const Packed &f = m_frames[size_t(frame)];
    // The mode needs both uplinks' states and both transmitters' powers.
    for (int n : {2, 3})
        if (f.badReading & (1u << (n - 1)))
            return {};
    // Only channels 2 to 5 are filled in: states from 4 and 5, values from 2 and 3. If one of them
    // couldn't be translated, the mode is left empty rather than worked out from a default.
    ConversionState state;
    for (int n : {4, 5}) {
        const StatusGroup g = group(f, n);
        if (g == StatusGroup::Unknown)
            return {};
        setGroupState(state, n, g);
    }
    for (int n : {2, 3})
        storeValue(state, n, computeValue(n, reading(frame, n)));
    return modeText(state);
}

QString FrameSeries::text(int frame, const FrameColumn &column, const QLocale &locale) const
{
    const Packed &f = m_frames[size_t(frame)];
    // Channel 0 means the column belongs to no channel; testing it first keeps the shift count
    // from going negative.
    const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
    switch (column.kind) {
    case FrameColumn::Number:
        return locale.toString(frame + 1);
    case FrameColumn::Source:
        return m_sources[f.source].name;
    case FrameColumn::Time:
        if (f.timeKind == FrameTime::Clock)
            return clockTimeText(f.timeMs);
        if (f.timeKind == FrameTime::Recording)
            return recordingTimeText(f.timeMs);
        return {};
    case FrameColumn::Spacecraft:
        if (f.spacecraft)
            return QStringLiteral("RS %1").arg(f.spacecraft);
        // With no known number, the cell shows the word the record itself has there.
        return record(frame).spacecraft;
    case FrameColumn::State: {
        const StatusGroup g = group(f, column.channel);
        return g == StatusGroup::Unknown ? QString() : groupTexts(column.channel, g, locale).value(column.part);
    }
    case FrameColumn::Value:
        return badReading ? QString()
                          : formatDisplay(computeValue(column.channel, reading(frame, column.channel)), locale);
    case FrameColumn::RobotLog:
        return badReading ? QString() : robotLogText(reading(frame, column.channel));
    case FrameColumn::Mode:
        return mode(frame);
    case FrameColumn::Problems:
        return problems(frame);
    }
    return {};
}

double FrameSeries::number(int frame, const FrameColumn &column) const
{
    const Packed &f = m_frames[size_t(frame)];
    const bool badReading = column.channel && (f.badReading & (1u << (column.channel - 1)));
    switch (column.kind) {
    case FrameColumn::Number:
        return frame + 1;
    case FrameColumn::State:
        return stateNumber(column, group(f, column.channel));
    case FrameColumn::Value:
        return badReading ? NaN : computeValue(column.channel, reading(frame, column.channel));
    case FrameColumn::RobotLog:
        // Levels are found from the same text the table shows, so plot and table agree on a frame.
        return badReading ? NaN : levelOf(column, robotLogText(reading(frame, column.channel)));
    case FrameColumn::Mode:
        return levelOf(column, mode(frame));
    // Source, time, spacecraft and problem columns have no number here and give NaN.
    default:
        return NaN;
    }
}

} // namespace telemetry
