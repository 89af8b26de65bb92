// Notes as a Text Editor document: the conversion's whole file against bytes spelled out by
// hand, its account, and the way back: the document read into the card layout, and that text
// converted again into the same document.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/read_back.h"
#include "engine/text_editor_data.h"
#include "engine/variable_file.h"
#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::readBytes;
using test::SameBytes;
using test::writeBytes;

using test::kShoppingText;

ConversionOptions asText(Model model = Model::kVoyage200, bool keepFolder = false) {
    ConversionOptions options;
    options.kind = VariableKind::kText;
    options.model = model;
    options.keepFolder = keepFolder;
    return options;
}

class TextEditorConversionTest : public ::testing::Test {
protected:
    int convert(const fs::path& input, const ConversionOptions& options) {
        account.text.clear();
        std::string names;
        return doConv(input, account, ofn, test::fixedTime, names, options);
    }

    test::ScratchDir dir;
    test::StringSink account;
    fs::path ofn;
};

TEST_F(TextEditorConversionTest, WritesTheNotesAsATextEditorDocument) {
    const fs::path input = dir / "shopping.txt";
    fs::copy_file(fs::path(PELMOX_TEST_DATA) / "shopping.txt", input);
    ASSERT_EQ(convert(input, asText()), kConverted) << account.text;
    EXPECT_EQ(ofn, dir / "notes.lists.v2t");
    EXPECT_TRUE(SameBytes(kShoppingText, readBytes(ofn)));
    EXPECT_NE(
        account.text.find(test::kAccountRule + "Got of 16 bytes of text data in 2 cards.\r\n"
                                               "Text Editor document of 17 bytes in 2 pages.\r\n"
                                               "File checksum: 0x5eb (1515)\r\n"),
        std::string::npos)
        << account.text;

    // The same notes again: the name is taken, and the document goes under the next one.
    ASSERT_EQ(convert(input, asText()), kConverted) << account.text;
    EXPECT_EQ(ofn.filename(), "notes.lists.20261213140509.v2t");
    EXPECT_TRUE(SameBytes(kShoppingText, readBytes(ofn)));
}

TEST_F(TextEditorConversionTest, EachModelHasItsExtensionAndSignature) {
    const struct {
        Model model;
        const char* file;
        const char* signature;
    } kModels[] = {{Model::kVoyage200, "notes.lists.v2t", "**TI92P*"},
                   {Model::kTi92Plus, "notes.lists.9xt", "**TI92P*"},
                   {Model::kTi89, "notes.lists.89t", "**TI89**"}};
    const fs::path input = dir / "shopping.txt";
    fs::copy_file(fs::path(PELMOX_TEST_DATA) / "shopping.txt", input);
    for (const auto& m : kModels) {
        ASSERT_EQ(convert(input, asText(m.model)), kConverted) << account.text;
        EXPECT_EQ(ofn, dir / m.file);
        std::string expected = kShoppingText;
        expected.replace(0, 8, m.signature);
        EXPECT_TRUE(SameBytes(expected, readBytes(ofn))) << m.file;
    }
}

