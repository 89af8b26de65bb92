#include "engine/card_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

using test::SameBytes;
using test::StringSink;
using namespace std::string_literals;

// The input as a stream of bytes, read with the reader the converter uses. A small input is
// read whole by the reader's first read; `inBlocks` makes the reader read it through the
// stream instead, the way it reads an input larger than its block.
class Input {
public:
    explicit Input(const std::string& bytes, bool inBlocks = false)
        : bytes_(bytes), buffer_(bytes_), reader_(buffer_) {
        if (inBlocks) {
            reader_.startAt(0);  // before any read: the block no longer holds the start
        }
    }
    LineReader& reader() { return reader_; }

private:
    std::string bytes_;
    MemorySource buffer_;
    LineReader reader_;
};

// Counts the calls that reach the source.
class CountingBuffer : public MemorySource {
public:
    explicit CountingBuffer(const std::string& bytes) : MemorySource(bytes) {}
    int reads = 0;
    int seeks = 0;

    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        ++reads;
        return MemorySource::read(dst, n);
    }
    bool seek(std::uint64_t offset) override {
        ++seeks;
        return MemorySource::seek(offset);
    }
};

TEST(LineReaderTest, ReadsASmallInputOnceAndRewindsWithoutReading) {
    const std::string text = "notes\\x\r\n=\r\nA card\r\n";
    CountingBuffer stream(text);
    LineReader reader(stream);
    const std::uint8_t* whole = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(reader.wholeInput(whole, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole), size), text);
    EXPECT_TRUE(reader.plainText());
    std::uint8_t line[64];
    while (reader.read(line, sizeof line) != 0) {
    }
    EXPECT_TRUE(reader.eof());
    reader.rewind();
    EXPECT_EQ(reader.read(line, sizeof line), 9u);  // the first line again
    EXPECT_EQ(stream.reads, 1);  // it found the end; nothing more is asked of the stream
    EXPECT_EQ(stream.seeks, 0);
}

TEST(LineReaderTest, KnowsWhetherAWholeInputIsPlain) {
    const struct {
        std::string text;
        bool plain;
    } cases[] = {
        {"a\r\n=\n\x1A\t~\x7F"s, true},
        {"a\nb\0c"s, false},
        {"caf\xE9\n"s, false},
        {"\xBB\n\0"s, false},
    };
    for (const auto& c : cases) {
        Input input(c.text);
        const std::uint8_t* whole = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(input.reader().wholeInput(whole, size));
        EXPECT_EQ(input.reader().plainText(), c.plain) << c.text;
        EXPECT_FALSE(Input(c.text, true).reader().plainText()) << c.text;
    }
}

// The fast path of an input held whole without zero bytes reads every line as the stream's
// path does: the same counts, end of input, line numbers, stored bytes and text up to a zero,
// for every capacity and every part of a line kept.
TEST(LineReaderTest, ReadsTheSameHeldWholeAsThroughTheStream) {
    const std::string kTexts[] = {
        "ab\r\n" + std::string(300, 'x') + "\n\nlast",
        "one\rline\r\x1A\xBB\xAE\n" + std::string(70, 'y') + "\n" + std::string(62, 'z') + "\n",
        "a\0b\nzero\0\n\0"s,  // with zero bytes: both take the stream's path
        "",
        "\n\n\n",
    };
    for (const std::string& text : kTexts) {
        for (const std::size_t capacity : {2u, 3u, 5u, 63u, 64u, 65u, 100u, 1000u}) {
            for (const std::size_t keep :
                 {std::size_t{1}, std::size_t{62}, std::size_t{63}, std::size_t{200}, SIZE_MAX}) {
                const std::string trace = text.substr(0, 8) + " capacity " +
                                          std::to_string(capacity) + " keep " +
                                          std::to_string(keep);
                Input held(text);
                Input streamed(text, true);
                const std::size_t room = std::min(capacity, keep == SIZE_MAX ? capacity : keep + 1);
                for (;;) {
                    std::vector<std::uint8_t> a(room, 0xEE);
                    std::vector<std::uint8_t> b(room, 0xEE);
                    const std::size_t n = streamed.reader().read(b.data(), capacity, keep);
                    ASSERT_EQ(held.reader().read(a.data(), capacity, keep), n) << trace;
                    EXPECT_EQ(held.reader().eof(), streamed.reader().eof()) << trace;
                    EXPECT_EQ(held.reader().line(), streamed.reader().line()) << trace;
                    if (n == 0) {
                        break;
                    }
                    const std::size_t stored = std::min(n, keep);
                    ASSERT_LT(stored, room) << trace;
                    EXPECT_TRUE(SameBytes(std::string(b.begin(), b.begin() + stored + 1),
                                          std::string(a.begin(), a.begin() + stored + 1)))
                        << trace;
                    EXPECT_EQ(held.reader().text(a.data(), stored),
                              streamed.reader().text(b.data(), stored))
                        << trace;
                }
            }
        }
    }
}

