/*
 * Holds the current frames either as a file's raw bytes or as a list of decoded frames, and
 * signals each change. takeFile and startFrames each empty the other's half before they emit
 * replaced, so a listener reads a consistent state from its slot. addFrames leaves that state in
 * place and lengthens the list. The two static functions turn one decoded frame into a record and
 * a time and touch no shared state.
 */
#include "FrameSource.h"

#include "FrameSeries.h"
#include "TelemetryFile.h"

#include <cmath>

namespace quenlar {

FrameSource &FrameSource::instance()
{
    static FrameSource source;
    return source;
}

void FrameSource::takeFile(const QByteArray &bytes, const QString &path)
{
    m_isFile = true;
    m_bytes = bytes;
    m_path = path;
    m_name = telemetry::fileNameWithoutFolder(path);
    m_frames.clear();
    emit replaced();
}

void FrameSource::startFrames(const QString &what, std::vector<FoundFrame> frames)
{
    m_isFile = false;
    m_bytes.clear();
    m_path.clear();
    m_name = what;
    m_frames = std::move(frames);
    emit replaced();
}

void FrameSource::addFrames(const std::vector<FoundFrame> &found)
{
    if (found.empty())
        return;
    m_frames.insert(m_frames.end(), found.begin(), found.end());
    emit framesAdded();
}

telemetry::TelemetryRecord FrameSource::recordOf(const FoundFrame &found)
{
    telemetry::TelemetryRecord record;
    const cw::Frame &frame = found.frame;
    record.spacecraft = frame.spacecraft ? QStringLiteral("rs%1").arg(frame.spacecraft) : QString();
    record.closing = record.spacecraft;
    for (int n = 0; n < telemetry::ChannelCount; ++n) {
        const cw::FrameGroup &group = frame.groups[size_t(n)];
        // A skipped group keeps its channel number, so later groups do not move up. A text "ABC12"
        // splits into code "ABC" and reading "12".
        if (!group.present)
            continue; // a group not heard: no code, no reading
        const QString text = QString::fromStdString(group.text());
        record.code[size_t(n)] = text.left(3);
        record.reading[size_t(n)] = text.mid(3);
    }
    return record;
}

telemetry::FrameTime FrameSource::timeOf(const FoundFrame &found)
{
    // Clock time wins over the place in the recording; a frame with neither gets a default
    // FrameTime.
    if (found.heardAt.isValid())
        return {telemetry::FrameTime::Clock, found.heardAt.toMSecsSinceEpoch()};
    // The tenth of a second the decoder shows and writes after " at ", so
    // that both windows, and the frame's text read back, give one time.
    if (found.timed)
        return {telemetry::FrameTime::Recording, qint64(std::llround(found.frame.startTime * 10)) * 100};
    return {};
}

} // namespace quenlar
