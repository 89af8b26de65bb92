// Result 9 names every character the calculator lacks, where a conversion would write it.
#include "engine/missing_characters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/conversion.h"
#include "test_support.h"

namespace pelmox {
namespace {

using namespace std::string_literals;

// Builds one expected line of the account, ending in CR LF; code is written out as given, so a
// call such as lacks(3, 4, kGrin, "1F600") must match the account's wording exactly.
std::string lacks(int line, int column, const std::string& character, const char* code) {
    return "Line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": the calculator has no character " + character + " (U+" + code + ").\r\n";
}

// The list ends with how pelmox-cli puts stand-ins in those places.
const std::string kAdvice =
    "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n";

const std::string kEuro = "\xE2\x82\xAC";
const std::string kGrin = "\xF0\x9F\x98\x80";

struct Case {
    const char* label;
    std::string input;
    std::string tail;  // the account ends with this
};

std::string euros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += kEuro;
    }
    return s;
}

// Expects kEuro at each column from `from` to `to` of one line, which is the shape euros() gives a
// card line.
std::string euroLines(int line, int from, int to) {
    std::string s;
    for (int column = from; column <= to; ++column) {
        s += lacks(line, column, kEuro, "20AC");
    }
    return s;
}

const Case kCases[] = {
    {"every place, in the order of the file",
     "x\\y\n=\nok " + kGrin + " and " + kEuro + "\n=\n" + kEuro + kEuro + " x\xCC\x84 " + kGrin +
         "\n",
     lacks(3, 4, kGrin, "1F600") + lacks(3, 10, kEuro, "20AC") + lacks(5, 1, kEuro, "20AC") +
         lacks(5, 2, kEuro, "20AC") + lacks(5, 7, kGrin, "1F600")},
    // Comments and separator lines never reach the calculator; a zero byte ends what does.
    {"the name line and the card lines only",
     kEuro + "\\y\r\ncomment " + kGrin + "\r\n=" + kGrin + "\r\nok\r\nab\0"s + kEuro + "\r\n" +
         "=\r\n" + kGrin + "\r\n",
     lacks(1, 1, kEuro, "20AC") + lacks(7, 1, kGrin, "1F600")},
    {"twenty, then how many more", "x\\y\n=\n" + euros(25) + "\n",
     euroLines(3, 1, 20) + "and 5 more.\r\n"},
    {"twenty exactly", "x\\y\n=\n" + euros(19) + "\n" + kEuro + "\n",
     euroLines(3, 1, 19) + lacks(4, 1, kEuro, "20AC")},
};

// Only the end of the account is compared, the tail and then kAdvice, so whatever the account says
// before the list may vary.
TEST(MissingCharactersTest, ResultNineListsEveryPlaceUpToTwenty) {
    test::ScratchDir dir;
    for (const Case& c : kCases) {
        test::writeBytes(dir / "in.txt", c.input);
        test::StringSink account;
        std::string names;
        std::filesystem::path ofn;
        EXPECT_EQ(doConv(dir / "in.txt", account, ofn, test::fixedTime, names),
                  kNoCalculatorCharacter)
            << c.label;
        // Guards the substr below: with a shorter account the size_t subtraction would wrap and
        // substr would throw.
        ASSERT_GE(account.text.size(), c.tail.size() + kAdvice.size()) << c.label;
        EXPECT_EQ(account.text.substr(account.text.size() - c.tail.size() - kAdvice.size()),
                  c.tail + kAdvice)
            << c.label;
        // A conversion that ends with result 9 leaves nothing but the input in the scratch
        // directory.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"}) << c.label;
    }
}

// A card line longer than one read is one line: its columns go on across the pieces.
TEST(MissingCharactersTest, LongLineKeepsItsColumns) {
    const std::string line = std::string(70000, 'a') + kEuro;
    const std::string text = "x\\y\n=\n" + line + "\n" + kGrin + "\n";
    MemorySource file(text);
    LineReader reader(file);
    const MissingCharacters found = missingCharacters(reader, 1);
    ASSERT_EQ(found.listed.size(), 1u);
    EXPECT_EQ(found.listed[0].line, 3);
    // The 70,000 'a' bytes take columns 1 to 70,000, so the euro falls at 70,001.
    EXPECT_EQ(found.listed[0].fault.column, 70001u);
    EXPECT_EQ(found.listed[0].fault.character, U'\u20AC');
    EXPECT_EQ(found.more, 1);
}

}  // namespace
}  // namespace pelmox
