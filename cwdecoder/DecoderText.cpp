#include "DecoderText.h"

#include "FrameLayout.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace quenlar::cw {

namespace {

// The scores of the search for frames: each placed group gains one, each
// channel passed over inside a frame costs half, each frame costs two and a
// half. So a frame needs three groups to stand, a group misread as another
// channel's is dropped rather than cutting its frame in two, and a second
// frame of three groups or more after a first one is kept as a frame of its
// own.
constexpr double GroupGain = 1;
constexpr double SkipCost = 0.5;
constexpr double FrameCost = 2.5;

// A character of the text that can be part of a group or a call, in lower
// case, with where it stands in the text.
struct Character {
    char value;
    std::size_t offset;
};

// A place in the characters where a group of a channel stands.
struct Candidate {
    std::size_t at; // index of its first character
    int channel;    // 1 ... 16
};

std::vector<Character> charactersOf(std::string_view text)
{
    std::vector<Character> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || isDigit(c))
            out.push_back({c, i});
    }
    return out;
}

// The channel of a group starting at i, 0 where none starts there. Two
// groups never overlap: a channel letter, a status letter and a digit are
// never the same character.
int channelAt(const std::vector<Character> &s, std::size_t i)
{
    if (i + GroupLength > s.size())
        return 0;
    const int group = groupWithLetters(s[i].value, s[i + 1].value);
    if (group < 0 || !isStatusLetter(s[i + StatusIndex].value))
        return 0;
    for (std::size_t k = StatusIndex + 1; k < GroupLength; ++k)
        if (!isDigit(s[i + k].value))
            return 0;
    return group + 1;
}

// The spacecraft of a call starting at i ("rs12", "rs13"), 0 for none.
int callAt(const std::vector<Character> &s, std::size_t i)
{
    if (i + CallLength > s.size())
        return 0;
    char call[CallLength];
    for (std::size_t k = 0; k < CallLength; ++k)
        call[k] = s[i + k].value;
    return spacecraftOfCall(std::string_view(call, CallLength));
}

struct Call {
    std::size_t at;
    int spacecraft;
};

// The spacecraft of the calls in [from, to): the first or the last of them.
int callIn(const std::vector<Call> &calls, std::size_t from, std::size_t to, bool last)
{
    const auto atOrAfter = [](const Call &c, std::size_t at) { return c.at < at; };
    const auto first = std::lower_bound(calls.begin(), calls.end(), from, atOrAfter);
    const auto end = std::lower_bound(first, calls.end(), to, atOrAfter);
    if (first == end)
        return 0;
    return last ? std::prev(end)->spacecraft : first->spacecraft;
}

} // namespace

std::vector<int> TextFrame::unplaced() const
{
    std::vector<int> out;
    for (int n = 1; n <= GroupCount; ++n)
        if (!frame.groups[std::size_t(n - 1)].present)
            out.push_back(n);
    return out;
}