TEST(LineReaderTest, ReadsLikeFgetsOnABinaryStream) {
    Input input(
        "ab\r\ncdef\rg\x1A\n"
        "xyz");
    LineReader& reader = input.reader();
    std::uint8_t buffer[8];

    ASSERT_EQ(reader.read(buffer, 8), 4u);  // keeps its LF, CR untouched
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "ab\r\n\0"s);
    ASSERT_EQ(reader.read(buffer, 4), 3u);  // cut by the capacity, no end of file
    EXPECT_FALSE(reader.eof());
    ASSERT_EQ(reader.read(buffer, 8), 5u);  // lone CR and Ctrl-Z are data
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "f\rg\x1A\n");
    EXPECT_FALSE(reader.eof());
    ASSERT_EQ(reader.read(buffer, 8), 3u);  // runs into the end of the file
    EXPECT_TRUE(reader.eof());

    buffer[0] = 'Q';
    EXPECT_EQ(reader.read(buffer, 8), 0u);  // nothing read, buffer untouched
    EXPECT_EQ(buffer[0], 'Q');

    reader.rewind();
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(reader.read(buffer, 8), 4u);

    // Keeping only part of a line still reads all of it.
    ASSERT_EQ(reader.read(buffer, 100, 2), 8u);  // stores "cd" and its zero only
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "cd\0"s);
    EXPECT_EQ(reader.read(buffer, 8), 3u);
    EXPECT_EQ(buffer[0], 'x');
}

// A character that a read's capacity cuts is held back and read at the front of the next read,
// which counts its columns on from where the line was cut. Four bytes are read at a time.
TEST(LineReaderTest, CarriesACutCharacterToTheNextRead) {
    const struct {
        std::string stored;  // what the read returns
        std::size_t column;
        int line;
    } reads[] = {
        {"a\xC3\xA9", 1, 1},         // é whole, the first byte of € held back
        {"\xE2\x82\xAC", 3, 1},      // € from the held byte on, 😀's first byte held back
        {"\xF0\x9F\x98\x80", 4, 1},  // 😀 whole
        {"\n", 5, 1},
        {"xy", 1, 2},
    };
    for (const bool inBlocks : {false, true}) {
        SCOPED_TRACE(inBlocks ? "read in blocks" : "read whole");
        Input input("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\nxy", inBlocks);
        LineReader& reader = input.reader();
        for (const auto& r : reads) {
            std::uint8_t line[5];
            ASSERT_EQ(reader.readCharacters(line, sizeof line), r.stored.size()) << r.stored;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(line), r.stored.size()), r.stored);
            EXPECT_EQ(reader.column(), r.column) << r.stored;
            EXPECT_EQ(reader.line(), r.line) << r.stored;
        }
        std::uint8_t line[5];
        EXPECT_EQ(reader.readCharacters(line, sizeof line), 0u);
        EXPECT_TRUE(reader.eof());
    }
}

struct NameCase {
    const char* label;
    std::string input;
    NameLine::Kind kind;
    std::string folder;
    std::string name;
    friend std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.label; }
};

class NameLineTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLineTest, Parses) {
    const NameCase& c = GetParam();
    Input input(c.input);
    const NameLine parsed = parseNameLine(input.reader());
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.folder, c.folder);
    EXPECT_EQ(parsed.name, c.name);
}

