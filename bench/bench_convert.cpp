// One whole conversion run ("Channel", Button2Click) on the real windows with
// the real LED picture files, beside the fastest baseline a user has: a plain
// Qt window that only shows the run's results, i.e. loads the same nineteen
// picture files and writes the same 53 texts, with no decoding at all.
// Two frames alternate so every run really changes what the windows show.
#include "AnswersUnit6.h"
#include "AutoLabel.h"
#include "BenchSupport.h"
#include "Conversion.h"
#include "DashBoardUnit7.h"
#include "HandlerWiring.h"
#include "PictureBox.h"
#include "Platform.h"
#include "QuenlarUnit1.h"
#include "WindowSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

bench::QuietPlatform *quiet;

// The labels, fields and pictures a run writes.
const QList<int> &AnswerLabels = telemetry::answerLabels();
const QList<int> &DashboardLabels = telemetry::dashboardLabels();
constexpr int DashboardFields = telemetry::DashboardFieldCount;
constexpr int Leds = telemetry::LedCount;
constexpr int Channels = telemetry::ChannelCount;

template<typename T> T *child(QWidget *window, const char *prefix, int n)
{
    return window->findChild<T *>(QString::fromLatin1(prefix) + QString::number(n));
}

// What the panel holds: a code and a reading per channel.
struct Frame {
    QString codes[Channels];
    QString readings[Channels];
};

void enter(const Frame &frame)
{
    for (int ch = 1; ch <= Channels; ++ch) {
        child<QComboBox>(Form1, "ComboBox", ch)->setCurrentText(frame.codes[ch - 1]);
        child<QLineEdit>(Form1, "Edit", ch)->setText(frame.readings[ch - 1]);
    }
}

// Every text and picture a run leaves on the Answers window and Dashboard.
struct Results {
    QStringList texts;
    QStringList pictures;
};

Results results(const QString &dir)
{
    Results r;
    for (int n : AnswerLabels)
        r.texts << child<AutoLabel>(Form6, "Label", n)->text();
    for (int n = 1; n <= DashboardFields; ++n)
        r.texts << child<QLineEdit>(Form7, "Edit", n)->text();
    for (int n : DashboardLabels)
        r.texts << child<AutoLabel>(Form7, "Label", n)->text();
    const QImage green(QDir(dir).filePath(QStringLiteral("GreenLedRound.bmp")));
    for (int n = 1; n <= Leds; ++n)
        r.pictures << (child<PictureBox>(Form7, "Image", n)->picture() == green ? QStringLiteral("GreenLedRound.bmp")
                                                                                : QStringLiteral("RedLedRound.bmp"));
    return r;
}

Frame frames[2];
Results expected[2];

void BM_ConversionRun(benchmark::State &state)
{
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        enter(frames[k]);
        k ^= 1;
        state.ResumeTiming();
        // As a click runs it: a failure lands in the (quiet) error box.
        quenlar::guarded([] { Form1->Button2Click(); });
    }
    if (quiet->failures)
        state.SkipWithError("the run reported a failure");
}
BENCHMARK(BM_ConversionRun)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A window with plain labels, fields and picture labels, as many as the run
// writes; shown, as the Answers window is after a run.
void BM_ShowResultsOnly(benchmark::State &state)
{
    QWidget window;
    std::vector<QLabel *> labels;
    std::vector<QLineEdit *> fields;
    std::vector<QLabel *> pictures;
    const int texts = expected[0].texts.size();
    for (int n = 0; n < texts; ++n) {
        if (n >= int(AnswerLabels.size()) && n < int(AnswerLabels.size()) + DashboardFields)
            fields.push_back(new QLineEdit(&window));
        else
            labels.push_back(new QLabel(&window));
    }
    for (int n = 0; n < Leds; ++n)
        pictures.push_back(new QLabel(&window));
    window.show();

    int k = 0;
    for (auto _ : state) {
        const Results &r = expected[k];
        k ^= 1;
        size_t label = 0, field = 0;
        for (int n = 0; n < texts; ++n) {
            if (n >= int(AnswerLabels.size()) && n < int(AnswerLabels.size()) + DashboardFields)
                fields[field++]->setText(r.texts[n]);
            else
                labels[label++]->setText(r.texts[n]);
        }
        for (int n = 0; n < Leds; ++n)
            pictures[n]->setPixmap(QPixmap(r.pictures[n]));
    }
}
BENCHMARK(BM_ShowResultsOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    bench::setUpRun();
    QApplication application(argc, argv);
    bench::setUpLikeTheProgram();
    bench::QuietPlatform platform;
    quiet = &platform;
    quenlar::ScopedPlatform installed(platform);

    // The program finds its pictures in the working directory.
    QTemporaryDir dir;
    const QString runDir = QStringLiteral(QUENLAR_RUN_DIR);
    for (const char *name : {"GreenLedRound.bmp", "RedLedRound.bmp"}) {
        if (!QFile::copy(QDir(runDir).filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))))
            qFatal("cannot copy %s from %s", name, qPrintable(runDir));
    }
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());

    int status = 0;
    {
        quenlar::WindowSet windows;
        windows.showMain();

        // Frame 0: what the panel holds at start. Frame 1: a real-looking
        // frame in MODE A with a reading on every channel.
        for (int ch = 1; ch <= Channels; ++ch) {
            frames[0].codes[ch - 1] = child<QComboBox>(Form1, "ComboBox", ch)->currentText();
            frames[0].readings[ch - 1] = child<QLineEdit>(Form1, "Edit", ch)->text();
            frames[1].codes[ch - 1] = frames[0].codes[ch - 1];
            frames[1].readings[ch - 1] = QString::number(10 + (ch * 37) % 90);
        }
        frames[1].codes[4] = QStringLiteral("NIK");
        frames[1].codes[3] = QStringLiteral("IMS");
        frames[1].readings[3] = QStringLiteral("00");
        frames[1].readings[4] = QStringLiteral("00");
        frames[1].readings[2] = QStringLiteral("25");
        for (int k = 0; k < 2; ++k) {
            enter(frames[k]);
            quenlar::guarded([] { Form1->Button2Click(); });
            expected[k] = results(dir.path());
        }
        if (expected[0].texts == expected[1].texts || quiet->failures) {
            qWarning("the two frames do not give different results");
            status = 1;
        }

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    QDir::setCurrent(previousDir);
    return status;
}
