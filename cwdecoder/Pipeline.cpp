#include "Pipeline.h"

#include "Pass.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <utility>
#include <variant>

namespace quenlar::cw {

std::size_t allowedProcessors()
{
    // hardware_concurrency() counts the machine's processors, not those
    // this process may use: under `taskset -c 10-14` it would start three
    // decoders for each of the five processors allowed.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return std::size_t(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// What an input waiting for its turn reported so far.
struct Waiting {
    std::vector<std::variant<TextCharacter, Frame>> heard; // in the order reported
    std::optional<Status> status;                          // the latest
    std::deque<SpectrumLine> spectrum;                     // the latest lines
    std::optional<std::pair<double, double>> progress;     // the latest
    std::optional<InputEnd> end;
};

bool sameFrames(const std::vector<Frame> &a, const std::vector<Frame> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Frame &x, const Frame &y) {
        return x.startTime == y.startTime && x.endTime == y.endTime && x.text() == y.text();
    });
}

} // namespace

struct DecodePipeline::Impl {
    InputDecoder &decoder;
    std::vector<std::string> inputs;
    InputReports reports;
    std::size_t threads = 1;
    std::mutex lock;
    std::vector<Waiting> waiting; // one for each input, under the lock
    std::size_t turn = 0;         // under the lock: the inputs before it are handed on
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancel{false};

    Impl(InputDecoder &d, std::vector<std::string> in, InputReports r)
        : decoder(d)
        , inputs(std::move(in))
        , reports(std::move(r))
        , waiting(inputs.size())
    {
    }

    // Hands a report of `input` on now where its turn has come, else keeps it.
    template<class Now, class Keep> void report(std::size_t input, Now now, Keep keep)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (input == turn)
            now();
        else
            keep(waiting[input]);
    }

    // A diagnostic line of `input`'s, handed on at once.
    void tell(std::size_t input, const std::string &line)
    {
        if (!reports.diagnostic)
            return;
        const std::lock_guard<std::mutex> hold(lock);
        reports.diagnostic(input, line);
    }

    Events eventsOf(std::size_t input, std::vector<Frame> &heard);
    void replay(std::size_t input);
    void end(std::size_t input, InputEnd ended);
    InputEnd decode(std::size_t input);
    std::vector<Frame> framesOf(Events events,
        const std::function<InputOutcome(const Events &, const std::function<bool(double, double)> &)> &run);
    std::vector<Frame> decodeAt(std::size_t input, double wpm);
    std::vector<Frame> decodeSlot(std::size_t input, const SlotSearch &search);
    bool findPass(std::size_t input, std::vector<Frame> &heard, double seconds);
    void work();
};

Events DecodePipeline::Impl::eventsOf(std::size_t input, std::vector<Frame> &heard)
{
    Events events;
    events.text = [this, input](const TextCharacter &c) {
        report(
            input, [&] { reports.text ? reports.text(input, c) : void(); },
            [&](Waiting &w) { w.heard.emplace_back(c); });
    };
    events.frame = [this, input, &heard](const Frame &f) {
        heard.push_back(f);
        report(
            input, [&] { reports.frame ? reports.frame(input, f) : void(); },
            [&](Waiting &w) { w.heard.emplace_back(f); });
    };
    events.status = [this, input](const Status &s) {
        report(
            input, [&] { reports.status ? reports.status(input, s) : void(); }, [&](Waiting &w) { w.status = s; });
    };
    if (reports.diagnostic)
        events.diagnostic = [this, input](const std::string &line) { tell(input, line); };
    // The waterfall's lines cost a spectrum each; none where nobody looks.
    if (!reports.spectrum)
        return events;
    events.spectrum = [this, input](const SpectrumLine &line) {
        report(
            input, [&] { reports.spectrum ? reports.spectrum(input, line) : void(); },
            [&](Waiting &w) {
                w.spectrum.push_back(line);
                if (w.spectrum.size() > SpectrumKept)
                    w.spectrum.pop_front();
            });
    };
    return events;
}

