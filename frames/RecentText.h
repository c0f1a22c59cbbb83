#pragma once
// The free text a decoder window has shown lately, with where each character
// sits in what it shows, so that a frame, once found, takes the place of its
// own characters; what was heard after the frame is shown again after it.

#include "Frame.h"

#include <deque>
#include <optional>
#include <vector>

namespace quenlar {

class RecentText {
public:
    // Longer than the longest frame.
    static constexpr double KeptSeconds = 180;

    // `character` now shows at `position` of the text.
    void shown(const cw::TextCharacter &character, int position);
    // Forgets what is too old for a frame to take back, `now` being the
    // latest character's time.
    void forgetBefore(double now);
    void clear() { m_recent.clear(); }
    // What showed from `from` on now shows `by` characters further on.
    void moved(int from, int by);

    struct Taken {
        std::optional<int> from;                // where the frame's characters start; none: nothing to take
        std::vector<cw::TextCharacter> removed; // every character from there on
        std::vector<cw::TextCharacter> after;   // of those, the ones heard after the frame
    };
    // What a frame takes back: its characters and all shown after them.
    Taken takeFor(const cw::Frame &frame);

private:
    struct Shown {
        cw::TextCharacter character;
        int position;
    };
    std::deque<Shown> m_recent;
};

} // namespace quenlar
