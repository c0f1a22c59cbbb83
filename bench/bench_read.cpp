// "Read" of a 100,000-record file (3.5 million lines) through the real
// handler, beside the fastest baseline a user has: reading the same file and
// counting its lines; and the Frames window opening on that file (every
// record translated, the table filled, the first plot drawn) against Read.
#include "BenchSupport.h"
#include "FramesUnit11.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "WindowSet.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
constexpr int Records = 100000;

// Answers every open dialog with the benchmark's file; no beeps, no boxes.
class ScriptedPlatform : public quenlar::Platform {
public:
    QString answer;
    int failures = 0;
    std::optional<QString> openFileName(QWidget *, const quenlar::FileDialogSettings &) override { return answer; }
    void showError(const QString &) override { ++failures; }
    void beep() override { ++failures; }
};

QString makeFile(const QTemporaryDir &dir)
{
    static const char *const codes[] = {
        "iik", "ink", "iad", "imk", "nid", "nnd", "nad", "nmk", "aid", "ank", "aak", "amk", "mik", "mnk", "mak", "mmd"};
    QByteArray bytes;
    bytes.reserve(Records * 140);
    // Dated as "Save" dates a record, ten seconds apart.
    const QDateTime first(QDate(2026, 3, 2), QTime(21, 0));
    for (int r = 0; r < Records; ++r) {
        bytes += first.addSecs(10 * r).toString("'Quenlar frame saved 'yyyy-MM-dd hh:mm:ss").toLatin1() + "\r\n";
        bytes += r % 2 ? "rs13\r\n" : "rs12\r\n";
        for (int n = 0; n < 16; ++n) {
            bytes += codes[n];
            bytes += "\r\n" + QByteArray::number((r + n) % 100).rightJustified(2, '0') + "\r\n";
        }
        bytes += r % 2 ? "rs13\r\n" : "rs12\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("rstelem_100000.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
    return path;
}

QTemporaryDir *folder;
QString filePath;
ScriptedPlatform *scripted;

void BM_ReadHandler(benchmark::State &state)
{
    quenlar::WindowSet windows;
    scripted->answer = filePath;
    for (auto _ : state) {
        Form1->Button3Click();
        benchmark::DoNotOptimize(Form1->conversion.SatelliteNumber);
    }
    if (scripted->failures || Form1->lastReadFile.isEmpty())
        state.SkipWithError("the file was not read");
}
BENCHMARK(BM_ReadHandler)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CountLines(benchmark::State &state)
{
    qint64 lines = 0;
    for (auto _ : state) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        const QByteArray bytes = file.readAll();
        lines = std::count(bytes.cbegin(), bytes.cend(), '\n');
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Opens the Frames window on the file "Read" took and waits until every
// record is in the table and the window, plot included, has been drawn.
void openFrames()
{
    Form1->Frames1Click();
    while (Form11->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Form11->repaint();
}

// The median of a few "Read"s, each timed whole.
double readMs()
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        Form1->Button3Click();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "Read" of a file new to the frame log, whose 100,000 frames are logged
// meanwhile on the logger's thread, beside "Read" with logging off: the
// log's work must not hold a Read up.
void readNewFiles(benchmark::State &state, bool logging)
{
    quenlar::WindowSet windows;
    if (Form1->loggingEveryFrame() != logging)
        Form1->LogEveryFrame1Click();
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scripted->answer = folder->filePath(QStringLiteral("pass %1.txt").arg(++copy));
        QFile::copy(filePath, scripted->answer);
        state.ResumeTiming();
        Form1->Button3Click();
    }
    if (!Form1->loggingEveryFrame())
        Form1->LogEveryFrame1Click(); // as the user has it, for what follows
    if (scripted->failures)
        state.SkipWithError("the file was not read");
}

void BM_ReadLogged(benchmark::State &state)
{
    readNewFiles(state, true);
}
BENCHMARK(BM_ReadLogged)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_ReadNotLogged(benchmark::State &state)
{
    readNewFiles(state, false);
}
BENCHMARK(BM_ReadNotLogged)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_FramesWindow(benchmark::State &state)
{
    quenlar::WindowSet windows;
    scripted->answer = filePath;
    // The opening is held against "Read" of the same file in the same run:
    // the ratio is what must hold on every machine, whatever its speed.
    const double readTime = readMs();
    // The first opening also loads the plotting library: reported apart.
    QElapsedTimer first;
    first.start();
    const std::size_t before = bench::heapInUse();
    openFrames();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const std::size_t after = bench::heapInUse();
    const int frames = Form11->frames.rowCount();
    TForm11::destroyInstance();

    double openTime = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        openFrames();
        openTime += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        TForm11::destroyInstance();
        state.ResumeTiming();
    }
    if (scripted->failures || frames != Records)
        state.SkipWithError("the frames were not all shown");
    state.counters["frames"] = frames;
    state.counters["first_open_ms"] = firstMs;
    state.counters["bytes_per_frame"] = double(after - before) / frames;
    state.counters["read_ms"] = readTime;
    state.counters["vs_read"] = openTime / double(state.iterations()) / readTime;
}
BENCHMARK(BM_FramesWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char **argv)
{
    bench::setUpRun();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    filePath = makeFile(dir);
    ScriptedPlatform platform;
    scripted = &platform;
    quenlar::ScopedPlatform installed(platform);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
