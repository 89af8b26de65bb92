// Conversions that put a stand-in where the calculator lacks a character, on request: the
// written bytes, the warnings, the name limits and the card text limit; and result 9 without it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "fixtures.h"
#include "front_end_words.h"
#include "test_support.h"
#include "tifiles_check.h"

namespace pelmox {
namespace {

using test::FrontEnd;

using test::expectedFile;

ConversionOptions withStandIns() {
    ConversionOptions options;
    options.replaceMissing = true;
    return options;
}

class ReplaceMissingTest : public test::ScratchFixture {
protected:
    int convert(const std::string& bytes, const ConversionOptions& options = withStandIns()) {
        return convertAfresh(bytes, options);
    }

    // The account's warning lines, in order.
    std::vector<std::string> warnings() const {
        std::vector<std::string> lines;
        std::istringstream in(account.text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Warning: ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// "Warning: Line L, column C: the calculator has no X (U+code); it gets "S" instead.\r"
std::string replacedWarning(int line, int column, const std::string& character,
                            const std::string& code, const std::string& shown,
                            const std::string& more = "") {
    return "Warning: Line " + std::to_string(line) + ", column " + std::to_string(column) + more +
           ": the calculator has no " + character + " (U+" + code + "); it gets \"" + shown +
           "\" instead.\r";
}

struct StandInCase {
    const char* character;  // UTF-8
    const char* code;
    std::string bytes;  // what the calculator gets
    const char* shown;  // the same, as the warning shows it
};

// Every entry of the table, and the characters that have none, written by hand.
const StandInCase kStandIns[] = {
    {"\xE2\x82\xAC", "20AC", "EUR", "EUR"},        // €
    {"\xC2\xBD", "00BD", "1/2", "1/2"},            // ½
    {"\xC2\xBC", "00BC", "1/4", "1/4"},            // ¼
    {"\xC2\xBE", "00BE", "3/4", "3/4"},            // ¾
    {"\xE2\x85\x93", "2153", "1/3", "1/3"},        // ⅓
    {"\xE2\x85\x94", "2154", "2/3", "2/3"},        // ⅔
    {"\xE2\x81\x84", "2044", "/", "/"},            // ⁄
    {"\xE2\x82\x80", "2080", "0", "0"},            // ₀
    {"\xE2\x82\x81", "2081", "1", "1"},            // ₁
    {"\xE2\x82\x82", "2082", "2", "2"},            // ₂
    {"\xE2\x82\x83", "2083", "3", "3"},            // ₃
    {"\xE2\x82\x84", "2084", "4", "4"},            // ₄
    {"\xE2\x82\x85", "2085", "5", "5"},            // ₅
    {"\xE2\x82\x86", "2086", "6", "6"},            // ₆
    {"\xE2\x82\x87", "2087", "7", "7"},            // ₇
    {"\xE2\x82\x88", "2088", "8", "8"},            // ₈
    {"\xE2\x82\x89", "2089", "9", "9"},            // ₉
    {"\xE2\x82\x8A", "208A", "+", "+"},            // ₊
    {"\xE2\x82\x8B", "208B", "-", "-"},            // ₋
    {"\xE2\x81\xB0", "2070", "^0", "^0"},          // ⁰
    {"\xE2\x81\xB4", "2074", "^4", "^4"},          // ⁴
    {"\xE2\x81\xB5", "2075", "^5", "^5"},          // ⁵
    {"\xE2\x81\xB6", "2076", "^6", "^6"},          // ⁶
    {"\xE2\x81\xB7", "2077", "^7", "^7"},          // ⁷
    {"\xE2\x81\xB8", "2078", "^8", "^8"},          // ⁸
    {"\xE2\x81\xB9", "2079", "^9", "^9"},          // ⁹
    {"\xE2\x81\xBB", "207B", "^-", "^-"},          // ⁻
    {"\xE2\x80\xA2", "2022", "\xB7", "\xC2\xB7"},  // • as the middle dot 0xB7
    {"\xE2\x88\x99", "2219", "\xB7", "\xC2\xB7"},  // ∙
    {"\xE2\x8B\x85", "22C5", "\xB7", "\xC2\xB7"},  // ⋅
    {"\xE2\x89\x88", "2248", "~", "~"},            // ≈
    {"\xE2\x80\x9A", "201A", "'", "'"},            // ‚
    {"\xE2\x80\x9E", "201E", "\"", "\""},          // „
    {"\xE2\x80\xB9", "2039", "'", "'"},            // ‹
    {"\xE2\x80\xBA", "203A", "'", "'"},            // ›
    {"\xE2\x80\xB2", "2032", "'", "'"},            // ′
    {"\xE2\x80\xB3", "2033", "\"", "\""},          // ″
    {"\xE2\x80\x90", "2010", "-", "-"},            // hyphen
    {"\xE2\x80\x91", "2011", "-", "-"},            // no-break hyphen
    {"\xE2\x80\x92", "2012", "-", "-"},            // figure dash
    {"\xE2\x80\x89", "2009", " ", " "},            // thin space
    {"\xE2\x80\xAF", "202F", " ", " "},            // narrow no-break space
    {"\xE2\x88\x91", "2211", "\x8E", "\xCE\xA3"},  // ∑ as Σ 0x8E
    {"\xE2\x88\x8F", "220F", "\x8B", "\xCE\xA0"},  // ∏ as Π 0x8B
    {"\xE2\x87\x92", "21D2", "=>", "=>"},          // ⇒
    {"\xE2\x87\x94", "21D4", "<=>", "<=>"},        // ⇔
    {"\xE2\x84\xA2", "2122", "TM", "TM"},          // ™
    {"\xF0\x9F\x98\x80", "1F600", "?", "?"},       // an emoji
    {"\xE4\xB8\xAD", "4E2D", "?", "?"},            // CJK
    {"\xCC\x8C", "030C", "?", "?"},                // a caron: the calculator has no ǎ
    {"\xEF\xBB\xBF", "FEFF", "?", "?"},            // a byte-order mark inside the text
};

TEST_F(ReplaceMissingTest, EachCharacterGetsItsStandIn) {
    for (const StandInCase& c : kStandIns) {
        ASSERT_EQ(convert("x\\y\n=\na"s + c.character + "b\n"), kConverted) << c.code;
        EXPECT_TRUE(SameBytes(expectedFile("y", 1, "a" + c.bytes + "b\r"), readBytes(ofn)))
            << c.code;
        EXPECT_EQ(warnings(),
                  std::vector<std::string>{replacedWarning(3, 2, c.character, c.code, c.shown)})
            << c.code;
    }
}

// What the calculator has is never replaced, and the input's own aliases stay as they are.
TEST_F(ReplaceMissingTest, WhatTheCalculatorHasStaysItsOwn) {
    struct Kept {
        const char* what;
        std::string input;
        std::string text;
    };
    const Kept cases[] = {
        {"… £ ² ³ ¹ ⁺ ·", "\xE2\x80\xA6 \xC2\xA3 \xC2\xB2\xC2\xB3\xC2\xB9\xE2\x81\xBA \xC2\xB7",
         "\xA0 \xA3 \xB2\xB3\xB9\xB8 \xB7"},
        {"“ ” ‘ ’ – —", "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99\xE2\x80\x93\xE2\x80\x94",
         "\"\"''--"},
        {"x and a combining macron", "x\xCC\x84", "\x9A"},
    };
    for (const Kept& c : cases) {
        ASSERT_EQ(convert("x\\y\n=\n" + c.input + "\n"), kConverted) << c.what;
        EXPECT_TRUE(SameBytes(expectedFile("y", 1, c.text + "\r"), readBytes(ofn))) << c.what;
        EXPECT_EQ(warnings(), std::vector<std::string>{}) << c.what;
    }
}

// Superscripts the calculator lacks become a power: a run of them keeps one ^.
TEST_F(ReplaceMissingTest, SuperscriptRunsAreOnePower) {
    ASSERT_EQ(convert("x\\y\n=\n10\xE2\x81\xBB\xE2\x81\xB6 s\xE2\x81\xBB\xC2\xB9 "
                      "x\xE2\x81\xB4\xE2\x81\xB5 \xE2\x81\xB4\n"),
              kConverted);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, "10^-6 s^-\xB9 x^45 ^4\r"), readBytes(ofn)));
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              replacedWarning(3, 3, "\xE2\x81\xBB", "207B", "^-", " (and 1 more)"),
                              replacedWarning(3, 4, "\xE2\x81\xB6", "2076", "^6"),
                              replacedWarning(3, 11, "\xE2\x81\xB4", "2074", "^4", " (and 1 more)"),
                              replacedWarning(3, 12, "\xE2\x81\xB5", "2075", "^5"),
                          }));
}

