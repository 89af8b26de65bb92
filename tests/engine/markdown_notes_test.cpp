#include "engine/markdown_notes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/conversion.h"
#include "engine/read_back.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_check.h"

namespace pelmox {
namespace {

const std::string& kRule = test::kAccountRule;
constexpr std::size_t kCardTextStart = 0x5C;
constexpr std::size_t kAfterCardText = 8 + 2;  // the trailer and the checksum

// The card text of a NoteFolio file: from the header's end to the trailer.
std::string cardText(const std::string& file) {
    return file.size() < kCardTextStart + kAfterCardText
               ? std::string()
               : file.substr(kCardTextStart, file.size() - kCardTextStart - kAfterCardText);
}

// The account up to its last line, the checksum, which the card text alone decides.
std::string withoutChecksum(const std::string& account) {
    const std::size_t last = account.rfind("File checksum: ");
    return last == std::string::npos ? account : account.substr(0, last);
}

class MarkdownTest : public test::ScratchFixture {
protected:
    int convert(const std::string& bytes, const std::string& fileName,
                const ConversionOptions& options = {}) {
        writeInput(bytes, fileName);
        const int result = inputKept(
            bytes, doConv(ConversionRequest(input, options, test::fixedTime), account, ofn));
        if (result == kConverted) {
            EXPECT_TRUE(test::ReadsBackWithTifiles(ofn, options.model));
        }
        return result;
    }
};

struct MarkdownCase {
    const char* label;
    const char* fileName;
    std::string markdown;
    std::string output;     // the file written
    std::string cards;      // its card text, calculator bytes
    std::string namedLine;  // the account's line that names the notes after the file, or none
    std::string listing;    // the account from the label to the totals
    friend std::ostream& operator<<(std::ostream& os, const MarkdownCase& c) {
        return os << c.label;
    }
};

class MarkdownCaseTest : public MarkdownTest, public ::testing::WithParamInterface<MarkdownCase> {};

TEST_P(MarkdownCaseTest, GivesTheCardsOfItsHeadings) {
    const MarkdownCase& c = GetParam();
    ASSERT_EQ(convert(c.markdown, c.fileName), kConverted) << account.text;
    EXPECT_EQ(ofn, dir / c.output);
    EXPECT_TRUE(SameBytes(c.cards, cardText(readBytes(ofn))));
    EXPECT_EQ(withoutChecksum(account.text), c.namedLine + converting(c.output) +
                                                 "Inserting label: pelmox:20261213140509\r\n" +
                                                 c.listing);
}

// The account's line that names the notes after their file.
std::string named(const std::string& file, const std::string& name) {
    return "The notes are named after the file " + file + ": main\\" + name +
           " (the first line is no folder\\name line).\r\n";
}

std::string titles(const std::string& lines) {
    return kRule + "Card title lines:\r\n" + lines;
}

std::string totals(int bytes, int cards) {
    return kRule + "Got of " + std::to_string(bytes) + " bytes of text data in " +
           std::to_string(cards) + " cards.\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownCaseTest,
    ::testing::Values(
        MarkdownCase{
            "HeadingsOfEachLevel", "levels.md",
            "# One\na\n## Two\n### Three\n#### Four\n##### Five\n###### Six\n"
            "####### seven marks are text\n",
            "main.levels.v2y",
            "One\ra\r\0Two\r\0Three\r\0Four\r\0Five\r\0Six\r####### seven marks are text\r"s,
            named("levels.md", "levels"),
            titles("  1: One\n  2: Two\n  3: Three\n  4: Four\n  5: Five\n  6: Six\n") +
                totals(64, 6)},
        MarkdownCase{"SetextHeadings", "setext.md",
                     "Title one\n=========\nx\n\nTitle two\n---\ny\n\n---\n", "main.setext.v2y",
                     "Title one\rx\r\0Title two\ry\r\r---\r"s, named("setext.md", "setext"),
                     titles("  1: Title one\n  2: Title two\n") + totals(30, 2)},
        MarkdownCase{"TextBeforeTheFirstHeadingIsComments", "front.md",
                     "These are *my* notes.\r\n\r\n# Card\r\ntext\r\n", "main.front.v2y",
                     "Card\rtext\r", named("front.md", "front"),
                     "File Comments:\n    These are my notes.\r\n    \r\n" +
                         titles("  1: Card\r\n") + totals(10, 1)},
        MarkdownCase{"InlineMarkupThatOnlyStyles", "markup.md",
                     "# **Bold** title\n**bold** and __strong__, *em* and _em_\n"
                     "`code` and [link](http://x.y \"t\") and ![alt text](p.png) \\*\n",
                     "main.markup.v2y",
                     "Bold title\rbold and strong, em and em\rcode and link and  *\r",
                     named("markup.md", "markup"),
                     titles("  1: Bold title\n") +
                         "Warning: Line 3, column 39: the picture or embedded file p.png is left "
                         "out: the notes take text alone.\r\n"
                         "Warning: Line 3, column 13: a link's address is left out; its text "
                         "stays.\r\n" +
                         totals(59, 1)},
        MarkdownCase{"BulletsBecomeDots", "list.md",
                     "# List\n- one\n* two\n+ three\n  - nested **b**\n1. first\n", "main.list.v2y",
                     "List\r\xB7 one\r\xB7 two\r\xB7 three\r  \xB7 nested b\r1. first\r",
                     named("list.md", "list"), titles("  1: List\n") + totals(47, 1)},
        MarkdownCase{"FencedCodeKeepsItsLines", "code.md",
                     "# Code\n```python\nx = *a* + _b_\n    `q` [l](u)\n\n```\nafter\n",
                     "main.code.v2y", "Code\rx = *a* + _b_\r    `q` [l](u)\r\rafter\r",
                     named("code.md", "code"), titles("  1: Code\n") + totals(41, 1)},
        MarkdownCase{"NoIntrawordEmphasisAndLoneStars", "physics.md",
                     "# Physics\nv_0 = x_1 + 2 * 3 * 4\nsnake_case_name\n", "main.physics.v2y",
                     "Physics\rv_0 = x_1 + 2 * 3 * 4\rsnake_case_name\r",
                     named("physics.md", "physics"), titles("  1: Physics\n") + totals(46, 1)},
        MarkdownCase{"NameFromTheFileNameAsTheCalculatorTakesIt",
                     "\xC3\x9C"
                     "bung\xE2\x82\xAC"
                     "2024.md",
                     "# T\n", "main.ubung202.v2y", "T\r",
                     named("\xC3\x9C"
                           "bung\xE2\x82\xAC"
                           "2024.md",
                           "ubung202"),
                     titles("  1: T\n") + totals(2, 1)},
        MarkdownCase{"NameLineKept", "whatever.md", "phys\\mech\nIntro\n# Card\ntext\n",
                     "phys.mech.v2y", "Card\rtext\r", "",
                     "File Comments:\n    Intro\n" + titles("  1: Card\n") + totals(10, 1)},
        // A Windows-1252 file's bytes reach the calculator as a layout file's do, with the
        // same warnings; its bullets become the dot's one byte.
        MarkdownCase{"Windows1252NotesAsALayoutFile",
                     "\xC3\x9C"
                     "bung.md",
                     "# Caf\xE9\n- 5 \x80 **x**\n", "main.ubung.v2y", "Caf\xE9\r\xB7 5 \x80 x\r",
                     named("\xC3\x9C"
                           "bung.md",
                           "ubung"),
                     titles("  1: Caf\xC3\xA9\n") +
                         "Warning: Line 2, column 5: the calculator shows Windows-1252 text "
                         "otherwise: \xE2\x82\xAC (U+20AC) as \xCE\xB1 (U+03B1); save the file "
                         "as UTF-8, or give the characters stand-ins: pelmox-cli "
                         "--replace-missing puts a stand-in in each of these places.\r\n" +
                         totals(13, 1)},
        MarkdownCase{"LineStartingWithEqualsGetsASpace", "sums.md",
                     "= front\n# Sums\nx = 3 + 4\n= 7\n", "main.sums.v2y",
                     "Sums\rx = 3 + 4\r = 7\r", named("sums.md", "sums"),
                     "File Comments:\n     = front\n" + titles("  1: Sums\n") +
                         "Warning: Line 4, column 1: a line that starts with = would start a "
                         "card, so a space goes before it.\r\n" +
                         totals(20, 1)},
        // Obsidian's properties stay comments, and the name line may follow them.
        MarkdownCase{"FrontMatterThenTheNameLine", "obsidian.md",
                     "---\ntitle: Mechanik\ntags: [physik, klasse10]\n---\nphys\\mech\n"
                     "# Dynamik\nF = m a\n",
                     "phys.mech.v2y", "Dynamik\rF = m a\r", "",
                     "File Comments:\n    ---\n    title: Mechanik\n    tags: [physik, "
                     "klasse10]\n    ---\n" +
                         titles("  1: Dynamik\n") + totals(16, 1)},
        MarkdownCase{"FrontMatterWithoutANameLine", "01-Mechanik.md",
                     "---\r\ntags: x\r\n...\r\n# A\r\nb\r\n", "main.mechanik.v2y", "A\rb\r",
                     named("01-Mechanik.md", "mechanik"),
                     "File Comments:\n    ---\r\n    tags: x\r\n    ...\r\n" +
                         titles("  1: A\r\n") + totals(4, 1)},
        // Without a closing line, --- is Markdown's: here the underline of a heading.
        MarkdownCase{"UnclosedFrontMatterIsMarkdown", "open.md", "---\n# A\nb\n", "main.open.v2y",
                     "A\rb\r", named("open.md", "open"),
                     "File Comments:\n    ---\n" + titles("  1: A\n") + totals(4, 1)},
        MarkdownCase{"WikiLinksBecomeTheirLabel", "wiki.md",
                     "# Links\nsee [[Dynamik]] and [[Kraft|die Kraft]]\n", "main.wiki.v2y",
                     "Links\rsee Dynamik and die Kraft\r", named("wiki.md", "wiki"),
                     titles("  1: Links\n") + totals(32, 1)},
        // A line that holds only pictures goes; code keeps what looks like one.
        MarkdownCase{"EmbedsAndPicturesAreLeftOutAndNamed", "bild.md",
                     "# Weg\n![[weg-zeit.png]]\nvor ![Skizze](skizze.png) nach ![[a.png|100]]\n"
                     "`![[code]]`\n",
                     "main.bild.v2y", "Weg\rvor  nach \r![[code]]\r", named("bild.md", "bild"),
                     titles("  1: Weg\n") +
                         "Warning: Line 2, column 1 (and 2 more): the pictures and embedded "
                         "files weg-zeit.png, skizze.png, a.png are left out: the notes take "
                         "text alone.\r\n" +
                         totals(25, 1)},
        MarkdownCase{"LinkAddressesAreCountedOnce", "links.md",
                     "# L\n[Pelmox](https://x.y) and [b][r]\n<http://auto.link>\n\n[r]: /c\n",
                     "main.links.v2y", "L\rPelmox and b\rhttp://auto.link\r",
                     named("links.md", "links"),
                     titles("  1: L\n") +
                         "Warning: Line 2, column 2 (and 1 more): 2 links' addresses are left "
                         "out; their text stays.\r\n" +
                         totals(32, 1)},
        MarkdownCase{"TableRowsBecomeLines", "table.md",
                     "# T\n\n| a | *b* |\n|---|:-:|\n| 1 | 2 |\n|  | x |\n| y |\n",
                     "main.table.v2y", "T\r\ra | b\r1 | 2\r | x\ry | \r",
                     named("table.md", "table"), titles("  1: T\n") + totals(25, 1)},
        MarkdownCase{"NotesWithoutAHeadingAreOneCard", "plain.md", "\nonly *text*\n- second\n",
                     "main.plain.v2y", "only text\r\xB7 second\r", named("plain.md", "plain"),
                     "File Comments:\n    \n" + titles("  1: only text\n") +
                         "Warning: Line 2, column 1: the notes hold no heading, so they are one "
                         "card titled by their first line; each heading (# Title) starts a "
                         "card.\r\n" +
                         totals(19, 1)}),
    [](const auto& info) { return std::string(info.param.label); });

// Places in the account name the Markdown file's lines, also after a kept name line, front
// text and headings (whose separator lines and underlines the layout text adds and drops):
// every character the calculator lacks, where the notes hold it.
TEST_F(MarkdownTest, PlacesNameTheMarkdownLines) {
    ASSERT_EQ(convert("phys\\mech\r\nIntro *text*\r\n\r\nTitle \xE2\x82\xAC\r\n===\r\n"
                      "# Next\r\n- a \xF0\x9F\x98\x80\r\n",
                      "places.md"),
              kNoCalculatorCharacter);
    EXPECT_NE(account.text.find("Line 4, column 7: the calculator has no character \xE2\x82\xAC "
                                "(U+20AC).\r\n"
                                "Line 7, column 5: the calculator has no character "
                                "\xF0\x9F\x98\x80 (U+1F600).\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"places.md"});
}

// Converting Markdown notes and reading the file back gives the layout text of the same cards,
// and that text converts into the same variable.
TEST_F(MarkdownTest, ReadsBackAsTheLayoutTextOfTheSameCards) {
    ASSERT_EQ(convert("Notes for *Monday*.\n\n# Motion\n- v_0 **start**\n\nSpeed\n---\n"
                      "```\nx = 1\n```\n",
                      "round.md"),
              kConverted);
    const std::string converted = readBytes(ofn);
    test::StringSink readAccount;
    fs::path text;
    ASSERT_EQ(readBack(ofn, readAccount, text, test::fixedTime), kConverted) << readAccount.text;
    EXPECT_TRUE(SameBytes("\xEF\xBB\xBF" + test::hostLines("main\\round\nRead back by Pelmox from "
                                                           "main.round.v2y\n=\nMotion\n\xC2\xB7"
                                                           " v_0 start\n=\nSpeed\nx = 1\n"),
                          readBytes(text)));
    fs::path again;
    test::StringSink againAccount;
    ASSERT_EQ(doConv(text, againAccount, again, test::fixedTime), kConverted);
    const std::string second = readBytes(again);
    constexpr std::size_t kVariableData = 0x56;
    EXPECT_TRUE(SameBytes(converted.substr(kVariableData), second.substr(kVariableData)));
}

// The extension decides unless the request says how to read the text; a .txt file stays a
// layout file.
TEST_F(MarkdownTest, InputKindDecidesOverTheExtension) {
    const std::string layout = "x\\y\n= card\nA\n";
    const std::string markdown = "x\\y\n# A\n";
    struct Case {
        std::string fileName;
        std::string bytes;
        InputKind kind;
        std::string cards;
    };
    const Case cases[] = {
        {"layout.txt", layout, InputKind::kAuto, "A\r"},
        {"markdown.MD", markdown, InputKind::kAuto, "A\r"},
        {"notes.markdown", markdown, InputKind::kAuto, "A\r"},
        {"notes.txt", markdown, InputKind::kMarkdown, "A\r"},
        {"notes.md", layout, InputKind::kLayout, "A\r"},
        {"notes.txt", "x\\y\n# A\n= B\nb\n", InputKind::kAuto, "b\r"},
    };
    for (const Case& c : cases) {
        test::ScratchDir scratch;
        const fs::path in = scratch / c.fileName;
        writeBytes(in, c.bytes);
        ConversionOptions options;
        options.inputKind = c.kind;
        test::StringSink sink;
        fs::path out;
        ASSERT_EQ(doConv(ConversionRequest(in, options, test::fixedTime), sink, out), kConverted)
            << c.fileName << "\n"
            << sink.text;
        EXPECT_TRUE(SameBytes(c.cards, cardText(readBytes(out)))) << c.fileName;
    }
}

// Notes of blank lines alone have no card: the layout's failure, and why.
TEST_F(MarkdownTest, NotesOfBlankLinesSayWhy) {
    EXPECT_EQ(convert("\n  \n", "plain.md"), kNoCards);
    EXPECT_NE(account.text.find("Reached end of file without finding any cards.\r\n"),
              std::string::npos);
    EXPECT_NE(account.text.find("Reason: the Markdown notes hold no heading, and each heading "
                                "(# Title) starts a card.\r\n"
                                "pelmox-cli --input=text reads the file as cards that start at "
                                "lines beginning with =.\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plain.md"});
}

// An empty file and one that is no text in its encoding fail as a layout file does, with the
// Markdown file's own places.
TEST_F(MarkdownTest, EmptyAndInvalidFilesFailAsALayoutFile) {
    EXPECT_EQ(convert("", "empty.md"), kEmptyFile);
    EXPECT_EQ(account.text, "File appears to be empty.\r\n");
    account.text.clear();
    EXPECT_EQ(convert("# A\n\xC3\xA9 \xE9\n", "invalid.md"), kNoCalculatorCharacter);
    EXPECT_EQ(account.text,
              "Line 2, column 3: the text is not valid UTF-8 (byte 0xE9).\r\n"
              "pelmox-cli --encoding=windows-1252 reads the file as Windows-1252.\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"empty.md", "invalid.md"}));
}

}  // namespace
}  // namespace pelmox
