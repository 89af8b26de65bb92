#include "engine/name_from_file.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/model_facts.h"
#include "engine/text_encoding.h"

namespace pelmox {

namespace {

constexpr char kNoLetterName[] = "notes";

// The Latin letters of U+00C0 to U+017F without their diacritics, in lower case; "" for the two
// signs among them (× and ÷).
constexpr std::string_view kLatinLetters[] = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00C0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    "a", "a", "a",  "a",  "a", "a", "c",  "c", "c", "c", "c", "c", "c", "c", "d",  "d",   // U+0100
    "d", "d", "e",  "e",  "e", "e", "e",  "e", "e", "e", "e", "e", "g", "g", "g",  "g",   // U+0110
    "g", "g", "g",  "g",  "h", "h", "h",  "h", "i", "i", "i", "i", "i", "i", "i",  "i",   // U+0120
    "i", "i", "ij", "ij", "j", "j", "k",  "k", "k", "l", "l", "l", "l", "l", "l",  "l",   // U+0130
    "l", "l", "l",  "n",  "n", "n", "n",  "n", "n", "n", "n", "n", "o", "o", "o",  "o",   // U+0140
    "o", "o", "oe", "oe", "r", "r", "r",  "r", "r", "r", "s", "s", "s", "s", "s",  "s",   // U+0150
    "s", "s", "t",  "t",  "t", "t", "t",  "t", "u", "u", "u", "u", "u", "u", "u",  "u",   // U+0160
    "u", "u", "u",  "u",  "w", "w", "y",  "y", "y", "z", "z", "z", "z", "z", "z",  "s",   // U+0170
};
constexpr char32_t kFirstLatinLetter = U'\u00C0';
static_assert(sizeof kLatinLetters / sizeof kLatinLetters[0] == 0x180 - 0xC0);

// What a character of the stem gives the name: ASCII letters, digits and _ as they are (letters
// in lower case), other Latin letters without their diacritics, anything else nothing (a
// combining mark too, so that a decomposed é is an e).
std::string_view nameCharacters(char32_t c, char& ascii) {
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_') {
        ascii = static_cast<char>(c);
        return {&ascii, 1};
    }
    if (c >= U'A' && c <= U'Z') {
        ascii = static_cast<char>(c - U'A' + U'a');
        return {&ascii, 1};
    }
    if (c >= kFirstLatinLetter && c - kFirstLatinLetter < std::size(kLatinLetters)) {
        return kLatinLetters[c - kFirstLatinLetter];
    }
    return {};
}

bool isLetter(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

std::string nameFromFile(const std::filesystem::path& file) {
    const std::string stem = file.stem().u8string();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
    std::string name;
    for (std::size_t at = 0; at < stem.size() && name.size() < kMaxNameLength;) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8(bytes + at, stem.size() - at, c);
        at += n == 0 ? 1 : n;
        if (n == 0) {
            continue;
        }
        char ascii = 0;
        for (const char b : nameCharacters(c, ascii)) {
            // The name starts with a letter: what comes before the first one is left out.
            if ((!name.empty() || isLetter(b)) && name.size() < kMaxNameLength) {
                name += b;
            }
        }
    }
    return name.empty() ? kNoLetterName : name;
}

}  // namespace pelmox