namespace {

// Best score of a choice of groups that ends with each candidate, and how
// it got there: the candidate placed before it (-1 for none) and whether
// it opens a new frame.
struct Choice {
    std::vector<long> previous;
    std::vector<bool> opensFrame;
    double overallBest = -std::numeric_limits<double>::infinity();
    long overallArg = -1;
};

// Frames follow one another through the text; in a frame the channels
// rise, and a call between two groups parts them.
Choice chooseGroups(const std::vector<Candidate> &candidates, const std::vector<Call> &calls)
{
    const std::size_t n = candidates.size();
    constexpr double None = -std::numeric_limits<double>::infinity();
    Choice choice;
    choice.previous.assign(n, -1);
    choice.opensFrame.assign(n, true);
    std::array<double, GroupCount> channelBest;
    std::array<long, GroupCount> channelArg;
    channelBest.fill(None);
    channelArg.fill(-1);
    std::size_t nextCall = 0;

    for (std::size_t j = 0; j < n; ++j) {
        // A call before this group ends every frame still open.
        bool callBefore = false;
        while (nextCall < calls.size() && calls[nextCall].at < candidates[j].at) {
            callBefore = true;
            ++nextCall;
        }
        if (callBefore) {
            channelBest.fill(None);
            channelArg.fill(-1);
        }
        const int k = candidates[j].channel;
        double score = GroupGain - FrameCost;
        if (choice.overallBest > 0) {
            score += choice.overallBest;
            choice.previous[j] = choice.overallArg;
        }
        for (int c = 1; c < k; ++c) {
            const double v = channelBest[std::size_t(c - 1)];
            if (v == None)
                continue;
            const double going = v - SkipCost * (k - c - 1) + GroupGain;
            if (going > score) {
                score = going;
                choice.previous[j] = channelArg[std::size_t(c - 1)];
                choice.opensFrame[j] = false;
            }
        }
        if (score > channelBest[std::size_t(k - 1)]) {
            channelBest[std::size_t(k - 1)] = score;
            channelArg[std::size_t(k - 1)] = long(j);
        }
        if (score > choice.overallBest) {
            choice.overallBest = score;
            choice.overallArg = long(j);
        }
    }
    return choice;
}

// Back from the best end: the chosen groups, split into their frames.
std::vector<std::vector<std::size_t>> chosenFrames(const Choice &choice)
{
    std::vector<std::vector<std::size_t>> chosen;
    if (choice.overallBest > 0) {
        std::vector<std::size_t> frame;
        for (long j = choice.overallArg; j >= 0; j = choice.previous[std::size_t(j)]) {
            frame.push_back(std::size_t(j));
            if (choice.opensFrame[std::size_t(j)]) {
                std::reverse(frame.begin(), frame.end());
                chosen.push_back(frame);
                frame.clear();
            }
        }
        std::reverse(chosen.begin(), chosen.end());
    }
    return chosen;
}

// The f-th frame chosen, as read from the text.
TextFrame textFrame(const std::vector<Character> &s, const std::vector<Candidate> &candidates,
    const std::vector<Call> &calls, const std::vector<std::vector<std::size_t>> &chosen, std::size_t f)
{
    const std::vector<std::size_t> &groups = chosen[f];
    TextFrame out;
    for (std::size_t j : groups) {
        const Candidate &c = candidates[j];
        FrameGroup &g = out.frame.groups[std::size_t(c.channel - 1)];
        g.present = true;
        for (std::size_t i = 0; i < GroupLength; ++i)
            g.characters[i] = FrameCharacter{s[c.at + i].value, '?', 1.0f};
    }
    const std::size_t first = candidates[groups.front()].at;
    const std::size_t last = candidates[groups.back()].at + GroupLength;
    out.begin = s[first].offset;
    out.end = s[last - 1].offset + 1;

    // The calls that open and close it: between it and its neighbours.
    const std::size_t before = f == 0 ? 0 : candidates[chosen[f - 1].back()].at + GroupLength;
    const std::size_t after = f + 1 == chosen.size() ? s.size() : candidates[chosen[f + 1].front()].at;
    const int opening = callIn(calls, before, first, true);
    const int closing = callIn(calls, last, after, false);
    if (opening && closing)
        out.frame.spacecraft = opening == closing ? opening : 0;
    else
        out.frame.spacecraft = opening ? opening : closing;

    const bool cutAtStart = f == 0 && !opening && candidates[groups.front()].channel != 1;
    const bool cutAtEnd = f + 1 == chosen.size() && !closing && candidates[groups.back()].channel != GroupCount;
    const bool alone = chosen.size() == 1;
    out.frame.partial = groups.size() * 2 < std::size_t(GroupCount) || (!alone && (cutAtStart || cutAtEnd));
    return out;
}

} // namespace

std::vector<TextFrame> framesInText(std::string_view text)
{
    const std::vector<Character> s = charactersOf(text);
    std::vector<Candidate> candidates;
    std::vector<Call> calls;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (const int channel = channelAt(s, i))
            candidates.push_back({i, channel});
        else if (const int spacecraft = callAt(s, i))
            calls.push_back({i, spacecraft});
    }
    const std::vector<std::vector<std::size_t>> chosen = chosenFrames(chooseGroups(candidates, calls));
    std::vector<TextFrame> frames;
    frames.reserve(chosen.size());
    for (std::size_t f = 0; f < chosen.size(); ++f)
        frames.push_back(textFrame(s, candidates, calls, chosen, f));
    return frames;
}

int lastCompleteFrame(const std::vector<TextFrame> &frames)
{
    for (std::size_t i = frames.size(); i-- > 0;)
        if (frames[i].complete())
            return int(i);
    return -1;
}

} // namespace quenlar::cw
