#include "PassSlots.h"

#include "Pass.h"

#include <algorithm>
#include <cmath>

namespace quenlar::cw {

namespace {

// A frame's length varies with what it keys (a dash-heavy reading is
// longer), so consecutive starts keep the period to within a few seconds:
// a gap within this share of a period of a whole number of them keeps the
// rhythm.
constexpr double RhythmSlack = 0.15;
// The shortest of a pass's frames against their median: its readings key
// more or fewer dashes, and a frame read at a speed a little off is read
// longer or shorter.
constexpr double FrameShare = 0.85;
// A slot's frame is looked for this far to either side of where it is
// due, and may start that far from it.
constexpr double SlotMargin = 6;
// A frame's times lie this close to its first and last element.
constexpr double CallPause = 0.5;
// Its length against the frames heard.
constexpr double LengthSlack = 0.15;
// A frame found may overlap a frame heard by this share of its length: a
// frame read through a fade is often placed a few seconds long, the call
// before it taken for its own.
constexpr double OverlapShare = 0.15;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The whole frames, in order of time; a frame heard twice (two channels,
// two stations) once.
std::vector<Frame> wholeFrames(const std::vector<Frame> &frames)
{
    std::vector<Frame> whole;
    for (const Frame &f : frames)
        if (!f.partial && f.endTime > f.startTime)
            whole.push_back(f);
    std::stable_sort(
        whole.begin(), whole.end(), [](const Frame &a, const Frame &b) { return a.startTime < b.startTime; });
    std::vector<Frame> once;
    for (const Frame &f : whole)
        if (once.empty() || f.startTime - once.back().startTime > (once.back().endTime - once.back().startTime) / 2)
            once.push_back(f);
    return once;
}

// A machine keys every frame at one speed, so a frame's length follows
// from its text at the pass's speed. One read a few percent longer or
// shorter took a stretch of a fade for keying, or the call of the frame
// beside it for its own. (Frames placed right keep within 2.5 %.)
constexpr double SpeedSlack = 0.03;
// The beacon pauses alike between its frames: where a frame starts in well
// under half the pause after the one before, one of the two took the
// other's call.
constexpr double PauseShare = 0.5;
// Pauses shorter than this tell nothing of a call taken.
constexpr double ShortestPause = 1;

// The whole frames, those placed as their pass keys them, and the others:
// their slots are searched as if empty, and a frame found there takes
// their place.
struct Sorted {
    std::vector<Frame> placed, doubtful;
};

Sorted sortOut(const std::vector<Frame> &frames)
{
    const std::vector<Frame> whole = wholeFrames(frames);
    std::vector<bool> doubt(whole.size(), false);
    // Fewer frames give no speed to hold one against.
    const double wpm = whole.size() >= 3 ? keyedSpeed(whole) : 0;
    for (std::size_t i = 0; i < whole.size() && wpm > 0; ++i)
        doubt[i] = std::abs(whole[i].wpm / wpm - 1) > SpeedSlack;
    std::vector<double> pauses;
    for (std::size_t i = 1; i < whole.size(); ++i)
        if (const double p = whole[i].startTime - whole[i - 1].endTime; p < (whole[i].endTime - whole[i].startTime) / 2)
            pauses.push_back(p);
    const double pause = pauses.size() >= 2 ? median(pauses) : 0;
    for (std::size_t i = 1; i < whole.size() && pause >= ShortestPause; ++i)
        if (whole[i].startTime - whole[i - 1].endTime < PauseShare * pause)
            doubt[i - 1] = doubt[i] = true;
    Sorted out;
    for (std::size_t i = 0; i < whole.size(); ++i)
        (doubt[i] ? out.doubtful : out.placed).push_back(whole[i]);
    return out;
}

double frameLength(const std::vector<Frame> &whole)
{
    std::vector<double> lengths;
    for (const Frame &f : whole)
        lengths.push_back(f.endTime - f.startTime);
    return median(lengths);
}

// How many periods `gap` spans, 0 where it keeps no rhythm.
int periodsIn(double gap, double period)
{
    const double n = gap / period;
    const long whole = std::lround(n);
    return whole >= 1 && std::abs(n - double(whole)) <= RhythmSlack ? int(whole) : 0;
}

double overlap(const Frame &f, double start, double end)
{
    return std::min(f.endTime, end) - std::max(f.startTime, start);
}

} // namespace

void moveFrame(Frame &f, double seconds)
{
    f.startTime += seconds;
    f.endTime += seconds;
    for (FrameGroup &g : f.groups)
        g.time += seconds;
}

double passPeriod(const std::vector<Frame> &frames)
{
    const std::vector<Frame> whole = sortOut(frames).placed;
    if (whole.size() < 2)
        return 0;
    const double length = frameLength(whole);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < whole.size(); ++i)
        gaps.push_back(whole[i].startTime - whole[i - 1].startTime);
    // The shortest gap is a period, or a few where frames between were not
    // heard: as many as frames fit in it (the pause between frames being
    // shorter than one).
    const double shortest = *std::min_element(gaps.begin(), gaps.end());
    const double first = shortest / std::max(1.0, std::floor(shortest / (FrameShare * length)));
    std::vector<double> periods;
    for (double gap : gaps)
        if (const int n = periodsIn(gap, first))
            periods.push_back(gap / n);
    // Most gaps must keep it, and it holds a frame: frames at random times
    // are no beacon's.
    const double period = median(periods);
    return 2 * periods.size() >= gaps.size() + 1 && period >= FrameShare * length ? period : 0;
}

std::vector<Slot> emptySlots(const std::vector<Frame> &frames, double seconds)
{
    const double period = passPeriod(frames);
    if (period <= 0)
        return {};
    const std::vector<Frame> whole = sortOut(frames).placed;
    const double length = frameLength(whole);
    std::vector<Slot> slots;
    for (std::size_t i = 1; i < whole.size(); ++i) {
        const double gap = whole[i].startTime - whole[i - 1].startTime;
        const int n = periodsIn(gap, period);
        for (int j = 1; j < n; ++j) {
            const double start = whole[i - 1].startTime + j * gap / n;
            slots.push_back({start, start + length});
        }
    }
    if (seconds <= 0)
        return slots;
    for (double start = whole.front().startTime - period; start >= 0; start -= period)
        slots.push_back({start, start + length});
    for (double start = whole.back().startTime + period; start + length <= seconds; start += period)
        slots.push_back({start, start + length});
    return slots;
}

namespace {

// The frame `found` gives for `slot`: whole, starting near where it is
// due, as long as the pass's frames, and clear of every frame `beside` it
// (heard or found); -1 for none.
int slotFrame(const std::vector<Frame> &found, const Slot &slot, const std::vector<Frame> &beside)
{
    const double length = slot.end - slot.start;
    int best = -1;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Frame &f = found[i];
        const double own = f.endTime - f.startTime;
        if (f.partial || std::abs(f.startTime - slot.start) > SlotMargin || std::abs(own / length - 1) > LengthSlack)
            continue;
        if (std::any_of(beside.begin(), beside.end(),
                [&f, own](const Frame &h) { return overlap(h, f.startTime, f.endTime) > OverlapShare * own; }))
            continue;
        if (best < 0 || std::abs(f.startTime - slot.start) < std::abs(found[std::size_t(best)].startTime - slot.start))
            best = int(i);
    }
    return best;
}

// The stretch decoded for `slot`: the slot with a margin each side, within
// the recording.
void stretchFor(SlotSearch &search, const Slot &slot, double seconds)
{
    search.slot = slot;
    search.from = std::max(0.0, slot.start - SlotMargin);
    search.to = seconds > 0 ? std::min(seconds, slot.end + SlotMargin) : slot.end + SlotMargin;
}

// The stretch kept out of the keying of the frames `beside` its slot: their
// calls would make the slot's.
void stopShortOf(SlotSearch &search, const std::vector<Frame> &beside)
{
    for (const Frame &h : beside) {
        if (h.endTime <= search.slot.start)
            search.from = std::max(search.from, h.endTime + CallPause);
        if (h.startTime >= search.slot.end)
            search.to = std::min(search.to, h.startTime - CallPause);
    }
}

bool among(const Frame &f, const std::vector<Frame> &frames)
{
    return std::any_of(frames.begin(), frames.end(),
        [&f](const Frame &g) { return g.startTime == f.startTime && g.endTime == f.endTime; });
}

// `frames` with those `added` in their slots, in order of time; a partial
// or `doubtful` frame an added one covers gives way to it.
std::vector<Frame> withAdded(
    const std::vector<Frame> &frames, const std::vector<Frame> &added, const std::vector<Frame> &doubtful)
{
    std::vector<Frame> all;
    for (const Frame &f : frames) {
        const auto covers = [&f](const Frame &a) {
            return overlap(a, f.startTime, f.endTime) > (f.endTime - f.startTime) / 2;
        };
        if (!(f.partial || among(f, doubtful)) || std::none_of(added.begin(), added.end(), covers))
            all.push_back(f);
    }
    all.insert(all.end(), added.begin(), added.end());
    std::stable_sort(all.begin(), all.end(), [](const Frame &a, const Frame &b) { return a.startTime < b.startTime; });
    return all;
}

} // namespace

