// Whole conversions of UTF-8 and Windows-1252 files, for every model, each written file read
// back by libtifiles.
#include <gtest/gtest.h>

#include <algorithm>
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

using test::ReadsBackAs;

using test::expectedFile;

// The fixture's members account, ofn, names and dir hold what the latest conversion left: the
// account text, the written file's path, the Folder/Filename line and the scratch directory.
class Utf8ConversionTest : public test::ScratchFixture {
protected:
    // Hands the input to convertAfresh. When a test passes no options, the defaults are used,
    // which the tests below expect to write a Voyage 200 file with the encoding decided from the
    // file.
    int convert(const std::string& bytes, const ConversionOptions& options = {}) {
        return convertAfresh(bytes, options);
    }
};

struct Written {
    const char* what;
    std::string input;
    EncodingChoice encoding;
    std::string fileName;  // UTF-8
    std::string name;      // calculator bytes
    // Number of cards; in the text, cards are separated by a zero byte.
    int count;
    std::string text;  // calculator bytes
};

TEST_F(Utf8ConversionTest, WritesTheCalculatorsCharacters) {
    const auto kAuto = EncodingChoice::kAuto;
    // Each input line reaches the text ending in CR. The output file name keeps UTF-8 while the
    // variable name inside holds calculator bytes: a Windows-1252 0xE9 in the name is written as é
    // in UTF-8 in the file name. Eight Greek letters take 16 UTF-8 bytes but eight calculator
    // characters, so the name fits. HeadListingShowsUtf8AsWritten exceeds that limit with nine.
    const Written cases[] = {
        {"byte-order mark, skipped", "\xEF\xBB\xBFnotes\\lists\r\n=\r\nMilk\r\n", kAuto,
         "notes.lists.v2y", "lists", 1, "Milk\r"},
        {"no byte-order mark",
         "notes\\math\n=\nE = mc\xC2\xB2\nx\xE2\x86\x92y \xE2\x89\xA4 \xCF\x80\n", kAuto,
         "notes.math.v2y", "math", 1, "E = mc\xB2\rx\x16y \x9C \x8C\r"},
        {"the aliases",
         "a\\q\n=\n\xE2\x80\x98"
         "a\xE2\x80\x99 \xE2\x80\x9C"
         "b\xE2\x80\x9D 1\xE2\x80\x93"
         "2\xE2\x80\x94"
         "3\xC2\xA0x \xCE\xBC\n",
         kAuto, "a.q.v2y", "q", 1, "'a' \"b\" 1-2-3 x \xB5\r"},
        {"\xC2\xBB and \xC2\xAE keep their meaning", "a\\s\n=\nx\xC2\xBBy c\xC2\xAE\n", kAuto,
         "a.s.v2y", "s", 1, "x\x16y c\xB2\r"},
        {"the same in Windows-1252", "a\\s\n=\nx\xBBy c\xAE\n", kAuto, "a.s.v2y", "s", 1,
         "x\x16y c\xB2\r"},
        {"Greek, symbols, x\xCC\x84, two cards",
         "g\\sym\n=\n\xCE\xB1\xCE\xB2\xCE\xA3\xCF\x89\n\xE2\x88\x9A\xE2\x88\xAB\xE2\x88\x9E\n=\n"
         "x\xCC\x84 \xC8\xB3 \xE2\x80\xA6\n",
         kAuto, "g.sym.v2y", "sym", 2, "\x80\x81\x8E\x94\r\xA8\xBD\xBE\r\0\x9A \x9B \xA0\r"s},
        {"Windows-1252, not valid UTF-8: bytes unchanged",
         "notes\\caf\xE9\n=\n\x93quoted\x94 \xE9t\xE9\n", kAuto, "notes.caf\xC3\xA9.v2y", "caf\xE9",
         1, "\x93quoted\x94 \xE9t\xE9\r"},
        {"name of 8 calculator characters in 16 bytes",
         "caf\xC3\xA9\\\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB8\xCE\xBB\n=\nx\n",
         kAuto, "caf\xC3\xA9.\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB8\xCE\xBB.v2y",
         "\x80\x81\x83\x85\x86\x87\x88\x89", 1, "x\r"},
        {"forced UTF-8", "a\\\xC3\xA9t\xC3\xA9\n=\n\xC3\xBC\n", EncodingChoice::kUtf8,
         "a.\xC3\xA9t\xC3\xA9.v2y", "\xE9t\xE9", 1, "\xFC\r"},
        {"forced Windows-1252 on UTF-8", "a\\b\n=\n\xC3\xA9\n", EncodingChoice::kWindows1252,
         "a.b.v2y", "b", 1, "\xC3\xA9\r"},
    };
    for (const Written& c : cases) {
        // ASSERT ends the test at the first case that does not convert and prints the account,
        // which says why.
        ASSERT_EQ(convert(c.input, {Model::kVoyage200, c.encoding}), kConverted) << c.what << "\n"
                                                                                 << account.text;
        EXPECT_EQ(ofn, dir / c.fileName) << c.what;
        // expectedFile builds the whole file from signature, name, card count and text, so the
        // bytes are checked apart from any reader.
        EXPECT_TRUE(SameBytes(expectedFile("**TI92P*", c.name, c.count, c.text), readBytes(ofn)))
            << c.what;
        EXPECT_TRUE(ReadsBackAs(ofn, Model::kVoyage200, c.name, c.count, c.text)) << c.what;
    }
}

TEST_F(Utf8ConversionTest, PureAsciiIsTheSameEveryWay) {
    const std::string ascii = "x\\y\r\n# about\r\n=\r\nabc\r\n=\r\ndef";
    // The "# about" comment line is dropped, the two cards are joined by a zero byte, and "def"
    // gets no CR because the input ends without a line end.
    const std::string expected = expectedFile("**TI92P*", "y", 2, "abc\r\0def"s);
    for (EncodingChoice encoding :
         {EncodingChoice::kAuto, EncodingChoice::kUtf8, EncodingChoice::kWindows1252}) {
        // No byte is above 0x7F, so each encoding choice must give the same bytes.
        ASSERT_EQ(convert(ascii, {Model::kVoyage200, encoding}), kConverted);
        EXPECT_TRUE(SameBytes(expected, readBytes(ofn)));
    }
}