// One warning for each character, in the order of its first place, with how many more places
// it has; comments and separator lines hold anything and count for nothing. The whole account.
TEST_F(ReplaceMissingTest, WarningsNameTheFirstPlaceAndCountTheRest) {
    const std::string euro = "\xE2\x82\xAC";
    const std::string half = "\xC2\xBD";
    const std::string grin = "\xF0\x9F\x98\x80";
    const std::string cjk = "\xE4\xB8\xAD";
    const std::string text = "x\\y" + euro + "\n# costs " + euro + grin + "\n= card " + euro +
                             "\n5 " + euro + " " + half + "\n" + euro + euro + "\n=\n" + grin +
                             " " + cjk + " " + grin + "\n";
    ASSERT_EQ(convert(text), kConverted) << account.text;
    const std::string cardText = "5 EUR 1/2\rEUREUR\r\0? ? ?\r"s;
    EXPECT_TRUE(SameBytes(expectedFile("yEUR", 2, cardText), readBytes(ofn)));
    EXPECT_EQ(ofn, dir / ("x.y" + euro + ".v2y"));
    const std::string rule = test::kAccountRule;
    const std::string expected =
        "Converting " + input.u8string() + " => " + ofn.u8string() + "\r\n" + rule +
        "Inserting label: " + test::kFixedLabel + "\r\nFile Comments:\n    # costs " + euro + grin +
        "\n" + rule + "Card title lines:\r\n  1: 5 " + euro + " " + half + "\n  2: " + grin + " " +
        cjk + " " + grin + "\n" + replacedWarning(1, 4, euro, "20AC", "EUR", " (and 3 more)") +
        "\n" + replacedWarning(4, 5, half, "00BD", "1/2") + "\n" +
        replacedWarning(7, 1, grin, "1F600", "?", " (and 1 more)") + "\n" +
        replacedWarning(7, 3, cjk, "4E2D", "?") + "\n" + rule + "Got of " +
        std::to_string(cardText.size()) + " bytes of text data in 2 cards.\r\n";
    ASSERT_GE(account.text.size(), expected.size());
    EXPECT_TRUE(SameBytes(expected, account.text.substr(0, expected.size()))) << account.text;
    EXPECT_EQ(names, "Folder: x\tFilename: y" + euro + "\n");
}

