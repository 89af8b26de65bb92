// Notes past one variable's limits, split over several variables: where the splits fall, the
// part names, the bytes of every part, the account's list of parts, the never-overwrite rule,
// and the advice that names the split when it is not asked for.
#include "engine/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// A card as the input spells it after its "=" line: its lines, each ending in LF (the last may
// have none).
using Card = std::string;

std::string cardsText(const std::vector<Card>& cards) {
    std::string text;
    for (const Card& card : cards) {
        text += "=\n" + card;
    }
    return text;
}

// Cards "card 1", "card 2", ... numbered from `first`.
std::vector<Card> numberedCards(int first, int last) {
    std::vector<Card> cards;
    for (int n = first; n <= last; ++n) {
        cards.push_back("card " + std::to_string(n) + "\n");
    }
    return cards;
}

// `count` lines of `width` copies of c, each ending in LF.
Card lines(int count, std::size_t width, char c = 'x') {
    std::string card;
    for (int i = 0; i < count; ++i) {
        card += std::string(width, c) + "\n";
    }
    return card;
}

// `count` lines of `width` Greek pi (UTF-8, one calculator character each).
Card piLines(int count, int width) {
    std::string line;
    for (int i = 0; i < width; ++i) {
        line += "\xCF\x80";
    }
    std::string card;
    for (int i = 0; i < count; ++i) {
        card += line + "\n";
    }
    return card;
}

// One variable the notes become: its file name beside the input, its variable name, and the
// cards it holds, as a text of its own would give them.
struct Part {
    std::string fileName;
    std::string variable;  // as the name line spells it
    std::vector<Card> cards;
};

struct SplitCase {
    std::string label;
    std::string nameLine;  // without its line end
    std::vector<Card> cards;
    std::vector<Part> parts;
    std::string partList;  // the account's list of parts; empty for one document
    std::string warnings;  // every "Warning: " line
    friend std::ostream& operator<<(std::ostream& os, const SplitCase& c) { return os << c.label; }
};

const std::string kListHead = "(at most 65523 bytes of card text and 255 cards each):\r\n";
const std::string kCutWarning =
    ": a card is longer than one document holds (65523 bytes), so it is cut there and goes on "
    "in the next document.\r\n";

// "card 1\r" to "card 255\r" with a zero between two: 9 x 7 + 90 x 8 + 156 x 9 bytes and 254
// zeros.
constexpr int k255CardsBytes = 2441;

