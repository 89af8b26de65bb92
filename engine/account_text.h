// The account is UTF-8 text: input bytes are shown as the characters they stand for in the
// file's encoding, and messages are filled in without ever reading input text as a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/text_encoding.h"

namespace pelmox {

// The rule of 53 equals signs that sets off the card titles and the totals in the account.
inline constexpr char kRule[] = "=====================================================\r\n";
static_assert(sizeof kRule == 53 + 3);

// The heading over the card titles, and "%3d: " before each title, for a card number: the
// number right-aligned in three columns (more when it needs them). Both directions list
// titles with it.
inline constexpr char kTitlesHeading[] = "Card title lines:\r\n";
void appendTitlePrefix(std::string& out, int card);
std::string titlePrefix(int card);

// Each byte becomes the Windows-1252 character it stands for. The five bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same value.
std::string cp1252ToUtf8(std::string_view bytes);

// Input text as it is shown: a Windows-1252 file's bytes through cp1252ToUtf8, a UTF-8 file's
// text as written (with U+FFFD for any byte that is no part of a character).
std::string shownText(std::string_view bytes, Encoding encoding);
// The same, appended to out.
void appendShown(std::string& out, std::string_view bytes, Encoding encoding);

// The one hexadecimal formatter: value in at least minDigits digits, lower-case as %x writes
// them unless upper.
std::string hexDigits(std::uint32_t value, std::size_t minDigits = 1, bool upper = false);

// A byte or a header offset as the calculator files' reasons show them: 0x, then at least two
// upper-case digits (0x08, 0x5A).
inline std::string hexByte(std::uint32_t value) {
    return "0x" + hexDigits(value, 2, true);
}

// A number as the account writes hexadecimal values: 0x, then lower-case digits (0x52).
inline std::string hexNumber(std::uint32_t value) {
    return "0x" + hexDigits(value);
}

// Bytes of a signature or a tag as they can be shown: printable ASCII as it is, every other
// byte as \x and two upper-case digits.
std::string shownBytes(std::string_view bytes);

// A code point in upper-case hexadecimal, at least four digits, as U+ names it: 00E9, 1F600.
inline std::string codePointDigits(char32_t c) {
    return hexDigits(c, 4, true);
}

// The bytes up to the first zero byte: input lines are C strings to the converter.
std::string_view upToZero(std::string_view bytes);

// Replaces each placeholder of pattern (%s, %d, %x, or one of these with a width such as
// %04X), in order, by the next of values, which the caller has formatted. Values are copied as
// they are, so text from a file or a user never acts as a format.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace pelmox