// The same text in UTF-16 gives the same file and the same warnings.
TEST_F(ReplaceMissingTest, Utf16GetsTheSameStandIns) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : std::u16string(u"x\\y\r\n=\r\n5 \u20AC \u00BD\r\n")) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    ASSERT_EQ(convert(bytes), kConverted) << account.text;
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, "5 EUR 1/2\r"), readBytes(ofn)));
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              replacedWarning(3, 3, "\xE2\x82\xAC", "20AC", "EUR"),
                              replacedWarning(3, 5, "\xC2\xBD", "00BD", "1/2"),
                          }));
}

// The 8-character limits count the stand-ins' calculator bytes.
TEST_F(ReplaceMissingTest, NameLimitsCountTheStandIns) {
    struct Case {
        const char* what;
        std::string nameLine;
        int result;
        std::string folder;  // in the header, with keepFolder
        std::string name;
    };
    const Case cases[] = {
        {"eight with the stand-in", "ab\\abcde\xC2\xBD", kConverted, "ab", "abcde1/2"},
        {"nine with the stand-in", "ab\\abcdef\xC2\xBD", kNameTooLong, "", ""},
        {"a folder of eight", "abcde\xE2\x82\xAC\\n", kConverted, "abcdeEUR", "n"},
        {"a folder of nine", "abcdef\xE2\x82\xAC\\n", kNameTooLong, "", ""},
        {"an emoji is one", "abcdefg\xF0\x9F\x98\x80\\n", kConverted, "abcdefg?", "n"},
    };
    for (const Case& c : cases) {
        ConversionOptions options = withStandIns();
        options.keepFolder = true;
        ASSERT_EQ(convert(c.nameLine + "\n=\nz\n", options), c.result) << c.what << account.text;
        if (c.result == kConverted) {
            EXPECT_TRUE(SameBytes(expectedFile(c.name, 1, "z\r", c.folder), readBytes(ofn)))
                << c.what;
            EXPECT_EQ(warnings().at(0).rfind("Warning: Line 1, column ", 0), 0u) << c.what;
        } else {
            EXPECT_NE(account.text.find("Foldername and filename must both be <= 8 letters.\r\n"),
                      std::string::npos)
                << c.what;
            EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
        }
    }
}