// Read back, the document gives the card layout, each page a card; that text converted again
// gives the same document, byte for byte (the same fixed time gives the same label).
TEST_F(TextEditorConversionTest, ReadsTheDocumentBackAndConvertsItAgainTheSame) {
    const struct {
        const char* what;
        std::string text;
        std::string readBack;  // with LF line ends
    } kTexts[] = {
        {"one card", "main\\one\n=\nOnly\n", "main\\one\nRead back by Pelmox from %s\n=\nOnly\n"},
        {"many cards, an empty one and blank lines", "notes\\many\n=\nA\n\nB\n=\n=\nC\n=\n\nD\n",
         "notes\\many\nRead back by Pelmox from %s\n=\nA\n\nB\n=\n\n=\nC\n=\n\nD\n"},
    };
    for (const auto& t : kTexts) {
        for (const Model model : {Model::kVoyage200, Model::kTi92Plus, Model::kTi89}) {
            test::ScratchDir here;
            writeBytes(here / "in.txt", t.text);
            ASSERT_EQ(convert(here / "in.txt", asText(model, true)), kConverted) << account.text;
            const fs::path document = ofn;
            const std::string written = readBytes(document);

            account.text.clear();
            fs::path text;
            ASSERT_EQ(readBack(document, account, text, test::fixedTime), kConverted)
                << account.text;
            EXPECT_EQ(text, fs::path(document).replace_extension(".txt"));
            const std::string name = document.filename().u8string();
            std::string expected = t.readBack;
            expected.replace(expected.find("%s"), 2, name);
            EXPECT_TRUE(SameBytes("\xEF\xBB\xBF" + test::hostLines(expected), readBytes(text)))
                << t.what;
            EXPECT_NE(account.text.find("pages.\r\n"), std::string::npos) << account.text;
            EXPECT_EQ(account.text.find("would not give the same file"), std::string::npos)
                << account.text;

            test::ScratchDir again;
            writeBytes(again / "in.txt", readBytes(text));
            ASSERT_EQ(convert(again / "in.txt", asText(model, true)), kConverted) << account.text;
            EXPECT_EQ(ofn.filename(), document.filename());
            EXPECT_TRUE(SameBytes(written, readBytes(ofn))) << t.what;
        }
    }
}

// A Text Editor document of the calculator's own, with what the layout cannot give back: a
// command line and a cursor in the middle.
TEST_F(TextEditorConversionTest, SaysWhatTheTextCannotGiveBack) {
    const std::string lines =
        " Sums\rC1+2\r\x0C"
        "Next"s;
    std::string file =
        kShoppingText.substr(0, 0x54) + "\x00\x00"s + static_cast<char>((lines.size() + 4) >> 8) +
        static_cast<char>((lines.size() + 4) & 0xFF) + "\x00\x05"s + lines + "\x00\xE0"s;
    file[0x4C] = static_cast<char>(file.size() + 2);
    unsigned sum = 0;
    for (std::size_t i = 0x54; i < file.size(); ++i) {
        sum += static_cast<unsigned char>(file[i]);
    }
    file += static_cast<char>(sum & 0xFF);
    file += static_cast<char>((sum >> 8) & 0xFF);
    writeBytes(dir / "calc.v2t", file);
    fs::path text;
    ASSERT_EQ(readBack(dir / "calc.v2t", account, text, test::fixedTime), kConverted)
        << account.text;
    EXPECT_NE(account.text.find("Converting this text again would not give the same file:\r\n"
                                "    Page 1, line 2: its command byte is 0x43, not a space or a "
                                "page break; it comes back as a line of text.\r\n"
                                "    The cursor stood at character 5; converting again puts it "
                                "at the start.\r\n"),
              std::string::npos)
        << account.text;
}

TEST_F(TextEditorConversionTest, RefusesADamagedDocumentAndWritesNothing) {
    const struct {
        const char* what;
        std::size_t offset;
        std::string bytes;
        std::string account;
    } kDamages[] = {
        {"a checksum that does not add up", 0x6D, "\xEC"s,
         "Cannot read back this Text Editor document: the stored checksum of its entry 1 (lists) "
         "is 0x5ec (1516), but its bytes add up to 0x5eb (1515).\r\n"},
        {"a file length that disagrees", 0x4C, "\x70"s,
         "Cannot read back this Text Editor document: its table says the file has 112 bytes, "
         "but it has 111.\r\n"},
        {"another tag, the checksum made to agree", 0x6C, "\xE1\xEC"s,
         "Cannot read back this Text Editor document: its text does not end in a zero byte and "
         "the TEXT tag 0xE0 after its last line.\r\n"},
    };
    for (const auto& d : kDamages) {
        std::string file = kShoppingText;
        file.replace(d.offset, d.bytes.size(), d.bytes);
        test::expectRefusedWhole(file, "lists.v2t", kDamagedNoteFolio, d.account, d.what);
    }
}