std::vector<Frame> findSlotFrames(const std::vector<Frame> &frames,
    const std::function<std::vector<Frame>(const SlotSearch &)> &decodeSlot, double seconds)
{
    const std::vector<Slot> slots = emptySlots(frames, seconds);
    if (slots.empty())
        return frames;
    Sorted sorted = sortOut(frames);
    std::vector<Frame> beside = std::move(sorted.placed); // heard, then found
    const double first = beside.front().startTime, last = beside.back().startTime;
    const std::size_t heard = beside.size();
    std::vector<double> tones;
    for (const Frame &f : beside)
        tones.push_back(f.toneHz);
    SlotSearch search;
    search.toneHz = median(tones);
    search.wpm = keyedSpeed(beside);
    // Outside the frames heard, a slot is searched only while the one
    // nearer them gave a frame.
    bool beforeGoes = true, afterGoes = true;
    for (const Slot &slot : slots) {
        const bool before = slot.start<first, after = slot.start> last;
        if ((before && !beforeGoes) || (after && !afterGoes))
            continue;
        stretchFor(search, slot, seconds);
        stopShortOf(search, beside);
        // A frame read doubtfully still keyed near where it lies: its calls
        // must not become the slot's either.
        stopShortOf(search, sorted.doubtful);
        const std::vector<Frame> found = decodeSlot(search);
        const int taken = slotFrame(found, slot, beside);
        if (taken >= 0)
            beside.push_back(found[std::size_t(taken)]);
        else if (before)
            beforeGoes = false;
        else if (after)
            afterGoes = false;
    }
    if (beside.size() == heard)
        return frames;
    return withAdded(frames, {beside.begin() + long(heard), beside.end()}, sorted.doubtful);
}

} // namespace quenlar::cw