// The card text limit counts the stand-ins' calculator bytes, not the file's: one ½ takes two
// bytes in the file and three on the calculator.
TEST_F(ReplaceMissingTest, CardTextLimitCountsTheStandIns) {
    const std::string fits(65519, 'a');
    ASSERT_EQ(convert("x\\y\n=\n" + fits + "\xC2\xBD\n"), kConverted);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, fits + "1/2\r"), readBytes(ofn)));
    EXPECT_EQ(convert("x\\y\n=\na" + fits + "\xC2\xBD\n"), kTextTooLong);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
}

// Without the request, the same files stop with result 9 as they always have, and the account
// says how each front end asks for the stand-ins. Invalid UTF-8 stops either way.
TEST_F(ReplaceMissingTest, WithoutTheRequestResultNineAsBefore) {
    const std::string input = "x\\y\n=\nok\nHi \xF0\x9F\x98\x80 \xE2\x82\xAC\n";
    const std::string head = "Converting " + (dir / "in.txt").u8string() + " => " +
                             (dir / "x.y.v2y").u8string() + "\r\n" + test::kAccountRule +
                             "Inserting label: " + test::kFixedLabel + "\r\n" + test::kAccountRule +
                             "Card title lines:\r\n  1: ok\n";
    const std::string places =
        "Line 4, column 4: the calculator has no character \xF0\x9F\x98\x80 (U+1F600).\r\n"
        "Line 4, column 6: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n";
    struct Case {
        FrontEnd frontEnd;
        std::string advice;
    };
    const Case cases[] = {
        {FrontEnd::kCli,
         "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n"},
        {FrontEnd::kWindow,
         "The choice \"Replace characters the calculator lacks\" puts a stand-in in each of these "
         "places.\r\n"},
        {FrontEnd::kPage,
         "The choice \"Replace characters the calculator lacks\" puts a stand-in in each of these "
         "places.\r\n"},
    };
    for (const Case& c : cases) {
        ConversionOptions options;
        account.useWords(test::wordsOf(c.frontEnd));
        EXPECT_EQ(convert(input, options), kNoCalculatorCharacter);
        EXPECT_TRUE(SameBytes(head + places + c.advice, account.text));
        EXPECT_EQ(ofn, dir / "x.y.v2y");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
    }
    account.useWords(test::wordsOf(FrontEnd::kCli));
    // In the name line too.
    EXPECT_EQ(convert("x\\\xE2\x82\xAC\n=\nok\n", {}), kNoCalculatorCharacter);
    EXPECT_TRUE(
        SameBytes("Line 1, column 3: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n"
                  "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n",
                  account.text));

    const std::string invalid = "x\\y\n=\n\xE2\x82\xAC caf\xE9\n";
    const std::string refused =
        "Line 3, column 6: the text is not valid UTF-8 (byte 0xE9).\r\n"
        "pelmox-cli --encoding=windows-1252 reads the file as "
        "Windows-1252.\r\n";
    EXPECT_EQ(convert(invalid, {}), kNoCalculatorCharacter);
    EXPECT_TRUE(SameBytes(refused, account.text));
    EXPECT_EQ(convert(invalid), kNoCalculatorCharacter);
    EXPECT_TRUE(SameBytes(refused, account.text));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
}

// Windows-1252 files have no character the calculator lacks: the request changes nothing.
TEST_F(ReplaceMissingTest, Windows1252FilesAreAsTheSameTextInUtf8) {
    const std::string input = "x\\y\n=\n\x80 \xBD \x93q\x94\n";
    ASSERT_EQ(convert(input, {}), kConverted);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, "\x80 \xBD \x93q\x94\r"), readBytes(ofn)));
    ASSERT_EQ(convert(input), kConverted);
    const std::vector<std::string> asWindows1252 = warnings();
    const std::string file = readBytes(ofn);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, "EUR 1/2 \"q\"\r"), file));
    ASSERT_EQ(convert("x\\y\n=\n\xE2\x82\xAC \xC2\xBD \xE2\x80\x9Cq\xE2\x80\x9D\n"), kConverted);
    EXPECT_TRUE(SameBytes(file, readBytes(ofn)));
    EXPECT_EQ(asWindows1252, warnings());
}

