// Group files and Text Editor documents against libtifiles, both ways: libtifiles reads every
// one Pelmox writes, variable by variable, and groups Pelmox's single files into the very bytes
// Pelmox's own group has; Pelmox reads the groups and TEXT variables libtifiles writes.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/group_road.h"
#include "engine/notefolio_data.h"
#include "engine/read_back.h"
#include "engine/text_editor_data.h"
#include "engine/variable_file.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_group.h"
#include "tifiles_write.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::SameBytes;

struct ModelCase {
    Model model;
    CalcModel fileModel;     // what libtifiles makes of the extension
    CalcModel contentModel;  // and of the signature
    const char* prefix;      // of the extensions: 89y, 89t, 89g
};

const ModelCase kModels[] = {
    {Model::kTi89, CALC_TI89, CALC_TI89, "89"},
    {Model::kTi92Plus, CALC_TI92P, CALC_TI92P, "9x"},
    {Model::kVoyage200, CALC_V200, CALC_TI92P, "v2"},
};

std::string be16(std::size_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

FileHead labelled(Model model) {
    return fileHead(model, test::kFixedLabel);
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

Variable noteFolioVariable(const std::string& folder, const std::string& name,
                           const std::string& cards, int count) {
    return {folder, name, kNoteFolioType, 0,
            noteFolioContents(reinterpret_cast<const std::uint8_t*>(cards.data()), cards.size(),
                              count)};
}

Variable textVariable(const std::string& folder, const std::string& name,
                      const std::string& lines) {
    return {folder, name, kTextType, 0, textEditorContents(bytes(lines))};
}

std::vector<std::uint8_t> textFile(Model model, const std::string& folder, const std::string& name,
                                   const std::string& lines) {
    return writeVariableFile(labelled(model), {textVariable(folder, name, lines)});
}

// A variable's data as libtifiles holds it: the size field, then the contents.
std::string dataOf(const Variable& variable) {
    return be16(variable.contents.size()) + test::bytesOf(variable.contents);
}

// The Text Editor's data as libtifiles holds it: the size, the cursor at 1, the lines, the end
// and the tag.
std::string textData(const std::string& lines) {
    return be16(lines.size() + 4) + "\x00\x01"s + lines + "\x00\xE0"s;
}

const std::string kShoppingCards = "Milk\rEggs\r\0Call\r"s;
const std::string kShoppingLines =
    " Milk\r Eggs\r\x0C"
    "Call"s;

TEST(TifilesGroupOracleTest, ReadsEveryTextVariablePelmoxWrites) {
    const struct {
        const char* what;
        std::string lines;
    } kTexts[] = {
        {"the shopping list, two pages", kShoppingLines},
        {"one card", " Milk"s},
        {"an empty card between two",
         " A\r\x0C\r\x0C"
         "B"s},
        {"the longest", std::string(kMaxTextLines, 'x')},
    };
    test::ScratchDir dir;
    for (const ModelCase& m : kModels) {
        const std::string extension = m.prefix + "t"s;
        EXPECT_TRUE(strcasecmp(tifiles_vartype2fext(m.fileModel, kTextType), extension.c_str()) ==
                    0)
            << extension;
        for (const auto& t : kTexts) {
            const fs::path path = dir / ("notes.diary." + extension);
            test::writeBytes(path, test::bytesOf(textFile(m.model, "notes", "diary", t.lines)));
            const test::TifilesContent read = test::readAllWithTifiles(path);
            ASSERT_TRUE(read.read) << t.what << " " << extension;
            EXPECT_EQ(read.fileModel, m.fileModel) << t.what;
            EXPECT_EQ(read.contentModel, m.contentModel) << t.what;
            ASSERT_EQ(read.entries.size(), 1u) << t.what;
            const test::TifilesEntry& entry = read.entries[0];
            EXPECT_EQ(entry.folder, "notes") << t.what;
            EXPECT_EQ(entry.name, "diary") << t.what;
            EXPECT_EQ(entry.type, 0x0B) << t.what;
            EXPECT_TRUE(SameBytes(textData(t.lines), entry.data)) << t.what;
            EXPECT_EQ(read.checksum, read.storedChecksum) << t.what;
        }
    }
    // The shopping list's data and checksum, spelled out.
    const fs::path path = dir / "lists.89t";
    test::writeBytes(path, test::bytesOf(textFile(Model::kTi89, "main", "lists", kShoppingLines)));
    const test::TifilesContent read = test::readAllWithTifiles(path);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_TRUE(
        SameBytes("\x00\x15\x00\x01 Milk\r Eggs\r\x0C"
                  "Call\x00\xE0"s,
                  read.entries[0].data));
    EXPECT_EQ(read.storedChecksum, 0x05EBu);
    EXPECT_EQ(read.checksum, 0x05EBu);
}

// Notes past one Text Editor document's size, split with --kind=text: libtifiles reads each
// part as one TEXT variable whose lines are the notes' lines in order, 21,844 in the first
// (exactly the 65,531 bytes of lines a document holds) and the remaining 8,156 in the second.
TEST(TifilesGroupOracleTest, ReadsEveryPartOfATextEditorSplit) {
    std::string notes = "main\\many\n=\n";
    std::string lines[2];
    for (int line = 1; line <= 30000; ++line) {
        const std::string digit = std::to_string(line % 10);
        notes += digit + "\n";
        std::string& part = lines[line <= 21844 ? 0 : 1];
        part += (part.empty() ? " " : "\r ") + digit;
    }
    ASSERT_EQ(lines[0].size(), kMaxTextLines);
    for (const ModelCase& m : kModels) {
        test::ScratchDir dir;
        test::writeBytes(dir / "many.txt", notes);
        ConversionOptions options;
        options.model = m.model;
        options.kind = VariableKind::kText;
        options.split = true;
        test::StringSink account;
        fs::path ofn;
        ASSERT_EQ(doConv(dir / "many.txt", account, ofn, test::fixedTime, options), kConverted)
            << account.text.substr(account.text.size() - 300);
        for (int part = 0; part < 2; ++part) {
            const std::string name = "many" + std::to_string(part + 1);
            const fs::path path = dir / ("main." + name + "." + m.prefix + "t");
            const test::TifilesContent read = test::readAllWithTifiles(path);
            ASSERT_TRUE(read.read) << path;
            EXPECT_EQ(read.fileModel, m.fileModel) << path;
            EXPECT_EQ(read.contentModel, m.contentModel) << path;
            ASSERT_EQ(read.entries.size(), 1u) << path;
            EXPECT_EQ(read.entries[0].name, name);
            EXPECT_EQ(read.entries[0].type, 0x0B) << path;
            EXPECT_TRUE(SameBytes(textData(lines[part]), read.entries[0].data)) << path;
            EXPECT_EQ(read.checksum, read.storedChecksum) << path;
        }
    }
}

// Variables of both kinds, in two folders, in an order that mixes the folders.
const std::vector<Variable> kVariables = {
    noteFolioVariable("main", "lists", kShoppingCards, 2),
    textVariable("notes", "diary", kShoppingLines),
    textVariable("main", "todo", " Pay\r Tax"s),
    noteFolioVariable("notes", "physik", "Force\r\0Mass\r\0Work\r"s, 3),
};

TEST(TifilesGroupOracleTest, ReadsEveryGroupPelmoxWritesAndMakesTheSameOfItsFiles) {
    for (const ModelCase& m : kModels) {
        for (const std::size_t count : {1u, 2u, 4u}) {
            const std::string what = std::string(m.prefix) + " group of " + std::to_string(count);
            test::ScratchDir dir;
            const std::vector<Variable> variables(kVariables.begin(), kVariables.begin() + count);
            std::vector<fs::path> paths;
            for (std::size_t i = 0; i < count; ++i) {
                const bool text = variables[i].type == kTextType;
                paths.push_back(dir / (std::to_string(i) + "." + m.prefix + (text ? "t" : "y")));
                test::writeBytes(paths.back(), test::bytesOf(writeVariableFile(labelled(m.model),
                                                                               {variables[i]})));
            }
            const auto group = writeVariableFile(labelled(m.model), variables);
            const fs::path ours = dir / ("ours." + std::string(m.prefix) + "g");
            test::writeBytes(ours, test::bytesOf(group));

            const test::TifilesContent read = test::readAllWithTifiles(ours);
            ASSERT_TRUE(read.read) << what;
            EXPECT_EQ(read.fileModel, m.fileModel) << what;
            EXPECT_EQ(read.contentModel, m.contentModel) << what;
            // Each folder with its variables: main (lists, todo), then notes (diary, physik).
            const int order[] = {0, 2, 1, 3};
            std::vector<int> expected;
            for (const int i : order) {
                if (static_cast<std::size_t>(i) < count) {
                    expected.push_back(i);
                }
            }
            ASSERT_EQ(read.entries.size(), expected.size()) << what;
            for (std::size_t e = 0; e < expected.size(); ++e) {
                const Variable& v = variables[static_cast<std::size_t>(expected[e])];
                const test::TifilesEntry& entry = read.entries[e];
                EXPECT_EQ(entry.folder, v.folder) << what << " entry " << e;
                EXPECT_EQ(entry.name, v.name) << what << " entry " << e;
                EXPECT_EQ(entry.type, v.type) << what << " entry " << e;
                EXPECT_EQ(entry.attribute, 0) << what << " entry " << e;
                EXPECT_TRUE(SameBytes(dataOf(v), entry.data)) << what << " entry " << e;
            }
            EXPECT_EQ(read.checksum, read.storedChecksum) << what;

            // libtifiles groups the single files into the same bytes.
            const fs::path theirs = dir / ("theirs." + std::string(m.prefix) + "g");
            ASSERT_TRUE(test::groupWithTifiles(paths, theirs)) << what;
            EXPECT_TRUE(SameBytes(test::readBytes(theirs), test::bytesOf(group))) << what;
        }
    }
}

TEST(TifilesGroupOracleTest, ReadsGroupsThatLibtifilesMakesOfSingleFiles) {
    const std::string noteFolioData =
        "\x00\x1C\x00\x00\x00\x02"s + kShoppingCards + test::kTrailerBytes;
    const struct {
        const char* folder;
        const char* name;
        std::uint8_t type;
        std::string data;
    } kVariables[] = {
        {"main", "lists", 0x1C, noteFolioData},
        {"notes", "diary", 0x0B, textData(kShoppingLines)},
        {"main", "run", 0x12, "\x00\x04\x00\x00\x00\xDC"s},   // a program
        {"notes", "words", 0x0C, "\x00\x05\x00hi\x00\x2D"s},  // a string
    };
    for (const ModelCase& m : kModels) {
        test::ScratchDir dir;
        std::vector<fs::path> paths;
        for (const auto& v : kVariables) {
            paths.push_back(dir / (std::string(v.name) + "." + m.prefix + "y"));
            ASSERT_TRUE(test::writeWithTifiles(paths.back(), m.fileModel, v.folder, v.name, v.data,
                                               v.type));
        }
        for (const std::size_t count : {1u, 4u}) {
            const fs::path group = dir / ("course" + std::to_string(count) + "." + m.prefix + "g");
            ASSERT_TRUE(test::groupWithTifiles({paths.begin(), paths.begin() + count}, group));
            const VariableFileReading reading = readVariableFile(bytes(test::readBytes(group)));
            ASSERT_FALSE(reading.check) << reading.check.reason;
            const std::vector<int> order =
                count == 1 ? std::vector<int>{0} : std::vector<int>{0, 2, 1, 3};
            ASSERT_EQ(reading.variables.size(), order.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                const auto& v = kVariables[order[i]];
                const ReadVariable& read = reading.variables[i];
                EXPECT_EQ(read.folder, v.folder) << i;
                EXPECT_EQ(read.name, v.name) << i;
                EXPECT_EQ(read.type, v.type) << i;
                EXPECT_TRUE(SameBytes(v.data, dataOf(read))) << i;
            }
        }
    }
}

TEST(TifilesGroupOracleTest, ReadsTextVariablesThatLibtifilesWrites) {
    for (const ModelCase& m : kModels) {
        test::ScratchDir dir;
        const fs::path path = dir / ("diary." + std::string(m.prefix) + "t");
        ASSERT_TRUE(test::writeWithTifiles(path, m.fileModel, "notes", "diary",
                                           textData(kShoppingLines), kTextType));
        const VariableFileReading reading = readVariableFile(bytes(test::readBytes(path)));
        ASSERT_FALSE(reading.check) << reading.check.reason;
        ASSERT_EQ(reading.variables.size(), 1u);
        EXPECT_EQ(reading.variables[0].folder, "notes");
        EXPECT_EQ(reading.variables[0].name, "diary");
        const TextDataReading text = parseTextData(reading.variables[0].contents);
        ASSERT_EQ(text.fault, TextDataFault::kNone) << text.reason;
        EXPECT_EQ(text.cursor, 1);
        const TextCards cards = cardsOfTextLines(text.lines, text.cursor);
        EXPECT_TRUE(SameBytes(kShoppingCards, test::bytesOf(cards.cardText)));
        EXPECT_EQ(cards.pages, 2);
        EXPECT_TRUE(cards.losses.empty());

        // And read back as a file: each page a card.
        test::StringSink account;
        fs::path written;
        ASSERT_EQ(readBack(path, account, written, test::fixedTime), kConverted) << account.text;
        EXPECT_TRUE(SameBytes(
            "\xEF\xBB\xBF" + test::hostLines("notes\\diary\nRead back by "
                                             "Pelmox from diary." +
                                             std::string(m.prefix) + "t\n=\nMilk\nEggs\n=\nCall\n"),
            test::readBytes(written)))
            << m.prefix;
    }
}

}  // namespace
}  // namespace pelmox

