// Which encoding an input file is read in, and UTF-8 text turned into calculator bytes.
//
// A file is read one way from its first byte to its last: a file that starts with the UTF-8
// byte-order mark is UTF-8 (the mark is skipped); otherwise a file that holds at least one
// well-formed multi-byte UTF-8 sequence is UTF-8, and refused where a byte is no part of one;
// every other file is Windows-1252, whose bytes reach the calculator as they are (but for the
// input format's two mapped bytes). A file that starts with a UTF-16 byte-order mark is UTF-16,
// which the line source turns into UTF-8 before any of this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/byte_source.h"

namespace pelmox {

enum class Encoding { kWindows1252, kUtf8 };

// What the user asks for: the decision above, or one encoding whatever the bytes look like.
enum class EncodingChoice { kAuto, kUtf8, kWindows1252, kUtf16 };

inline constexpr std::uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

struct InputEncoding {
    // What makes a text read as UTF-8 or UTF-16 no text of that encoding.
    enum Fault { kValid, kInvalidUtf8, kOddUtf16, kUnpairedSurrogate };

    Encoding encoding = Encoding::kWindows1252;
    std::size_t skipped = 0;  // bytes before the text: the byte-order mark of a UTF-8 file
    Fault fault = kValid;
    int invalidLine = 0;            // where the first fault is: its line, from 1; 0 when valid
    std::size_t invalidColumn = 0;  // and its column, in characters from 1
    std::uint32_t invalidUnit = 0;  // the byte that is no part of a UTF-8 sequence, or the
                                    // unpaired surrogate
};

// Reads the whole input once to decide; leaves it positioned anywhere.
InputEncoding decideEncoding(ByteSource& in, EncodingChoice choice);
// The same for an input that is in memory whole.
InputEncoding decideEncoding(const std::uint8_t* bytes, std::size_t size, EncodingChoice choice);

// How an input is read as UTF-16: not at all, or in one byte order after a mark of `skipped`
// bytes. A file is UTF-16 when it starts with FF FE (little-endian) or FE FF (big-endian); one
// read as UTF-16 by choice without a mark is little-endian, as Windows writes it.
struct Utf16Reading {
    bool utf16 = false;
    bool bigEndian = false;
    std::size_t skipped = 0;
};
Utf16Reading utf16Reading(const std::uint8_t* head, std::size_t size, EncodingChoice choice);

// Turns UTF-16 text (after its mark) into UTF-8, appended to utf8. The result is UTF-8; on a
// fault (an odd number of bytes, an unpaired surrogate) the text stops there and the result
// says where: lines end at LF, or at CR in a text with no LF at all.
InputEncoding utf16ToUtf8(const std::uint8_t* bytes, std::size_t size, bool bigEndian,
                          std::string& utf8);

// Appends c as UTF-8. Encoding and decoding UTF-8 both live here.
void appendUtf8(std::string& out, char32_t c);

// The length of the UTF-8 sequence at the start of bytes and its character; 0 when the bytes
// do not start with a whole, well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF are not well-formed).
std::size_t decodeUtf8(const std::uint8_t* bytes, std::size_t size, char32_t& c);

// The first character of a UTF-8 text that has no calculator byte, or the place where the
// text stops being valid UTF-8.
struct CharacterFault {
    enum Kind { kNone, kNoCalculatorCharacter, kInvalidUtf8 };
    Kind kind = kNone;
    std::size_t column = 0;  // in characters, from 1
    char32_t character = 0;  // for kNoCalculatorCharacter; the byte for kInvalidUtf8
};

struct CalculatorText {
    std::size_t size = 0;  // calculator bytes written, up to the fault when there is one
    CharacterFault fault;
};

// Writes the calculator bytes of UTF-8 text to out, one for each character (through
// tiByteForInput); a letter followed by a combining mark that composes with it a letter the
// calculator has (tiByteForPair: e and U+0301 as é, x and a macron as x̄) becomes that one
// byte. out may be text itself: the writing never overtakes the reading. Columns are counted
// from firstColumn, one for each character, the mark of a pair included.
CalculatorText utf8ToCalculator(const std::uint8_t* text, std::size_t size, std::uint8_t* out,
                                std::size_t firstColumn = 1);

// A character the calculator lacks, in its column, and the calculator bytes written for it.
using StandInWritten =
    std::function<void(std::size_t column, char32_t character, std::string_view standIn)>;

// As utf8ToCalculator, but a character the calculator lacks becomes its stand-in (tiStandIn)
// instead of a fault, and `written` hears of each. A stand-in may be longer than its character:
// out has room for size + size / 2 bytes, and may not be text itself.
CalculatorText utf8ToCalculatorWithStandIns(const std::uint8_t* text, std::size_t size,
                                            std::uint8_t* out, std::size_t firstColumn,
                                            const StandInWritten& written);

// UTF-8 text as it can be shown: every byte that is no part of a well-formed sequence becomes
// U+FFFD.
std::string shownUtf8(std::string_view bytes);

}  // namespace pelmox
