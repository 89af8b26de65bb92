#include "engine/notefolio_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

using test::SameBytes;
using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";

NoteFolioFile file(const std::string& cardText, int count, const std::string& folder = "main",
                   const std::string& name = "lists") {
    NoteFolioFile f;
    f.signature = "**TI92P*";
    f.folder = folder;
    f.name = name;
    f.cardCount = static_cast<std::uint8_t>(count);
    f.cardText.assign(cardText.begin(), cardText.end());
    return f;
}

struct Layout {
    const char* what;
    NoteFolioFile file;
    std::string text;  // after the byte-order mark, with LF line ends
    std::vector<std::string> losses;
};

const std::string kHead = "main\\lists\nRead back by Pelmox from in.v2y\n";

const Layout kLayouts[] = {
    {"the shopping list", file("Milk\rEggs\r\0Call\r"s, 2), kHead + "=\nMilk\nEggs\n=\nCall\n", {}},
    {"no cards: the name line alone", file("", 0), "main\\lists\n", {}},
    {"one empty card", file("", 1), kHead + "=\n", {}},
    {"empty cards around one", file("\0x\r\0"s, 3), kHead + "=\n=\nx\n=\n", {}},
    {"an empty line", file("a\r\rb\r", 1), kHead + "=\na\n\nb\n", {}},
    {"the last card's last line without a line end", file("a\rb", 1), kHead + "=\na\nb", {}},
    {"the calculator's own characters",
     file("\x16\x80\x8C\x9A\x9C\xA8\xB2\xBD\x95\x0B\x7F\x01\x09"s, 1),
     kHead + "=\n\u2192\u03B1\u03C0\uE09A\u2264\u221A\u00B2\u222B\U0001D456\u2934\u25C6\x01\t",
     {}},
    {"Latin letters and Windows-1252's range",
     file("caf\xE9 \x80\x9F\r", 1),
     kHead + "=\ncaf\u00E9 \u03B1\u2220\n",
     {}},
    {"a card without a line end before the next",
     file("ab\0cd\r"s, 2),
     kHead + "=\nab\n=\ncd\n",
     {"Card 1, line 1 (line 4 of the text): the card ends without a line end; the text gives "
      "this line one, which comes back as a carriage return"}},
    {"a line that starts with =",
     file("x\r=y\r", 1),
     kHead + "=\nx\n =y\n",
     {"Card 1, line 2 (line 5 of the text): it starts with \"=\", which would start a new card; "
      "it is written with a space before it"}},
    {"a line feed inside a line",
     file("a\nb\rc\r", 1),
     kHead + "=\na\nb\nc\n",
     {"Card 1, line 1 (line 4 of the text): it holds a line feed byte, which the text can only "
      "write as a line end, and which comes back as a carriage return"}},
    {"a line feed after a carriage return",
     file("a\r\n=b\r", 1),
     kHead + "=\na\n\n =b\n",
     {"Card 1, line 2 (line 5 of the text): it holds a line feed byte, which the text can only "
      "write as a line end, and which comes back as a carriage return"}},
    {"the calculator's \u00BB and \u00AE",
     file("x\ry\xBB\xAE\r", 1),
     kHead + "=\nx\ny\u00BB\u00AE\n",
     {"Card 1, line 2 (line 5 of the text): it holds the calculator's \u00BB (0xBB), which comes "
      "back as the store arrow \u2192 (0x16)",
      "Card 1, line 2 (line 5 of the text): it holds the calculator's \u00AE (0xAE), which comes "
      "back as \u00B2 (0xB2)"}},
    {"a card count byte that disagrees",
     file("a\r\0b\r"s, 5),
     kHead + "=\na\n=\nb\n",
     {"the card count byte says 5, but the file holds 2 cards; converting again stores 2"}},
    {"256 cards",
     file(std::string(255, '\0'), 0),
     [] {
         std::string t = kHead;
         for (int i = 0; i < 256; ++i) {
             t += "=\n";
         }
         return t;
     }(),
     {}},
    {"names the name line cannot hold",
     file("a\r", 1, "a\\b", "c\xBB "),
     "a\\b\\c\u00BB \nRead back by Pelmox from in.v2y\n=\na\n",
     {"Name line: the folder holds a backslash, which the name line reads as the end of the "
      "folder",
      "Name line: the variable name ends in a space, which the name line loses",
      "Name line: a name holds the calculator's \u00BB or \u00AE, which come back as \u2192 and "
      "\u00B2"}},
    {"empty names", file("a\r", 1, "", ""), "\\\nRead back by Pelmox from in.v2y\n=\na\n", {}},
    {"a folder that ends in a space and no name",
     file("a\r", 1, "ab ", ""),
     "ab \\\nRead back by Pelmox from in.v2y\n=\na\n",
     {}},
};

