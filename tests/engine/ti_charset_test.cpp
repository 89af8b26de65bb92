/*
 * Checks the calculator's character set in both directions. tiCharacter gives each of the 256
 * bytes a distinct Unicode character, and tiByteFor maps characters back, with -1 for a character
 * the calculator lacks. tiByteForInput adds the aliases accepted in input text on top of
 * tiByteFor. appendUtf8 is checked at each point where a UTF-8 sequence grows by a byte.
 */
#include "engine/ti_charset.h"
#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pelmox {
namespace {

TEST(TiCharset, NamedCharactersSitWhereTiPutsThem) {
    struct Case {
        std::uint8_t byte;
        char32_t character;
    };
    // Spot checks of named characters, checked both from byte to character and back.
    const Case cases[] = {
        {0x00, U'\0'}, {0x09, U'\t'}, {0x0A, U'\n'}, {0x0D, U'\r'}, {0x16, U'→'}, {0x20, U' '},
        {0x41, U'A'},  {0x5C, U'\\'}, {0x7E, U'~'},  {0x80, U'α'},  {0x81, U'β'}, {0x84, U'Δ'},
        {0x88, U'θ'},  {0x8C, U'π'},  {0x8E, U'Σ'},  {0x93, U'Ω'},  {0x94, U'ω'}, {0x96, U'ℯ'},
        {0x9C, U'≤'},  {0x9D, U'≠'},  {0x9E, U'≥'},  {0x9F, U'∠'},  {0xA0, U'…'}, {0xA8, U'√'},
        {0xAD, U'−'},  {0xB0, U'°'},  {0xB2, U'²'},  {0xB5, U'µ'},  {0xBB, U'»'}, {0xBC, U'∂'},
        {0xBD, U'∫'},  {0xBE, U'∞'},  {0xC9, U'É'},  {0xE9, U'é'},  {0xFC, U'ü'}, {0xFF, U'ÿ'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tiCharacter(c.byte), c.character) << "byte " << int(c.byte);
        EXPECT_EQ(tiByteFor(c.character), c.byte) << "byte " << int(c.byte);
    }
}

TEST(TiCharset, EveryByteHasItsOwnCharacterAndComesBack) {
    std::set<char32_t> seen;
    // All 256 bytes are taken in turn, and each must give a character not seen before, so the
    // table is one-to-one and tiByteFor must undo tiCharacter for every byte.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = tiCharacter(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " repeats a character";
        EXPECT_EQ(tiByteFor(c), b);
        // tiByteForInput agrees with tiByteFor except at 0xBB and 0xAE. Their characters go to
        // 0x16 and 0xB2, the store arrow and the ² that the input format spells that way.
        EXPECT_EQ(tiByteForInput(c), b == 0xBB || b == 0xAE ? (b == 0xBB ? 0x16 : 0xB2) : b)
            << "byte " << b;
    }
}

TEST(TiCharset, CharactersTheCalculatorLacks) {
    // The curly quote, the dash, the no-break space and the combining macron have no byte of their
    // own, and 0x110000 lies past Unicode.
    for (char32_t c :
         {U'€', U'😀', U'中', U'‘', U'—', U'\u00A0', U'\u0304', U'\uFEFF', char32_t{0x110000}}) {
        EXPECT_EQ(tiByteFor(c), -1) << "U+" << std::hex << static_cast<unsigned long>(c);
    }
    // Only these four stay refused as input. The quotes, the dash and the no-break space have
    // input aliases, checked in InputAliases.
    for (char32_t c : {U'€', U'😀', U'中', U'\uFEFF'}) {
        EXPECT_EQ(tiByteForInput(c), -1) << "U+" << std::hex << static_cast<unsigned long>(c);
    }
}

TEST(TiCharset, InputAliases) {
    struct Case {
        char32_t character;
        int byte;
    };
    // The aliases map look-alike characters (curly quotes, dashes, the no-break space, the micro
    // and ohm signs, the increment sign) onto the calculator's own bytes. The calculator's own
    // characters then confirm that the alias targets agree with tiByteFor.
    const Case cases[] = {
        {U'‘', 0x27},
        {U'’', 0x27},
        {U'“', 0x22},
        {U'”', 0x22},
        {U'–', 0x2D},
        {U'—', 0x2D},
        {U'\u00A0', 0x20},
        {U'»', 0x16},
        {U'®', 0xB2},
        {U'μ', 0xB5},
        {U'\u2126', 0x93},  // the ohm sign, an alias of capital omega
        {U'∆', 0x84},
        // The calculator's own characters for the same things.
        {U'→', 0x16},
        {U'²', 0xB2},
        {U'µ', 0xB5},
        {U'\u03A9', 0x93},  // capital omega
        {U'Δ', 0x84},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tiByteForInput(c.character), c.byte)
            << "U+" << std::hex << static_cast<unsigned long>(c.character);
    }
}

TEST(TiCharset, AppendUtf8AtEveryLengthBoundary) {
    struct Case {
        char32_t character;
        const char* utf8;
    };
    const Case cases[] = {
        {U'\0', "\0"},
        {U'\x7F', "\x7F"},
        {U'\u0080', "\xC2\x80"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\uFFFD', "\xEF\xBF\xBD"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.character);
        // The expected bytes follow the "x" already in out, so appendUtf8 must append and not
        // replace. For U+0000 the length is given as 1, because the C-string length of "\0" is 0.
        EXPECT_EQ(
            out,
            std::string("x") +
                std::string(c.utf8, c.character == 0 ? 1 : std::char_traits<char>::length(c.utf8)));
    }
}

}  // namespace
}  // namespace pelmox
