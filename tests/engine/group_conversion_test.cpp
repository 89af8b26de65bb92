// Several notes into one group file, and a group file back into texts: the group's bytes spelled
// out by hand, a name clash and a failed input refused with nothing written, every NoteFolio and
// Text Editor document of a group read back and every other variable named as skipped, and a
// damaged group refused whole.
#include "engine/group_road.h"

#include <gtest/gtest.h>

#include <functional>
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

// notes\lists (the shopping list) and main\todo, grouped for a Voyage 200 at test::fixedTime
// without --keep-folder: both in main, three entries (main, lists, todo), the data from 0x72,
// 174 bytes in all.
const std::string kTwoGroup =
    "**TI92P*"s + "\x01\x00"s + "main\0\0\0\0"s + test::kFixedLabel + std::string(19, '\0') +
    "\x03\x00"s +                                                          // 0x3A three entries
    "\x72\x00\x00\x00"s + "main\0\0\0\0"s + "\x1F\x00\x02\x00"s +          // 0x3C folder main, 2
    "\x72\x00\x00\x00"s + "lists\0\0\0"s + "\x1C\x00\x00\x00"s +           // 0x4C
    "\x96\x00\x00\x00"s + "todo\0\0\0\0"s + "\x1C\x00\x00\x00"s +          // 0x5C
    "\xAE\x00\x00\x00"s + "\xA5\x5A"s +                                    // 0x6C the end, 174
    "\0\0\0\0"s + "\x00\x1C\x00\x00\x00\x02"s + "Milk\rEggs\r\0Call\r"s +  // 0x72 lists
    test::kTrailerBytes + "\xF6\x06"s +                                    //
    "\0\0\0\0"s + "\x00\x10\x00\x00\x00\x01"s + "Pay\r"s +                 // 0x96 todo
    test::kTrailerBytes + "\x6A\x03"s;

class GroupConversionTest : public ::testing::Test {
protected:
    fs::path shopping() {
        const fs::path input = dir / "shopping.txt";
        if (!fs::exists(input)) {
            fs::copy_file(fs::path(PELMOX_TEST_DATA) / "shopping.txt", input);
        }
        return input;
    }

    int group(const std::vector<fs::path>& inputs, ConversionOptions options = {}) {
        account.text.clear();
        return convertGroup(GroupRequest(inputs, dir / "course", options, test::fixedTime), account,
                            ofn);
    }

    test::ScratchDir dir;
    test::StringSink account;
    fs::path ofn = "untouched";
};