// With the lock held: what `input` reported while it waited, now its turn has come.
void DecodePipeline::Impl::replay(std::size_t input)
{
    Waiting &w = waiting[input];
    if (w.status && reports.status)
        reports.status(input, *w.status);
    if (reports.spectrum)
        for (const SpectrumLine &line : w.spectrum)
            reports.spectrum(input, line);
    for (const auto &heard : w.heard) {
        if (const auto *c = std::get_if<TextCharacter>(&heard)) {
            if (reports.text)
                reports.text(input, *c);
        } else if (reports.frame) {
            reports.frame(input, std::get<Frame>(heard));
        }
    }
    if (w.progress && reports.progress)
        reports.progress(input, w.progress->first, w.progress->second);
    w.heard.clear();
    w.status.reset();
    w.spectrum.clear();
    w.progress.reset();
}

// `input` has ended: it, and those after it that ended while they waited,
// are handed on.
void DecodePipeline::Impl::end(std::size_t input, InputEnd ended)
{
    const std::lock_guard<std::mutex> hold(lock);
    waiting[input].end = std::move(ended);
    while (turn < waiting.size() && waiting[turn].end) {
        // The turn moves on first: a receiver that throws is not told twice.
        const std::size_t told = turn++;
        const InputEnd end = std::move(*waiting[told].end);
        waiting[told] = Waiting{}; // its memory goes
        if (reports.ended)
            reports.ended(told, end);
        if (turn < waiting.size())
            replay(turn);
    }
}

// The frames a decode of `input` reports to `events`, which gains a sink
// for them: none where it fails or is cancelled.
std::vector<Frame> DecodePipeline::Impl::framesOf(
    Events events, const std::function<InputOutcome(const Events &, const std::function<bool(double, double)> &)> &run)
{
    std::vector<Frame> frames;
    events.frame = [&frames](const Frame &f) { frames.push_back(f); };
    try {
        const InputOutcome outcome = run(events, [this](double, double) { return !cancel; });
        if (!outcome.error.empty() || outcome.cancelled)
            return {};
    } catch (const std::exception &) {
        return {};
    }
    return frames;
}

// The whole input again with the speed held at `wpm`: its frames, none
// where that fails or is cancelled. The decoder works out nothing but the
// frames, for no other receiver.
std::vector<Frame> DecodePipeline::Impl::decodeAt(std::size_t input, double wpm)
{
    return framesOf({}, [&](const Events &events, const std::function<bool(double, double)> &progress) {
        return decoder.decode(input, inputs[input], events, progress, wpm);
    });
}

// A slot's stretch of the input decoded with what its pass knows held: its
// frames, none where that fails or is cancelled.
std::vector<Frame> DecodePipeline::Impl::decodeSlot(std::size_t input, const SlotSearch &search)
{
    Events events;
    if (reports.diagnostic) {
        // Its decoder's times count from the stretch's start.
        const std::string from = "the slot's stretch from " + std::to_string(int(search.from)) + " s: ";
        events.diagnostic = [this, input, from](const std::string &line) { tell(input, from + line); };
    }
    return framesOf(events, [&](const Events &all, const std::function<bool(double, double)> &progress) {
        return decoder.decodeStretch(input, inputs[input], all, progress, search);
    });
}

// `heard`, an input's frames, found as its pass: again at a held speed
// where its keying gave too few, then in the slots no frame was heard in.
// Whether they changed; cancelled, they stay as they were.
bool DecodePipeline::Impl::findPass(std::size_t input, std::vector<Frame> &heard, double seconds)
{
    std::vector<Frame> found = findPassFrames(
        heard, [this, input](double wpm) { return decodeAt(input, wpm); }, seconds);
    if (cancel)
        return false;
    const bool refound = !sameFrames(found, heard);
    if (refound)
        tell(input,
            "its pass's frames found again at the speed their layout fits: " + std::to_string(found.size())
                + " frames for the " + std::to_string(heard.size()) + " its keying gave");
    else
        tell(input, "its pass's frames are those its keying gave");
    std::vector<Frame> slotted = findSlotFrames(
        found, [this, input](const SlotSearch &search) { return decodeSlot(input, search); }, seconds);
    if (cancel)
        return false;
    const bool slots = !sameFrames(slotted, found);
    if (slots)
        tell(input,
            "frames found in its pass's empty slots: " + std::to_string(slotted.size()) + " frames for the "
                + std::to_string(found.size()) + " before");
    if (refound || slots)
        heard = std::move(slotted);
    return refound || slots;
}

