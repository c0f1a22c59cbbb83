// The beacon's telemetry frame as it is keyed:
//
//     rs12 iik82 ink00 iad07 imk46 ... mak00 mmd89 rs12
//
// the call, sixteen groups, the call again. A group is its channel's two
// letters (always the same, in the same order), a status letter and two
// digits. The decoder, the reader of other decoders' text, the output forms,
// the test-recording generator and the fuzz checks all take it from here.
// No Qt, no library.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quenlar::cw {

constexpr int GroupCount = 16;
constexpr int GroupLength = 5; // channel letters, status letter, two digits
constexpr int StatusIndex = 2; // where the status letter stands in a group
// The telemetry file splits a group into its code, the channel and status
// letters, and its reading, the digits.
constexpr int CodeLength = 3;

// The groups' channel letters, in the order they are keyed: channels 1 to 16.
constexpr std::array<std::string_view, GroupCount> ChannelLetters{
    "ii", "in", "ia", "im", "ni", "nn", "na", "nm", "ai", "an", "aa", "am", "mi", "mn", "ma", "mm"};
// The status letters: the first four (s, d, r, g) give a channel one of its
// two states, the last four (u, k, w, o) the other.
constexpr std::string_view StatusLetters = "sdrgukwo";
constexpr std::size_t FirstStatesLetters = 4;
constexpr std::string_view Digits = "0123456789";

// The call: "rs1" and the spacecraft's last digit; its letters "rs".
constexpr std::string_view CallStart = "rs1";
constexpr std::string_view CallLetters = CallStart.substr(0, 2);
constexpr std::string_view CallEndings = "23"; // RS 12, RS 13
constexpr int CallLength = 4;

// A frame is keyed as units: the call (unit 0), groups 0 to 15 (units 1 to
// 16), the call again (unit 17).
constexpr int UnitCount = GroupCount + 2;

constexpr bool isStatusLetter(char c)
{
    return StatusLetters.find(c) != std::string_view::npos;
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "II" ... "MM": the letters of channels 1 to 16, upper case, as the
// program's windows and the catalogue name channels; empty for no channel.
inline constexpr auto UpperChannelLetters = [] {
    std::array<char, 2 * GroupCount> upper{};
    for (std::size_t g = 0; g < std::size_t(GroupCount); ++g)
        for (std::size_t k = 0; k < 2; ++k)
            upper[2 * g + k] = char(ChannelLetters[g][k] - 'a' + 'A');
    return upper;
}();
constexpr std::string_view frameChannelLetters(int channel)
{
    return channel >= 1 && channel <= GroupCount ? std::string_view(UpperChannelLetters.data() + 2 * (channel - 1), 2)
                                                 : std::string_view();
}

// The group whose channel letters these are, -1 for none.
constexpr int groupWithLetters(char first, char second)
{
    for (int g = 0; g < GroupCount; ++g)
        if (ChannelLetters[std::size_t(g)][0] == first && ChannelLetters[std::size_t(g)][1] == second)
            return g;
    return -1;
}

// "rs12" or "rs13"; a spacecraft not yet known is keyed as RS 12.
constexpr std::string_view callOf(int spacecraft)
{
    return spacecraft == 13 ? "rs13" : "rs12";
}

// The call of any spacecraft number, as a line read back may name it:
// "rs12", "rs13", "rs7".
inline std::string callText(int spacecraft)
{
    return std::string(CallLetters) + std::to_string(spacecraft);
}

// 12 or 13 for a call, 0 for any other text.
constexpr int spacecraftOfCall(std::string_view text)
{
    return text == callOf(12) ? 12 : text == callOf(13) ? 13 : 0;
}

constexpr bool isCallUnit(int unit)
{
    return unit == 0 || unit == UnitCount - 1;
}

// Where a character stands among the frame's characters, counted without
// blanks: 0 to 3 the call, 4 to 8 the first group, ..., 84 to 87 the call.
constexpr int characterIndex(int unit, int position)
{
    return unit == 0 ? position : CallLength + (unit - 1) * GroupLength + position;
}

static_assert(CallStart.size() + 1 == std::size_t(CallLength));

} // namespace quenlar::cw
