#include "FrameLogger.h"

#include "FrameHub.h"
#include "FrameLayout.h"
#include "FrameRecord.h"
#include "FrameTime.h"
#include "TelemetryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace quenlar {

QString frameLogPath()
{
    // The log keeps its path as bytes in the file system's encoding; decodeName() makes a QString
    // of it, and the constructor's encodeName() goes the other way.
    return QFile::decodeName(framelog::FrameLog::defaultPath().c_str());
}

namespace {

// Frames of a file handed to the log at a time: a long file is never held
// whole as entries beside its bytes.
constexpr std::size_t FileBatch = 20000;

// A line's text without its carriage returns and the blanks around it, at
// most `size` characters; empty when longer.
std::string_view bare(QByteArrayView line, char (&kept)[8])
{
    std::size_t size = 0;
    for (char c : line) {
        if (c == '\r')
            continue;
        if (size == sizeof kept)
            return {};
        kept[size++] = c;
    }
    std::string_view text(kept, size);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Whether the record's groups are the beacon's: each channel's letters in
// their place, a status letter, two digits (letters in either case).
bool isBeaconRecord(const telemetry::RecordLines &lines)
{
    for (int n = 0; n < telemetry::ChannelCount; ++n) {
        char codeKept[8], readingKept[8];
        const std::string_view code = bare(lines.line[size_t(cw::codeLine(n))], codeKept);
        const std::string_view reading = bare(lines.line[size_t(cw::readingLine(n))], readingKept);
        const std::string_view letters = cw::ChannelLetters[size_t(n)];
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (code.size() != std::size_t(cw::CodeLength) || lower(code[0]) != letters[0] || lower(code[1]) != letters[1]
            || !cw::isStatusLetter(lower(code[2])))
            return false;
        if (reading.size() != 2 || !cw::isDigit(reading[0]) || !cw::isDigit(reading[1]))
            return false;
    }
    return true;
}

} // namespace

FileEntries::FileEntries(const QByteArray &bytes, const QString &path)
    : m_file(bytes)
{
    const QFileInfo file(path);
    m_name = QFile::encodeName(file.fileName()).toStdString();
    m_path = QFile::encodeName(file.absoluteFilePath()).toStdString();
}

bool FileEntries::atEnd() const
{
    return m_file.atEnd();
}

std::vector<framelog::LoggedFrame> FileEntries::next(std::size_t most)
{
    std::vector<framelog::LoggedFrame> frames;
    frames.reserve(std::min(most, std::size_t(4096)));
    while (!m_file.atEnd() && frames.size() < most) {
        const telemetry::RecordLines lines = m_file.nextRecord();
        const int ordinal = m_ordinal++;
        ++m_read;
        if (!isBeaconRecord(lines)) {
            ++m_skipped;
            continue;
        }
        const telemetry::TelemetryRecord record = lines.decode();
        framelog::LoggedFrame frame;
        frame.spacecraft = telemetry::spacecraftNumber(lines.spacecraft());
        // The frame as the beacon sends it: the call, each channel's group, the call.
        QString text = record.spacecraft;
        for (int n = 0; n < telemetry::ChannelCount; ++n)
            text += QLatin1Char(' ') + record.code[size_t(n)] + record.reading[size_t(n)];
        text += QLatin1Char(' ') + record.closing;
        frame.text = text.toLower().toStdString();
        const telemetry::FrameTime time = telemetry::headerTime(lines.line[0]);
        if (time.kind == telemetry::FrameTime::Clock)
            frame.utcMs = time.ms;
        else if (time.kind == telemetry::FrameTime::Recording)
            frame.recordingSeconds = double(time.ms) / 1000;
        frame.source = m_name;
        frame.sourcePath = m_path;
        frame.kind = framelog::Kind::Read;
        // Its record's number in the file, records that are no frame counted too.
        frame.ordinal = ordinal;
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<framelog::LoggedFrame> loggedFramesOfFile(const QByteArray &bytes, const QString &path)
{
    FileEntries entries(bytes, path);
    return entries.next(std::size_t(-1));
}

long long recordsIn(const QByteArray &bytes)
{
    return (bytes.count('\n') + telemetry::LinesPerRecord - 1) / telemetry::LinesPerRecord;
}

QString notFramesMessage(long long records)
{
    return records == 1
        ? QStringLiteral("1 record is not a beacon frame and is not logged.")
        : QStringLiteral("%1 records are not beacon frames and are not logged.").arg(QLocale().toString(records));
}

std::vector<framelog::LoggedFrame> loggedFrames(const std::vector<FoundFrame> &found, std::size_t from)
{
    std::vector<framelog::LoggedFrame> frames;
    for (std::size_t i = from; i < found.size(); ++i) {
        const FoundFrame &f = found[i];
        // A partial frame is no frame as the beacon sends it.
        if (f.frame.partial)
            continue;
        // The order of the tests matters: an untimed frame is Pasted whatever else it carries, and
        // one read with its pass is Pass even when it was heard live and has no path.
        const framelog::Kind kind = !f.timed ? framelog::Kind::Pasted
            : f.frame.readWithPass()         ? framelog::Kind::Pass
            : f.sourcePath.isEmpty()         ? framelog::Kind::Live
                                             : framelog::Kind::Decoded;
        // A frame without a valid heardAt is logged with no clock time rather than a wrong one.
        framelog::LoggedFrame frame =
            framelog::loggedFrame(f.frame, kind, f.source.toStdString(), QFile::encodeName(f.sourcePath).toStdString(),
                f.heardAt.isValid() ? std::optional<long long>(f.heardAt.toMSecsSinceEpoch()) : std::nullopt);
        // Two equal frames of one text are two frames.
        if (kind == framelog::Kind::Pasted)
            frame.ordinal = int(i);
        frames.push_back(std::move(frame));
    }
    return frames;
}

FrameLogger::FrameLogger(FrameHub &hub, const QString &path, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_writer(QFile::encodeName(path).toStdString())
{
    connect(&hub, &FrameHub::replaced, this, &FrameLogger::followReplaced);
    connect(&hub, &FrameHub::framesAdded, this, &FrameLogger::followAdded);
    // Frames already in the hub's list when the logger is made count as dealt with and are not
    // logged.
    m_logged = hub.frames().size();
}

FrameLogger::~FrameLogger()
{
    // No thread means that no frame was ever handed over, so there is nothing to wait for.
    if (!m_thread)
        return;
    // After what was handed over, a last try for frames held back by a log
    // that could not be written.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_writer.retry(); }, Qt::BlockingQueuedConnection);
    // Only after the blocking call above: the worker's calls run in order, so by now every queued
    // one, each of which uses this object, has run.
    m_thread->quit();
    m_thread->wait();
}

void FrameLogger::flush()
{
    // The empty call queues behind all earlier ones, so its return shows that they are done.
    // Calling this from the worker's own thread would deadlock.
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
}

QObject *FrameLogger::worker()
{
    // Started with the first frame to log, not with the program.
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        // Made without a parent, since an object with one cannot be moved to another thread; the
        // connection to finished() deletes it instead.
        m_worker = new QObject;
        m_worker->moveToThread(m_thread.get());
        connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->start();
    }
    return m_worker;
}

void FrameLogger::followReplaced()
{
    // The list is a new one, so the old count means nothing; followAdded() below then takes it
    // from its first frame.
    m_logged = 0;
    if (m_hub.isFile()) {
        // Set even while logging is off, so that a file read then is not taken up later.
        m_logged = m_hub.frames().size();
        if (m_enabled) {
            // Read off this thread too: a long file's records are many.
            QMetaObject::invokeMethod(
                worker(), [this, bytes = m_hub.fileBytes(), path = m_hub.filePath()] { writeFile(bytes, path); },
                Qt::QueuedConnection);
        }
        return;
    }
    followAdded();
}

void FrameLogger::followAdded()
{
    const std::vector<FoundFrame> &found = m_hub.frames();
    if (m_enabled && m_logged < found.size()) {
        // The entries are made here, before queuing, because the hub's list may have changed by
        // the time the worker runs. With m_logged at 3 and five frames found, those at 3 and 4 go.
        QMetaObject::invokeMethod(
            worker(), [this, frames = loggedFrames(found, m_logged)]() mutable { write(std::move(frames)); },
            Qt::QueuedConnection);
    }
    // Moves on while logging is off as well: five frames shown while off are passed over, and a
    // sixth after switching on is the only one logged.
    m_logged = found.size();
}

// On the logger's thread.
void FrameLogger::writeFile(const QByteArray &bytes, const QString &path)
{
    const std::size_t hash = qHash(bytes);
    if (path == m_lastFilePath && bytes.size() == m_lastFileSize && hash == m_lastFileHash)
        return;
    FileEntries entries(bytes, path);
    // A long file is logged with its progress told, and may be stopped.
    const long long records = recordsIn(bytes);
    const bool told = records > ManyRecords;
    m_cancelled = false;
    const auto tell = [this](long long done, long long total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
    };
    if (told)
        tell(0, records);
    while (!entries.atEnd()) {
        if (told && m_cancelled) {
            tell(records, records);
            return; // read again, the file logs the rest
        }
        write(entries.next(FileBatch));
        if (told)
            tell(std::min(entries.recordsRead(), records - 1), records);
    }
    if (told) {
        m_writer.checkpoint(); // its batches would leave a write-ahead file as large as one
        tell(records, records);
    }
    m_lastFilePath = path;
    m_lastFileSize = bytes.size();
    m_lastFileHash = hash;
    if (const long long skipped = entries.skipped())
        QMetaObject::invokeMethod(
            this, [this, skipped] { emit notFrames(notFramesMessage(skipped)); }, Qt::QueuedConnection);
}

// On the logger's thread.
void FrameLogger::write(std::vector<framelog::LoggedFrame> frames)
{
    const framelog::LogWriter::Change change = m_writer.add(std::move(frames));
    if (change == framelog::LogWriter::Unchanged)
        return;
    // The message is copied here because m_writer belongs to this thread; the lambda below runs on
    // the other and must not touch it.
    const QString why = QString::fromLocal8Bit(m_writer.message().c_str());
    QMetaObject::invokeMethod(
        this,
        [this, change, why] {
            switch (change) {
            case framelog::LogWriter::Refused:
                emit refused(QStringLiteral("Frames are no longer logged: %1. The log is left as it is.").arg(why));
                break;
            case framelog::LogWriter::Stopped:
                emit stopped(QStringLiteral("Frames cannot be logged for now: %1. They are kept, and logged once "
                                            "the log can be written again.")
                                 .arg(why));
                break;
            // Unchanged has returned above, so what is left here is the log being writable again.
            default:
                emit resumed();
                break;
            }
        },
        Qt::QueuedConnection);
}

} // namespace quenlar
