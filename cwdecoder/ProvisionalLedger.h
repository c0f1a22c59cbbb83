// The provisional frames shown and not yet confirmed or taken back: the
// number each is shown under, which reader showed it, where it lies, and
// the numbers a reader gave to a frame already shown under another. Values
// in and out; telling anyone is the caller's.
#pragma once

#include <map>
#include <vector>

namespace quenlar::cw {

class ProvisionalLedger {
public:
    using Reader = const void *; // who read a frame: any tag that tells readers apart

    // The number a frame shown under `id` by `reader`, from `start` to
    // `end` seconds, is to be shown under: the number of a frame shown
    // before that it overlaps by more than half, or `id`. 0 where it is
    // not to be shown: it overlaps one that `standing`, whose reading
    // stands, showed, and `reader` is another.
    long long numberFor(long long id, Reader reader, Reader standing, double start, double end);
    // The frame `reader` shows under `id` now lies from `start` to `end`.
    void record(long long id, Reader reader, double start, double end);
    // The frame shown that spans `start` to `end`: the one that overlaps
    // it by more than half, whichever reader showed it; 0 for none.
    long long shownAs(double start, double end) const;
    // Who showed the frame `id`; null for none.
    Reader readerOf(long long id) const;
    // A frame shown is confirmed or taken back: the numbers it was shown under go.
    void forget(long long id);
    // A frame is taken back under `id` or a number that stands for it: the
    // number it was shown under, which is forgotten; 0 where it was never shown.
    long long withdraw(long long id);
    // Frames `reader` showed that end before `before` seconds.
    std::vector<long long> endedBefore(Reader reader, double before) const;

    bool empty() const { return shown.empty(); }
    long long first() const { return shown.empty() ? 0 : shown.begin()->first; }

private:
    struct Shown {
        Reader reader = nullptr;
        double start = 0, end = 0; // seconds
    };
    std::map<long long, Shown> shown;
    std::map<long long, long long> aliases; // a number given to a frame shown under another
};

} // namespace quenlar::cw
