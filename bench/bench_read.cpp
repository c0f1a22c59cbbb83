// "Read" of a 100,000-record file (3.5 million lines) through the real
// handler, beside the fastest baseline a user has: reading the same file and
// counting its lines.
#include "BenchSupport.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "WindowSet.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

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
    for (int r = 0; r < Records; ++r) {
        bytes += "frame " + QByteArray::number(r) + "\r\n";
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
} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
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
