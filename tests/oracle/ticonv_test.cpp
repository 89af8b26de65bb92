// The character table against libticonv's copy of the TI-89 / TI-92 Plus character set, in
// both directions, for every byte but zero.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The header spells C's restrict, which C++ knows only as an extension.
#define restrict __restrict
#include <ticonv.h>
// ticonv.h first: charset.h uses its types.
#include <charset.h>
#undef restrict

#include "engine/ti_charset.h"

namespace pelmox {
namespace {

using Utf16 = std::vector<unsigned short>;

Utf16 toUtf16(char32_t c) {
    if (c < 0x10000) {
        return {static_cast<unsigned short>(c)};
    }
    const char32_t v = c - 0x10000;
    return {static_cast<unsigned short>(0xD800 + (v >> 10)),
            static_cast<unsigned short>(0xDC00 + (v & 0x3FF))};
}

Utf16 ticonvCharacter(std::uint8_t byte) {
    const char ti[2] = {static_cast<char>(byte), 0};
    unsigned short* utf16 = ticonv_charset_ti_to_utf16(CALC_TI89, ti);
    Utf16 result;
    for (unsigned short* p = utf16; p != nullptr && *p != 0; ++p) {
        result.push_back(*p);
    }
    ticonv_utf16_free(utf16);
    return result;
}

int ticonvByte(Utf16 utf16) {
    utf16.push_back(0);
    char ti[8] = {};
    ticonv_utf16_to_ti9x(utf16.data(), ti);
    return ti[0] == 0 || ti[1] != 0 ? -1 : static_cast<unsigned char>(ti[0]);
}

// Where we deliberately differ, and what libticonv holds there.
const std::map<int, Utf16> kDifferences = {
    // Malformed UTF-16: a surrogate pair that decodes to a CJK ideograph (U+2D5A4, U+2D48A)
    // instead of the imaginary unit and the exponent E. We use 𝑖 U+1D456 and ᴇ U+1D07.
    {0x95, {0xD875, 0xDDA4}},
    {0x97, {0xD875, 0xDC8A}},
    // Transpose: libticonv has ⊺ INTERCALATE; the calculator draws a raised T, so ᵀ U+1D40.
    {0x99, {0x22BA}},
    // x̄ and ȳ as a letter and a combining overline, two characters for one byte. The table
    // holds one character per byte: ȳ U+0233 exists, x̄ does not (private-use U+E09A).
    {0x9A, {0x0078, 0x0305}},
    {0x9B, {0x0079, 0x0305}},
};

TEST(TiconvOracle, CalculatorToUnicodeAgreesButForTheNamedEntries) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const auto difference = kDifferences.find(b);
        if (difference == kDifferences.end()) {
            EXPECT_EQ(ticonvCharacter(byte), toUtf16(tiCharacter(byte))) << "byte " << b;
        } else {
            EXPECT_EQ(ticonvCharacter(byte), difference->second) << "byte " << b;
            EXPECT_NE(difference->second, toUtf16(tiCharacter(byte))) << "byte " << b;
        }
    }
}

TEST(TiconvOracle, UnicodeToCalculatorAgreesButForTheNamedEntries) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const int theirs = ticonvByte(toUtf16(tiCharacter(byte)));
        if (kDifferences.count(b) == 0) {
            EXPECT_EQ(theirs, b) << "byte " << b;
        } else {
            EXPECT_EQ(theirs, '?') << "byte " << b << ": libticonv knows our character";
            // And libticonv's own spelling is no character of ours.
            const Utf16& spelling = kDifferences.at(b);
            if (spelling.size() == 1) {
                EXPECT_EQ(tiByteFor(spelling[0]), -1) << "byte " << b;
            }
        }
    }
}

}  // namespace
}  // namespace pelmox
