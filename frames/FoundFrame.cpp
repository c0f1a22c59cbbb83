#include "FoundFrame.h"

#include "FrameLayout.h"
#include "FrameRecord.h"
#include "RecordingName.h"

#include <QFile>

namespace quenlar {

telemetry::TelemetryRecord recordOf(const FoundFrame &found)
{
    telemetry::TelemetryRecord record;
    const cw::Frame &frame = found.frame;
    record.spacecraft = frame.spacecraft ? QString::fromStdString(cw::callText(frame.spacecraft)) : QString();
    record.closing = record.spacecraft;
    for (int n = 0; n < telemetry::ChannelCount; ++n) {
        const cw::FrameGroup &group = frame.groups[size_t(n)];
        if (!group.present)
            continue; // a group not heard: no code, no reading
        const QString text = QString::fromStdString(group.text());
        record.code[size_t(n)] = text.left(cw::CodeLength);
        record.reading[size_t(n)] = text.mid(cw::CodeLength);
    }
    return record;
}

namespace {
// The tenths of a second the record's header names: the table, the plot and
// the record read back all agree on it.
long long tenthsOf(const FoundFrame &found)
{
    return cw::tenthsOf(found.frame.startTime);
}
} // namespace

telemetry::FrameTime timeOf(const FoundFrame &found)
{
    if (found.heardAt.isValid())
        return {telemetry::FrameTime::Clock, found.heardAt.toMSecsSinceEpoch()};
    // Counted in tenths before going to milliseconds, so it agrees with the text shown: 753 tenths
    // is 75300 ms, or "1:15.3".
    if (found.timed)
        return {telemetry::FrameTime::Recording, qint64(tenthsOf(found)) * 100};
    return {};
}

QString timeText(const FoundFrame &found)
{
    if (found.heardAt.isValid()) {
        // The time of day, and its offset in local time: "10:15:01", "05:15:01 -05:00".
        const std::string clock =
            cw::clockText(found.heardAt.toMSecsSinceEpoch(), cw::Precision::Seconds, cw::shownClockZone());
        return QString::fromLatin1(clock.substr(clock.find(' ') + 1));
    }
    if (found.timed)
        return QString::fromStdString(cw::recordingTimeText(tenthsOf(found)));
    return {};
}

namespace {
// The clock time a recording's name gave, as the command line writes it.
std::optional<long long> recordingStart(const FoundFrame &found)
{
    if (!found.sourcePath.isEmpty() && found.heardAt.isValid())
        return cw::recordingStartFromName(QFile::encodeName(found.sourcePath).toStdString());
    return std::nullopt;
}
} // namespace

QByteArray recordText(const FoundFrame &found)
{
    return QByteArray::fromStdString(
        cw::telemetryRecord(found.frame, found.source.toStdString(), recordingStart(found)));
}

telemetry::TelemetryRecord panelRecord(const FoundFrame &found)
{
    // Each line's text as "Read" takes it from the file: single-byte.
    const auto lines = cw::recordLines(found.frame, found.source.toStdString(), recordingStart(found));
    const auto text = [&lines](int line) { return QString::fromLatin1(lines[std::size_t(line)]); };
    telemetry::TelemetryRecord record;
    record.header = text(0);
    record.spacecraft = text(cw::CallLine);
    for (int n = 0; n < telemetry::ChannelCount; ++n) {
        record.code[std::size_t(n)] = text(cw::codeLine(n));
        record.reading[std::size_t(n)] = text(cw::readingLine(n));
    }
    record.closing = text(cw::ClosingLine);
    return record;
}

std::vector<cw::FrameCharacter> shownCharacters(const cw::Frame &frame)
{
    std::vector<cw::FrameCharacter> shown;
    const auto put = [&shown](std::string_view text) {
        // Characters filled in here get 1 for certainty, while those of a heard group keep the
        // decoder's own values.
        for (char c : text)
            shown.push_back(cw::FrameCharacter{c, '?', 1});
    };
    const std::string_view call = cw::callOf(frame.spacecraft);
    put(call);
    for (const cw::FrameGroup &group : frame.groups) {
        put(" ");
        if (group.present)
            shown.insert(shown.end(), group.characters.begin(), group.characters.end());
        else
            put("-----");
    }
    put(" ");
    put(call);
    return shown;
}

QString frameHeading(const FoundFrame &found)
{
    const QString what = found.frame.partial ? QStringLiteral("Partial frame") : QStringLiteral("Frame");
    // A frame of text has no time: it is named by where it came from.
    if (!found.heardAt.isValid() && !found.timed)
        return QStringLiteral("%1 from %2: ").arg(what, found.source);
    QString when = timeText(found);
    // The text has no head to name the clock: UTC says so itself.
    if (found.heardAt.isValid() && cw::shownClockZone() == cw::ClockZone::Utc)
        when += QStringLiteral(" UTC");
    return QStringLiteral("%1 at %2: ").arg(what, when);
}

QString sourceText(const FoundFrame &found)
{
    return found.frame.readWithPass() ? found.source + QStringLiteral(" (read with its pass)") : found.source;
}

void appendFrames(telemetry::FrameSeries &series, const std::vector<FoundFrame> &frames, std::size_t from)
{
    // Only the frames from `from` on are added: 3 with five frames adds indexes 3 and 4. At or
    // past the end, nothing is added.
    for (std::size_t i = from; i < frames.size(); ++i)
        series.append(recordOf(frames[i]), timeOf(frames[i]), sourceText(frames[i]));
}

} // namespace quenlar
