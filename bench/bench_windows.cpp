// Creating the program's nine windows, beside the fastest baseline a user
// has: one bare Qt main window with a small menu bar. Neither is shown, so
// both pay for their widgets, not for native windows.
#include "FormSupport.h"
#include "Platform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// No boxes or beeps may stop a timed loop.
class QuietPlatform : public quenlar::Platform {
public:
    int failures = 0;
    void showError(const QString &) override { ++failures; }
    void beep() override { ++failures; }
};

QuietPlatform *quiet;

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
        window->setWindowTitle(QStringLiteral("Bare"));
        window->resize(409, 583);
        QMenu *file = window->menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Open"));
        file->addAction(QStringLiteral("&Save"));
        file->addSeparator();
        file->addAction(QStringLiteral("E&xit"));
        QMenu *view = window->menuBar()->addMenu(QStringLiteral("&View"));
        view->addAction(QStringLiteral("&Dashboard"));
        view->addAction(QStringLiteral("&Legend"));
        window->menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quenlar::installFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QuietPlatform platform;
    quiet = &platform;
    quenlar::setPlatform(&platform);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quenlar::setPlatform(nullptr);
    return 0;
}
