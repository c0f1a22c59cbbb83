// Morse code of the characters the decoder knows.
#pragma once

#include <string_view>

namespace quenlar::cw {

// '.' and '-' for a lower-case letter, a digit or '/', "" otherwise.
std::string_view morseCode(char c);
// The character keyed as `code`, or 0 where no character is.
char morseCharacter(std::string_view code);
// Every character morseCode() knows, in a fixed order.
std::string_view morseAlphabet();

// Speed against dot length: "paris ", fifty dots long, keyed once a minute
// at one word per minute, makes a dot 1.2 s over the words per minute.
constexpr double ParisSeconds = 1.2;
constexpr double wpmFromUnit(double unitSeconds)
{
    return ParisSeconds / unitSeconds;
}
constexpr double unitFromWpm(double wpm)
{
    return ParisSeconds / wpm;
}

} // namespace quenlar::cw