TEST_F(GroupConversionTest, WritesOneVariableForEachInput) {
    writeBytes(dir / "todo.txt", "todo\n=\nPay\n");
    ASSERT_EQ(group({shopping(), dir / "todo.txt"}), kConverted) << account.text;
    EXPECT_EQ(ofn, dir / "course.v2g");
    EXPECT_TRUE(SameBytes(kTwoGroup, readBytes(ofn)));
    const std::string opening = "Opening " + (dir / "todo.txt").u8string() + " ... \r\n";
    EXPECT_NE(account.text.find(opening + "Converting " + (dir / "todo.txt").u8string() + " => " +
                                ofn.u8string() + "\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_NE(account.text.find("Grouping 2 variables => " + ofn.u8string() +
                                "\r\nGroup file of 174 bytes.\r\n"),
              std::string::npos)
        << account.text;

    // Again: the name is taken, so the group goes under the run's time, and nothing is replaced.
    ASSERT_EQ(group({shopping(), dir / "todo.txt"}), kConverted) << account.text;
    EXPECT_EQ(ofn, dir / "course.20261213140509.v2g");
    EXPECT_NE(account.text.find("Output file " + (dir / "course.v2g").u8string() +
                                " already exists!\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_TRUE(SameBytes(kTwoGroup, readBytes(dir / "course.v2g")));
    EXPECT_TRUE(SameBytes(kTwoGroup, readBytes(ofn)));
}

// One input gives the single file's layout: the same bytes as the single file.
TEST_F(GroupConversionTest, AGroupOfOneIsTheSingleFile) {
    ASSERT_EQ(group({shopping()}), kConverted) << account.text;
    EXPECT_TRUE(SameBytes(test::kShoppingFile, readBytes(dir / "course.v2g")));
    // The name may carry the extension already; each model has its own.
    ConversionOptions ti89;
    ti89.model = Model::kTi89;
    account.text.clear();
    ASSERT_EQ(convertGroup(GroupRequest({shopping()}, dir / "other.89G", ti89, test::fixedTime),
                           account, ofn),
              kConverted);
    EXPECT_EQ(ofn, dir / "other.89G");
}

TEST_F(GroupConversionTest, RefusesTwoInputsNamingOneVariableAndWritesNothing) {
    writeBytes(dir / "a.txt", "notes\\physik\n=\nForce\n");
    writeBytes(dir / "b.txt", "other\\physik\n=\nMass\n");
    // Without --keep-folder both go to main.
    EXPECT_EQ(group({dir / "a.txt", dir / "b.txt"}), kCreateFailed);
    EXPECT_NE(account.text.find((dir / "a.txt").u8string() + " and " + (dir / "b.txt").u8string() +
                                " both give the variable main\\physik; a group holds each "
                                "variable once.\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_EQ(ofn, "untouched");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    // With it, they are two variables in two folders.
    ConversionOptions keep;
    keep.keepFolder = true;
    ASSERT_EQ(group({dir / "a.txt", dir / "b.txt"}, keep), kConverted) << account.text;
    const VariableFileReading reading = readVariableFile([&] {
        const std::string b = readBytes(ofn);
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }());
    ASSERT_EQ(reading.variables.size(), 2u);
    EXPECT_EQ(reading.variables[0].folder, "notes");
    EXPECT_EQ(reading.variables[1].folder, "other");
}

TEST_F(GroupConversionTest, AFailedInputEndsTheRunAndNothingIsWritten) {
    writeBytes(dir / "long.txt", "notes\\waytoolongname\n=\ncard\n");
    writeBytes(dir / "calc.89y", test::kShoppingFile);
    writeBytes(dir / "photo.txt", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
    const struct {
        const char* what;
        fs::path input;
        int result;
    } kInputs[] = {
        {"a missing file", dir / "missing.txt", kOpenFailed},
        {"a name too long", dir / "long.txt", kNameTooLong},
        {"a picture", dir / "photo.txt", kNotText},
        {"a calculator file", dir / "calc.89y", kNotText},
    };
    for (const auto& i : kInputs) {
        EXPECT_EQ(group({shopping(), i.input}), i.result) << i.what;
        EXPECT_EQ(ofn, "untouched") << i.what;
        EXPECT_FALSE(fs::exists(dir / "course.v2g")) << i.what;
    }
    EXPECT_NE(account.text.find("Not a text file: it is a calculator file, and a group is made "
                                "of card texts.\r\n"),
              std::string::npos)
        << account.text;
}

// Every problem of a group's answer names the input it is in, so that a front end can say
// which file a warning or the failure belongs to.
TEST_F(GroupConversionTest, EveryProblemNamesItsInput) {
    writeBytes(dir / "euro.txt", "notes\\euro\n=\n5 \xE2\x82\xAC\n");
    writeBytes(dir / "long.txt", "notes\\waytoolongname\n=\ncard\n");
    writeBytes(dir / "blank.txt", "\n=\ncard\n");
    writeBytes(dir / "photo.txt", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
    writeBytes(dir / "nocard.txt", "notes\\nocard\ntext\n");
    const struct {
        fs::path input;
        int result;
    } kFailing[] = {
        {dir / "missing.txt", kOpenFailed},  {dir / "long.txt", kNameTooLong},
        {dir / "blank.txt", kBlankNameLine}, {dir / "photo.txt", kNotText},
        {dir / "nocard.txt", kNoCards},
    };
    ConversionOptions options;
    options.replaceMissing = true;
    for (const auto& failing : kFailing) {
        Outcome answer;
        convertGroup(GroupRequest({dir / "euro.txt", failing.input}, dir / "course", options,
                                  test::fixedTime),
                     account, ofn, answer);
        EXPECT_EQ(answer.result, failing.result) << failing.input;
        ASSERT_EQ(answer.problems.size(), 2u) << failing.input;
        EXPECT_EQ(answer.problems[0].severity, Problem::kWarning);
        EXPECT_EQ(answer.problems[0].place.source, dir / "euro.txt");
        EXPECT_EQ(answer.problems[0].place.line, 3);
        EXPECT_EQ(answer.problems[1].severity, Problem::kError) << failing.input;
        EXPECT_EQ(answer.problems[1].cause, failing.result) << failing.input;
        EXPECT_EQ(answer.problems[1].place.source, failing.input) << answer.problems[1].text;
    }
}

// A group of a NoteFolio document, a program and a Text Editor document in another folder.
std::vector<std::uint8_t> mixedGroup() {
    auto variable = [](const char* folder, const char* name, std::uint8_t type,
                       const std::string& contents) {
        return Variable{folder, name, type, 0, {contents.begin(), contents.end()}};
    };
    return writeVariableFile(
        fileHead(Model::kVoyage200, test::kFixedLabel),
        {variable("main", "lists", 0x1C,
                  "\x00\x00\x00\x02"s + "Milk\rEggs\r\0Call\r"s + test::kTrailerBytes),
         variable("main", "run", 0x12, "\x00\x00\x00\xDC"s),
         variable("notes", "diary", 0x0B,
                  "\x00\x01 Dear\r\x0C"
                  "Day\x00\xE0"s)});
}

TEST_F(GroupConversionTest, ReadsBackEveryDocumentAndSkipsTheRest) {
    const fs::path input = dir / "course.v2g";
    writeBytes(input, test::bytesOf(mixedGroup()));
    for (const bool toText : {true, false}) {
        test::ScratchDir here;
        writeBytes(here / "course.v2g", test::bytesOf(mixedGroup()));
        account.text.clear();
        fs::path text;
        std::string names;
        const int result = toText
                               ? readBack(here / "course.v2g", account, text, test::fixedTime)
                               : doConv(here / "course.v2g", account, text, test::fixedTime, names);
        ASSERT_EQ(result, kConverted) << account.text;
        EXPECT_EQ(text, here / "course.main.lists.txt");
        EXPECT_EQ(here.names(), (std::vector<std::string>{"course.main.lists.txt",
                                                          "course.notes.diary.txt", "course.v2g"}));
        EXPECT_TRUE(SameBytes("\xEF\xBB\xBF" + test::hostLines("main\\lists\nRead back by Pelmox "
                                                               "from course.v2g\n=\nMilk\nEggs\n="
                                                               "\nCall\n"),
                              readBytes(here / "course.main.lists.txt")));
        EXPECT_TRUE(
            SameBytes("\xEF\xBB\xBF" + test::hostLines("notes\\diary\nRead back by Pelmox "
                                                       "from course.v2g\n=\nDear\n=\nDay\n"),
                      readBytes(here / "course.notes.diary.txt")));
        const std::string group = (here / "course.v2g").u8string();
        EXPECT_NE(account.text.find("Reading group " + group + ": 3 variables\r\nReading " + group +
                                    " => " + (here / "course.main.lists.txt").u8string()),
                  std::string::npos)
            << account.text;
        EXPECT_NE(account.text.find("Wrote 7 lines of text.\r\nSkipping main\\run: a program "
                                    "(type 0x12).\r\nReading " +
                                    group),
                  std::string::npos)
            << account.text;
        EXPECT_NE(account.text.find("Read 10 bytes of text in 2 pages.\r\n"), std::string::npos)
            << account.text;
    }
}

TEST_F(GroupConversionTest, RefusesADamagedGroupWholeAndWritesNothing) {
    const std::string good = test::bytesOf(mixedGroup());
    // The group's layout: five entries (main, lists, run, notes, diary), data from 0x92:
    // lists' block at 0x92 (36 bytes, its checksum at 0xB4), run's at 0xB6 (12, its checksum at
    // 0xC0), diary's at 0xC2 (22, its tag at 0xD5 and its checksum at 0xD6); 216 bytes in all.
    auto at = [](std::size_t offset, std::string bytes) {
        return [offset, bytes](std::string& file) { file.replace(offset, bytes.size(), bytes); };
    };
    auto both = [](auto first, auto second) {
        return [first, second](std::string& file) {
            first(file);
            second(file);
        };
    };
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string account;
    } kDamages[] = {
        {"a checksum that does not add up", at(0xC0, "\xDD"s),
         "Cannot read back this group file: the stored checksum of its entry 3 (run) is 0xdd "
         "(221), but its bytes add up to 0xe0 (224).\r\n"},
        {"an entry pointing outside the file", at(0x4C, "\xFF\x01"s),
         "Cannot read back this group file: its entry 2 (lists) points to 0x1ff, outside the "
         "file's 216 bytes or its data.\r\n"},
        {"a folder count that disagrees", at(0x4A, "\x03"s),
         "Cannot read back this group file: its folder entry main counts 3 variables, but 2 "
         "follow it.\r\n"},
        {"a header count that disagrees", at(0x3A, "\x04"s),
         "Cannot read back this group file: its header counts 4 entries, but its table does not "
         "end after them.\r\n"},
        {"a NoteFolio document whose contents do not start with zeros",
         both(at(0x98, "\x01"s), at(0xB4, "\xF7"s)),
         "Cannot read back this group file: its main\\lists does not hold together: its byte at "
         "0x98 is 0x01, not 0x00.\r\n"},
        {"a Text Editor document without its tag", both(at(0xD5, "\xE1"s), at(0xD6, "\xC3"s)),
         "Cannot read back this group file: its notes\\diary does not hold together: its text "
         "does not end in a zero byte and the TEXT tag 0xE0 after its last line.\r\n"},
    };
    for (const auto& d : kDamages) {
        std::string file = good;
        d.damage(file);
        test::expectRefusedWhole(file, "course.v2g", kDamagedNoteFolio, d.account, d.what);
    }
}

// A NoteFolio document damaged inside a group is reported where the damage lies in the group
// file: lists' contents start at 0x98 (its block at 0x92, four zero bytes, the size), its three
// zero bytes at 0x98 to 0x9A. Each damage keeps the block's checksum (0x06F6, at 0xB4) true.
TEST_F(GroupConversionTest, ADamagedMemberIsReportedAtItsOffsetInTheGroupFile) {
    const std::string good = test::bytesOf(mixedGroup());
    const std::string lead =
        "Cannot read back this group file: its main\\lists does not hold together: ";
    const struct {
        std::size_t offset;
        std::string account;
    } kBytes[] = {
        {0x98, lead + "its byte at 0x98 is 0x01, not 0x00.\r\n"},
        {0x99, lead + "its byte at 0x99 is 0x01, not 0x00.\r\n"},
        {0x9A, lead + "its byte at 0x9A is 0x01, not 0x00.\r\n"},
    };
    for (const auto& b : kBytes) {
        std::string file = good;
        file[b.offset] = '\x01';
        file[0xB4] = '\xF7';
        test::expectRefusedWhole(file, "course.v2g", kDamagedNoteFolio, b.account,
                                 ("a one at " + std::to_string(b.offset)).c_str());
    }
    // Contents too short for a NoteFolio document, in a group of its own after a program.
    const std::vector<std::uint8_t> shortGroup = writeVariableFile(
        fileHead(Model::kTi89), {Variable{"main", "run", 0x12, 0, {0x00, 0x00, 0x00, 0xDC}},
                                 Variable{"main", "bit", 0x1C, 0, {0x00, 0x00, 0x00, 0x01, 'a'}}});
    // Entries main, run, bit (0x3C to 0x6B), the table's end to 0x72; run's block at 0x72 (12
    // bytes), bit's at 0x7E, its contents at 0x84.
    test::expectRefusedWhole(test::bytesOf(shortGroup), "short.89g", kDamagedNoteFolio,
                             "Cannot read back this group file: its main\\bit does not hold "
                             "together: its data at 0x84 holds 5 bytes, fewer than the 12 of the "
                             "shortest NoteFolio document.\r\n",
                             "contents too short");
}

TEST_F(GroupConversionTest, RefusesAGroupWithoutDocuments) {
    Variable run;
    run.folder = "main";
    run.name = "run";
    run.type = 0x12;
    const std::string contents = "\x00\x00\x00\xDC"s;
    run.contents.assign(contents.begin(), contents.end());
    Variable words = run;
    words.name = "words";
    words.type = 0x0C;
    const std::string string = "\x00hi\x00\x2D"s;
    words.contents.assign(string.begin(), string.end());
    writeBytes(dir / "progs.89g",
               test::bytesOf(writeVariableFile(fileHead(Model::kVoyage200), {run, words})));
    fs::path text = "untouched";
    EXPECT_EQ(readBack(dir / "progs.89g", account, text, test::fixedTime), kNotNoteFolio);
    EXPECT_EQ(account.text,
              "Not a NoteFolio file: it is a group of 2 variables, none of them a NoteFolio or "
              "Text Editor document.\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"progs.89g"});
}

// With --split, each part of notes past one document's limits is a variable of the group.
TEST_F(GroupConversionTest, SplitNotesGiveOneVariableForEachPart) {
    std::string many = "main\\many\n";
    for (int card = 0; card < 300; ++card) {
        many += "=\ncard\n";
    }
    writeBytes(dir / "many.txt", many);
    ConversionOptions split;
    split.split = true;
    ASSERT_EQ(group({shopping(), dir / "many.txt"}, split), kConverted) << account.text;
    const std::string file = readBytes(ofn);
    const VariableFileReading reading = readVariableFile({file.begin(), file.end()});
    ASSERT_FALSE(reading.check) << reading.check.reason;
    std::vector<std::string> names;
    for (const ReadVariable& v : reading.variables) {
        names.push_back(v.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"lists", "many1", "many2"}));
    EXPECT_NE(account.text.find("Grouping 3 variables => "), std::string::npos) << account.text;
}

// Markdown notes go into a group as they convert alone: each heading starts a card.
TEST_F(GroupConversionTest, MarkdownNotesJoinTheGroup) {
    writeBytes(dir / "physik.md", "notes\\physik\n# Force\nF = m a\n# Mass\nkg\n");
    ASSERT_EQ(group({shopping(), dir / "physik.md"}), kConverted) << account.text;
    const std::string file = readBytes(ofn);
    const VariableFileReading reading = readVariableFile({file.begin(), file.end()});
    ASSERT_FALSE(reading.check) << reading.check.reason;
    ASSERT_EQ(reading.variables.size(), 2u);
    const std::vector<std::uint8_t>& contents = reading.variables[1].contents;
    // Three zeros, two cards, then their text.
    EXPECT_TRUE(
        SameBytes("\x00\x00\x00\x02"
                  "Force\rF = m a\r\0Mass\rkg\r"s,
                  std::string(contents.begin(), contents.end() - 8)));
}

}  // namespace
}  // namespace pelmox
