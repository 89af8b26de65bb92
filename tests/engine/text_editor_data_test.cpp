// The Text Editor's document: its lines made of cards, the whole file against bytes spelled
// out by hand, the data's checks, and the pages read back as cards.
#include "engine/text_editor_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using namespace std::string_literals;
using test::SameBytes;

// Copies a string's bytes into a byte vector. Cases can then spell card text with the s suffix,
// which keeps the zero bytes between cards, and still pass bytes to the engine.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Runs textLinesOfCards over the raw bytes and hands back its result as a string, so cases compare
// text with text. The length passed is the string's size, so zero bytes inside it are counted as
// card separators and do not end the text.
std::string linesOf(const std::string& cardText) {
    return test::bytesOf(
        textLinesOfCards(reinterpret_cast<const std::uint8_t*>(cardText.data()), cardText.size()));
}

struct LinesCase {
    const char* what;
    std::string cards;  // card text: lines ended by CR, a zero between cards
    std::string lines;  // the Text Editor's lines
};

// The cases show the mapping. Each line gains a leading space, and each card after the first puts
// 0x0C in that place instead. Lines are joined by CR, and the last line keeps no CR. So
// "Milk\rEggs\r" gives " Milk\r Eggs". An empty card is a page holding one empty line, and no card
// text at all still gives the single line " ".
const LinesCase kLinesCases[] = {
    {"one card, one line", "Milk\r"s, " Milk"s},
    {"one card, two lines", "Milk\rEggs\r"s, " Milk\r Eggs"s},
    {"each later card starts a page", "Milk\rEggs\r\0Call\r\0Pay\rTax\r"s,
     " Milk\r Eggs\r\x0C"
     "Call\r\x0CPay\r Tax"s},
    {"an empty card is a page of one empty line", "A\r\0\0B\r"s,
     " A\r\x0C\r\x0C"
     "B"s},
    {"an empty first card", "\0B\r"s,
     " \r\x0C"
     "B"s},
    {"blank lines inside and at the end of a card", "A\r\rB\r\r"s, " A\r \r B\r "s},
    {"a card without its last CR", "A\r\0B"s,
     " A\r\x0C"
     "B"s},
    {"no card text at all", ""s, " "s},
};

TEST(TextEditorDataTest, CardsBecomePagesOfLines) {
    for (const LinesCase& c : kLinesCases) {
        // The case's label goes into the failure message, so a mismatch names the mapping that
        // broke.
        EXPECT_TRUE(SameBytes(c.lines, linesOf(c.cards))) << c.what;
    }
}

using test::kShoppingText;

TEST(TextEditorDataTest, WritesTheWholeFileByteForByte) {
    const std::string cards = "Milk\rEggs\r\0Call\r"s;
    const auto lines = bytes(linesOf(cards));
    // The lines from the first two cards go into one text variable; its contents are built by
    // textEditorContents, and the file must match the kShoppingText fixture exactly.
    Variable lists{"main", "lists", kTextType, 0, textEditorContents(lines)};
    EXPECT_TRUE(SameBytes(kShoppingText, test::bytesOf(writeVariableFile(
                                             fileHead(Model::kVoyage200, test::kFixedLabel),
                                             {lists}))));

    // The TI-89's signature and a folder of the notes' own; nothing else moves.
    lists.folder = "notes";
    // The TI-89 file is expected to differ from the Voyage 200 one only in the 8-byte signature at
    // offset 0 and the 8-byte folder at 0x0A, "notes" padded with zero bytes; every other byte of
    // kShoppingText is kept as it is.
    std::string expected = kShoppingText;
    expected.replace(0, 8, "**TI89**");
    expected.replace(0x0A, 8, "notes\0\0\0"s);
    // The checksum starts at the size: signature and folder are not in it.
    EXPECT_TRUE(SameBytes(expected, test::bytesOf(writeVariableFile(
                                        fileHead(Model::kTi89, test::kFixedLabel), {lists}))));
}

TEST(TextEditorDataTest, TheLongestTextFillsTheSizeField) {
    // A text of kMaxTextLines bytes, the longest the text may be.
    const std::vector<std::uint8_t> lines(kMaxTextLines, 'x');
    const auto file =
        writeVariableFile(fileHead(Model::kVoyage200),
                          {Variable{"main", "big", kTextType, 0, textEditorContents(lines)}});
    // The file adds 94 bytes around the lines of its one text variable.
    ASSERT_EQ(file.size(), kMaxTextLines + 94);
    // The two bytes at 0x56 are the data size, high byte first, the place ChecksTheData writes its
    // cases' sizes to. The 65531 line bytes, 2 cursor bytes, the zero byte and the tag make 65535,
    // 0xFFFF, which fills the field. The two bytes before it stay zero.
    EXPECT_EQ(file[0x54], 0x00);
    EXPECT_EQ(file[0x55], 0x00);
    EXPECT_EQ(file[0x56], 0xFF);
    EXPECT_EQ(file[0x57], 0xFF);
    // 0x4C: the file length, least significant byte first: 65531 + 94 = 0x10059.
    EXPECT_TRUE(SameBytes("\x59\x00\x01\x00"s, test::bytesOf(file).substr(0x4C, 4)));
}

struct DataCase {
    const char* what;
    std::string data;  // from the size through the tag
    // What parseTextData reports for the contents. It is only reached when the file reader accepts
    // the file.
    TextDataFault fault;
    std::string reason;
    FileFault fileFault = FileFault::kNone;  // where the file around the data sees the fault
};

