// The CW Decoder window listening live, end to end, as a user hears a pass:
// a synthetic recording played into the sound server's null sink (paplay),
// heard through Listen... on the default input (the source remapped over the
// sink's monitor, scripts/services.sh), and timed from each frame's closing
// call as the sink plays it to the moment its row appears in the window's
// table (a provisional row counts: it is what the user sees first). When the
// sink plays the recording is heard on its monitor with a small buffer
// (parec): the player's own start-up, and the null sink's taking a new
// stream into what it renders ahead, come before that and are no part of the
// window's delay. The delay splits into the engine's part (input decoded
// past the frame's end when it was shown, bench_decoder's latency row) and
// the input's (the audio's way from the sink to the engine). Prints a table.
#include "BenchSupport.h"
#include "CwDecoderUnit10.h"
#include "CwFrameTable.h"
#include "CwSynth.h"
#include "FrameHub.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Runs = 3;
int FramesPerRun = 3;
constexpr int SampleRate = 22050;
// paplay's buffer; 0 for its own default, as a user starts it.
int PlayerLatencyMs = 0;
// After the recording, for the last frame's row to come.
constexpr int AfterMs = 6000;

// Each block the input hands on: when, and how much had come by then.
struct Block {
    double at = 0;          // seconds on the run's clock
    std::size_t frames = 0; // sample frames in it
};

// The real input, watched on its way to the window: each block's arrival,
// and where the recording starts in it (the null sink gives exact zeros
// until the player starts).
class WatchedInput : public quenlar::AudioInput {
public:
    WatchedInput(std::unique_ptr<quenlar::AudioInput> real, const QElapsedTimer &clock)
        : m_real(std::move(real))
        , m_clock(clock)
    {
        m_real->samples = [this](const float *samples, std::size_t frames) {
            blocks.push_back(Block{m_clock.nsecsElapsed() * 1e-9, frames});
            const int channels = m_real->channels();
            for (std::size_t i = 0; i < frames && onset < 0; ++i)
                if (samples[i * std::size_t(channels)] != 0.0f)
                    onset = double(received + i) / m_real->sampleRate();
            received += frames;
            deliver(samples, frames);
        };
        m_real->failed = [this](const QString &message) { reportFailure(message); };
    }
    QString description() const override { return m_real->description(); }
    int sampleRate() const override { return m_real->sampleRate(); }
    int channels() const override { return m_real->channels(); }
    void stop() override { m_real->stop(); }

    std::vector<Block> blocks;
    std::size_t received = 0;
    double onset = -1; // seconds into the input where the recording began

private:
    std::unique_ptr<quenlar::AudioInput> m_real;
    const QElapsedTimer &m_clock;
};

// The desktop, but for the input picker: the user takes the default input,
// which is watched.
class ListeningPlatform : public bench::QuietPlatform {
public:
    const QElapsedTimer *clock = nullptr;
    WatchedInput *watched = nullptr;
    std::unique_ptr<quenlar::AudioInput> openAudioInput(const QString &id) override
    {
        auto input = std::make_unique<WatchedInput>(bench::QuietPlatform::openAudioInput(id), *clock);
        watched = input.get();
        return input;
    }
    std::optional<QString> chooseAudioInput(QWidget *, const QList<quenlar::AudioInputDevice> &inputs) override
    {
        for (const quenlar::AudioInputDevice &input : inputs)
            if (!quenlar::udpAudioPort(input.id))
                return input.id;
        return std::nullopt;
    }
    void showError(const QString &message) override
    {
        ++failures;
        std::fprintf(stderr, "bench_live: %s\n", qPrintable(message));
    }
};

// Whitespace-separated words two texts share, place by place.
int sameWords(const std::string &a, const std::string &b)
{
    std::istringstream x(a), y(b);
    std::string u, v;
    int same = 0;
    while (x >> u && y >> v)
        same += u == v;
    return same;
}

struct Shown {
    double totalSeconds = 0;  // closing call's end as the sink played it, to the row
    double engineSeconds = 0; // input decoded past the closing call by then
};