InputEnd DecodePipeline::Impl::decode(std::size_t input)
{
    InputEnd ended;
    ended.begun = true;
    std::vector<Frame> heard; // this thread's own
    const Events events = eventsOf(input, heard);
    const auto progress = [this, input](double done, double total) {
        report(
            input, [&] { reports.progress ? reports.progress(input, done, total) : void(); },
            [&](Waiting &w) { w.progress.emplace(done, total); });
        return !cancel;
    };
    try {
        ended.outcome = decoder.decode(input, inputs[input], events, progress, std::nullopt);
    } catch (const std::exception &e) {
        ended.outcome.error = e.what();
    } catch (...) {
        ended.outcome.error = "the decoder failed for an unknown reason";
    }
    const bool whole = ended.outcome.error.empty() && !ended.outcome.cancelled && !cancel;
    if (whole && decoder.findsPassFrames(input)) {
        ended.refound = findPass(input, heard, ended.outcome.seconds);
        // Cancelled while searching: the frames heard stay.
        ended.outcome.cancelled = cancel;
    }
    ended.frames = std::move(heard);
    return ended;
}

void DecodePipeline::Impl::work()
{
    for (std::size_t input; !cancel && (input = next++) < inputs.size();) {
        InputEnd ended;
        try {
            ended = decode(input);
        } catch (const std::exception &e) {
            ended = InputEnd{};
            ended.begun = true;
            ended.outcome.error = e.what();
        }
        end(input, std::move(ended));
    }
}

DecodePipeline::DecodePipeline(
    InputDecoder &decoder, std::vector<std::string> inputs, InputReports reports, std::size_t threads)
    : d(std::make_unique<Impl>(decoder, std::move(inputs), std::move(reports)))
{
    d->threads = std::max<std::size_t>(1, std::min(threads > 0 ? threads : allowedProcessors(), d->inputs.size()));
}

DecodePipeline::~DecodePipeline() = default;

void DecodePipeline::run()
{
    const auto work = [this] {
        try {
            d->work();
        } catch (...) {
            // A receiver that failed: nothing more can be handed on.
            d->cancel = true;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < d->threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: those started do the work.
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
    // Cancelled before some inputs began: they end unbegun, in their turn.
    for (std::size_t input = 0; input < d->inputs.size(); ++input) {
        bool ended = false;
        {
            const std::lock_guard<std::mutex> hold(d->lock);
            ended = input < d->turn || d->waiting[input].end;
        }
        if (!ended) {
            InputEnd unbegun;
            unbegun.outcome.cancelled = true;
            try {
                d->end(input, std::move(unbegun));
            } catch (...) {
                return;
            }
        }
    }
}

void DecodePipeline::cancel()
{
    d->cancel = true;
}

bool DecodePipeline::cancelled() const
{
    return d->cancel;
}

void readInputsAsPasses(std::vector<std::vector<Frame>> &frames, const std::vector<std::optional<long long>> &starts)
{
    std::optional<long long> first;
    for (const std::optional<long long> &start : starts)
        if (start)
            first = std::min(first.value_or(*start), *start);
    std::vector<Frame> clocked;
    std::vector<double> at;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!starts[i]) {
            // No clock: its times are its own, and no other input's line.
            frames[i] = readPass(frames[i]);
            continue;
        }
        const double offset = double(*starts[i] - *first) / 1000;
        for (const Frame &f : frames[i]) {
            clocked.push_back(f);
            at.push_back(f.startTime + offset);
        }
    }
    const std::vector<Frame> read = readPass(clocked, at);
    std::size_t next = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (starts[i])
            for (Frame &f : frames[i])
                f = read[next++];
}

void giveSilence(QuietInput &quiet, double now, int channels,
    const std::function<void(const float *samples, std::size_t frames)> &process)
{
    std::size_t due = quiet.due(now);
    if (due == 0)
        return;
    constexpr std::size_t Chunk = 4096;
    const std::vector<float> silence(Chunk * std::size_t(std::max(1, channels)), 0.0f);
    for (; due > 0; due -= std::min(due, Chunk))
        process(silence.data(), std::min(due, Chunk));
}

} // namespace quenlar::cw
