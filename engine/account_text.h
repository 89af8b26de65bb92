// The account is UTF-8 text: input bytes are shown as the Windows-1252 characters they stand
// for, and messages are filled in without ever reading input text as a format.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pelmox {

// The rule of 53 equals signs that sets off the card titles and the totals in the account.
inline constexpr char kRule[] = "=====================================================\r\n";
static_assert(sizeof kRule == 53 + 3);

// Each byte becomes the Windows-1252 character it stands for. The five bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same value.
std::string cp1252ToUtf8(std::string_view bytes);

// The bytes up to the first zero byte: input lines are C strings to the converter.
std::string_view upToZero(std::string_view bytes);

// Replaces each %s, %d or %x of pattern, in order, by the next of values (already formatted).
// Values are copied as they are, so text from a file or a user never acts as a format.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace pelmox
