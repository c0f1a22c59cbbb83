#include "FoundFrame.h"

#include "FrameRecord.h"

#include <cmath>

namespace quenlar {

telemetry::TelemetryRecord recordOf(const FoundFrame &found)
{
    telemetry::TelemetryRecord record;
    const cw::Frame &frame = found.frame;
    record.spacecraft = frame.spacecraft ? QStringLiteral("rs%1").arg(frame.spacecraft) : QString();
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
    const double seconds = found.frame.startTime;
    return std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0;
}
} // namespace

telemetry::FrameTime timeOf(const FoundFrame &found)
{
    if (found.heardAt.isValid())
        return {telemetry::FrameTime::Clock, found.heardAt.toMSecsSinceEpoch()};
    if (found.timed)
        return {telemetry::FrameTime::Recording, qint64(tenthsOf(found)) * 100};
    return {};
}

QString timeText(const FoundFrame &found)
{
    if (found.heardAt.isValid())
        return found.heardAt.toString(QStringLiteral("HH:mm:ss"));
    if (found.timed)
        return QString::fromStdString(cw::recordingTimeText(tenthsOf(found)));
    return {};
}

QByteArray recordText(const FoundFrame &found)
{
    return QByteArray::fromStdString(cw::telemetryRecord(found.frame, found.source.toStdString()));
}

void appendFrames(telemetry::FrameSeries &series, const std::vector<FoundFrame> &frames, std::size_t from)
{
    for (std::size_t i = from; i < frames.size(); ++i)
        series.append(recordOf(frames[i]), timeOf(frames[i]), frames[i].source);
}

} // namespace quenlar
