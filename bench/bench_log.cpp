// The frame log at a station's scale: a million frames over three years,
// 30 frames a pass, each pass its recording. Adding
// 100,000 frames to it; the Frame Log window opening on all of it, table
// filled and first plot drawn; one month's filter; a year plotted; "Read"
// of a file of a million records, logged: the memory it takes beyond the
// file's own size, and the write-ahead file it leaves.
#include "BenchSupport.h"
#include "FrameLog.h"
#include "FramesUnit11.h"
#include "Platform.h"
#include "PlotCurves.h"
#include "QuenlarUnit1.h"
#include "SeriesLoad.h"
#include "WindowSet.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

using namespace quenlar;

constexpr int LogFrames = 1000000;
constexpr int Added = 100000;
constexpr int FramesPerPass = 30;

QTemporaryDir *folder;
QString logPath; // the million frames
const qint64 FirstPass = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
constexpr qint64 Day = 86400000;

// Frames `firstFrame` on, a frame every 20 s in a pass, random
// status letters and readings as the beacon sends them.
std::vector<framelog::LoggedFrame> passes(int firstFrame, int count, std::mt19937 &random)
{
    static const char *const channels[] = {
        "ii", "in", "ia", "im", "ni", "nn", "na", "nm", "ai", "an", "aa", "am", "mi", "mn", "ma", "mm"};
    static const char letters[] = "kdwo";
    std::vector<framelog::LoggedFrame> frames;
    frames.reserve(std::size_t(count));
    for (int i = firstFrame; i < firstFrame + count; ++i) {
        // Passes spread evenly over three years.
        const int pass = i / FramesPerPass;
        const qint64 start = FirstPass + qint64(pass) * (3 * 365 * Day / (LogFrames / FramesPerPass));
        const int spacecraft = pass % 2 ? 13 : 12;
        framelog::LoggedFrame f;
        f.spacecraft = spacecraft;
        f.text = "rs" + std::to_string(spacecraft);
        for (const char *channel : channels) {
            char group[8];
            std::snprintf(group, sizeof group, " %s%c%02d", channel, letters[random() % 4], int(random() % 100));
            f.text += group;
        }
        f.text += " rs" + std::to_string(spacecraft);
        f.utcMs = start + qint64(i % FramesPerPass) * 20000;
        // Times and tones as a decoder measures them, not round numbers.
        f.recordingSeconds = double(i % FramesPerPass) * 20 + double(random() % 1000) / 1000;
        f.source = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)
                       .toString(QStringLiteral("'gqrx_'yyyyMMdd_hhmmss'_145800000.wav'"))
                       .toStdString();
        f.sourcePath = "/home/ham/passes/" + f.source;
        f.kind = framelog::Kind::Decoded;
        f.toneHz = 700 + double(random() % 4000) / 10;
        f.wpm = 20 + double(random() % 100) / 10;
        f.snrDb = double(random() % 200) / 10;
        f.confidence = double(random() % 100) / 100;
        frames.push_back(std::move(f));
    }
    return frames;
}

void makeLog()
{
    framelog::FrameLog log(QFile::encodeName(logPath).toStdString());
    std::mt19937 random(1);
    for (int i = 0; i < LogFrames; i += Added)
        log.add(passes(i, Added, random));
}

