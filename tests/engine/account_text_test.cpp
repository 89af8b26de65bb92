#include "engine/account_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmox {
namespace {

using namespace std::string_literals;

TEST(AccountTextTest, ShowsBytesAsWindows1252) {
    EXPECT_EQ(cp1252ToUtf8("caf\xE9 x"), "caf\u00E9 x");
    EXPECT_EQ(cp1252ToUtf8("\x80\x85\x99\x9F"), "\u20AC\u2026\u2122\u0178");
    EXPECT_EQ(cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(cp1252ToUtf8("\xA0\xFF\x16\x7F"), "\u00A0\u00FF\x16\x7F");
    EXPECT_EQ(cp1252ToUtf8("a\0b"s), "a\0b"s);
}

TEST(AccountTextTest, FillInNeverReadsValuesAsFormats) {
    EXPECT_EQ(fillIn("Converting %s => %s\r\n", {"%s%d%n", "b"}), "Converting %s%d%n => b\r\n");
    EXPECT_EQ(fillIn("0x%x (%d)", {"6f6", "1782"}), "0x6f6 (1782)");
    EXPECT_EQ(fillIn("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(fillIn("100%", {"x"}), "100%");
}

}  // namespace
}  // namespace pelmox
