// Frames in another decoder's text, on fuzzed texts. Every group found stands
// in the text where the frame says, frames follow one another, and a whole
// frame written out as the beacon sends it reads back as itself.
#include "DecoderText.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quenlar::cw;

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameFrames(const std::vector<TextFrame> &a, const std::vector<TextFrame> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].frame.text() != b[i].frame.text() || a[i].frame.spacecraft != b[i].frame.spacecraft
            || a[i].frame.partial != b[i].frame.partial || a[i].begin != b[i].begin || a[i].end != b[i].end)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<TextFrame> frames = framesInText(text);

    std::size_t after = 0;
    for (const TextFrame &f : frames) {
        FUZZ_CHECK(f.begin >= after && f.begin < f.end && f.end <= size, "frame out of place");
        after = f.end;
        FUZZ_CHECK(
            f.frame.spacecraft == 0 || f.frame.spacecraft == 12 || f.frame.spacecraft == 13, "no such spacecraft");
        FUZZ_CHECK(f.unplaced().size() <= 13, "a frame of fewer than three groups");
        FUZZ_CHECK(f.unplaced().size() <= 8 || !f.complete(), "a complete frame of fewer than eight groups");

        // The placed groups appear in the frame's stretch of text, in order.
        std::size_t at = f.begin;
        for (int n = 1; n <= 16; ++n) {
            const FrameGroup &g = f.frame.groups[std::size_t(n - 1)];
            if (!g.present)
                continue;
            const std::string group = g.text();
            const std::string_view letters = frameChannelLetters(n);
            FUZZ_CHECK(lower(letters[0]) == group[0] && lower(letters[1]) == group[1], "group under another channel");
            for (char c : group) {
                while (at < f.end && lower(text[at]) != c)
                    ++at;
                FUZZ_CHECK(at < f.end, "a group that is not in the text");
                ++at;
            }
        }
    }

    const int last = lastCompleteFrame(frames);
    FUZZ_CHECK(last < int(frames.size()), "last complete frame out of range");
    FUZZ_CHECK(last < 0 || frames[std::size_t(last)].complete(), "last complete frame is not complete");

    // The same text gives the same frames.
    FUZZ_CHECK(sameFrames(frames, framesInText(text)), "a second read differs");

    // A frame with all its groups and its spacecraft, written out, reads back.
    for (const TextFrame &f : frames) {
        if (!f.unplaced().empty() || f.frame.spacecraft == 0)
            continue;
        const std::vector<TextFrame> again = framesInText(f.frame.text());
        FUZZ_CHECK(again.size() == 1 && again[0].frame.text() == f.frame.text() && again[0].complete()
                && again[0].frame.spacecraft == f.frame.spacecraft,
            "a whole frame does not read back as itself");
    }
    return 0;
}
