/*
 * Keeps one number for a provisional frame reported under several. numberFor picks the number, but
 * only record stores the span that later overlap checks search. 0 means none, so no frame may be
 * numbered 0.
 */
#include "ProvisionalLedger.h"

#include "Engine.h"

#include <algorithm>
#include <iterator>

namespace quenlar::cw {

long long ProvisionalLedger::numberFor(long long id, Reader reader, Reader standing, double start, double end)
{
    // An alias settles the number before any overlap test, even if the span has moved.
    if (const auto known = aliases.find(id); known != aliases.end())
        return known->second;
    const long long before = shownAs(start, end);
    if (before == 0 || before == id)
        return id;
    if (reader != standing && readerOf(before) == standing)
        return 0;
    // With 7 shown and 9 given for the same span, withdraw(9) later takes back 7.
    aliases[id] = before;
    return before;
}

void ProvisionalLedger::record(long long id, Reader reader, double start, double end)
{
    shown[id] = Shown{reader, start, end};
}

long long ProvisionalLedger::shownAs(double start, double end) const
{
    for (const auto &[id, s] : shown)
        if (sameSpan(s.start, s.end, start, end))
            return id;
    return 0;
}

ProvisionalLedger::Reader ProvisionalLedger::readerOf(long long id) const
{
    const auto it = shown.find(id);
    return it == shown.end() ? nullptr : it->second.reader;
}

void ProvisionalLedger::forget(long long id)
{
    shown.erase(id);
    // An alias left behind would give later readings a number no longer shown.
    for (auto it = aliases.begin(); it != aliases.end();)
        it = it->second == id ? aliases.erase(it) : std::next(it);
}

long long ProvisionalLedger::withdraw(long long id)
{
    if (const auto known = aliases.find(id); known != aliases.end())
        id = known->second;
    const bool wasShown = shown.count(id) != 0;
    forget(id);
    return wasShown ? id : 0;
}

std::vector<long long> ProvisionalLedger::endedBefore(Reader reader, double before) const
{
    // The numbers are copied out, so a caller can withdraw each while looping over them.
    std::vector<long long> passed;
    for (const auto &[id, s] : shown)
        if (s.reader == reader && s.end < before)
            passed.push_back(id);
    return passed;
}

} // namespace quenlar::cw