void BM_LogAdd100000(benchmark::State &state)
{
    const QString work = folder->filePath(QStringLiteral("work.sqlite"));
    std::mt19937 random(2);
    const std::vector<framelog::LoggedFrame> frames = passes(LogFrames, Added, random);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::remove(work + "-wal");
        QFile::copy(logPath, work);
        state.ResumeTiming();
        framelog::FrameLog log(QFile::encodeName(work).toStdString());
        if (log.add(frames) != Added)
            state.SkipWithError("not every frame was added");
    }
    state.counters["file_bytes_per_frame"] = double(QFileInfo(logPath).size()) / LogFrames;
}
BENCHMARK(BM_LogAdd100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Frame Log window opened on the whole log, as the menu opens it, until
// every frame is in the table and the window and its plot are drawn.
void BM_FrameLogOpen(benchmark::State &state)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder->path()));
    WindowSet windows;
    const auto open = [] {
        Form1->FrameLog1Click();
        TForm11 *log = TForm11::logInstance();
        while (log->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        log->repaint();
        return log->frames.rowCount();
    };
    const std::size_t before = bench::heapInUse();
    int frames = open(); // loads the plotting library too
    const std::size_t after = bench::heapInUse();
    TForm11::destroyInstance();
    for (auto _ : state) {
        frames = open();
        state.PauseTiming();
        TForm11::destroyInstance();
        state.ResumeTiming();
    }
    if (frames != LogFrames)
        state.SkipWithError("the log's frames were not all shown");
    state.counters["frames"] = frames;
    state.counters["bytes_per_frame"] = double(after - before) / frames;
}
BENCHMARK(BM_FrameLogOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One span's frames read into the window's series, and plotted when asked.
void loadSpan(benchmark::State &state, QDate from, QDate to, bool plot)
{
    framelog::LogFilter filter;
    filter.fromMs = QDateTime(from, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    filter.toMs = QDateTime(to, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    int frames = 0;
    for (auto _ : state) {
        SeriesLoad load(logPath, filter);
        const telemetry::FrameSeries series = load.takeSeries();
        if (plot)
            benchmark::DoNotOptimize(plotCurves(series, PlotAxis::ClockTime, {firstPlottedColumn()}));
        frames = series.size();
    }
    state.counters["frames"] = frames;
}

void BM_LogMonth(benchmark::State &state)
{
    loadSpan(state, QDate(2021, 6, 1), QDate(2021, 7, 1), false);
}
BENCHMARK(BM_LogMonth)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LogYearPlotted(benchmark::State &state)
{
    loadSpan(state, QDate(2021, 1, 1), QDate(2022, 1, 1), true);
}
BENCHMARK(BM_LogYearPlotted)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers the open dialog with the benchmark's file.
class AnsweringPlatform : public bench::QuietPlatform {
public:
    QString answer;
    std::optional<QString> openFileName(QWidget *, const FileDialogSettings &) override { return answer; }
};

// A million records as "Save" writes them, a frame every 20 s.
QString makeMillionRecords()
{
    static const char *const codes[] = {
        "iik", "ink", "iad", "imk", "nid", "nnd", "nad", "nmk", "aid", "ank", "aak", "amk", "mik", "mnk", "mak", "mmd"};
    const QString path = folder->filePath(QStringLiteral("rstelem_1000000.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the benchmark file");
    const QDateTime first(QDate(2026, 3, 2), QTime(21, 0), Qt::UTC);
    QByteArray chunk;
    for (int r = 0; r < LogFrames; ++r) {
        chunk += first.addSecs(20 * r).toString("'Quenlar frame saved 'yyyy-MM-dd hh:mm:ss").toLatin1() + "\r\n";
        chunk += r % 2 ? "rs13\r\n" : "rs12\r\n";
        for (int n = 0; n < 16; ++n) {
            chunk += codes[n];
            chunk += "\r\n" + QByteArray::number((r * 7 + n) % 100).rightJustified(2, '0') + "\r\n";
        }
        chunk += r % 2 ? "rs13\r\n" : "rs12\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

// A line of /proc/self/status, in bytes: "VmRSS", "VmHWM".
std::size_t statusBytes(const char *name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::size_t(std::stoull(line.substr(line.find(':') + 1))) * 1024;
    return 0;
}

long long framesIn(const QString &path)
{
    sqlite3 *db = nullptr;
    long long count = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM frame_rows", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return count;
}

// "Read" of a file of a million records into a log of its own, until every
// frame is logged: the peak of the program's memory beyond where it stood
// and beyond the file's size, a frame; and the write-ahead file left.
void BM_ReadMillionLogged(benchmark::State &state)
{
    const QString file = makeMillionRecords();
    const qint64 fileBytes = QFileInfo(file).size();
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString log = data.filePath(QStringLiteral("quenlar/frames.sqlite"));
    AnsweringPlatform answering;
    answering.answer = file;
    ScopedPlatform installed(answering);
    double perFrame = 0;
    for (auto _ : state) {
        WindowSet windows;
        QCoreApplication::processEvents();
        // Heap freed before is given back, so that what the Read takes shows in the peak.
        malloc_trim(0);
        const std::size_t before = statusBytes("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak from here
        Form1->Button3Click();
        // Until every frame is in and the logging has ended (its progress window gone).
        const auto logging = [] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->inherits("QProgressDialog") && window->isVisible())
                    return true;
            return false;
        };
        while (framesIn(log) < LogFrames || logging()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(100);
        }
        const std::size_t peak = statusBytes("VmHWM");
        perFrame = (double(peak) - double(before) - double(fileBytes)) / LogFrames;
        state.counters["rss_before_MiB"] = double(before) / (1 << 20);
        state.counters["rss_peak_MiB"] = double(peak) / (1 << 20);
        // While the program runs: its end checkpoints the log anyway.
        state.counters["wal_MiB"] = double(QFileInfo(log + "-wal").size()) / (1 << 20);
    }
    state.counters["file_MiB"] = double(fileBytes) / (1 << 20);
    state.counters["bytes_per_frame_beyond_file"] = perFrame;
    state.counters["log_MiB"] = double(QFileInfo(log).size()) / (1 << 20);
    if (answering.failures)
        state.SkipWithError("the file was not read");
    QFile::remove(file);
}
BENCHMARK(BM_ReadMillionLogged)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    bench::setUpRun();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    QDir().mkpath(dir.filePath(QStringLiteral("quenlar")));
    logPath = dir.filePath(QStringLiteral("quenlar/frames.sqlite"));
    makeLog();
    bench::QuietPlatform platform;
    ScopedPlatform installed(platform);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