// A Windows-1252 file takes the same stand-ins as the same text in UTF-8: a character the
// calculator lacks gets its stand-in with a warning, one it has elsewhere becomes that byte,
// and the bytes the code page leaves undefined get "?".
TEST_F(ReplaceMissingTest, Windows1252TakesTheStandInsOfUtf8) {
    struct Case {
        std::string byte;
        std::string bytes;    // what the calculator gets
        std::string warning;  // none where the calculator has the character
    };
    const Case cases[] = {
        {"\x80", "EUR", replacedWarning(3, 2, "\xE2\x82\xAC", "20AC", "EUR")},
        {"\xBD", "1/2", replacedWarning(3, 2, "\xC2\xBD", "00BD", "1/2")},
        {"\x84", "\"", replacedWarning(3, 2, "\xE2\x80\x9E", "201E", "\"")},
        {"\x95", "\xB7", replacedWarning(3, 2, "\xE2\x80\xA2", "2022", "\xC2\xB7")},
        {"\x99", "TM", replacedWarning(3, 2, "\xE2\x84\xA2", "2122", "TM")},
        {"\x81", "?", replacedWarning(3, 2, "\xC2\x81", "0081", "?")},
        {"\x85", "\xA0", ""},  // … is the calculator's 0xA0
        {"\x93", "\"", ""},
        {"\x96", "-", ""},
        {"\x97", "-", ""},
        {"\xE9", "\xE9", ""},
        {"\xBB", "\x16", ""},  // the input format's store arrow, as without stand-ins
    };
    for (const Case& c : cases) {
        ASSERT_EQ(convert("x\\y\n=\na" + c.byte + "b\n"), kConverted) << c.bytes;
        EXPECT_TRUE(SameBytes(expectedFile("y", 1, "a" + c.bytes + "b\r"), readBytes(ofn)))
            << c.bytes;
        EXPECT_EQ(warnings(), c.warning.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{c.warning})
            << c.bytes;
    }
    // In the name too, where the stand-in counts toward the 8 characters.
    ASSERT_EQ(convert("x\\a\x80\n=\nq\n"), kConverted) << account.text;
    EXPECT_TRUE(SameBytes(expectedFile("aEUR", 1, "q\r"), readBytes(ofn)));
    EXPECT_EQ(warnings(),
              std::vector<std::string>{replacedWarning(1, 4, "\xE2\x82\xAC", "20AC", "EUR")});
}

// Without stand-ins, a Windows-1252 file converts as it always has, and one warning names each
// distinct character the calculator shows otherwise, five of them, and counts the rest.
TEST_F(ReplaceMissingTest, Windows1252WithoutStandInsNamesFiveCharacters) {
    const std::string cards = "\x80\x82\x80\x83\x84\x85\x86\x87\r";
    ASSERT_EQ(convert("x\\y\n=\n\x80\x82\x80\x83\x84\x85\x86\x87\n", {}), kConverted);
    EXPECT_TRUE(SameBytes(expectedFile("y", 1, cards), readBytes(ofn)));
    EXPECT_EQ(warnings(),
              std::vector<std::string>{
                  "Warning: Line 3, column 1 (and 7 more): the calculator shows Windows-1252 "
                  "text otherwise: \xE2\x82\xAC (U+20AC) as \xCE\xB1 (U+03B1), \xE2\x80\x9A "
                  "(U+201A) as \xCE\x93 (U+0393), \xC6\x92 (U+0192) as \xCE\xB3 (U+03B3), "
                  "\xE2\x80\x9E (U+201E) as \xCE\x94 (U+0394), \xE2\x80\xA6 (U+2026) as \xCE\xB4 "
                  "(U+03B4) and 2 more; save the file as UTF-8, or give the characters "
                  "stand-ins: pelmox-cli --replace-missing puts a stand-in in each of these "
                  "places.\r"});
}

}  // namespace
}  // namespace pelmox