// The document's size counts a command byte for each line: twelve lines of 5,459 bytes are
// 65,520 bytes of card text and exactly the 65,531 bytes of lines it can hold; a byte more is
// refused (code 7), and nothing is written.
TEST_F(TextEditorConversionTest, TheLongestDocumentAndOneByteMore) {
    for (const std::size_t extra : {0u, 1u}) {
        test::ScratchDir here;
        std::string text = "main\\long\n=\n";
        for (int line = 0; line < 12; ++line) {
            text += std::string(line == 0 ? 5459 + extra : 5459, 'x') + "\n";
        }
        writeBytes(here / "long.txt", text);
        const int result = convert(here / "long.txt", asText());
        if (extra == 0) {
            ASSERT_EQ(result, kConverted) << account.text;
            const std::string written = readBytes(ofn);
            EXPECT_EQ(written.size(), 65531u + 94u);
            EXPECT_TRUE(SameBytes("\x00\x00\xFF\xFF"s, written.substr(0x54, 4)));
        } else {
            EXPECT_EQ(result, kTextTooLong);
            EXPECT_NE(account.text.find("The Text Editor document would hold 65532 bytes of lines, "
                                        "more than its 65531; split the cards over more than one "
                                        "file.\r\n"),
                      std::string::npos)
                << account.text.substr(account.text.size() - 300);
            EXPECT_EQ(here.names(), std::vector<std::string>{"long.txt"});
        }
    }
}

// A Text Editor document counts pages, not cards: 300 cards make one document of 300 pages,
// without the card-count warning; with --split, notes past its size become several documents.
TEST_F(TextEditorConversionTest, CardsBeyondTheCountAndTheSplit) {
    std::string many = "main\\many\n";
    for (int card = 0; card < 300; ++card) {
        many += "=\ncard\n";
    }
    writeBytes(dir / "many.txt", many);
    ASSERT_EQ(convert(dir / "many.txt", asText()), kConverted) << account.text;
    EXPECT_EQ(account.text.find("Warning: "), std::string::npos) << account.text;
    EXPECT_NE(account.text.find("Text Editor document of 1799 bytes in 300 pages.\r\n"),
              std::string::npos)
        << account.text;
    ConversionOptions split = asText();
    split.split = true;
    ASSERT_EQ(convert(dir / "many.txt", split), kConverted) << account.text;
    EXPECT_EQ(ofn.filename(), "main.many.20261213140509.v2t");  // one document, as without

    // 70,000 bytes of card text in 7 cards: two documents, each of whole pages.
    std::string big = "main\\big\n";
    for (int card = 0; card < 7; ++card) {
        big += "=\n" + std::string(9999, 'a' + card) + "\n";
    }
    writeBytes(dir / "big.txt", big);
    ASSERT_EQ(convert(dir / "big.txt", split), kConverted) << account.text;
    EXPECT_EQ(ofn.filename(), "main.big1.v2t");
    int pages = 0;
    for (const char* part : {"main.big1.v2t", "main.big2.v2t"}) {
        const std::string file = readBytes(dir / part);
        const VariableFileReading reading = readVariableFile({file.begin(), file.end()});
        ASSERT_FALSE(reading.check) << part << reading.check.reason;
        ASSERT_EQ(reading.variables.size(), 1u);
        EXPECT_EQ(reading.variables[0].type, kTextType) << part;
        const TextDataReading text = parseTextData(reading.variables[0].contents);
        ASSERT_EQ(text.fault, TextDataFault::kNone) << part << text.reason;
        pages += cardsOfTextLines(text.lines, text.cursor).pages;
    }
    EXPECT_EQ(pages, 7);
}

// The pages of each part a Text Editor split wrote, read with Pelmox's own reader.
std::vector<int> pagesOfParts(const fs::path& dir, const std::vector<std::string>& parts) {
    std::vector<int> pages;
    for (const std::string& part : parts) {
        const std::string file = readBytes(dir / part);
        const VariableFileReading reading = readVariableFile({file.begin(), file.end()});
        EXPECT_FALSE(reading.check) << part << reading.check.reason;
        if (reading.variables.size() != 1) {
            return {};
        }
        const TextDataReading text = parseTextData(reading.variables[0].contents);
        EXPECT_EQ(text.fault, TextDataFault::kNone) << part << text.reason;
        pages.push_back(cardsOfTextLines(text.lines, text.cursor).pages);
    }
    return pages;
}