struct RunResult {
    std::vector<Shown> shown; // the frames' first rows, in keyed order; missing ones not counted
    int missed = 0;
    // The audio's way in: how far behind the sink each block's end was when
    // it reached the window (median, most), the blocks' length and the time
    // between them (medians), all in seconds.
    double lag = 0, mostLag = 0, block = 0, interval = 0;
    double playerStart = 0; // from starting paplay to the sink playing its first sample
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The input's blocks against the played audio.
void measureInput(const WatchedInput &input, double playedAt, RunResult &result)
{
    std::vector<double> lags, lengths, intervals;
    std::size_t end = 0;
    const double rate = input.sampleRate();
    for (std::size_t i = 0; i < input.blocks.size(); ++i) {
        const Block &b = input.blocks[i];
        end += b.frames;
        lengths.push_back(double(b.frames) / rate);
        if (i > 0)
            intervals.push_back(b.at - input.blocks[i - 1].at);
        if (input.onset >= 0 && double(end) / rate > input.onset)
            lags.push_back((b.at - playedAt) - (double(end) / rate - input.onset));
    }
    result.lag = median(lags);
    result.mostLag = lags.empty() ? 0 : *std::max_element(lags.begin(), lags.end());
    result.block = median(lengths);
    result.interval = median(intervals);
}

RunResult runOnce(ListeningPlatform &desktop, int run, const QString &folder)
{
    // A strong signal: what is measured is the delay, not the reading.
    quenlar::cwsynth::Spec spec;
    spec.sampleRate = SampleRate;
    spec.snrDb = 10;
    spec.wpm = 25;
    spec.toneHz = 800;
    spec.seed = 0x11fe + std::uint64_t(run);
    std::mt19937_64 random(spec.seed);
    std::vector<std::string> texts;
    for (int i = 0; i < FramesPerRun; ++i)
        texts.push_back(quenlar::cwsynth::randomFrame(random));
    const quenlar::cwsynth::Recording recording = quenlar::cwsynth::synthesize(spec, texts);
    const QString wav = folder + QStringLiteral("/live-%1.wav").arg(run);
    if (!quenlar::cwsynth::writeWav(wav.toStdString(), recording, spec)) {
        std::fprintf(stderr, "bench_live: cannot write %s\n", qPrintable(wav));
        std::exit(1);
    }

    TForm10 *window = TForm10::instance();
    window->show();
    auto *view = window->findChild<QTableView *>(QStringLiteral("FramesTable"));
    auto *table = view ? qobject_cast<quenlar::CwFrameTable *>(view->model()) : nullptr;
    if (!table) {
        std::fprintf(stderr, "bench_live: the window has no frame table\n");
        std::exit(1);
    }
    QElapsedTimer clock;
    clock.start();
    desktop.clock = &clock;
    desktop.watched = nullptr;
    window->listen();
    if (!quenlar::FrameHub::instance().listening() || !desktop.watched) {
        std::fprintf(stderr, "bench_live: cannot listen to the default input (is the test input there?)\n");
        std::exit(1);
    }
    double playerAt = -1;
    struct Row {
        double at;      // seconds on `clock`
        double decoded; // the engine's input then, seconds
        quenlar::cw::Frame frame;
    };
    std::vector<Row> rows;
    const QMetaObject::Connection watching = QObject::connect(
        table, &QAbstractItemModel::rowsInserted, table, [&](const QModelIndex &, int first, int last) {
            const quenlar::CwEngine *engine = quenlar::FrameHub::instance().liveEngine();
            for (int r = first; r <= last; ++r)
                rows.push_back(Row{
                    clock.nsecsElapsed() * 1e-9, engine ? engine->time() : 0, table->frames()[std::size_t(r)].frame});
        });

    QEventLoop loop;
    // What the sink plays, heard straight from its monitor with a small
    // buffer: the moment the recording's first sample sounds (the sink gives
    // exact zeros before).
    QProcess monitor;
    double monitorOnset = -1;
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray bytes = monitor.readAllStandardOutput();
        if (monitorOnset >= 0)
            return;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] != 0 || bytes[i + 1] != 0) {
                monitorOnset = clock.nsecsElapsed() * 1e-9;
                break;
            }
    });
    monitor.start(QStringLiteral("parec"),
        {QStringLiteral("-d"), QStringLiteral("qa.monitor"), QStringLiteral("--latency-msec=5"),
            QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
            QStringLiteral("--rate=%1").arg(SampleRate)});
    QProcess player;
    QObject::connect(&player, &QProcess::started, &loop, [&] { playerAt = clock.nsecsElapsed() * 1e-9; });
    QObject::connect(
        &player, &QProcess::finished, &loop, [&] { QTimer::singleShot(AfterMs, &loop, &QEventLoop::quit); });
    QObject::connect(&player, &QProcess::errorOccurred, &loop, [&] {
        std::fprintf(stderr, "bench_live: paplay failed: %s\n", qPrintable(player.errorString()));
        std::exit(1);
    });
    // The input settles before the recording starts.
    QTimer::singleShot(1000, &loop, [&] {
        QStringList arguments{QStringLiteral("-d"), QStringLiteral("qa"), wav};
        if (PlayerLatencyMs > 0)
            arguments << QStringLiteral("--latency-msec=%1").arg(PlayerLatencyMs);
        player.start(QStringLiteral("paplay"), arguments);
    });
    loop.exec();
    monitor.kill();
    monitor.waitForFinished();
    if (monitorOnset < 0) {
        std::fprintf(stderr, "bench_live: the sink's monitor never heard the recording\n");
        std::exit(1);
    }
    RunResult result;
    result.playerStart = monitorOnset - playerAt;
    measureInput(*desktop.watched, monitorOnset, result);
    const double onset = desktop.watched->onset;
    window->StopListeningClick();
    QObject::disconnect(watching);

    // Each keyed frame's first row.
    std::vector<const Row *> first(texts.size(), nullptr);
    for (const Row &row : rows) {
        int best = -1, bestSame = 10; // at least half the words the same
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int same = sameWords(row.frame.text(), recording.placements[i].text);
            if (same > bestSame)
                best = int(i), bestSame = same;
        }
        if (best >= 0 && !first[std::size_t(best)])
            first[std::size_t(best)] = &row;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!first[i]) {
            ++result.missed;
            continue;
        }
        const Row &row = *first[i];
        const double end = recording.placements[i].end;
        result.shown.push_back(Shown{row.at - (monitorOnset + end), row.decoded - onset - end});
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // --runs N, --frames N, --latency-msec MS: fewer for quick work on it.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--runs" && value > 0)
            Runs = value;
        else if (option == "--frames" && value > 0)
            FramesPerRun = value;
        else if (option == "--latency-msec" && value >= 0)
            PlayerLatencyMs = value;
        else {
            std::fprintf(stderr, "usage: bench_live [--runs N] [--frames N] [--latency-msec MS]\n");
            return 2;
        }
    }
    bench::setUpRun();
    QApplication app(argc, argv);
    bench::setUpLikeTheProgram();
    ListeningPlatform desktop;
    quenlar::ScopedPlatform scoped(desktop);
    QTemporaryDir folder;

    std::vector<double> totals, engines;
    const QString player = PlayerLatencyMs > 0 ? QStringLiteral("paplay --latency-msec=%1").arg(PlayerLatencyMs)
                                               : QStringLiteral("paplay");
    std::printf("The CW Decoder window listening live: %d runs of a recording of %d frames (+10 dB, 25 WPM,\n"
                "%d Hz) played into the null sink with %s and heard through Listen... on the default input.\n"
                "Seconds from each frame's closing call, as the sink played it, to its row in the window's table\n"
                "(provisional rows count); the engine's part of it (its input past the closing call then); the\n"
                "input's part (the rest); how far the input's blocks were behind the sink when they reached the\n"
                "window (median, most), and their length and interval; and, for information, how long the\n"
                "sink took to play the recording's first sample after the player was started.\n\n",
        Runs, FramesPerRun, SampleRate, qPrintable(player));
    std::printf("| Run | Row after the closing call | Engine's part | Input's part | Missed | Input behind the sink | "
                "Blocks | Player's start |\n");
    std::printf("|---|---|---|---|---:|---|---|---:|\n");
    const auto cells = [](const std::vector<double> &values) {
        std::string text;
        for (double v : values) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%s%.2f s", text.empty() ? "" : ", ", v);
            text += cell;
        }
        return text;
    };
    for (int run = 1; run <= Runs; ++run) {
        const RunResult result = runOnce(desktop, run, folder.path());
        std::vector<double> total, engine, input;
        for (const Shown &s : result.shown) {
            total.push_back(s.totalSeconds);
            engine.push_back(s.engineSeconds);
            input.push_back(s.totalSeconds - s.engineSeconds);
        }
        totals.insert(totals.end(), total.begin(), total.end());
        engines.insert(engines.end(), engine.begin(), engine.end());
        std::printf("| %d | %s | %s | %s | %d | %.2f s, %.2f s | %.0f ms every %.0f ms | %.2f s |\n", run,
            cells(total).c_str(), cells(engine).c_str(), cells(input).c_str(), result.missed, result.lag,
            result.mostLag, result.block * 1000, result.interval * 1000, result.playerStart);
        std::fflush(stdout);
    }
    const double most = totals.empty() ? 0 : *std::max_element(totals.begin(), totals.end());
    std::printf("\nRow after the closing call: median %.2f s, most %.2f s (target: within 2 s; met: %s); the\n"
                "engine's part: median %.2f s.\n",
        median(totals), most, !totals.empty() && most <= 2.0 ? "yes" : "**no**", median(engines));
    TForm10::destroyInstance();
    return desktop.failures == 0 && !totals.empty() ? 0 : 1;
}