const std::string k300 = std::string(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, NameLineTest,
    ::testing::Values(
        NameCase{"FolderAndName", "notes\\lists\r\n=\r\n", NameLine::kNamed, "notes", "lists"},
        NameCase{"NameAloneMeansMain", "lists   \r\n", NameLine::kNamed, "main", "lists"},
        NameCase{"LeadingBackslash", "\\lists\n", NameLine::kNamed, "", "lists"},
        NameCase{"LaterBackslashesStayInName", "a\\b\\c\n", NameLine::kNamed, "a", "b\\c"},
        NameCase{"TabsAndLeadingBlanksStay", "  x\t\n", NameLine::kNamed, "main", "  x\t"},
        NameCase{"EndsAtZeroByte", "ab\0cd\\ef\n"s, NameLine::kNamed, "main", "ab"},
        NameCase{"NoLineEnd", "f\\n", NameLine::kNamed, "f", "n"},
        NameCase{"CrOnlyFileIsOneLine", "a\\b\rc\rd\r", NameLine::kNamed, "a", "b\rc\rd"},
        NameCase{"TakesAtMost254Bytes", k300 + "\n", NameLine::kNamed, "main",
                 std::string(254, 'n')},
        NameCase{"BlanksAreBlank", "   \r\n", NameLine::kBlank, "", ""},
        NameCase{"ZeroFirstByteIsBlank", "\0notes\n"s, NameLine::kBlank, "", ""},
        NameCase{"EmptyFile", "", NameLine::kEmptyFile, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CardMapTest, MapsTheTwoCharactersAndNothingElse) {
    std::uint8_t bytes[256];
    for (int b = 0; b < 256; ++b) {
        bytes[b] = static_cast<std::uint8_t>(b);
    }
    mapBytes(bytes, sizeof bytes);
    for (int b = 0; b < 256; ++b) {
        const auto expected = b == 0xBB ? 0x16 : b == 0xAE ? 0xB2 : b;
        EXPECT_EQ(bytes[b], expected) << "byte " << b;
    }
}

struct CollectCase {
    const char* label;
    std::string input;  // what follows the name line
    CardText::Outcome outcome;
    int count;
    std::string text;
    std::optional<std::string> account;  // checked whole where given
    friend std::ostream& operator<<(std::ostream& os, const CollectCase& c) {
        return os << c.label;
    }
};

class CollectCardsTest : public ::testing::TestWithParam<CollectCase> {};

// Each case is collected from an input read whole (one without zero bytes then takes the line
// source's fast path) and from the same input read through the stream.
TEST_P(CollectCardsTest, Collects) {
    const CollectCase& c = GetParam();
    for (const bool inBlocks : {false, true}) {
        SCOPED_TRACE(inBlocks ? "read in blocks" : "read whole");
        Input input(c.input, inBlocks);
        StringSink account;
        const CardText cards = collectCards(input.reader(), account);
        EXPECT_EQ(cards.outcome, c.outcome);
        if (c.outcome == CardText::kCollected) {
            EXPECT_EQ(cards.count, c.count);
            EXPECT_TRUE(SameBytes(c.text, cards.text()));
        }
        if (c.account) {
            EXPECT_EQ(account.text, *c.account);
        }
    }
}

// A plain input read whole skips the byte mapping, the look at each line for warnings and the
// conversion of each title: in both encodings it gives the same cards, account and warnings as
// read through the stream, where nothing is skipped.
TEST_P(CollectCardsTest, GivesTheSameWholeAsInBlocks) {
    const CollectCase& c = GetParam();
    for (const Encoding encoding : {Encoding::kWindows1252, Encoding::kUtf8}) {
        std::string seen[2];
        for (const bool inBlocks : {false, true}) {
            Input input(c.input, inBlocks);
            StringSink account;
            Warnings warnings;
            const CardText cards = collectCards(input.reader(), account, encoding, &warnings);
            warnings.append(account);
            seen[inBlocks] = std::to_string(cards.outcome) + " " + std::to_string(cards.count) +
                             " " + std::string(cards.text()) + "|" + account.text;
        }
        EXPECT_TRUE(SameBytes(seen[true], seen[false]))
            << (encoding == Encoding::kUtf8 ? "UTF-8" : "Windows-1252");
    }
}

const std::string kTitles =
    "=====================================================\r\nCard title lines:\r\n";

// A card line that a zero byte cuts short, then enough bytes to fill the read, so that the
// read's continuation starts with "=" and counts as a separator line.
const std::string kCutLine = "ab\0"s + std::string(kCardLineCapacity - 1 - 3, 'z') + "=\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectCardsTest,
    ::testing::Values(
        CollectCase{"TwoCardsCrLf", "=\r\nMilk\r\nEggs\r\n=\r\nCall\r\n", CardText::kCollected, 2,
                    "Milk\rEggs\r\0Call\r"s, kTitles + "  1: Milk\r\n  2: Call\r\n"},
        CollectCase{"TwoCardsLf", "=\nMilk\nEggs\n=\nCall\n", CardText::kCollected, 2,
                    "Milk\rEggs\r\0Call\r"s, kTitles + "  1: Milk\n  2: Call\n"},
        CollectCase{"OnlyTheNameLine", "", CardText::kCollected, 0, "", ""},
        CollectCase{"CommentsListedOnceNeverKept", "one\r\ntwo\n=\nA\n", CardText::kCollected, 1,
                    "A\r", "File Comments:\n    one\r\n    two\n" + kTitles + "  1: A\n"},
        CollectCase{"PreambleToTheEnd", "one\ntwo\n", CardText::kNoCards, 0, "",
                    "File Comments:\n    one\n    two\n"},
        CollectCase{"PreambleLastLineWithoutEndNotListed", "one\ntwo", CardText::kNoCards, 0, "",
                    "File Comments:\n    one\n"},
        CollectCase{"PreambleThenUnendedSeparator", "one\n=", CardText::kNoCards, 0, "",
                    std::nullopt},
        CollectCase{"PreambleThenEndedSeparator", "one\n=\n", CardText::kCollected, 1, "",
                    std::nullopt},
        CollectCase{"LoneSeparator", "=", CardText::kCollected, 1, "", kTitles},
        CollectCase{"SeparatorRestIgnored", "=== Card ===\nA\n", CardText::kCollected, 1, "A\r",
                    std::nullopt},
        CollectCase{"EmptyFirstCard", "=\n=\nA\n", CardText::kCollected, 2, "\0A\r"s,
                    kTitles + "  2: A\n"},
        CollectCase{"EmptyLastCard", "=\nA\n=\n", CardText::kCollected, 2, "A\r\0"s, std::nullopt},
        CollectCase{"MappedInTextAndTitle", "=\n\xBB x \xAE\n", CardText::kCollected, 1,
                    "\x16 x \xB2\r", kTitles + "  1: \x16 x \xC2\xB2\n"},
        CollectCase{"ZeroByteCutsTheLine", "=\nab\0cd\r\nef\r\n"s, CardText::kCollected, 1,
                    "abef\r", kTitles + "  1: ab"},
        CollectCase{"ZeroFirstByteIsAnEmptyTitle", "=\n\0x\nnext\n"s, CardText::kCollected, 1,
                    "next\r", kTitles + "  1: "},
        // A title that a zero byte cuts has no line end of its own: the next title adds one.
        CollectCase{"ZeroFirstByteTitleThenATitle", "=\n\0x\n=\nnext\n"s, CardText::kCollected, 2,
                    "\0next\r"s, kTitles + "  1: \r\n  2: next\n"},
        CollectCase{"ZeroCutTitleThenATitle", "=\nab\0x\n=\r\nnext\r\n"s, CardText::kCollected, 2,
                    "ab\0next\r"s, kTitles + "  1: ab\r\n  2: next\r\n"},
        CollectCase{"CtrlZIsData",
                    "=\n\x1A"
                    "a\nb\n",
                    CardText::kCollected, 1,
                    "\x1A"
                    "a\rb\r",
                    std::nullopt},
        CollectCase{"EmptyLinesBecomeOneCr", "=\n\r\n\n", CardText::kCollected, 1, "\r\r",
                    std::nullopt},
        CollectCase{"LoneCrStays", "=\na\rb\n\r\r\n", CardText::kCollected, 1, "a\rb\r\r\r",
                    std::nullopt},
        CollectCase{"LastLineWithoutEnd", "=\nA\nlast", CardText::kCollected, 1, "A\rlast",
                    std::nullopt},
        CollectCase{"ContinuationCanBeASeparator", "=\n" + kCutLine + "X\n", CardText::kCollected,
                    2, "ab\0X\r"s, std::nullopt},
        CollectCase{"LongLineCutByZeroNearTheLimit",
                    "=\n" + std::string(65000, 'a') + "\nab\0"s + std::string(2000, 'z') + "\n",
                    CardText::kCollected, 1, std::string(65000, 'a') + "\rab", std::nullopt},
        CollectCase{"FullLimitConverts", "=\n" + std::string(kMaxCardText - 1, 'a') + "\n",
                    CardText::kCollected, 1, std::string(kMaxCardText - 1, 'a') + "\r",
                    std::nullopt},
        // A CR LF line keeps one byte less than it reads, so it may read one byte more.
        CollectCase{"FullLimitConvertsWithCrLf",
                    "=\n" + std::string(kMaxCardText - 1, 'a') + "\r\n", CardText::kCollected, 1,
                    std::string(kMaxCardText - 1, 'a') + "\r", std::nullopt},
        CollectCase{"FullLimitConvertsWithCrLfAfterOtherLines",
                    "=\nab\r\n=\n" + std::string(kMaxCardText - 5, 'a') + "\r\n",
                    CardText::kCollected, 2, "ab\r\0"s + std::string(kMaxCardText - 5, 'a') + "\r",
                    std::nullopt},
        CollectCase{"OneBytePastTheLimitWithCrLf", "=\n" + std::string(kMaxCardText, 'a') + "\r\n",
                    CardText::kTooLong, 0, "", std::nullopt},
        CollectCase{"OneBytePastTheLimitWithCrLfAfterOtherLines",
                    "=\nab\r\n=\n" + std::string(kMaxCardText - 4, 'a') + "\r\n",
                    CardText::kTooLong, 0, "", std::nullopt},
        CollectCase{"OneBytePastTheLimitWithLf", "=\n" + std::string(kMaxCardText, 'a') + "\n",
                    CardText::kTooLong, 0, "", std::nullopt},
        CollectCase{"SeparatorZeroPassesTheLimit",
                    "=\n" + std::string(kMaxCardText - 1, 'a') + "\n=\n", CardText::kTooLong, 0, "",
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmox
