// Letters typed as a base letter and a combining mark (é as e and U+0301, as macOS and text
// pasted from PDFs spell it): whole conversions against files laid out by hand, in UTF-8 and
// UTF-16, with and without stand-ins, and the columns the account names after such a letter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using test::expectedFile;

// UTF-8 text as UTF-16LE with its byte-order mark, as Notepad saves "Unicode".
std::string utf16(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class CombiningMarkTest : public test::ScratchFixture {
protected:
    int convert(const std::string& bytes, const ConversionOptions& options = {}) {
        return convertAfresh(bytes, options);
    }

    bool warned() const { return account.text.find("Warning: ") != std::string::npos; }
};

ConversionOptions withStandIns() {
    ConversionOptions options;
    options.replaceMissing = true;
    return options;
}

struct Composed {
    const char* what;
    std::string decomposed;  // UTF-8: letters and combining marks
    std::u16string utf16;    // the same text
    std::string precomposed;
    std::string calculator;  // the card line's bytes, by hand
};

// Each mark on a few letters, both cases: the card text is the precomposed letters' bytes.
const Composed kComposed[] = {
    {"grave", u8"e\u0300 E\u0300 a\u0300 U\u0300", u"e\u0300 E\u0300 a\u0300 U\u0300",
     u8"\u00E8 \u00C8 \u00E0 \u00D9", "\xE8 \xC8 \xE0 \xD9"},
    {"acute", u8"e\u0301 E\u0301 o\u0301 y\u0301 Y\u0301",
     u"e\u0301 E\u0301 o\u0301 y\u0301 Y\u0301", u8"\u00E9 \u00C9 \u00F3 \u00FD \u00DD",
     "\xE9 \xC9 \xF3 \xFD \xDD"},
    {"circumflex", u8"e\u0302 E\u0302 i\u0302 O\u0302", u"e\u0302 E\u0302 i\u0302 O\u0302",
     u8"\u00EA \u00CA \u00EE \u00D4", "\xEA \xCA \xEE \xD4"},
    {"tilde", u8"n\u0303 N\u0303 a\u0303 O\u0303", u"n\u0303 N\u0303 a\u0303 O\u0303",
     u8"\u00F1 \u00D1 \u00E3 \u00D5", "\xF1 \xD1 \xE3 \xD5"},
    {"diaeresis", u8"e\u0308 E\u0308 u\u0308 U\u0308 a\u0308 A\u0308 o\u0308 O\u0308 y\u0308",
     u"e\u0308 E\u0308 u\u0308 U\u0308 a\u0308 A\u0308 o\u0308 O\u0308 y\u0308",
     u8"\u00EB \u00CB \u00FC \u00DC \u00E4 \u00C4 \u00F6 \u00D6 \u00FF",
     "\xEB \xCB \xFC \xDC \xE4 \xC4 \xF6 \xD6 \xFF"},
    {"ring above", u8"a\u030A A\u030A", u"a\u030A A\u030A", u8"\u00E5 \u00C5", "\xE5 \xC5"},
    {"cedilla", u8"c\u0327 C\u0327", u"c\u0327 C\u0327", u8"\u00E7 \u00C7", "\xE7 \xC7"},
    {"the tone marks, which NFC reads as grave and acute", u8"a\u0340 e\u0341", u"a\u0340 e\u0341",
     u8"\u00E0 \u00E9", "\xE0 \xE9"},
    {"= and a long solidus overlay", u8"a =\u0338 b", u"a =\u0338 b", u8"a \u2260 b", "a \x9D b"},
    {"y and a macron or an overline", u8"y\u0304 y\u0305", u"y\u0304 y\u0305", u8"\u0233 \u0233",
     "\x9B \x9B"},
    {"within words, beside precomposed letters", u8"Cafe\u0301 und Cafe\u0301: Mu\u0308ller",
     u"Cafe\u0301 und Cafe\u0301: Mu\u0308ller", u8"Caf\u00E9 und Caf\u00E9: M\u00FCller",
     "Caf\xE9 und Caf\xE9: M\xFCller"},
};

TEST_F(CombiningMarkTest, ALetterAndItsMarkAreThePrecomposedLetter) {
    for (const Composed& c : kComposed) {
        const std::string expected = expectedFile("y", 1, c.calculator + "\r");
        struct Way {
            const char* what;
            std::string input;
            ConversionOptions options;
        };
        const Way ways[] = {
            {"precomposed", "x\\y\n=\n" + c.precomposed + "\n", {}},
            {"decomposed", "x\\y\n=\n" + c.decomposed + "\n", {}},
            {"decomposed, with stand-ins", "x\\y\n=\n" + c.decomposed + "\n", withStandIns()},
            {"decomposed in UTF-16", utf16(u"x\\y\r\n=\r\n" + c.utf16 + u"\r\n"), {}},
        };
        for (const Way& way : ways) {
            ASSERT_EQ(convert(way.input, way.options), kConverted)
                << c.what << ", " << way.what << "\n"
                << account.text;
            EXPECT_EQ(ofn, dir / "x.y.v2y") << c.what << ", " << way.what;
            EXPECT_TRUE(SameBytes(expected, readBytes(ofn))) << c.what << ", " << way.what;
            // It is what the text shows: nothing to warn about.
            EXPECT_FALSE(warned()) << c.what << ", " << way.what << "\n" << account.text;
        }
        // The account lists the title as written.
        EXPECT_NE(account.text.find("  1: " + c.decomposed + "\r\n"), std::string::npos)
            << c.what << "\n"
            << account.text;
    }
}

// The 8-character limits count calculator letters: a letter and its mark are one. The names
// are spelled in the file name and the account as written.
TEST_F(CombiningMarkTest, NamesCountOneLetterForEachPair) {
    ConversionOptions keepFolder;
    keepFolder.keepFolder = true;
    ASSERT_EQ(convert(u8"cafe\u0301\\notes\n=\nq\n", keepFolder), kConverted) << account.text;
    EXPECT_TRUE(SameBytes(expectedFile("notes", 1, "q\r", "caf\xE9"), readBytes(ofn)));
    EXPECT_EQ(ofn, dir / u8"cafe\u0301.notes.v2y");
    EXPECT_EQ(names, u8"Folder: cafe\u0301\tFilename: notes\n");
    EXPECT_FALSE(warned()) << account.text;

    // Eight letters in sixteen characters fit; nine do not.
    const std::string e = u8"e\u0301";
    ASSERT_EQ(convert("x\\" + e + e + e + e + e + e + e + e + "\n=\nq\n"), kConverted)
        << account.text;
    EXPECT_TRUE(
        SameBytes(expectedFile("\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", 1, "q\r"), readBytes(ofn)));
    EXPECT_EQ(convert("x\\" + e + e + e + e + e + e + e + e + e + "\n=\nq\n"), kNameTooLong);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
}

// Columns count characters as the file holds them: the mark of a pair is a column of its own,
// as x̄'s macron always was, and the page's cursor counts the same way.
TEST_F(CombiningMarkTest, ColumnsAfterAPairCountItsMark) {
    const std::string cli =
        "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n";
    struct Refused {
        const char* what;
        std::string line;      // UTF-8
        std::u16string utf16;  // the same
        std::string places;    // result 9's lines
    };
    const Refused cases[] = {
        {"a missing character after a pair", u8"cafe\u0301 \u20AC", u"cafe\u0301 \u20AC",
         "Line 3, column 7: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n"},
        {"a mark the calculator cannot compose", u8"q\u0301 e\u0301", u"q\u0301 e\u0301",
         "Line 3, column 2: the calculator has no character \xCC\x81 (U+0301).\r\n"},
        {"a mark after a precomposed letter", u8"\u00E9\u0301", u"\u00E9\u0301",
         "Line 3, column 2: the calculator has no character \xCC\x81 (U+0301).\r\n"},
        {"a second mark", u8"e\u0301\u0301", u"e\u0301\u0301",
         "Line 3, column 3: the calculator has no character \xCC\x81 (U+0301).\r\n"},
        {"every place of a line, after pairs", u8"E\u0301te\u0301 \u20AC a\u0304 n\u0303 \u20AC",
         u"E\u0301te\u0301 \u20AC a\u0304 n\u0303 \u20AC",
         "Line 3, column 7: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n"
         "Line 3, column 10: the calculator has no character \xCC\x84 (U+0304).\r\n"
         "Line 3, column 15: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n"},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(convert("x\\y\n=\n" + c.line + "\n"), kNoCalculatorCharacter) << c.what;
        const std::string tail = c.places + cli;
        ASSERT_GE(account.text.size(), tail.size()) << c.what;
        EXPECT_TRUE(SameBytes(tail, account.text.substr(account.text.size() - tail.size())))
            << c.what;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
        const std::string utf8Account = account.text;
        EXPECT_EQ(convert(utf16(u"x\\y\n=\n" + c.utf16 + u"\n")), kNoCalculatorCharacter) << c.what;
        EXPECT_EQ(account.text, utf8Account) << c.what;
    }

    // With stand-ins, the same places are warned about.
    ASSERT_EQ(convert(u8"x\\y\n=\ncafe\u0301 \u20AC q\u0301\n", withStandIns()), kConverted);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, "caf\xE9 EUR q?\r"), readBytes(ofn)));
    EXPECT_NE(account.text.find("Warning: Line 3, column 7: the calculator has no \xE2\x82\xAC"),
              std::string::npos)
        << account.text;
    EXPECT_NE(account.text.find("Warning: Line 3, column 10: the calculator has no \xCC\x81 "),
              std::string::npos)
        << account.text;

    // In the name line, and in the warnings that name a place.
    EXPECT_EQ(convert(u8"cafe\u0301\\ab\u20AC\n=\nq\n"), kNoCalculatorCharacter);
    EXPECT_TRUE(SameBytes(
        "Line 1, column 9: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n" + cli,
        account.text));
    ASSERT_EQ(convert(u8"x\\y\n=\ne\u0301 \u00BB z\n"), kConverted);
    EXPECT_NE(account.text.find("Warning: Line 3, column 4: \xC2\xBB becomes"), std::string::npos)
        << account.text;
}

