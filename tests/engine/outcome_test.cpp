// The answer of a run: the files it wrote, its problems with their places and the choices that
// would help, and its counts, as the front ends act on them instead of the account.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/conversion.h"
#include "engine/group_road.h"
#include "engine/warnings.h"
#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;

// One problem as a test expects it.
struct Expected {
    Problem::Severity severity;
    int cause;
    int line;
    std::size_t column;
    Choice advice;
    std::string text;  // empty: any text
    std::size_t more = 0;
};

// One file as a test expects it, its path in the scratch directory.
struct ExpectedFile {
    std::string name;
    WrittenFile::Kind kind;
    std::string folder;
    std::string variable;
    int part;
    bool clashed = false;
};

struct Case {
    const char* what;
    std::string input;
    ConversionOptions options;
    int result;
    std::vector<ExpectedFile> files;
    std::vector<Expected> problems;
    int cards;
    std::size_t bytes;
    int parts = 0;
};

// Cards "card 1" to "card count", each a title: 7, 8 or 9 bytes with its CR, a zero byte
// between two cards (300 cards: 63 + 720 + 201 * 9 + 299 = 2891 bytes); card k starts at line 2k.
std::string numberedCards(int count) {
    std::string text = "x\\y\n";
    for (int card = 1; card <= count; ++card) {
        text += "=\ncard " + std::to_string(card) + "\n";
    }
    return text;
}

ConversionOptions with(void (*set)(ConversionOptions&)) {
    ConversionOptions options;
    set(options);
    return options;
}

class OutcomeTest : public test::ScratchFixture {
protected:
    Outcome run(const std::string& bytes, const ConversionOptions& options) {
        writeInput(bytes);
        Outcome answer;
        ofn.clear();
        doConv(ConversionRequest(input, options, test::fixedTime), account, ofn, answer);
        return answer;
    }

    void expectProblems(const Outcome& answer, const std::vector<Expected>& expected,
                        const std::string& what) {
        ASSERT_EQ(answer.problems.size(), expected.size()) << what << "\n" << account.text;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Problem& got = answer.problems[i];
            const Expected& want = expected[i];
            EXPECT_EQ(got.severity, want.severity) << what << " #" << i;
            EXPECT_EQ(got.cause, want.cause) << what << " #" << i;
            EXPECT_EQ(got.place.line, want.line) << what << " #" << i;
            EXPECT_EQ(got.place.column, want.column) << what << " #" << i;
            EXPECT_EQ(got.advice, want.advice) << what << " #" << i;
            EXPECT_EQ(got.more, want.more) << what << " #" << i;
            if (!want.text.empty()) {
                EXPECT_EQ(got.text, want.text) << what << " #" << i;
            }
        }
    }
};