std::vector<SplitCase> cases() {
    std::vector<SplitCase> all;
    const Card a40000 = std::string(39999, 'a') + "\n";  // 40000 bytes of card text
    all.push_back({"65523 bytes: one document as without the split",
                   "notes\\physik",
                   {a40000, std::string(25521, 'b') + "\n"},
                   {{"notes.physik.v2y", "physik", {a40000, std::string(25521, 'b') + "\n"}}},
                   "",
                   ""});
    all.push_back(
        {"65524 bytes: two documents",
         "notes\\physik",
         {a40000, std::string(25522, 'b') + "\n"},
         {{"notes.physik1.v2y", "physik1", {a40000}},
          {"notes.physik2.v2y", "physik2", {std::string(25522, 'b') + "\n"}}},
         "Split into 2 documents " + kListHead +
             "Part 1: physik1, 1 card, 40000 bytes, \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
             "...\" to \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\"\r\n"
             "Part 2: physik2, 1 card, 25523 bytes, \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
             "...\" to \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...\"\r\n",
         ""});
    // A part takes cards up to its limit exactly: the first two cards and the zero between
    // them are 40000 + 1 + 25522 = 65523 bytes, and the third card goes on in a second part.
    all.push_back(
        {"a part is filled to exactly 65523 bytes",
         "notes\\physik",
         {a40000, std::string(25521, 'b') + "\n", "c\n"},
         {{"notes.physik1.v2y", "physik1", {a40000, std::string(25521, 'b') + "\n"}},
          {"notes.physik2.v2y", "physik2", {"c\n"}}},
         "Split into 2 documents " + kListHead +
             "Part 1: physik1, 2 cards, 65523 bytes, \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
             "...\" to \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...\"\r\n"
             "Part 2: physik2, 1 card, 2 bytes, \"c\" to \"c\"\r\n",
         ""});
    all.push_back({"255 cards: one document",
                   "notes\\physik",
                   numberedCards(1, 255),
                   {{"notes.physik.v2y", "physik", numberedCards(1, 255)}},
                   "",
                   ""});
    const std::string twoParts = "Split into 2 documents " + kListHead + "Part 1: %1, 255 cards, " +
                                 std::to_string(k255CardsBytes) +
                                 " bytes, \"card 1\" to \"card 255\"\r\n"
                                 "Part 2: %2, 1 card, 9 bytes, \"card 256\" to \"card 256\"\r\n";
    auto named = [&](const std::string& first, const std::string& second) {
        std::string list = twoParts;
        list.replace(list.find("%1"), 2, first);
        list.replace(list.find("%2"), 2, second);
        return list;
    };
    all.push_back({"256 cards: 255 and 1",
                   "notes\\physik",
                   numberedCards(1, 256),
                   {{"notes.physik1.v2y", "physik1", numberedCards(1, 255)},
                    {"notes.physik2.v2y", "physik2", numberedCards(256, 256)}},
                   named("physik1", "physik2"),
                   ""});
    all.push_back({"a name of 7 characters keeps them all",
                   "notes\\physika",
                   numberedCards(1, 256),
                   {{"notes.physika1.v2y", "physika1", numberedCards(1, 255)},
                    {"notes.physika2.v2y", "physika2", numberedCards(256, 256)}},
                   named("physika1", "physika2"),
                   ""});
    all.push_back({"a name of 8 characters loses its last",
                   "notes\\physikal",
                   numberedCards(1, 256),
                   {{"notes.physika1.v2y", "physika1", numberedCards(1, 255)},
                    {"notes.physika2.v2y", "physika2", numberedCards(256, 256)}},
                   named("physika1", "physika2"),
                   ""});
    all.push_back({"a UTF-8 name is cut between characters",
                   "notes\\m\xC3\xA9"
                   "caniqu",
                   numberedCards(1, 256),
                   {{"notes.m\xC3\xA9"
                     "caniq1.v2y",
                     "m\xC3\xA9"
                     "caniq1",
                     numberedCards(1, 255)},
                    {"notes.m\xC3\xA9"
                     "caniq2.v2y",
                     "m\xC3\xA9"
                     "caniq2",
                     numberedCards(256, 256)}},
                   named("m\xC3\xA9"
                         "caniq1",
                         "m\xC3\xA9"
                         "caniq2"),
                   ""});
    {
        // Ten parts: the name leaves room for two digits in every part.
        SplitCase ten{"ten parts of an 8-character name",
                      "notes\\abcdefgh",
                      numberedCards(1, 2300),
                      {},
                      "",
                      ""};
        for (int part = 1; part <= 10; ++part) {
            const std::string variable = "abcdef" + std::to_string(part);
            ten.parts.push_back({"notes." + variable + ".v2y", variable,
                                 numberedCards(part * 255 - 254, std::min(part * 255, 2300))});
        }
        all.push_back(ten);
    }
    // 700 lines of 100 bytes: the last line end within 65523 bytes follows line 655, and line
    // 656 of the card is line 658 of the input.
    all.push_back({"a card longer than a document is cut at a line end",
                   "notes\\physik",
                   {lines(700, 99)},
                   {{"notes.physik1.v2y", "physik1", {lines(655, 99)}},
                    {"notes.physik2.v2y", "physik2", {lines(45, 99)}}},
                   "Split into 2 documents " + kListHead +
                       "Part 1: physik1, 1 card, 65500 bytes, \"" + std::string(40, 'x') +
                       "...\" to \"" + std::string(40, 'x') +
                       "...\"\r\n"
                       "Part 2: physik2, 1 card, 4500 bytes, \"" +
                       std::string(40, 'x') + "...\" to \"" + std::string(40, 'x') + "...\"\r\n",
                   "Warning: Line 658, column 1" + kCutWarning});
    // One line of 70000 bytes has no line end to cut at: it is cut after 65523 bytes.
    all.push_back({"a line longer than a document is cut inside",
                   "notes\\physik",
                   {std::string(70000, 'z') + "\n"},
                   {{"notes.physik1.v2y", "physik1", {std::string(65523, 'z')}},
                    {"notes.physik2.v2y", "physik2", {std::string(4477, 'z') + "\n"}}},
                   "",
                   "Warning: Line 3, column 65524" + kCutWarning});
    all.push_back({"whole cards stay whole beside a cut one",
                   "notes\\physik",
                   {lines(1, 199, 'h'), lines(700, 99), "tail\n"},
                   {{"notes.physik1.v2y", "physik1", {lines(1, 199, 'h')}},
                    {"notes.physik2.v2y", "physik2", {lines(655, 99)}},
                    {"notes.physik3.v2y", "physik3", {lines(45, 99), "tail\n"}}},
                   "",
                   "Warning: Line 660, column 1" + kCutWarning});
    // A title line of 65533 bytes and its CR LF runs past the read capacity by its LF, which is
    // read as a line of its own: the title is listed ending in a CR alone, and the warning of
    // its cut still starts a line of its own.
    all.push_back({"a title longer than a document is cut with a warning",
                   "x\\big",
                   {std::string(65533, 'a') + "\r\n"},
                   {{"x.big1.v2y", "big1", {std::string(65523, 'a')}},
                    {"x.big2.v2y", "big2", {std::string(10, 'a') + "\r\n\n"}}},
                   "",
                   "Warning: Line 3, column 65524" + kCutWarning});
    all.push_back({"UTF-8 text past the buffer",
                   "notes\\physik",
                   {piLines(400, 100), piLines(400, 100)},
                   {{"notes.physik1.v2y", "physik1", {piLines(400, 100)}},
                    {"notes.physik2.v2y", "physik2", {piLines(400, 100)}}},
                   "",
                   ""});
    return all;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {
protected:
    int convert(const fs::path& input, const std::string& bytes, bool split) {
        writeBytes(input, bytes);
        ConversionOptions options;
        options.split = split;
        return doConv(input, account, ofn, test::fixedTime, options);
    }

    test::ScratchDir dir;
    test::StringSink account;
    fs::path ofn;
};

// Every "Warning: " line; one that does not start a line of the account is kept with what
// stands before it on its line, so that it differs from the expected line.
std::string warningLines(const std::string& account) {
    std::string found;
    for (std::size_t at = 0; (at = account.find("Warning: ", at)) != std::string::npos;) {
        if (at > 0 && account[at - 1] != '\n') {
            at = account.rfind('\n', at) + 1;
        }
        const std::size_t end = account.find("\r\n", at) + 2;
        found += account.substr(at, end - at);
        at = end;
    }
    return found;
}

TEST_P(SplitTest, EachPartIsWhatItsCardsAloneGive) {
    const SplitCase& c = GetParam();
    ASSERT_EQ(convert(dir / "in.txt", c.nameLine + "\n" + cardsText(c.cards), true), kConverted)
        << account.text;
    std::vector<std::string> expectedNames{"in.txt"};
    for (const Part& part : c.parts) {
        expectedNames.push_back(part.fileName);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(dir.names(), expectedNames);
    EXPECT_EQ(ofn, dir / c.parts.front().fileName);
    EXPECT_EQ(warningLines(account.text), c.warnings);
    if (c.parts.size() == 1) {
        EXPECT_EQ(account.text.find("Split into"), std::string::npos);
    } else {
        EXPECT_NE(account.text.find("Split into " + std::to_string(c.parts.size()) + " documents"),
                  std::string::npos);
    }
    if (!c.partList.empty()) {
        EXPECT_NE(account.text.find("cards.\r\n" + c.partList), std::string::npos) << account.text;
    }

    // Each part against its cards converted alone, without the split, in a folder of their own.
    const std::string folder = c.nameLine.substr(0, c.nameLine.find('\\'));
    for (std::size_t at = 0; at < c.parts.size(); ++at) {
        const Part& part = c.parts[at];
        SCOPED_TRACE(part.fileName);
        if (c.parts.size() > 1) {
            EXPECT_NE(account.text.find("Part " + std::to_string(at + 1) + " => " +
                                        (dir / part.fileName).u8string() + "\r\nFile checksum: "),
                      std::string::npos);
        }
        test::ScratchDir alone;
        test::StringSink aloneAccount;
        fs::path aloneFile;
        writeBytes(alone / "in.txt", folder + "\\" + part.variable + "\n" + cardsText(part.cards));
        ASSERT_EQ(doConv(alone / "in.txt", aloneAccount, aloneFile, test::fixedTime), kConverted)
            << aloneAccount.text;
        EXPECT_EQ(aloneFile, alone / part.fileName);
        ASSERT_TRUE(fs::exists(dir / part.fileName));
        EXPECT_TRUE(SameBytes(readBytes(aloneFile), readBytes(dir / part.fileName)));
        EXPECT_TRUE(test::ReadsBackWithTifiles(dir / part.fileName, Model::kVoyage200));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name;
    for (const char c : info.param.label) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

// Within the limits, the split changes nothing: the same file, the same account.
TEST(SplitWithinLimits, GivesTheSameFileAndAccount) {
    const std::string input = readBytes(PELMOX_TEST_DATA "/shopping.txt");
    std::string accounts[2];
    std::string files[2];
    test::ScratchDir dir;
    for (const bool split : {false, true}) {
        test::StringSink account;
        fs::path ofn;
        writeBytes(dir / "in.txt", input);
        ConversionOptions options;
        options.split = split;
        ASSERT_EQ(doConv(dir / "in.txt", account, ofn, test::fixedTime, options), kConverted);
        accounts[split] = account.text;
        files[split] = readBytes(ofn);
        fs::remove(ofn);
    }
    EXPECT_EQ(accounts[1], accounts[0]);
    EXPECT_TRUE(SameBytes(files[0], files[1]));
}

// A part's name that a file has already takes the time-stamped one; the file stays as it was.
TEST(SplitNames, APartNeverReplacesAFile) {
    test::ScratchDir dir;
    writeBytes(dir / "notes.physik2.v2y", "mine");
    writeBytes(dir / "in.txt", "notes\\physik\n" + cardsText(numberedCards(1, 300)));
    test::StringSink account;
    fs::path ofn;
    ConversionOptions options;
    options.split = true;
    ASSERT_EQ(doConv(dir / "in.txt", account, ofn, test::fixedTime, options), kConverted);
    EXPECT_EQ(readBytes(dir / "notes.physik2.v2y"), "mine");
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"in.txt", "notes.physik1.v2y",
                                        "notes.physik2.20261213140509.v2y", "notes.physik2.v2y"}));
    EXPECT_NE(account.text.find("Part 2 => " + (dir / "notes.physik2.v2y").u8string() +
                                "\r\nOutput file " + (dir / "notes.physik2.v2y").u8string() +
                                " already exists!\r\nSaving output in " +
                                (dir / "notes.physik2.20261213140509.v2y").u8string() +
                                " ... \r\nFile checksum: "),
              std::string::npos)
        << account.text;
    EXPECT_EQ(ofn, dir / "notes.physik1.v2y");
}

// A part's number comes after the name, cut to fit 8 characters with it; a name that ends in a
// digit gets a "_" before the number, so that jahr25 part 1 does not read as jahr251.
TEST(SplitNames, PartNumberStaysApartFromADigit) {
    struct Case {
        const char* name;
        Encoding encoding;
        int number;
        int parts;
        const char* host;
        const char* calculator;
    };
    const Case cases[] = {
        {"physik", Encoding::kUtf8, 1, 2, "physik1", "physik1"},
        {"langname", Encoding::kUtf8, 1, 2, "langnam1", "langnam1"},
        {"langname", Encoding::kUtf8, 3, 12, "langna3", "langna3"},
        {"jahr2526", Encoding::kUtf8, 1, 2, "jahr25_1", "jahr25_1"},
        {"jahr25", Encoding::kUtf8, 2, 2, "jahr25_2", "jahr25_2"},
        {"jahr25", Encoding::kWindows1252, 10, 12, "jahr2_10", "jahr2_10"},
        {"a1", Encoding::kUtf8, 3, 3, "a1_3", "a1_3"},
        {"x9", Encoding::kWindows1252, 1, 2, "x9_1", "x9_1"},
        {"j\xC3\xA4hr2526", Encoding::kUtf8, 1, 2, "j\xC3\xA4hr25_1", "j\xE4hr25_1"},
        {"9", Encoding::kUtf8, 255, 255, "9_255", "9_255"},
    };
    for (const Case& c : cases) {
        const PartName part = partName(c.name, c.encoding, c.number, c.parts);
        EXPECT_EQ(part.host, c.host) << c.name << " " << c.number;
        EXPECT_EQ(part.calculator, c.calculator) << c.name << " " << c.number;
    }
}

// Without the split, the results and bytes stay; the too-long text and the card-count warning
// name the front end's way to split.
TEST(SplitAdvice, NamesTheFrontEndsWayToSplit) {
    const std::string kCli = "pelmox-cli --split makes several documents of them.\r\n";
    const std::string kChoice =
        "The choice \"Split big notes into several documents\" makes several documents of "
        "them.\r\n";
    const std::string kTooLong =
        "Card text is longer than 65523 bytes; split the cards over more than one file.\r\n";
    const std::string kCards256 =
        "Got of " + std::to_string(k255CardsBytes + 10) + " bytes of text data in 256 cards.\r\n";
    struct Case {
        std::string input;
        FrontEnd frontEnd;
        int result;
        std::string expected;  // the account ends so, or holds it followed by the checksum
    };
    const std::string tooLong = "x\\y\n=\n" + std::string(kMaxCardText, 'a') + "\n";
    const std::string cards256 = "x\\y\n" + cardsText(numberedCards(1, 256));
    const Case cases[] = {
        {tooLong, FrontEnd::kCli, kTextTooLong, kTooLong + kCli},
        {tooLong, FrontEnd::kWindow, kTextTooLong, kTooLong + kChoice},
        {tooLong, FrontEnd::kPage, kTextTooLong, kTooLong + kChoice},
        {cards256, FrontEnd::kCli, kConverted, kCards256 + kCli},
        {cards256, FrontEnd::kWindow, kConverted, kCards256 + kChoice},
        {cards256, FrontEnd::kPage, kConverted, kCards256 + kChoice},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        writeBytes(dir / "in.txt", c.input);
        ConversionOptions options;
        test::StringSink account(test::wordsOf(c.frontEnd));
        fs::path ofn;
        EXPECT_EQ(doConv(dir / "in.txt", account, ofn, test::fixedTime, options), c.result);
        if (c.result == kConverted) {
            EXPECT_NE(account.text.find(c.expected + "File checksum: "), std::string::npos)
                << account.text;
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "x.y.v2y"}));
        } else {
            ASSERT_GE(account.text.size(), c.expected.size());
            EXPECT_EQ(account.text.substr(account.text.size() - c.expected.size()), c.expected);
            EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
        }
    }
}

}  // namespace
}  // namespace pelmox
