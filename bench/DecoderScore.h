// Scoring a decoder's frames against the frames that were keyed: which
// decoded frame belongs to which keyed one (by their overlap in time), the
// character errors (Levenshtein distance), the whole frames read right, and
// how often a character printed at a confidence was right.
// Window-free and header-only, so the generator's unit test checks the
// arithmetic the benchmark's table rests on.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace quenlar::cwscore {

// Insertions, deletions and substitutions that turn `a` into `b`.
inline std::size_t levenshtein(const std::string &a, const std::string &b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

struct Keyed {
    std::string text;
    double start = 0;
    double end = 0;
    double wpm = 0;
};

struct Decoded {
    std::string text; // a partial frame: its call and the groups it has
    double start = 0;
    double end = 0;
    double wpm = 0;
    bool partial = false;
};

struct Score {
    std::size_t keyedFrames = 0;
    std::size_t referenceCharacters = 0; // the keyed frames' texts, blanks included
    std::size_t errors = 0;              // character errors, extra frames included
    std::size_t wholeCorrect = 0;        // whole (not partial) frames read exactly
    std::size_t partial = 0;             // keyed frames answered only by a partial frame
    std::size_t missed = 0;              // keyed frames nothing was reported for
    std::size_t extra = 0;               // frames reported where no frame was keyed
    std::size_t wrongSpeed = 0;          // whole frames whose speed is off by more than 20 %

    double characterErrorRate() const { return referenceCharacters ? double(errors) / double(referenceCharacters) : 0; }
    Score &operator+=(const Score &o)
    {
        keyedFrames += o.keyedFrames;
        referenceCharacters += o.referenceCharacters;
        errors += o.errors;
        wholeCorrect += o.wholeCorrect;
        partial += o.partial;
        missed += o.missed;
        extra += o.extra;
        wrongSpeed += o.wrongSpeed;
        return *this;
    }
};

// Pairs each keyed frame with at most one decoded frame, largest overlap in
// time first: (keyed, decoded) indices, in that order.
inline std::vector<std::pair<std::size_t, std::size_t>> match(
    const std::vector<Keyed> &keyed, const std::vector<Decoded> &decoded)
{
    std::vector<std::tuple<double, std::size_t, std::size_t>> pairs; // overlap, keyed, decoded
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        for (std::size_t d = 0; d < decoded.size(); ++d) {
            const double overlap = std::min(keyed[k].end, decoded[d].end) - std::max(keyed[k].start, decoded[d].start);
            if (overlap > 0)
                pairs.emplace_back(overlap, k, d);
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<bool> keyedTaken(keyed.size()), decodedTaken(decoded.size());
    std::vector<std::pair<std::size_t, std::size_t>> matched;
    for (const auto &[overlap, k, d] : pairs) {
        if (keyedTaken[k] || decodedTaken[d])
            continue;
        keyedTaken[k] = decodedTaken[d] = true;
        matched.emplace_back(k, d);
    }
    return matched;
}

// Frames paired by match(). A keyed frame left alone counts its whole text
// as errors; a decoded frame left alone (on noise, on other keying, or a
// second report of one frame) counts its whole text as errors too, as
// Levenshtein against nothing would.
inline Score score(const std::vector<Keyed> &keyed, const std::vector<Decoded> &decoded)
{
    Score s;
    s.keyedFrames = keyed.size();
    for (const Keyed &k : keyed)
        s.referenceCharacters += k.text.size();
    std::vector<bool> keyedTaken(keyed.size()), decodedTaken(decoded.size());
    for (const auto &[k, d] : match(keyed, decoded)) {
        keyedTaken[k] = decodedTaken[d] = true;
        s.errors += levenshtein(keyed[k].text, decoded[d].text);
        if (decoded[d].partial) {
            ++s.partial;
            continue;
        }
        if (decoded[d].text == keyed[k].text)
            ++s.wholeCorrect;
        if (keyed[k].wpm > 0 && std::abs(decoded[d].wpm - keyed[k].wpm) > 0.2 * keyed[k].wpm)
            ++s.wrongSpeed;
    }
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (!keyedTaken[k]) {
            ++s.missed;
            s.errors += keyed[k].text.size();
        }
    }
    for (std::size_t d = 0; d < decoded.size(); ++d) {
        if (!decodedTaken[d]) {
            ++s.extra;
            s.errors += decoded[d].text.size();
        }
    }
    return s;
}

// How often the characters printed at each confidence were right: the
// confidence's bands below 0.5, 0.5 to 0.9, 0.9 to 0.99, 0.99 to 0.999, and
// 0.999 and over.
struct Reliability {
    static constexpr std::array<double, 4> Edges{0.5, 0.9, 0.99, 0.999};
    static constexpr std::size_t Bands = Edges.size() + 1;
    std::array<std::size_t, Bands> count{}, right{};

    static std::size_t band(double confidence)
    {
        std::size_t b = 0;
        while (b < Edges.size() && confidence >= Edges[b])
            ++b;
        return b;
    }
    void add(double confidence, bool isRight)
    {
        ++count[band(confidence)];
        right[band(confidence)] += isRight;
    }
    double share(std::size_t b) const { return count[b] ? double(right[b]) / double(count[b]) : 1; }
    Reliability &operator+=(const Reliability &o)
    {
        for (std::size_t b = 0; b < Bands; ++b) {
            count[b] += o.count[b];
            right[b] += o.right[b];
        }
        return *this;
    }
};

// The characters of a frame's groups, present ones only, against the frame
// keyed that it was paired with ("" where it was paired with none: every
// character wrong). Groups lie by the layout, so the characters pair by
// their places in it; the calls carry no confidence of their own.
template<typename Frame> void tallyGroups(Reliability &reliability, const Frame &frame, const std::string &keyed)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : keyed + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    const bool laidOut = words.size() == frame.groups.size() + 2;
    for (std::size_t g = 0; g < frame.groups.size(); ++g) {
        if (!frame.groups[g].present)
            continue;
        for (std::size_t c = 0; c < frame.groups[g].characters.size(); ++c) {
            const auto &character = frame.groups[g].characters[c];
            const std::string &want = laidOut ? words[g + 1] : word;
            reliability.add(character.confidence, c < want.size() && want[c] == character.value);
        }
    }
}

} // namespace quenlar::cwscore