// A line longer than one read may be cut between a letter and its mark, or inside the mark:
// the letter goes with its mark, and the columns after it stay right.
TEST_F(CombiningMarkTest, APairCutByTheReadCapacityStaysOnePair) {
    std::string arrows;
    for (int i = 0; i < 21844; ++i) {
        arrows += "\xE2\x86\x92";  // three bytes each: 65532 bytes, 21844 calculator bytes
    }
    const std::string arrowBytes(21844, '\x16');
    struct Cut {
        const char* what;
        std::string before;  // after the arrows; a read of the line takes 65534 bytes
    };
    const Cut cases[] = {
        {"after the letter", "ae"},  // the read ends with e; the mark starts the next
        {"inside the mark", "e"},    // the read ends with e and the mark's first byte
        {"after x, before a macron", "ax"},
    };
    for (const Cut& c : cases) {
        const std::string mark = c.before.back() == 'x' ? "\xCC\x84" : "\xCC\x81";
        const std::string letter = c.before.back() == 'x' ? "\x9A" : "\xE9";
        const std::string head = c.before.substr(0, c.before.size() - 1);
        ASSERT_EQ(convert("x\\y\n=\n" + arrows + c.before + mark + "b\n"), kConverted)
            << c.what << "\n"
            << account.text.substr(account.text.size() -
                                   std::min<std::size_t>(300, account.text.size()));
        EXPECT_TRUE(
            SameBytes(expectedFile("y", 1, arrowBytes + head + letter + "b\r"), readBytes(ofn)))
            << c.what;
        ASSERT_EQ(convert("x\\y\n=\n" + arrows + c.before + mark + "\xE2\x82\xAC\n"),
                  kNoCalculatorCharacter)
            << c.what;
        const std::string column = std::to_string(21844 + c.before.size() + 2);
        EXPECT_NE(account.text.find("Line 3, column " + column + ": the calculator has no "),
                  std::string::npos)
            << c.what << "\n"
            << account.text.substr(account.text.size() -
                                   std::min<std::size_t>(300, account.text.size()));
    }
}

}  // namespace
}  // namespace pelmox