struct Refused {
    const char* what;
    std::string input;
    EncodingChoice encoding;
    std::string accountTail;
    bool named;  // the "Folder:" line was printed
};

// After result 9's list of missing characters: how pelmox-cli puts stand-ins there.
const std::string kStandInsAdvice =
    "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n";

const std::string kReadAs1252 =
    "pelmox-cli --encoding=windows-1252 reads the file as Windows-1252.\r\n";

TEST_F(Utf8ConversionTest, RefusesWhatTheCalculatorCannotShow) {
    const auto kAuto = EncodingChoice::kAuto;
    // A missing character is placed by line and character column, and the account tail advises
    // replacing it. Text that is not valid UTF-8 gets the advice to read it as Windows-1252
    // instead and is refused before the names line, hence named is false. In the variable-name
    // case, f, é and the backslash come first, so the character sits at column 4.
    const Refused cases[] = {
        {"an emoji", "a\\b\n=\nok\nHi \xF0\x9F\x98\x80!\n", kAuto,
         "Line 4, column 4: the calculator has no character \xF0\x9F\x98\x80 (U+1F600).\r\n" +
             kStandInsAdvice,
         true},
        {"a CJK character", "a\\b\n# note\n=\n\xC3\xA9\xE4\xB8\xAD\n", kAuto,
         "Line 4, column 2: the calculator has no character \xE4\xB8\xAD (U+4E2D).\r\n" +
             kStandInsAdvice,
         true},
        {"the euro sign, four digits",
         "\xEF\xBB\xBF"
         "a\\b\n=\n5 \xE2\x82\xAC\n",
         kAuto,
         "Line 3, column 3: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n" +
             kStandInsAdvice,
         true},
        {"in the variable name", "f\xC3\xA9\\\xE6\x96\x87\n=\nx\n", kAuto,
         "Line 1, column 4: the calculator has no character \xE6\x96\x87 (U+6587).\r\n" +
             kStandInsAdvice,
         true},
        {"in the folder", "\xE6\x96\x87\\x\n=\nx\n", kAuto,
         "Line 1, column 1: the calculator has no character \xE6\x96\x87 (U+6587).\r\n" +
             kStandInsAdvice,
         true},
        {"in a name without folder", "ab\xE2\x82\xAC\n=\nx\n", kAuto,
         "Line 1, column 3: the calculator has no character \xE2\x82\xAC (U+20AC).\r\n" +
             kStandInsAdvice,
         true},
        {"invalid UTF-8, forced", "a\\b\n=\nok\ncaf\xE9\n", EncodingChoice::kUtf8,
         "Line 4, column 4: the text is not valid UTF-8 (byte 0xE9).\r\n" + kReadAs1252, false},
        {"invalid after a byte-order mark",
         "\xEF\xBB\xBF"
         "a\\b\n\xFF\n",
         kAuto, "Line 2, column 1: the text is not valid UTF-8 (byte 0xFF).\r\n" + kReadAs1252,
         false},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(convert(c.input, {Model::kVoyage200, c.encoding}), kNoCalculatorCharacter)
            << c.what;
        // Checks the account is at least as long as the expected tail. The min below keeps substr
        // in range when it is not, so a short account fails the comparison instead of throwing
        // std::out_of_range.
        EXPECT_GE(account.text.size(), c.accountTail.size());
        EXPECT_EQ(account.text.substr(account.text.size() -
                                      std::min(account.text.size(), c.accountTail.size())),
                  c.accountTail)
            << c.what;
        // names stays empty exactly when the refusal comes before the Folder/Filename line.
        EXPECT_EQ(names.empty(), !c.named) << c.what;
        // A refusal writes nothing: the scratch directory still holds only the input, in.txt.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
    }
}