// In the good text the size 0x000B = 11 counts the cursor 0x0001, the seven bytes " Hi\r Yo", a
// zero byte and the tag 0xE0, but not the two size bytes themselves.
const DataCase kDataCases[] = {
    {"a good text", "\x00\x0B\x00\x01 Hi\r Yo\x00\xE0"s, TextDataFault::kNone, ""},
    {"too short", "\x00\x02\x00\xE0"s, TextDataFault::kTruncated,
     "its text ends after 4 bytes, before its cursor and its end"},
    {"a size that counts one byte more", "\x00\x0C\x00\x01 Hi\r Yo\x00\xE0"s, TextDataFault::kNone,
     "the size field of its entry 1 (t) says 12 bytes, but its data holds 11",
     FileFault::kDataSize},
    {"no tag", "\x00\x0B\x00\x01 Hi\r Yo\x00\x2D"s, TextDataFault::kTrailer,
     "its text does not end in a zero byte and the TEXT tag 0xE0 after its last line"},
    {"a zero byte before the end", "\x00\x0B\x00\x01 Hi\0 Yo\x00\xE0"s, TextDataFault::kTrailer,
     "its text does not end in a zero byte and the TEXT tag 0xE0 after its last line"},
};

TEST(TextEditorDataTest, ChecksTheData) {
    for (const DataCase& c : kDataCases) {
        // The data in a single file of its own, its size field as the case spells it.
        const std::vector<std::uint8_t> contents = bytes(c.data.substr(2));
        // The contents leave out the case's two size bytes, so the writer first puts its own size
        // into the file.
        std::vector<std::uint8_t> file = writeVariableFile(
            fileHead(Model::kVoyage200), {Variable{"main", "t", kTextType, 0, contents}});
        // The case's own size bytes then overwrite the writer's at 0x56. A size that disagrees
        // with the data reaches the reader just as the case spells it.
        std::copy(c.data.begin(), c.data.begin() + 2, file.begin() + 0x56);
        const VariableFileReading read = readVariableFile(file);
        EXPECT_EQ(read.check.fault, c.fileFault) << c.what;
        // A check that converts to true carries a file-level fault. Only its reason is compared,
        // and parseTextData is not reached, as in the case whose size counts one byte more.
        if (read.check) {
            EXPECT_EQ(read.check.reason, c.reason) << c.what;
            continue;
        }
        ASSERT_EQ(read.variables.size(), 1u) << c.what;
        // Here the file reader accepted the file, so parseTextData judges the contents alone, from
        // the cursor to the tag.
        const TextDataReading reading = parseTextData(read.variables[0].contents);
        EXPECT_EQ(reading.fault, c.fault) << c.what;
        EXPECT_EQ(reading.reason, c.reason) << c.what;
        if (c.fault == TextDataFault::kNone) {
            // Cursor 1 is the big-endian 0x00 0x01 that follows the size in the good text.
            EXPECT_EQ(reading.cursor, 1) << c.what;
            EXPECT_EQ(test::bytesOf(reading.lines), " Hi\r Yo") << c.what;
        }
    }
}

struct PagesCase {
    const char* what;
    std::string lines;
    std::uint16_t cursor;
    std::string cards;
    int pages;
    // Messages for what cannot survive the way back to cards, in the order expected.
    std::vector<std::string> losses;
};

// Going back, a leading space is dropped, a 0x0C becomes a zero byte between cards, and every card
// line gets a CR. A line with another first byte, or a page break at the very start, comes back as
// text and is reported in losses.
const PagesCase kPagesCases[] = {
    {"pages become cards",
     " Milk\r Eggs\r\x0C"
     "Call"s,
     1,
     "Milk\rEggs\r\0Call\r"s,
     2,
     {}},
    {"an empty page",
     " A\r\x0C\r\x0C"
     "B"s,
     1,
     "A\r\0\r\0B\r"s,
     3,
     {}},
    {"a command line, a print line and a line without command byte",
     " A\rCcmd\rPobj\r\r B"s,
     1,
     "A\rcmd\robj\r\rB\r"s,
     1,
     {"Page 1, line 2: its command byte is 0x43, not a space or a page break; it comes back as "
      "a line of text",
      "Page 1, line 3: its command byte is 0x50, not a space or a page break; it comes back as "
      "a line of text",
      "Page 1, line 4: it has no command byte; it comes back with a space as one"}},
    {"a page break first, the cursor elsewhere",
     "\x0C"
     "A\r B"s,
     7,
     "A\rB\r"s,
     1,
     {"Page 1, line 1: the text starts with a page break, which comes back as the start of the "
      "first page",
      "The cursor stood at character 7; converting again puts it at the start"}},
};

TEST(TextEditorDataTest, PagesComeBackAsCards) {
    for (const PagesCase& c : kPagesCases) {
        const TextCards cards = cardsOfTextLines(bytes(c.lines), c.cursor);
        EXPECT_TRUE(SameBytes(c.cards, test::bytesOf(cards.cardText))) << c.what;
        // Pages counts the pages: two for one page break, three when an empty page stands between
        // two others.
        EXPECT_EQ(cards.pages, c.pages) << c.what;
        EXPECT_EQ(cards.losses, c.losses) << c.what;
        // The round trip is checked only for cases without losses, because a reported loss means
        // the same lines cannot come back.
        if (c.losses.empty()) {  // and back again, the same lines
            EXPECT_TRUE(SameBytes(c.lines, linesOf(test::bytesOf(cards.cardText)))) << c.what;
        }
    }
}

}  // namespace
}  // namespace pelmox