TEST(NoteFolioTextTest, WritesEachCardAndNamesEveryLoss) {
    for (const Layout& layout : kLayouts) {
        const NoteFolioText text = noteFolioText(layout.file, "in.v2y", "\n");
        EXPECT_TRUE(SameBytes(kBom + layout.text, text.text)) << layout.what;
        EXPECT_EQ(text.losses, layout.losses) << layout.what;
    }
}

TEST(NoteFolioTextTest, EndsLinesAsAsked) {
    const NoteFolioText text = noteFolioText(file("Milk\rEggs\r\0Call"s, 2), "in.v2y", "\r\n");
    EXPECT_TRUE(SameBytes(kBom + "main\\lists\r\nRead back by Pelmox from in.v2y\r\n=\r\nMilk\r\n"
                                 "Eggs\r\n=\r\nCall",
                          text.text));
    EXPECT_EQ(text.cards, 2);
    EXPECT_EQ(text.lines, 7);
    EXPECT_EQ(text.titles, (std::vector<std::string>{"Milk", "Call"}));
    // A title ends where its text line does.
    EXPECT_EQ(noteFolioText(file("a\nb\rc"s, 1), "in.v2y", "\n").titles,
              std::vector<std::string>{"a"});
}

// The file name in the comment line stays one line of valid UTF-8 whatever it holds.
TEST(NoteFolioTextTest, KeepsTheCommentOneLine) {
    const NoteFolioText text = noteFolioText(file("", 1), "a\n=b\xFF.v2y", "\n");
    EXPECT_TRUE(SameBytes(kBom + "main\\lists\nRead back by Pelmox from a\uFFFD=b\uFFFD.v2y\n=\n",
                          text.text));
}

// A line whose UTF-8 is longer than one read of the converter is read in pieces; where a piece
// would start with "=", or part a CR from its LF, the loss is named.
TEST(NoteFolioTextTest, NamesWhereTheReadsCutALongLine) {
    // 21,844 ellipses take 65,532 bytes of UTF-8; the converter's first read of a line takes
    // 65,534.
    const std::string ellipses(21844, '\xA0');
    const NoteFolioText separator = noteFolioText(file(ellipses + "ab=x\r", 1), "in.v2y", "\n");
    EXPECT_EQ(separator.losses,
              (std::vector<std::string>{
                  "Card 1, line 1 (line 4 of the text): it is too long to be read in one piece, "
                  "and a piece would start with \"=\" and start a new card"}));
    const NoteFolioText fine = noteFolioText(file(ellipses + "a=x\r", 1), "in.v2y", "\n");
    EXPECT_TRUE(fine.losses.empty());
    const NoteFolioText lineEnd = noteFolioText(file(ellipses + "a\r", 1), "in.v2y", "\r\n");
    EXPECT_EQ(lineEnd.losses,
              (std::vector<std::string>{
                  "Card 1, line 1 (line 4 of the text): it is too long to be read in one piece, "
                  "and the pieces would part its CR and LF, which comes back as two carriage "
                  "returns"}));
    EXPECT_TRUE(noteFolioText(file(ellipses + "a\r", 1), "in.v2y", "\n").losses.empty());
}

}  // namespace
}  // namespace pelmox
