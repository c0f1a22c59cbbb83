// Creating the program's nine windows, beside the fastest baseline a user
// has: one bare Qt main window with a small menu bar. Neither is shown, so
// both pay for their widgets, not for native windows.
#include "BenchSupport.h"
#include "Platform.h"
#include "WindowList.h"
#include "WindowSet.h"

#include <QApplication>
#include <QMainWindow>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

bench::QuietPlatform *quiet;

// Widgets in a window, itself included: the work creation scales with.
int widgetCount(const QWidget *window)
{
    return 1 + int(window->findChildren<QWidget *>().size());
}

void BM_NineWindows(benchmark::State &state)
{
    for (auto _ : state) {
        auto windows = std::make_unique<quenlar::WindowSet>();
        benchmark::DoNotOptimize(windows.get());
        state.PauseTiming();
        windows.reset();
        state.ResumeTiming();
    }
    if (quiet->failures)
        state.SkipWithError("creating the windows reported a failure");
    quenlar::WindowSet windows;
    int widgets = 0;
    for (const QWidget *window : quenlar::existingWindows())
        widgets += widgetCount(window);
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_NineWindows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        bench::buildBareWindow(window.get());
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        state.counters["widgets"] = widgetCount(window.get());
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    bench::setUpRun();
    QApplication application(argc, argv);
    bench::setUpLikeTheProgram();
    bench::QuietPlatform platform;
    quiet = &platform;
    quenlar::ScopedPlatform installed(platform);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
