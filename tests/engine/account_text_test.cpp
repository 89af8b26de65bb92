/*
 * Checks the account's text helpers: cp1252ToUtf8 turns each byte into its Windows-1252 character
 * in UTF-8, appendShown adds a text in the chosen encoding, and fillIn puts values into a format
 * in order.
 */
#include "engine/account_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmox {
namespace {

using namespace std::string_literals;

TEST(AccountTextTest, ShowsBytesAsWindows1252) {
    EXPECT_EQ(cp1252ToUtf8("caf\xE9 x"), "caf\u00E9 x");
    EXPECT_EQ(cp1252ToUtf8("\x80\x85\x99\x9F"), "\u20AC\u2026\u2122\u0178");
    // Bytes that Windows-1252 leaves undefined become the code point of the same number rather
    // than being dropped.
    EXPECT_EQ(cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(cp1252ToUtf8("\xA0\xFF\x16\x7F"), "\u00A0\u00FF\x16\x7F");
    // A zero byte is kept and does not end the text, which is why the literal needs the s suffix.
    EXPECT_EQ(cp1252ToUtf8("a\0b"s), "a\0b"s);
}

// An ASCII text is shown without a look at its characters: as each encoding's own way shows it.
TEST(AccountTextTest, ShowsAsciiAsEachEncodingDoes) {
    std::string ascii;
    for (int b = 0; b < 0x80; ++b) {
        ascii += static_cast<char>(b);
    }
    const std::string texts[] = {ascii, "", "Milk\r\n", "a\0b"s};
    for (const std::string& text : texts) {
        std::string shown = "> ";
        appendShown(shown, text, Encoding::kWindows1252);
        EXPECT_EQ(shown, "> " + cp1252ToUtf8(text));
        shown = "> ";
        appendShown(shown, text, Encoding::kUtf8);
        EXPECT_EQ(shown, "> " + shownUtf8(text));
    }
    std::string shown;
    appendShown(shown, "caf\xE9", Encoding::kWindows1252);  // past ASCII: each its own way
    EXPECT_EQ(shown, "caf\u00E9");
    shown.clear();
    appendShown(shown, "caf\xE9", Encoding::kUtf8);
    // The same byte is not valid UTF-8 on its own, so the UTF-8 way shows U+FFFD in its place.
    EXPECT_EQ(shown, "caf\uFFFD");
}

TEST(AccountTextTest, FillInNeverReadsValuesAsFormats) {
    EXPECT_EQ(fillIn("Converting %s => %s\r\n", {"%s%d%n", "b"}), "Converting %s%d%n => b\r\n");
    EXPECT_EQ(fillIn("0x%x (%d)", {"6f6", "1782"}), "0x6f6 (1782)");
    // A placeholder with no value left stays as written, and a lone trailing percent sign is kept.
    EXPECT_EQ(fillIn("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(fillIn("100%", {"x"}), "100%");
}

}  // namespace
}  // namespace pelmox