TEST_F(Utf8ConversionTest, TheAccountShowsTheTextAsWritten) {
    // A mark, a UTF-8 folder and name, a comment with characters the calculator lacks, a separator
    // line with one more after "= card", and a card line whose em dash has an input alias.
    ASSERT_EQ(convert("\xEF\xBB\xBFm\xC3\xBC\\\xCF\x80\xCE\xB8\r\n# \xC3\x9C"
                      "ber \xE2\x98\xBA\r\n"
                      "= card \xF0\x9F\x9B\x92\r\nE = mc\xC2\xB2 \xE2\x80\x94 ok\r\n"),
              kConverted);
    // The names line shows the folder and variable in UTF-8, not as calculator bytes.
    EXPECT_EQ(names, "Folder: m\xC3\xBC\tFilename: \xCF\x80\xCE\xB8\n");
    EXPECT_EQ(ofn, dir / "m\xC3\xBC.\xCF\x80\xCE\xB8.v2y");
    // Comment lines and the rest of a separator line never reach the calculator, so they may
    // hold any character.
    EXPECT_NE(account.text.find("File Comments:\n    # \xC3\x9C"
                                "ber \xE2\x98\xBA\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_NE(account.text.find("  1: E = mc\xC2\xB2 \xE2\x80\x94 ok\r\n"), std::string::npos)
        << account.text;
    // In the file the em dash is '-', ² is 0xB2, and the name π θ is 0x8C 0x88.
    EXPECT_TRUE(ReadsBackAs(ofn, Model::kVoyage200, "\x8C\x88", 1, "E = mc\xB2 - ok\r"));
}

TEST_F(Utf8ConversionTest, HeadListingShowsUtf8AsWritten) {
    // After the mark come nine Greek letters, nine calculator characters, one over the
    // eight-character limit. So the name is refused even though each letter is a single calculator
    // byte.
    EXPECT_EQ(convert("\xEF\xBB\xBF\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB8\xCE"
                      "\xBB\xCF\x80\n=\n"),
              kNameTooLong);
    // The head listing between its "::" rules shows the lines in UTF-8, without the mark.
    EXPECT_NE(account.text.find("::\r\n\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB8"
                                "\xCE\xBB\xCF\x80\r\n=\r\n::"),
              std::string::npos)
        << account.text;
}

TEST_F(Utf8ConversionTest, EveryModelWritesItsOwnFile) {
    struct Case {
        Model model;
        std::string fileName;
        std::string signature;
    };
    const Case cases[] = {
        {Model::kVoyage200, "notes.lists.v2y", "**TI92P*"},
        {Model::kTi92Plus, "notes.lists.9xy", "**TI92P*"},
        {Model::kTi89, "notes.lists.89y", "**TI89**"},
    };
    const std::string utf8 = "notes\\lists\n=\nMilk \xE2\x86\x92 2\xC2\xB2\n=\nCall\n";
    // The arrow and ² become 0x16 and 0xB2, and the two cards are joined by a zero byte; the bytes
    // must be the same for all three models.
    const std::string text = "Milk \x16 2\xB2\r\0Call\r"s;
    for (const Case& c : cases) {
        ASSERT_EQ(convert(utf8, {c.model, EncodingChoice::kAuto}), kConverted);
        EXPECT_EQ(ofn, dir / c.fileName);
        EXPECT_TRUE(SameBytes(expectedFile(c.signature, "lists", 2, text), readBytes(ofn)));
        EXPECT_TRUE(ReadsBackAs(ofn, c.model, "lists", 2, text));
        // A name clash takes the time stamp before the model's extension.
        ASSERT_EQ(doConv(input, account, ofn, test::fixedTime, names, {c.model}), kConverted);
        // Converting the same input again, with the file already in place, takes the name-clash
        // path. test::fixedTime supplies the time, so the stamped name is known in advance. The
        // stamp sits between the variable name and the model's three-letter extension, which
        // substr takes from the end of the case's file name.
        EXPECT_EQ(ofn.filename().u8string(),
                  "notes.lists.20261213140509." + c.fileName.substr(c.fileName.size() - 3));
        EXPECT_TRUE(ReadsBackAs(ofn, c.model, "lists", 2, text));
    }
}

// Lines longer than a read: the capacity may cut a UTF-8 line inside a character, and the next
// read carries on with it.
TEST_F(Utf8ConversionTest, LongUtf8LinesKeepTheirCharacters) {
    std::string line;
    // The loop stops at 70002 bytes, 23334 arrows, the first multiple of three not below 70000.
    while (line.size() < 70000) {
        line += "\xE2\x86\x92";  // three bytes: the read capacity falls inside one
    }
    ASSERT_EQ(convert("a\\b\n=\n" + line + "\n"), kConverted);
    const std::string file = readBytes(ofn);
    // Each arrow becomes one 0x16 byte, so the text adds 23334 bytes and a CR to the fixed part of
    // the file.
    EXPECT_EQ(file.size(), 102 + line.size() / 3 + 1);
    // All 23334 bytes from 0x5C on are 0x16, and the first other byte follows right after them, so
    // no character was lost or split where a read ended.
    EXPECT_EQ(file.find_first_not_of('\x16', 0x5C), 0x5C + line.size() / 3);
    // A fault far into such a line is placed by its column in the whole line.
    ASSERT_EQ(convert("a\\b\n=\n" + line + "\xE2\x82\xAC\n"), kNoCalculatorCharacter);
    EXPECT_NE(account.text.find("Line 3, column " + std::to_string(line.size() / 3 + 1) + ": "),
              std::string::npos)
        << account.text.substr(account.text.size() - 200);
}

// A file with UTF-8 characters beyond ASCII and a byte that is none is UTF-8 with a stray
// byte: refused where the first such byte is, counted in characters, not written as
// Windows-1252.
TEST_F(Utf8ConversionTest, StrayBytesInUtf8StopWithTheirPlace) {
    const auto kAuto = EncodingChoice::kAuto;
    const std::string longLine(100000, 'x');  // longer than one block of every read
    struct Stray {
        const char* what;
        std::string input;
        EncodingChoice encoding;
        std::string place;  // "Line n, column c" and the byte
    };
    // Columns count characters: two θ put 0xFF at column 3. The mark takes no column, and a
    // sequence cut by the end is placed at its lead byte. On a line that crosses the blocks, é and
    // 100000 x put 0xE9 at column 100002. A stray byte before any UTF-8 character, even one whose
    // UTF-8 only comes in a later block, is still refused at its own place, so the decision covers
    // the whole input.
    const Stray cases[] = {
        {"a Windows-1252 letter after UTF-8 ones",
         "notes\\phys\n=\nE = mc\xC2\xB2\nx \xE2\x86\x92 y \xCE\xB8\ncaf\xE9\n", kAuto,
         "Line 5, column 4: the text is not valid UTF-8 (byte 0xE9)"},
        {"the stray byte before any UTF-8 character", "a\\b\n=\n\xBB start\nE = mc\xC2\xB2\n",
         kAuto, "Line 3, column 1: the text is not valid UTF-8 (byte 0xBB)"},
        {"columns count characters", "a\\b\n=\n\xCE\xB8\xCE\xB8\xFF\n", kAuto,
         "Line 3, column 3: the text is not valid UTF-8 (byte 0xFF)"},
        {"a lone byte on its own line", "a\\b\n=\nc\xC3\xA9\n\xBB\n", kAuto,
         "Line 4, column 1: the text is not valid UTF-8 (byte 0xBB)"},
        {"a sequence cut by the end", "a\\b\n=\n\xC3\xA9\xE2\x86", kAuto,
         "Line 3, column 2: the text is not valid UTF-8 (byte 0xE2)"},
        {"the mark is no column",
         "\xEF\xBB\xBF"
         "ab\xFF\\c\n",
         kAuto, "Line 1, column 3: the text is not valid UTF-8 (byte 0xFF)"},
        {"in the name line", "f\xC3\xA9\\caf\xE9\n=\nx\n", kAuto,
         "Line 1, column 7: the text is not valid UTF-8 (byte 0xE9)"},
        {"past the first block", "a\\b\n=\n" + longLine + "\n\xC3\xA9\xE9\n", kAuto,
         "Line 4, column 2: the text is not valid UTF-8 (byte 0xE9)"},
        {"a line across the blocks", "a\\b\n=\n\xC3\xA9" + longLine + "\xE9\n", kAuto,
         "Line 3, column 100002: the text is not valid UTF-8 (byte 0xE9)"},
        {"UTF-8 only in a later block", "a\\b\n=\nx\xE9\n" + longLine + "\n\xC3\xA9\n", kAuto,
         "Line 3, column 2: the text is not valid UTF-8 (byte 0xE9)"},
        {"forced, no UTF-8 character at all", "a\\b\n=\nok\ncaf\xE9\n", EncodingChoice::kUtf8,
         "Line 4, column 4: the text is not valid UTF-8 (byte 0xE9)"},
    };
    for (const Stray& c : cases) {
        EXPECT_EQ(convert(c.input, {Model::kVoyage200, c.encoding}), kNoCalculatorCharacter)
            << c.what;
        // The expected tail: the place, a period and CR LF, then the advice to read the file as
        // Windows-1252.
        const std::string tail = c.place + ".\r\n" + kReadAs1252;
        EXPECT_EQ(
            account.text.substr(account.text.size() - std::min(account.text.size(), tail.size())),
            tail)
            << c.what << "\n"
            << account.text.substr(0, 300);
        // No names line, and below, no file: the refusal comes before either.
        EXPECT_EQ(names, "") << c.what;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
    }
}

// A text's bytes in UTF-16, with or without a byte-order mark, spelled from the compiler's own
// UTF-16 literal.
std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool mark) {
    std::string bytes;
    // The mark U+FEFF, when asked for, goes first as an ordinary unit. A character past U+FFFF is
    // already two surrogate units in a u16string, so every unit is split the same way.
    for (char16_t unit : (mark ? u"\uFEFF" : u"") + text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // Big-endian puts the high byte first, little-endian the low byte.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Notepad's "Unicode" and its big-endian twin: the same text in UTF-16 gives the same file, and
// the same account, as in UTF-8.
TEST_F(Utf8ConversionTest, Utf16ConvertsAsTheSameUtf8) {
    struct Same {
        const char* what;
        std::u16string utf16;
        std::string utf8;
        std::string fileName;
        std::string name;
        int count;
        std::string text;  // calculator bytes
    };
    // The second case carries a character past U+FFFF in a comment, a combining macron and a UTF-8
    // folder and name, so surrogate pairs and name handling go through the UTF-16 path too.
    const Same cases[] = {
        {"symbols, CR LF", u"notes\\math\r\n=\r\nE = mc\u00B2\r\nx\u2192y \u2264 \u03C0\r\n",
         "notes\\math\r\n=\r\nE = mc\xC2\xB2\r\nx\xE2\x86\x92y \xE2\x89\xA4 \xCF\x80\r\n",
         "notes.math.v2y", "math", 1, "E = mc\xB2\rx\x16y \x9C \x8C\r"},
        {"Greek names, x\xCC\x84, two cards, comments",
         u"\u03B1\\\u03B8\n# \u263A \U0001F600\n=\nx\u0304 \u0233\n= \u00E9\nplain\n",
         "\xCE\xB1\\\xCE\xB8\n# \xE2\x98\xBA \xF0\x9F\x98\x80\n=\nx\xCC\x84 \xC8\xB3\n= "
         "\xC3\xA9\nplain\n",
         "\xCE\xB1.\xCE\xB8.v2y", "\x88", 2, "\x9A \x9B\r\0plain\r"s},
        {"only ASCII", u"a\\b\n=\nMilk\n", "a\\b\n=\nMilk\n", "a.b.v2y", "b", 1, "Milk\r"},
    };
    // The UTF-8 spelling is converted first. Its file, account and names are what each UTF-16 way
    // must match.
    for (const Same& c : cases) {
        ASSERT_EQ(convert(c.utf8), kConverted) << c.what << "\n" << account.text;
        const std::string expected = expectedFile("**TI92P*", c.name, c.count, c.text);
        ASSERT_TRUE(SameBytes(expected, readBytes(ofn))) << c.what;
        const std::string utf8Account = account.text;
        const std::string utf8Names = names;
        struct Way {
            const char* what;
            bool bigEndian;
            bool mark;
            EncodingChoice encoding;
        };
        // Two ways are decided from the mark in auto mode, and one asks for UTF-16 with a
        // big-endian mark. The last asks for UTF-16 with no mark and must convert as
        // little-endian.
        for (const Way& way :
             {Way{"LE", false, true, EncodingChoice::kAuto},
              Way{"BE", true, true, EncodingChoice::kAuto},
              Way{"BE, chosen", true, true, EncodingChoice::kUtf16},
              Way{"LE without a mark, chosen", false, false, EncodingChoice::kUtf16}}) {
            ASSERT_EQ(convert(utf16Bytes(c.utf16, way.bigEndian, way.mark),
                              {Model::kVoyage200, way.encoding}),
                      kConverted)
                << c.what << ", " << way.what << "\n"
                << account.text;
            EXPECT_EQ(ofn, dir / c.fileName) << c.what << ", " << way.what;
            EXPECT_TRUE(SameBytes(expected, readBytes(ofn))) << c.what << ", " << way.what;
            // The whole account must match, so nothing in it may differ because the source was
            // UTF-16.
            EXPECT_EQ(account.text, utf8Account) << c.what << ", " << way.what;
            EXPECT_EQ(names, utf8Names) << c.what << ", " << way.what;
        }
    }
}

TEST_F(Utf8ConversionTest, BrokenUtf16StopsWithItsPlace) {
    const std::string le = utf16Bytes(u"a\\b\n=\nxy", false, true);
    struct Broken {
        const char* what;
        std::string input;
        std::string account;  // the whole account
    };
    const Broken cases[] = {
        {"an odd number of bytes", le + "z",
         "Line 3, column 3: the text is not valid UTF-16 (an odd number of bytes).\r\n"},
        {"a high surrogate and a letter", utf16Bytes(u"a\\b\n=\nab", true, true) + "\xD8\x3D\x00z"s,
         "Line 3, column 3: the text is not valid UTF-16 (unpaired surrogate 0xD83D).\r\n"},
        {"a low surrogate first", "\xFF\xFE\x00\xDC"s + utf16Bytes(u"\\b\n", false, false),
         "Line 1, column 1: the text is not valid UTF-16 (unpaired surrogate 0xDC00).\r\n"},
        {"a high surrogate at the end", le + "\x3D\xD8"s,
         "Line 3, column 3: the text is not valid UTF-16 (unpaired surrogate 0xD83D).\r\n"},
        {"lines ended by CR", utf16Bytes(u"a\\b\r=\r\u00E9\r", false, true) + "\x00\xDC"s,
         "Line 4, column 1: the text is not valid UTF-16 (unpaired surrogate 0xDC00).\r\n"},
    };
    for (const Broken& c : cases) {
        EXPECT_EQ(convert(c.input), kNoCalculatorCharacter) << c.what;
        // The account is compared whole: a UTF-16 refusal carries only its one line, with no
        // advice after it.
        EXPECT_EQ(account.text, c.account) << c.what;
        EXPECT_EQ(names, "") << c.what;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
    }
}

// Old Mac files: a file with CR and no LF anywhere gives what the same file with LF gives.
TEST_F(Utf8ConversionTest, LinesEndedByCrAloneReadAsLines) {
    std::string comments;
    while (comments.size() < 120000) {
        comments += "# a comment line\n";  // more than one block of every read
    }
    struct CrOnly {
        const char* what;
        std::string lfText;
        EncodingChoice encoding;
        std::string fileName;
        std::string name;
        int count;
        std::string text;
    };
    // "no end at the end" lacks a final newline, so its CR version lacks a final CR as well.
    const CrOnly cases[] = {
        {"ASCII", "notes\\lists\n=\nMilk\nEggs\n=\nCall\n", EncodingChoice::kAuto,
         "notes.lists.v2y", "lists", 2, "Milk\rEggs\r\0Call\r"s},
        {"no end at the end", "x\\y\n# about\n=\nabc\n=\ndef", EncodingChoice::kWindows1252,
         "x.y.v2y", "y", 2, "abc\r\0def"s},
        {"Windows-1252", "notes\\caf\xE9\n=\n\x93quoted\x94 \xE9t\xE9\n", EncodingChoice::kAuto,
         "notes.caf\xC3\xA9.v2y", "caf\xE9", 1, "\x93quoted\x94 \xE9t\xE9\r"},
        {"UTF-8", "notes\\math\n=\nE = mc\xC2\xB2\n", EncodingChoice::kAuto, "notes.math.v2y",
         "math", 1, "E = mc\xB2\r"},
        {"more than a block", "a\\b\n" + comments + "=\nMilk\n", EncodingChoice::kAuto, "a.b.v2y",
         "b", 1, "Milk\r"},
    };
    for (const CrOnly& c : cases) {
        std::string crText = c.lfText;
        // Every LF becomes CR, so the CR version holds no LF at all.
        std::replace(crText.begin(), crText.end(), '\n', '\r');
        const std::string expected = expectedFile("**TI92P*", c.name, c.count, c.text);
        // The LF version is converted first; its file and account are the reference for the CR
        // version.
        ASSERT_EQ(convert(c.lfText, {Model::kVoyage200, c.encoding}), kConverted) << c.what;
        ASSERT_TRUE(SameBytes(expected, readBytes(ofn))) << c.what;
        const std::string lfAccount = account.text;
        ASSERT_EQ(convert(crText, {Model::kVoyage200, c.encoding}), kConverted)
            << c.what << "\n"
            << account.text.substr(0, 300);
        EXPECT_EQ(ofn, dir / c.fileName) << c.what;
        EXPECT_TRUE(SameBytes(expected, readBytes(ofn))) << c.what;
        // The same account means the CR version gives the same line numbers, listing and totals.
        EXPECT_EQ(account.text, lfAccount) << c.what;
    }
    // Its faults are placed on the lines CR ends, and its head listing shows them.
    EXPECT_EQ(convert("a\\b\r=\rE = mc\xC2\xB2\rcaf\xE9\r"), kNoCalculatorCharacter);
    EXPECT_EQ(account.text,
              "Line 4, column 4: the text is not valid UTF-8 (byte 0xE9).\r\n" + kReadAs1252);
    // An empty first line with only a comment after it is a blank name line. The head listing
    // shows each CR-ended line with CR LF, the empty one included.
    EXPECT_EQ(convert("\r# only a comment\r"), kBlankNameLine);
    EXPECT_NE(account.text.find(":\r\n\r\n# only a comment\r\n:"), std::string::npos)
        << account.text;
    // One LF anywhere and CR is data, as before: a CR before "=" starts no card.
    ASSERT_EQ(convert("a\\b\n=\nx\r=\ry\n"), kConverted);
    EXPECT_EQ(ofn, dir / "a.b.v2y");
    // "x\r=\ry" stays one line of one card, and both CRs reach the text.
    EXPECT_TRUE(SameBytes(expectedFile("**TI92P*", "b", 1, "x\r=\ry\r"), readBytes(ofn)));
}

// The account's "Warning: " lines, in order, each with its line end.
std::string warningLines(const std::string& account) {
    // Collects the account's lines that start with "Warning: ", in account order, each with its
    // line end.
    std::string lines;
    for (std::size_t at = 0; at < account.size();) {
        // When no LF follows, find gives npos and the min takes the last byte instead, so the tail
        // line ends at the account's end. Otherwise end lies just past the LF.
        const std::size_t end = std::min(account.find('\n', at), account.size() - 1) + 1;
        // compare on a tail shorter than nine bytes compares fewer characters and so does not
        // match.
        if (account.compare(at, 9, "Warning: ") == 0) {
            lines.append(account, at, end - at);
        }
        at = end;
    }
    return lines;
}

// Many cards of one line "c" each.
std::string manyCards(int count) {
    std::string text = "x\\y\n";
    for (int card = 0; card < count; ++card) {
        text += "=\nc\n";
    }
    return text;
}

// The text manyCards(count) should give: each card "c\r", and each card after the first preceded
// by a zero byte.
std::string manyCardsText(int count) {
    std::string text = "c\r";
    for (int card = 1; card < count; ++card) {
        text += "\0c\r"s;
    }
    return text;
}

struct Warned {
    const char* what;
    std::string input;
    std::string warnings;  // the account's warning lines, each ending in CR LF
    std::string fileName;  // empty for an input whose bytes other tests check
    std::string name;      // calculator bytes
    // The card count as the file's one-byte field holds it, so 256 cards give 0.
    int countByte;
    std::string text;  // calculator bytes
};

// A warning tells what reaches the calculator otherwise than the text says; the file is
// written all the same, byte for byte as without it.
TEST_F(Utf8ConversionTest, WarningsSayWhatChangesAndTheBytesStay) {
    const std::string kMayRefuse = "; the link software or the calculator may refuse it.\r\n";
    const Warned cases[] = {
        {"quotes and a dash in Windows-1252", "notes\\quote\n=\n\x93Zitat\x94 \x96 ok\n",
         "Warning: Line 3, column 1 (and 2 more): the calculator shows Windows-1252 text "
         "otherwise: \xE2\x80\x9C (U+201C) as \xCE\xA9 (U+03A9), \xE2\x80\x9D (U+201D) as "
         "\xCF\x89 (U+03C9), \xE2\x80\x93 (U+2013) as \xE2\x84\xAF (U+212F); save the file as "
         "UTF-8, or give the characters stand-ins: pelmox-cli "
         "--replace-missing puts a stand-in in each of these places.\r\n",
         "notes.quote.v2y", "quote", 1, "\x93Zitat\x94 \x96 ok\r"},
        {"fractions the calculator lacks", "frac\n=\n\xBD \xBC \xBE\n",
         "Warning: Line 3, column 1 (and 2 more): the calculator shows Windows-1252 text "
         "otherwise: \xC2\xBD (U+00BD) as \xE2\x88\xAB (U+222B), \xC2\xBC (U+00BC) as "
         "\xE2\x88\x82 (U+2202), \xC2\xBE (U+00BE) as \xE2\x88\x9E (U+221E); save the file as "
         "UTF-8, or give the characters stand-ins: pelmox-cli "
         "--replace-missing puts a stand-in in each of these places.\r\n",
         "main.frac.v2y", "frac", 1, "\xBD \xBC \xBE\r"},
        {"an ellipsis the calculator has elsewhere", "x\\y\n=\nok\nwait\x85\n",
         "Warning: Line 4, column 5: the calculator shows Windows-1252 text otherwise: "
         "\xE2\x80\xA6 (U+2026) as \xCE\xB4 (U+03B4); save the file as UTF-8, or give the "
         "characters stand-ins: pelmox-cli "
         "--replace-missing puts a stand-in in each of these places.\r\n",
         "x.y.v2y", "y", 1, "ok\rwait\x85\r"},
        {"a byte the code page leaves undefined, in the name", "x\\a\x81\n=\nq\n",
         "Warning: Line 1, column 4: the calculator shows Windows-1252 text otherwise: the "
         "byte 0x81 (undefined in Windows-1252) as \xCE\xB2 (U+03B2); save the file as UTF-8, or "
         "give the characters stand-ins: pelmox-cli "
         "--replace-missing puts a stand-in in each of these places.\r\n",
         "x.a\xC2\x81.v2y", "a\x81", 1, "q\r"},
        {"\xC2\xBB and \xC2\xAE in Windows-1252 are the stand-ins",
         "x\\y\n=\n2\xBB"
         "a\nTI-89\xAE\n",
         "", "x.y.v2y", "y", 1,
         "2\x16"
         "a\rTI-89\xB2\r"},
        {"\xC2\xBB and \xC2\xAE in UTF-8", "x\\y\n=\n\xC2\xAB oui \xC2\xBB\nTI-89\xC2\xAE\n",
         "Warning: Line 3, column 7 (and 1 more): \xC2\xBB becomes the calculator's store arrow "
         "\xE2\x86\x92 and \xC2\xAE becomes \xC2\xB2, as the input format spells those two.\r\n",
         "x.y.v2y", "y", 1, "\xAB oui \x16\rTI-89\xB2\r"},
        {"a zero byte in a card line", "x\\y\n=\nabc\0def\nghi\njk\0\n"s,
         "Warning: Line 3, column 4 (and 1 more): a zero byte ends the line there: the rest of "
         "the line is dropped.\r\n",
         "x.y.v2y", "y", 1, "abcghi\rjk"},
        {"a zero byte in a UTF-8 card line", "x\\y\n=\n\xCF\x80r\0x\n"s,
         "Warning: Line 3, column 3: a zero byte ends the line there: the rest of the line is "
         "dropped.\r\n",
         "x.y.v2y", "y", 1, "\x8Cr"},
        {"a zero byte in the name line", "x\\ab\0cd\n=\nq\n"s,
         "Warning: Line 1, column 5: a zero byte ends the line there: the rest of the line is "
         "dropped.\r\n",
         "x.ab.v2y", "ab", 1, "q\r"},
        {"255 cards fit the count byte", manyCards(255), "", "x.y.v2y", "y", 255,
         manyCardsText(255)},
        {"256 cards", manyCards(256),
         "Warning: Line 512, column 1: the file has 256 cards, but its card-count byte holds 0 "
         "(256 modulo 256).\r\n",
         "x.y.v2y", "y", 0, manyCardsText(256)},
        {"300 cards", manyCards(300),
         "Warning: Line 512, column 1: the file has 300 cards, but its card-count byte holds 44 "
         "(300 modulo 256).\r\n",
         "x.y.v2y", "y", 44, manyCardsText(300)},
        {"a folder that starts with a digit", "1abc\\x\n=\nq\n",
         "Warning: Line 1, column 1: the folder name \"1abc\" starts with a digit" + kMayRefuse,
         "1abc.x.v2y", "x", 1, "q\r"},
        {"a space in the variable name", "my list\n=\nq\n",
         "Warning: Line 1, column 3: the variable name \"my list\" holds \" \" (U+0020), which is "
         "no letter, digit or _" +
             kMayRefuse,
         "main.my list.v2y", "my list", 1, "q\r"},
        {"no variable name", "notes\\\n=\nq\n",
         "Warning: Line 1, column 7: the variable name is empty" + kMayRefuse, "notes..v2y", "", 1,
         "q\r"},
        {"no folder: a hidden file", "\\list\n=\nq\n",
         "Warning: Line 1, column 1: the folder name is empty, so the file's name starts with a "
         "dot and is hidden" +
             kMayRefuse,
         ".list.v2y", "list", 1, "q\r"},
        {"both names", "1a\\b-c\n=\nq\n",
         "Warning: Line 1, column 1 (and 1 more): the folder name \"1a\" starts with a digit" +
             kMayRefuse,
         "1a.b-c.v2y", "b-c", 1, "q\r"},
        {"accented and Greek letters, digits and _ are name characters",
         "\xCE\xB8_2\\caf\xC3\xA9\n=\nq\n", "", "\xCE\xB8_2.caf\xC3\xA9.v2y", "caf\xE9", 1, "q\r"},
        {"each cause once, in a fixed order",
         "1a\\y\n=\n\x93"
         "a\0b\n\x94\n"s,
         "Warning: Line 3, column 1 (and 1 more): the calculator shows Windows-1252 text "
         "otherwise: \xE2\x80\x9C (U+201C) as \xCE\xA9 (U+03A9), \xE2\x80\x9D (U+201D) as "
         "\xCF\x89 (U+03C9); save the file as UTF-8, or give the characters stand-ins: pelmox-cli "
         "--replace-missing puts a stand-in in each of these places.\r\n"
         "Warning: Line 3, column 3: a zero byte ends the line there: the rest of the line is "
         "dropped.\r\n"
         "Warning: Line 1, column 1: the folder name \"1a\" starts with a digit" +
             kMayRefuse,
         "1a.y.v2y", "y", 1,
         "\x93"
         "a\x94\r"},
        {"the shopping list", readBytes(PELMOX_TEST_DATA "/shopping.txt"), "", "", "", 0, ""},
        {"the formulas example", readBytes(PELMOX_EXAMPLES "/formulas.txt"), "", "", "", 0, ""},
        {"the UTF-8 example", readBytes(PELMOX_EXAMPLES "/mechanik-utf8.txt"), "", "", "", 0, ""},
        {"the shopping example", readBytes(PELMOX_EXAMPLES "/shopping.txt"), "", "", "", 0, ""},
    };
    for (const Warned& c : cases) {
        // Every case converts: a warning never stops the file from being written.
        ASSERT_EQ(convert(c.input), kConverted) << c.what << "\n" << account.text;
        // The warning lines, in order, must sit right before the rule and the "Got of " totals.
        // With no warnings, the rule must still lead straight into the totals.
        EXPECT_EQ(warningLines(account.text), c.warnings) << c.what;
        // After the listing, before the totals.
        EXPECT_NE(account.text.find(c.warnings + test::kAccountRule + "Got of "), std::string::npos)
            << c.what << "\n"
            << account.text;
        // Cases that read example files leave fileName empty; only their warnings are checked.
        if (!c.fileName.empty()) {
            EXPECT_EQ(ofn, dir / c.fileName) << c.what;
            EXPECT_TRUE(
                SameBytes(expectedFile("**TI92P*", c.name, c.countByte, c.text), readBytes(ofn)))
                << c.what;
        }
    }
}

struct Forced {
    const char* what;
    std::string input;
    EncodingChoice encoding;
    // The front end whose wording the account uses; it changes only the advice at the end of a
    // warning.
    FrontEnd frontEnd;
    int result;
    std::string warning;  // the first warning line; empty when there is none
};

const std::string kAutoReadsUtf8 = "pelmox-cli --encoding=auto reads it as UTF-8.\r\n";
const std::string kAutoReadsUtf16 = "pelmox-cli --encoding=auto reads it as UTF-16.\r\n";

// A forced encoding that the file's bytes contradict converts as it always did, but never
// unnoticed: the first warning names the place and the reading the file's own bytes give.
TEST_F(Utf8ConversionTest, ForcedEncodingThatContradictsTheFileIsWarned) {
    const auto k1252 = EncodingChoice::kWindows1252;
    const auto kCli = FrontEnd::kCli;
    const std::string ascii(100000, 'a');  // a comment longer than one block of every read
    const Forced cases[] = {
        {"UTF-8 read as Windows-1252", "notes\\de\n=\nwir m\xC3\xB6gen\n", k1252, kCli, kConverted,
         "Warning: Line 3, column 6: the file is valid UTF-8, but it is read as Windows-1252, as "
         "asked: \"\xC3\xB6\" becomes \"\xC3\x83\xC2\xB6\"; " +
             kAutoReadsUtf8},
        {"the same in the window", "notes\\de\n=\nwir m\xC3\xB6gen\n", k1252, FrontEnd::kWindow,
         kConverted,
         "Warning: Line 3, column 6: the file is valid UTF-8, but it is read as Windows-1252, as "
         "asked: \"\xC3\xB6\" becomes \"\xC3\x83\xC2\xB6\"; \"Decide from the file\" as the "
         "\"Text encoding\" reads it as UTF-8.\r\n"},
        {"the first character past the first block", "a\\b\n" + ascii + "\n=\nx \xE2\x82\xAC\n",
         k1252, FrontEnd::kPage, kConverted,
         "Warning: Line 4, column 3: the file is valid UTF-8, but it is read as Windows-1252, as "
         "asked: \"\xE2\x82\xAC\" becomes \"\xC3\xA2\xE2\x80\x9A\xC2\xAC\"; \"Decide from the "
         "file\" as the \"Text encoding\" reads it as UTF-8.\r\n"},
        {"lines ended by CR", "a\\b\r=\rok\r\xC3\xA9t\xC3\xA9\r", k1252, kCli, kConverted,
         "Warning: Line 4, column 1: the file is valid UTF-8, but it is read as Windows-1252, as "
         "asked: \"\xC3\xA9\" becomes \"\xC3\x83\xC2\xA9\"; " +
             kAutoReadsUtf8},
        {"the UTF-8 mark read as Windows-1252", "\xEF\xBB\xBFx\\y\n=\nok\n", k1252, kCli,
         kConverted,
         "Warning: Line 1, column 1: the file starts with the UTF-8 byte-order mark, but it is "
         "read as Windows-1252, as asked: the mark becomes \"\xC3\xAF\xC2\xBB\xC2\xBF\" at the "
         "start of the first line; " +
             kAutoReadsUtf8},
        // Its "=" lines start with a zero byte: no card, the refusal it always was.
        {"a UTF-16 mark read as Windows-1252", utf16Bytes(u"x\\y\n=\nok\n", false, true), k1252,
         kCli, kNoCards,
         "Warning: Line 1, column 1: the file starts with a UTF-16 byte-order mark, but it is "
         "read as Windows-1252, as asked: every other byte is a zero byte; " +
             kAutoReadsUtf16},
        // Not valid UTF-8 at its first byte: the warning says why, in place of the advice to
        // read the file as Windows-1252.
        {"a UTF-16 mark read as UTF-8", utf16Bytes(u"x\\y\n=\nok\n", false, true),
         EncodingChoice::kUtf8, kCli, kNoCalculatorCharacter,
         "Warning: Line 1, column 1: the file starts with a UTF-16 byte-order mark, but it is "
         "read as UTF-8, as asked; " +
             kAutoReadsUtf16},
        {"the UTF-8 mark read as UTF-16", "\xEF\xBB\xBFx\\y\n=\nok\n", EncodingChoice::kUtf16, kCli,
         kNoCalculatorCharacter,
         "Warning: Line 1, column 1: the file starts with the UTF-8 byte-order mark, but it is "
         "read as UTF-16, as asked; " +
             kAutoReadsUtf8},
        // The reading asked for is the file's own, or nothing tells otherwise.
        {"ASCII read as Windows-1252", "x\\y\n=\nok\n", k1252, kCli, kConverted, ""},
        {"Windows-1252 read so", "x\\y\n=\ncaf\xE9 \xC3\n", k1252, kCli, kConverted, ""},
        {"not quite UTF-8 read as Windows-1252", "x\\y\n=\n\xC3\xA9t\xE9\n", k1252, kCli,
         kConverted, ""},
        {"UTF-8 read as UTF-8", "x\\y\n=\n\xC3\xA9t\xC3\xA9\n", EncodingChoice::kUtf8, kCli,
         kConverted, ""},
        {"the UTF-8 mark read as UTF-8", "\xEF\xBB\xBFx\\y\n=\nok\n", EncodingChoice::kUtf8, kCli,
         kConverted, ""},
    };
    for (const Forced& c : cases) {
        ConversionOptions options;
        options.encoding = c.encoding;
        // useWords switches the account to the case's front-end wording before converting.
        account.useWords(test::wordsOf(c.frontEnd));
        const std::string before = c.result == kConverted ? "" : account.text;
        ASSERT_EQ(convert(c.input, options), c.result) << c.what << "\n" << account.text;
        const std::string warnings = warningLines(account.text);
        // Only the beginning of the warning lines is compared, so other warnings may follow the
        // first.
        EXPECT_EQ(warnings.substr(0, c.warning.size()), c.warning) << c.what;
        if (c.warning.empty()) {
            // With nothing expected, no warning about a reading "as asked" may appear anywhere.
            EXPECT_EQ(warnings.find("as asked"), std::string::npos) << c.what << "\n" << warnings;
        }
        if (c.result == kConverted) {
            // Among the other warnings, before the totals; the bytes are read as asked.
            EXPECT_NE(account.text.find(warnings + test::kAccountRule + "Got of "),
                      std::string::npos)
                << c.what;
        } else {
            // A refused case must not contain the lowercase "windows-1252" of the command-line
            // advice, must still hold its warning, and must write nothing.
            EXPECT_EQ(account.text.find("windows-1252"), std::string::npos) << c.what;
            EXPECT_NE(account.text.find(c.warning), std::string::npos) << c.what;
            EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.what;
        }
    }
    // Read as asked: the UTF-8 file's bytes reach the calculator as they are.
    ASSERT_EQ(convert("notes\\de\n=\nwir m\xC3\xB6gen\n", {Model::kVoyage200, k1252}), kConverted);
    // The two UTF-8 bytes of ö reach the text unchanged, as two calculator bytes.
    EXPECT_TRUE(SameBytes(expectedFile("**TI92P*", "de", 1, "wir m\xC3\xB6gen\r"), readBytes(ofn)));
}

// A refusal that the forced encoding may explain carries the warning after its own lines,
// before the head listing.
TEST_F(Utf8ConversionTest, RefusalCarriesTheForcedEncodingsWarning) {
    // Read as Windows-1252, the mark's three bytes become three characters in front of "physics":
    // a folder name of ten characters, over the eight the message allows, so the result is
    // kNameTooLong.
    EXPECT_EQ(
        convert("\xEF\xBB\xBFphysics\\x\n=\n", {Model::kVoyage200, EncodingChoice::kWindows1252}),
        kNameTooLong);
    // The whole account, in order: the refusal line, the warning, then the head listing, where the
    // mark shows as its three Windows-1252 characters spelled in UTF-8.
    EXPECT_EQ(account.text,
              "Foldername and filename must both be <= 8 letters.\r\n"
              "Warning: Line 1, column 1: the file starts with the UTF-8 byte-order mark, but it "
              "is read as Windows-1252, as asked: the mark becomes \"\xC3\xAF\xC2\xBB\xC2\xBF\" "
              "at the start of the first line; " +
                  kAutoReadsUtf8 +
                  "First 10 lines of file:\r\n::::::::::::::::::::::::::::::::::::::::\r\n"
                  "\xC3\xAF\xC2\xBB\xC2\xBFphysics\\x\r\n=\r\n"
                  "::::::::::::::::::::::::::::::::::::::::\r\n");
}

}  // namespace
}  // namespace pelmox