// The split measures a Text Editor document in its own units: 30,000 lines of one digit are
// 60,000 bytes of card text, within one NoteFolio document, but 89,999 bytes of lines. The
// first document holds 21,844 lines (3 bytes each, less the last CR: exactly 65,531 bytes),
// the card is cut there with the warning, and the rest make the second document.
TEST_F(TextEditorConversionTest, SplitsInTheDocumentsOwnSize) {
    std::string text = "main\\many\n=\n";
    for (int line = 1; line <= 30000; ++line) {
        text += std::to_string(line % 10) + "\n";
    }
    writeBytes(dir / "many.txt", text);
    ConversionOptions split = asText();
    split.split = true;
    ASSERT_EQ(convert(dir / "many.txt", split), kConverted) << account.text;
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"main.many1.v2t", "main.many2.v2t", "many.txt"}));
    EXPECT_NE(account.text.find("\nWarning: Line 21847, column 1: a card is longer than one "
                                "document holds (65531 bytes), so it is cut there and goes on in "
                                "the next document.\r\n"),
              std::string::npos)
        << account.text.substr(account.text.size() - 600);
    EXPECT_NE(account.text.find("Got of 60000 bytes of text data in 1 cards.\r\n"
                                "Split into 2 documents (at most 65523 bytes of card text and 255 "
                                "cards each):\r\n"
                                "Part 1: many1, 1 card, 43688 bytes, \"1\" to \"1\"\r\n"
                                "Part 2: many2, 1 card, 16312 bytes, \"5\" to \"5\"\r\n"),
              std::string::npos)
        << account.text.substr(account.text.size() - 600);
    EXPECT_EQ(readBytes(dir / "main.many1.v2t").size(), 65531u + 94u);
    EXPECT_EQ(pagesOfParts(dir.path(), {"main.many1.v2t", "main.many2.v2t"}),
              (std::vector<int>{1, 1}));
}

// A Text Editor part takes pages up to its size exactly: twelve lines of 99 bytes (1,211
// bytes of lines) and a line of 64,318 bytes (64,319), with the break between the pages, are
// 65,531 bytes of lines in 65,520 bytes of card text; a third card of one letter goes on in
// a second document, although a NoteFolio part would still hold it.
TEST_F(TextEditorConversionTest, APartIsFilledToTheDocumentsSizeExactly) {
    std::string text = "main\\full\n=\n";
    for (int line = 0; line < 12; ++line) {
        text += std::string(99, 'x') + "\n";
    }
    text += "=\n" + std::string(64318, 'y') + "\n=\nc\n";
    writeBytes(dir / "full.txt", text);
    ConversionOptions split = asText();
    split.split = true;
    ASSERT_EQ(convert(dir / "full.txt", split), kConverted) << account.text;
    EXPECT_EQ(account.text.find("Warning: "), std::string::npos) << account.text;
    EXPECT_EQ(pagesOfParts(dir.path(), {"main.full1.v2t", "main.full2.v2t"}),
              (std::vector<int>{2, 1}));
    EXPECT_EQ(readBytes(dir / "main.full1.v2t").size(), 65531u + 94u);
}

// Notes that split into Text Editor documents before their own size was measured split the
// same way: a part holds no more pages than a NoteFolio part holds cards, so 300 cards of 250
// bytes (75,299 bytes of lines) make documents of 255 and 45 pages.
TEST_F(TextEditorConversionTest, ASplitDocumentHoldsNoMoreThanANoteFolioPart) {
    std::string text = "main\\cards\n";
    for (int card = 0; card < 300; ++card) {
        text += "=\n" + std::string(249, 'a' + card % 26) + "\n";
    }
    writeBytes(dir / "cards.txt", text);
    ConversionOptions split = asText();
    split.split = true;
    ASSERT_EQ(convert(dir / "cards.txt", split), kConverted) << account.text;
    EXPECT_EQ(account.text.find("Warning: "), std::string::npos) << account.text;
    EXPECT_EQ(pagesOfParts(dir.path(), {"main.cards1.v2t", "main.cards2.v2t"}),
              (std::vector<int>{255, 45}));
}

}  // namespace
}  // namespace pelmox