TEST_F(OutcomeTest, RunsAnswerWithTheirFilesProblemsAndCounts) {
    const auto kError = Problem::kError;
    const auto kWarning = Problem::kWarning;
    const Case runs[] = {
        {"two cards",
         "x\\y\n=\none\n=\ntwo\n",
         {},
         kConverted,
         {{"x.y.v2y", WrittenFile::kNoteFolio, "x", "y", 0}},
         {},
         2,
         9},  // "one\r", a zero byte, "two\r"
        {"a Text Editor document",
         "x\\y\n=\none\n",
         with([](ConversionOptions& o) { o.kind = VariableKind::kText; }),
         kConverted,
         {{"x.y.v2t", WrittenFile::kTextEditor, "x", "y", 0}},
         {},
         1,
         4},
        {"split notes",
         numberedCards(300),
         with([](ConversionOptions& o) { o.split = true; }),
         kConverted,
         {{"x.y1.v2y", WrittenFile::kNoteFolio, "x", "y1", 1},
          {"x.y2.v2y", WrittenFile::kNoteFolio, "x", "y2", 2}},
         {},
         300,
         2891,
         2},
        {"256 cards unsplit: the split would help",
         numberedCards(256),
         {},
         kConverted,
         {{"x.y.v2y", WrittenFile::kNoteFolio, "x", "y", 0}},
         {{kWarning, Warnings::kCardCount, 512, 1, Choice::kSplit,
           "Line 512, column 1: the file has 256 cards, but its card-count byte holds 0 (256 "
           "modulo 256)."}},
         256,
         2451},  // 2196 of titles and 255 zero bytes
        {"warnings with their places",
         "1shop\\prices\n=\nFrench \xC2\xAB oui \xC2\xBB\n",
         {},
         kConverted,
         {{"1shop.prices.v2y", WrittenFile::kNoteFolio, "1shop", "prices", 0}},
         {{kWarning, Warnings::kStandIns, 3, 14, Choice::kNone, ""},
          {kWarning, Warnings::kNames, 1, 1, Choice::kNone,
           "Line 1, column 1: the folder name \"1shop\" starts with a digit; the link software "
           "or the calculator may refuse it."}},
         1,
         15},  // "French " « " oui " », CR: « and » are one calculator byte each
        {"characters the calculator lacks",
         "x\\y\n=\n\xE2\x98\xBA and \xE2\x98\xBB\n",
         {},
         kNoCalculatorCharacter,
         {},
         {{kError, kNoCalculatorCharacter, 3, 1, Choice::kReplaceMissing,
           "Line 3, column 1: the calculator has no character \xE2\x98\xBA (U+263A)."},
          {kError, kNoCalculatorCharacter, 3, 7, Choice::kReplaceMissing,
           "Line 3, column 7: the calculator has no character \xE2\x98\xBB (U+263B)."}},
         0,
         0},
        {"not UTF-8",
         "x\\y\n=\ncaf\xE9\n",
         with([](ConversionOptions& o) { o.encoding = EncodingChoice::kUtf8; }),
         kNoCalculatorCharacter,
         {},
         {{kError, kNoCalculatorCharacter, 3, 4, Choice::kWindows1252,
           "Line 3, column 4: the text is not valid UTF-8 (byte 0xE9)."}},
         0,
         0},
        {"a forced encoding warns also when the run fails",
         "\xEF\xBB\xBFphysics\\x\n=\n",
         with([](ConversionOptions& o) { o.encoding = EncodingChoice::kWindows1252; }),
         kNameTooLong,
         {},
         {{kError, kNameTooLong, 1, 0, Choice::kNone,
           "Foldername and filename must both be <= 8 letters."},
          {kWarning, Warnings::kForcedEncoding, 1, 1, Choice::kEncodingAuto, ""}},
         0,
         0},
        {"too long for one document",
         "x\\y\n=\n" + std::string(kMaxCardText, 'a') + "\n",
         {},
         kTextTooLong,
         {},
         {{kError, kTextTooLong, 0, 0, Choice::kSplit,
           "Card text is longer than 65523 bytes; split the cards over more than one file."}},
         0,
         0},
        // The head listing of a failure holds the input's own lines: none of them is a problem.
        {"a first line that reads like a place",
         "Line 12 is where it broke\n=\ncard\n",
         {},
         kNameTooLong,
         {},
         {{kError, kNameTooLong, 1, 0, Choice::kNone,
           "Foldername and filename must both be <= 8 letters. Reason: the first line \"Line 12 "
           "is where it broke\" reads as a title; it must name the folder and the variable, e.g. "
           "notes\\physics."}},
         0,
         0},
        {"a title that reads like a warning",
         "x\\y\n=\nWarning: exam tomorrow\nbring a pen\n",
         {},
         kConverted,
         {{"x.y.v2y", WrittenFile::kNoteFolio, "x", "y", 0}},
         {},
         1,
         35},
    };
    for (const Case& c : runs) {
        const Outcome answer = run(c.input, c.options);
        EXPECT_EQ(answer.result, c.result) << c.what << "\n" << account.text;
        ASSERT_EQ(answer.files.size(), c.files.size()) << c.what;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const WrittenFile& got = answer.files[i];
            EXPECT_EQ(got.path, dir / c.files[i].name) << c.what;
            EXPECT_EQ(got.kind, c.files[i].kind) << c.what;
            EXPECT_EQ(got.model, c.options.model) << c.what;
            EXPECT_EQ(got.folder, c.files[i].folder) << c.what;
            EXPECT_EQ(got.name, c.files[i].variable) << c.what;
            EXPECT_EQ(got.part, c.files[i].part) << c.what;
            EXPECT_TRUE(got.written) << c.what;
            EXPECT_FALSE(got.clashed) << c.what;
            EXPECT_TRUE(fs::exists(got.path)) << c.what;
        }
        expectProblems(answer, c.problems, c.what);
        EXPECT_EQ(answer.cards, c.cards) << c.what;
        EXPECT_EQ(answer.bytes, c.bytes) << c.what;
        EXPECT_EQ(answer.parts, c.parts) << c.what;
        for (const std::string& name : dir.names()) {
            fs::remove(dir / name);
        }
    }
}

// Twenty characters the calculator lacks are listed, the rest counted on the last.
TEST_F(OutcomeTest, MissingCharactersPastTheListAreCounted) {
    std::string notes = "x\\y\n=\n";
    for (int i = 0; i < 25; ++i) {
        notes += "\xE2\x98\xBA\n";
    }
    const Outcome answer = run(notes, {});
    ASSERT_EQ(answer.problems.size(), 20u);
    EXPECT_EQ(answer.problems.front().place.line, 3);
    EXPECT_EQ(answer.problems.back().place.line, 22);
    EXPECT_EQ(answer.problems.back().more, 5u);
    EXPECT_NE(account.text.find("and 5 more.\r\n"), std::string::npos);
}

