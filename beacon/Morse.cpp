/*
 * Translates between characters and their dot-and-dash codes through two constant tables,
 * searching one and answering from the same position in the other.
 */
#include "Morse.h"

#include <array>

namespace quenlar::cw {

namespace {
constexpr std::string_view Alphabet = "abcdefghijklmnopqrstuvwxyz0123456789/";
// In the order of Alphabet: 'c' stands at 2, and so does "-.-.". A character added to one table
// needs its partner at the same position in the other.
constexpr std::array<std::string_view, 37> Codes = {".-", "-...", "-.-.", "-..", ".", "..-.", "--.", "....", "..",
    ".---", "-.-", ".-..", "--", "-.", "---", ".--.", "--.-", ".-.", "...", "-", "..-", "...-", ".--", "-..-", "-.--",
    "--..", "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.", "-..-."};
} // namespace

std::string_view morseCode(char c)
{
    const auto at = Alphabet.find(c);
    return at == std::string_view::npos || c == 0 ? std::string_view() : Codes[at];
}

char morseCharacter(std::string_view code)
{
    for (std::size_t i = 0; i < Codes.size(); ++i)
        if (Codes[i] == code)
            return Alphabet[i];
    return 0;
}

std::string_view morseAlphabet()
{
    return Alphabet;
}

} // namespace quenlar::cw
