/*
 * Checks the text-encoding helpers. decodeUtf8 reads one sequence and returns its length, or 0
 * when the sequence is not well-formed. decideEncoding makes one choice for a whole input, read as
 * a MemorySource stream or from a buffer in memory, and both results must agree. utf8ToCalculator
 * turns UTF-8 into calculator bytes, also in place, and stops at the first character it cannot
 * turn, giving its column. shownUtf8 keeps well-formed text for display and marks the bytes that
 * are not.
 */
#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pelmox {
namespace {

// Views a string's bytes as unsigned bytes without copying them; the pointer is valid only while
// the string lives and is unchanged.
const std::uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(DecodeUtf8, WellFormedSequencesOnly) {
    struct Case {
        std::string bytes;
        std::size_t length;  // 0: not well-formed
        char32_t character;
    };
    // The rejected cases follow the well-formed rules: overlong forms, the surrogates U+D800 to
    // U+DFFF, values past U+10FFFF, the lead bytes 0xF5 and 0xFF, a lone continuation byte, and
    // sequences cut short or broken by an ASCII byte. The neighbours U+D7FF and U+E000 stay valid,
    // and trailing bytes after one sequence are not read.
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA9", 2, U'é'},
        {"\xE2\x86\x92", 3, U'→'},
        {"\xF0\x9F\x98\x80", 4, U'😀'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\xC3\xA9tail", 2, U'é'},
        {"\xC0\x80", 0, 0},              // overlong zero
        {"\xC1\xBF", 0, 0},              // overlong 0x7F
        {"\xE0\x9F\xBF", 0, 0},          // overlong 0x7FF
        {"\xF0\x8F\xBF\xBF", 0, 0},      // overlong 0xFFFF
        {"\xED\xA0\x80", 0, 0},          // the first surrogate, U+D800
        {"\xED\xBF\xBF", 0, 0},          // the last surrogate, U+DFFF
        {"\xED\x9F\xBF", 3, U'\uD7FF'},  // the characters on either side of them
        {"\xEE\x80\x80", 3, U'\uE000'},
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\x80", 0, 0},  // a continuation byte alone
        {"\xC3", 0, 0},  // cut short
        {"\xE2\x86", 0, 0},
        {"\xC3(", 0, 0},
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t decoded = 0;
        EXPECT_EQ(decodeUtf8(bytesOf(c.bytes), c.bytes.size(), decoded), c.length) << c.bytes;
        // The decoded character is compared only when the length says a character was read.
        if (c.length != 0) {
            EXPECT_EQ(decoded, c.character) << c.bytes;
        }
    }
}

TEST(DecideEncoding, OneDecisionForTheWholeFile) {
    const std::string longAscii(70000, 'a');  // longer than one block of the scan
    struct Case {
        const char* what;
        std::string bytes;
        EncodingChoice choice;
        Encoding encoding;
        // Bytes of a byte-order mark passed over before the text: 3 for the full UTF-8 mark, 0
        // otherwise.
        std::size_t skipped;
        // Line of the first sequence that is not well-formed under the UTF-8 reading; 0 when there
        // is none, or when the choice is Windows-1252.
        int invalidLine;
    };
    // kAuto and the other k names are the choices asked for; utf8 and cp1252 are the encodings
    // decided.
    const auto kAuto = EncodingChoice::kAuto;
    const auto kUtf8 = EncodingChoice::kUtf8;
    const auto k1252 = EncodingChoice::kWindows1252;
    const auto utf8 = Encoding::kUtf8;
    const auto cp1252 = Encoding::kWindows1252;
    // In auto mode, empty or pure ASCII input goes to Windows-1252. The full three-byte mark, or
    // any well-formed multi-byte sequence, picks UTF-8 even when stray bytes come before or after
    // it, and invalidLine then names the first one. Stray bytes with no well-formed sequence stay
    // Windows-1252, and two bytes of a mark are no mark. Forced UTF-8 always reports the first bad
    // line. Forced Windows-1252 skips nothing, not even a full mark.
    const Case cases[] = {
        {"empty", "", kAuto, cp1252, 0, 0},
        {"pure ASCII", "notes\\lists\r\n=\r\nMilk\r\n", kAuto, cp1252, 0, 0},
        {"mark and ASCII", "\xEF\xBB\xBFnotes\\lists\n", kAuto, utf8, 3, 0},
        {"mark alone", "\xEF\xBB\xBF", kAuto, utf8, 3, 0},
        {"two bytes of a mark", "\xEF\xBB", kAuto, cp1252, 0, 0},
        {"two bytes of a mark and a letter",
         "\xEF\xBB"
         "A\\b\n",
         kAuto, cp1252, 0, 0},
        {"two bytes of a mark, forced", "\xEF\xBB\x41\\b\n", kUtf8, utf8, 0, 1},
        {"valid multi-byte", "notes\\caf\xC3\xA9\n", kAuto, utf8, 0, 0},
        {"Windows-1252 letter", "notes\\caf\xE9\n", kAuto, cp1252, 0, 0},
        {"UTF-8, a stray byte near the end", "a\\b\n=\nE = mc\xC2\xB2\nx\n\xBB end\n", kAuto, utf8,
         0, 5},
        {"UTF-8 cut at the end", "a\\b\n=\n\xC3\xA9\xE2\x86", kAuto, utf8, 0, 3},
        {"a stray byte, then UTF-8", "a\\b\n\xE9\n=\n\xC3\xA9\n", kAuto, utf8, 0, 2},
        {"stray bytes only", "a\\b\n\xE9\n=\n\xBB\xFF\n", kAuto, cp1252, 0, 0},
        {"mark, then invalid",
         "\xEF\xBB\xBF"
         "a\\b\n=\n\xFF\n",
         kAuto, utf8, 3, 3},
        {"forced, invalid on line 3", "a\\b\n=\n\xE9t\xE9\n", kUtf8, utf8, 0, 3},
        {"forced, cut at the end", "a\\b\n=\nx\xC3", kUtf8, utf8, 0, 3},
        {"forced, ASCII", "a\\b\n", kUtf8, utf8, 0, 0},
        {"forced Windows-1252 keeps the mark",
         "\xEF\xBB\xBF"
         "a\\b\n",
         k1252, cp1252, 0, 0},
        {"sequence across the scan's blocks", longAscii.substr(0, 65535) + "\xC3\xA9\n", kAuto,
         utf8, 0, 0},
        {"four bytes across the blocks", longAscii.substr(0, 65534) + "\xF0\x9F\x98\x80", kAuto,
         utf8, 0, 0},
        {"invalid past the first block", longAscii + "\n\xC3\xA9\n\xE9", kUtf8, utf8, 0, 3},
    };
    // Each input decided both ways: read through as a stream, and held whole in memory.
    for (const Case& c : cases) {
        MemorySource in(c.bytes);
        const InputEncoding streamed = decideEncoding(in, c.choice);
        const InputEncoding held = decideEncoding(bytesOf(c.bytes), c.bytes.size(), c.choice);
        for (const InputEncoding& decided : {streamed, held}) {
            EXPECT_EQ(decided.encoding, c.encoding) << c.what;
            EXPECT_EQ(decided.skipped, c.skipped) << c.what;
            EXPECT_EQ(decided.invalidLine, c.invalidLine) << c.what;
        }
    }
}

TEST(Utf8ToCalculator, EachCharacterBecomesItsByte) {
    struct Case {
        std::string utf8;
        std::vector<std::uint8_t> calculator;
    };
    const Case cases[] = {
        {"E = mc\xC2\xB2\r\n", {'E', ' ', '=', ' ', 'm', 'c', 0xB2, '\r', '\n'}},
        {"x\xE2\x86\x92y", {'x', 0x16, 'y'}},                          // →
        {"\xC2\xBB\xC2\xAE", {0x16, 0xB2}},                            // » ®
        {"\xCF\x80\xCE\xB8\xCE\xA3", {0x8C, 0x88, 0x8E}},              // π θ Σ
        {"\xE2\x89\xA4\xE2\x89\xA0\xE2\x89\xA5", {0x9C, 0x9D, 0x9E}},  // ≤ ≠ ≥
        {"\xE2\x88\x9A\xE2\x88\xAB\xE2\x88\x9E", {0xA8, 0xBD, 0xBE}},  // √ ∫ ∞
        {"caf\xC3\xA9 \xC3\xBC", {'c', 'a', 'f', 0xE9, ' ', 0xFC}},    // é ü
        {"\xE2\x80\x98"
         "a\xE2\x80\x99",
         {'\'', 'a', '\''}},  // ‘ ’
        {"\xE2\x80\x9C"
         "a\xE2\x80\x9D",
         {'"', 'a', '"'}},  // “ ”
        {"1\xE2\x80\x93"
         "2\xE2\x80\x94"
         "3",
         {'1', '-', '2', '-', '3'}},  // – —
        {"a\xC2\xA0"
         "b",
         {'a', ' ', 'b'}},                           // no-break space
        {"x\xCC\x84 y\xCC\x85", {0x9A, ' ', 0x9B}},  // x̄ ȳ, combining
        {"\xC8\xB3", {0x9B}},                        // ȳ
        {"\x16\x1B\x7F", {0x16, 0x1B, 0x7F}},        // controls stay
        {"", {}},
        // Long ASCII runs, copied eight bytes at a time: a mark after the run still composes
        // with the run's last letter, wherever the run's eight-byte steps end.
        {"abcdefghx\xCC\x84", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x9A}},
        {"abcdefgx\xCC\x84", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x9A}},
        {"0123456789abcdef\xC3\xA9",
         {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 0xE9}},
        {"0123456789abcdefg\r\n",
         {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g', '\r',
          '\n'}},
    };
    for (const Case& c : cases) {
        // One byte bigger than the input and filled with 0xEE. The resize below keeps only the
        // text.size bytes actually written, so the filler never reaches the comparison.
        std::vector<std::uint8_t> out(c.utf8.size() + 1, 0xEE);
        // Each case is expected to convert whole with no fault.
        const CalculatorText text = utf8ToCalculator(bytesOf(c.utf8), c.utf8.size(), out.data());
        EXPECT_EQ(text.fault.kind, CharacterFault::kNone) << c.utf8;
        out.resize(text.size);
        EXPECT_EQ(out, c.calculator) << c.utf8;
    }
}

