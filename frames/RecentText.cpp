/*
 * Keeps shown characters in a queue, oldest first, so that both dropping old ones and finding a
 * frame's start work from the front.
 */
#include "RecentText.h"

namespace quenlar {

void RecentText::shown(const cw::TextCharacter &character, int position)
{
    m_recent.push_back(Shown{character, position});
}

void RecentText::forgetBefore(double now)
{
    // Stops at the first character young enough: with `now` at 200, those before 20 s go.
    while (!m_recent.empty() && m_recent.front().character.time < now - KeptSeconds)
        m_recent.pop_front();
}

RecentText::Taken RecentText::takeFor(const cw::Frame &frame)
{
    Taken taken;
    auto first = m_recent.begin();
    while (first != m_recent.end() && first->character.time < frame.startTime - cw::FrameSlack)
        ++first;
    if (first == m_recent.end())
        return taken;
    taken.from = first->position;
    for (auto it = first; it != m_recent.end(); ++it) {
        taken.removed.push_back(it->character);
        if (it->character.time > frame.endTime + cw::FrameSlack)
            taken.after.push_back(it->character);
    }
    // Those in `after` go too, so they are kept again only once passed to shown().
    m_recent.erase(first, m_recent.end());
    return taken;
}

void RecentText::moved(int from, int by)
{
    for (Shown &shown : m_recent)
        if (shown.position >= from)
            shown.position += by;
}

} // namespace quenlar