namespace pelmox {
namespace {

// End to end: the group that --group writes of two card texts is the group libtifiles makes of
// the two single files the same texts give, for every model and both kinds; and the texts of a
// group libtifiles makes come back as the single files' would.
TEST(TifilesGroupOracleTest, GroupRoadWritesWhatLibtifilesMakesOfTheSingleFiles) {
    for (const ModelCase& m : kModels) {
        for (const VariableKind kind : {VariableKind::kNoteFolio, VariableKind::kText}) {
            test::ScratchDir dir;
            test::writeBytes(dir / "a.txt", "notes\\lists\n=\nMilk\nEggs\n=\nCall\n");
            test::writeBytes(dir / "b.txt", "todo\n=\nPay\nTax\n");
            test::writeBytes(dir / "c.txt", "notes\\physik\n=\nForce\n");
            ConversionOptions options;
            options.model = m.model;
            options.kind = kind;
            options.keepFolder = true;
            std::vector<fs::path> singles;
            for (const char* input : {"a.txt", "b.txt", "c.txt"}) {
                test::NullSink quiet;
                fs::path ofn;
                ASSERT_EQ(doConv(dir / input, quiet, ofn, test::fixedTime, options), kConverted);
                singles.push_back(ofn);
            }
            test::NullSink quiet;
            fs::path ours;
            ASSERT_EQ(convertGroup(GroupRequest({dir / "a.txt", dir / "b.txt", dir / "c.txt"},
                                                dir / "ours", options, test::fixedTime),
                                   quiet, ours),
                      kConverted);
            EXPECT_EQ(ours.extension().u8string(), "." + std::string(m.prefix) + "g");
            const fs::path theirs = dir / ("theirs." + std::string(m.prefix) + "g");
            ASSERT_TRUE(test::groupWithTifiles(singles, theirs));
            EXPECT_TRUE(SameBytes(test::readBytes(theirs), test::readBytes(ours))) << m.prefix;

            // Read back, each document's text is the one its single file gives, with the
            // group's name in the comment line.
            test::StringSink account;
            fs::path first;
            ASSERT_EQ(readBack(theirs, account, first, test::fixedTime), kConverted)
                << account.text;
            for (const fs::path& single : singles) {
                test::NullSink ignored;
                fs::path text;
                ASSERT_EQ(readBack(single, ignored, text, test::fixedTime), kConverted);
                std::string expected = test::readBytes(text);
                const std::string from = single.filename().u8string();
                expected.replace(expected.find(from), from.size(), theirs.filename().u8string());
                const std::string name = single.stem().u8string();  // folder.name
                EXPECT_TRUE(SameBytes(expected, test::readBytes(dir / ("theirs." + name + ".txt"))))
                    << name;
            }
        }
    }
}

}  // namespace
}  // namespace pelmox