TEST(Utf8ToCalculator, InPlace) {
    std::string line =
        "\xE2\x86\x92\xC3\xA9"
        "abc\xCF\x80\n";
    auto* p = reinterpret_cast<std::uint8_t*>(line.data());
    // Input and output are the same buffer. Every character here shrinks or keeps its size (the
    // arrow 3 bytes to 1, é and π 2 to 1), so writing never overtakes reading. The 11 input bytes
    // become 7.
    const CalculatorText text = utf8ToCalculator(p, line.size(), p);
    ASSERT_EQ(text.fault.kind, CharacterFault::kNone);
    EXPECT_EQ(line.substr(0, text.size), std::string("\x16\xE9"
                                                     "abc\x8C\n"));
}

TEST(Utf8ToCalculator, StopsAtTheFirstFaultWithItsColumn) {
    struct Case {
        std::string utf8;
        // Column number given to the first character, so a caller can place a fault inside a
        // longer line.
        std::size_t firstColumn;
        CharacterFault::Kind kind;
        std::size_t column;
        char32_t character;
        // Bytes written before the stop.
        std::size_t written;
    };
    // Columns count characters: with é first, the CJK character is column 2 and one byte is
    // written. "e" followed by U+0301 passes, and the fault falls on the euro at column 3. "q"
    // followed by U+0301 has no calculator byte, so the fault is the mark at column 2, with "q"
    // already written. From firstColumn 5, "abcdefghq" takes columns 5 to 13, and its mark is 14.
    // For invalid UTF-8, the character reported is the offending lead byte.
    const Case cases[] = {
        {"ab\xF0\x9F\x98\x80", 1, CharacterFault::kNoCalculatorCharacter, 3, U'😀', 2},
        {"\xC3\xA9\xE4\xB8\xAD!", 1, CharacterFault::kNoCalculatorCharacter, 2, U'中', 1},
        {"\xE2\x82\xAC", 1, CharacterFault::kNoCalculatorCharacter, 1, U'€', 0},
        {"x\xCC\x84\xE2\x82\xAC", 1, CharacterFault::kNoCalculatorCharacter, 3, U'€', 1},
        {"a\xCC\x84", 1, CharacterFault::kNoCalculatorCharacter, 2, U'\u0304', 1},
        {"e\xCC\x81\xE2\x82\xAC", 1, CharacterFault::kNoCalculatorCharacter, 3, U'€', 1},
        {"q\xCC\x81", 1, CharacterFault::kNoCalculatorCharacter, 2, U'\u0301', 1},
        {"abc\xFF", 1, CharacterFault::kInvalidUtf8, 4, 0xFF, 3},
        {"ab\xE2\x86", 1, CharacterFault::kInvalidUtf8, 3, 0xE2, 2},
        {"\xF0\x9F\x98\x80", 10, CharacterFault::kNoCalculatorCharacter, 10, U'😀', 0},
        // After long ASCII runs: the columns and the bytes written count the whole run.
        {"abcdefghijklmnop\xF0\x9F\x98\x80", 1, CharacterFault::kNoCalculatorCharacter, 17, U'😀',
         16},
        {"abcdefghq\xCC\x81", 5, CharacterFault::kNoCalculatorCharacter, 14, U'\u0301', 9},
        {"abcdefghijklmnopqrstuvwxyz\xFF", 1, CharacterFault::kInvalidUtf8, 27, 0xFF, 26},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(c.utf8.size());
        const CalculatorText text =
            utf8ToCalculator(bytesOf(c.utf8), c.utf8.size(), out.data(), c.firstColumn);
        EXPECT_EQ(text.fault.kind, c.kind) << c.utf8;
        EXPECT_EQ(text.fault.column, c.column) << c.utf8;
        EXPECT_EQ(text.fault.character, c.character) << c.utf8;
        EXPECT_EQ(text.size, c.written) << c.utf8;
    }
}

TEST(ShownUtf8, KeepsWellFormedTextAndMarksTheRest) {
    // Well-formed text passes through unchanged.
    EXPECT_EQ(shownUtf8("caf\xC3\xA9 \xE2\x86\x92"), "caf\xC3\xA9 \xE2\x86\x92");
    EXPECT_EQ(shownUtf8("a\xFF"
                        "b\xC3"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // Each byte that starts no complete sequence becomes U+FFFD, spelled EF BF BD. The cut arrow's
    // two bytes give two of them, and "b\xC3" gives one after the b.
    EXPECT_EQ(shownUtf8("\xE2\x86"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pelmox