// A name that is taken: the file goes to the time-stamped one, and the answer says it clashed.
TEST_F(OutcomeTest, ATakenNameIsAClash) {
    writeBytes(dir / "x.y.v2y", "taken");
    const Outcome answer = run("x\\y\n=\none\n", {});
    ASSERT_EQ(answer.files.size(), 1u);
    EXPECT_EQ(answer.files[0].path, dir / "x.y.20261213140509.v2y");
    EXPECT_TRUE(answer.files[0].clashed);
    EXPECT_TRUE(answer.files[0].written);
    EXPECT_EQ(answer.files[0].path, ofn);
}

// A file that is no text names the choice that reads it.
TEST_F(OutcomeTest, UnmarkedUtf16AdvisesUtf16) {
    std::string wide;
    for (const char c : std::string("a\\b\n=\ncafe\n")) {
        wide += c;
        wide += '\0';
    }
    const Outcome answer = run(wide, {});
    EXPECT_EQ(answer.result, kNotText);
    ASSERT_EQ(answer.problems.size(), 1u);
    EXPECT_EQ(answer.problems[0].advice, Choice::kUtf16);
    EXPECT_EQ(answer.problems[0].place.source, input);
    EXPECT_EQ(answer.problems[0].text,
              "Not a text file: it looks like UTF-16 text without a byte-order mark.");
}

// The account asks the sink for its words at the place of the advice, naming the choice.
TEST_F(OutcomeTest, TheSinkWordsTheChoice) {
    account.useWords([](Choice choice, std::string_view reading) {
        return "<choice " + std::to_string(static_cast<int>(choice)) + " " + std::string(reading) +
               ">";
    });
    run("x\\y\n=\ncaf\xE9\n",
        with([](ConversionOptions& o) { o.encoding = EncodingChoice::kUtf8; }));
    EXPECT_EQ(account.text,
              "Line 3, column 4: the text is not valid UTF-8 (byte 0xE9).\r\n<choice 3 >\r\n");
}

// A group answers with its one file, and with the counts of all its inputs.
TEST_F(OutcomeTest, AGroupAnswersWithItsFile) {
    writeBytes(dir / "a.txt", "x\\a\n=\none\n");
    writeBytes(dir / "b.txt", "x\\b\n=\ntwo\n=\nthree\n");
    Outcome answer;
    fs::path group;
    convertGroup(GroupRequest({dir / "a.txt", dir / "b.txt"}, dir / "notes", {}, test::fixedTime),
                 account, group, answer);
    EXPECT_EQ(answer.result, kConverted) << account.text;
    ASSERT_EQ(answer.files.size(), 1u);
    EXPECT_EQ(answer.files[0].kind, WrittenFile::kGroup);
    EXPECT_EQ(answer.files[0].path, dir / "notes.v2g");
    EXPECT_TRUE(answer.files[0].written);
    EXPECT_EQ(answer.cards, 3);
}

// In a group each problem names the input it is about: a warning of the second file, and an
// error of the third, which fails the group.
TEST_F(OutcomeTest, AGroupsProblemsNameTheirInput) {
    writeBytes(dir / "a.txt", "x\\a\n=\none\n");
    writeBytes(dir / "b.txt", "x\\b\n=\nt\nx \xC2\xBB y\n");
    writeBytes(dir / "c.txt", "x\\c\n=\nt\nab \xE2\x82\xAC cd\n");
    Outcome answer;
    fs::path group;
    convertGroup(GroupRequest({dir / "a.txt", dir / "b.txt", dir / "c.txt"}, dir / "notes", {},
                              test::fixedTime),
                 account, group, answer);
    EXPECT_EQ(answer.result, kNoCalculatorCharacter) << account.text;
    std::vector<std::pair<Problem::Severity, fs::path>> sources;
    for (const Problem& problem : answer.problems) {
        sources.emplace_back(problem.severity, problem.place.source);
    }
    const std::vector<std::pair<Problem::Severity, fs::path>> wanted = {
        {Problem::kWarning, dir / "b.txt"}, {Problem::kError, dir / "c.txt"}};
    EXPECT_EQ(sources, wanted) << account.text;
}

// Reading back answers with the text written and what it read.
TEST_F(OutcomeTest, ReadingBackAnswersWithTheText) {
    ASSERT_EQ(run("x\\y\n=\none\n=\ntwo\n", {}).result, kConverted);
    ConversionRequest back(dir / "x.y.v2y", {}, test::fixedTime);
    back.toText = true;
    Outcome answer;
    fs::path text;
    doConv(back, account, text, answer);
    EXPECT_EQ(answer.result, kConverted) << account.text;
    ASSERT_EQ(answer.files.size(), 1u);
    EXPECT_EQ(answer.files[0].kind, WrittenFile::kText);
    EXPECT_EQ(answer.files[0].path, dir / "x.y.txt");
    EXPECT_EQ(answer.files[0].folder,
              "main");  // the folder field of the file read, not the name line
    EXPECT_EQ(answer.files[0].name, "y");
    EXPECT_EQ(answer.cards, 2);
    EXPECT_EQ(answer.bytes, 9u);
}

}  // namespace
}  // namespace pelmox
