// The one parser of the options table, as every front end calls it: plain strings in, the
// parsed run or its first error out.
#include "engine/option_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pelmox {
namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

TEST(OptionTable, ParsesOptionsFilesAndModels) {
    struct Case {
        const char* args;
        std::vector<Model> models;
        std::vector<std::string> files;
        std::vector<std::size_t> fileAt;
    };
    const Model v = Model::kVoyage200, p = Model::kTi92Plus, t = Model::kTi89;
    const Case cases[] = {
        {"a.txt", {v}, {"a.txt"}, {0}},
        {"--model=ti89 a.txt b.md", {t}, {"a.txt", "b.md"}, {1, 2}},
        {"a.txt --model TI-89", {t}, {"a.txt"}, {0}},
        {"--model=ti89,v200 a.txt", {t, v}, {"a.txt"}, {1}},
        {"--model=v200,ti89,89t,voyage a.txt", {v, t}, {"a.txt"}, {1}},
        {"--model=all a.txt", {v, p, t}, {"a.txt"}, {1}},
        {"--model=ti89,ALL a.txt", {t, v, p}, {"a.txt"}, {1}},
        {"--model=all --model=92+ a.txt", {p}, {"a.txt"}, {2}},  // the last one counts
        {"-- --model=ti89 -", {v}, {"--model=ti89", "-"}, {1, 2}},
        {"- a.txt", {v}, {"-", "a.txt"}, {0, 1}},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = parseArguments(words(c.args));
        ASSERT_TRUE(parsed.ok()) << c.args << ": " << usageProblem(parsed);
        EXPECT_EQ(parsed.models, c.models) << c.args;
        EXPECT_EQ(parsed.options.model, c.models.front()) << c.args;
        EXPECT_EQ(parsed.files, c.files) << c.args;
        EXPECT_EQ(parsed.fileAt, c.fileAt) << c.args;
    }
}

TEST(OptionTable, EveryOptionSetsItsChoice) {
    const ParsedArguments parsed = parseArguments(
        words("--kind=text --encoding cp1252 --input=md --keep-folder --replace-missing --split "
              "--replace --group kurs a.txt"));
    ASSERT_TRUE(parsed.ok()) << usageProblem(parsed);
    EXPECT_EQ(parsed.options.kind, VariableKind::kText);
    EXPECT_EQ(parsed.options.encoding, EncodingChoice::kWindows1252);
    EXPECT_EQ(parsed.options.inputKind, InputKind::kMarkdown);
    EXPECT_TRUE(parsed.options.keepFolder);
    EXPECT_TRUE(parsed.options.replaceMissing);
    EXPECT_TRUE(parsed.options.split);
    EXPECT_TRUE(parsed.options.replace);
    EXPECT_EQ(parsed.group, std::optional<std::string>("kurs"));
    EXPECT_FALSE(parsed.toText);

    const ParsedArguments plain = parseArguments({"a.txt"});
    EXPECT_FALSE(plain.options.replace);
    EXPECT_FALSE(plain.options.split);
    EXPECT_FALSE(plain.group);

    EXPECT_TRUE(parseArguments({"--to-text", "a.v2y"}).toText);
    EXPECT_TRUE(parseArguments({"--to-markdown", "a.v2y"}).toMarkdown);
}

// The first thing wrong ends the parse, in the CLI's words; help and version stop it first
// when they come before.
TEST(OptionTable, ErrorsInTheCommandLinesWords) {
    const std::string models = "; valid values: v200, ti92plus, ti89";
    struct Case {
        const char* args;
        ArgumentError error;
        std::string words;
    };
    const Case cases[] = {
        {"", ArgumentError::kNoFile, ""},
        {"--split", ArgumentError::kNoFile, ""},
        {"--frobnicate a.txt", ArgumentError::kUnknownOption, "unknown option --frobnicate"},
        {"--split=3 a.txt", ArgumentError::kUnknownOption, "unknown option --split=3"},
        {"--model=ti83 a.txt", ArgumentError::kUnknownValue,
         "unknown value \"ti83\" for --model" + models},
        {"--model=ti89,ti83 a.txt", ArgumentError::kUnknownValue,
         "unknown value \"ti83\" for --model" + models},
        {"--model=ti89, a.txt", ArgumentError::kUnknownValue,
         "unknown value \"ti89,\" for --model" + models},
        {"a.txt --model", ArgumentError::kNeedsValue, "--model needs a value" + models},
        {"--kind pdf a.txt", ArgumentError::kUnknownValue,
         "unknown value \"pdf\" for --kind; valid values: notefolio, text"},
        {"--input=html a.txt", ArgumentError::kUnknownValue,
         "unknown value \"html\" for --input; valid values: auto, text, markdown, document"},
        {"--group= a.txt", ArgumentError::kGroupNeedsName, "--group needs a name"},
        {"--to-text --group=g a.txt", ArgumentError::kGroupAndReadBack,
         "--group writes a group file, and --to-text reads files back: choose one"},
        {"--group=g --to-markdown a.txt", ArgumentError::kGroupAndReadBack,
         "--group writes a group file, and --to-markdown reads files back: choose one"},
        {"--model=ti83 --help", ArgumentError::kUnknownValue,
         "unknown value \"ti83\" for --model" + models},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = parseArguments(words(c.args));
        EXPECT_EQ(parsed.error, c.error) << c.args;
        EXPECT_EQ(usageProblem(parsed), c.words) << c.args;
        EXPECT_FALSE(parsed.help) << c.args;
    }
    for (const char* args : {"--help --model=ti83", "-h", "a.txt -h --frobnicate"}) {
        const ParsedArguments parsed = parseArguments(words(args));
        EXPECT_TRUE(parsed.help) << args;
        EXPECT_TRUE(parsed.ok()) << args;
    }
    EXPECT_TRUE(parseArguments({"--version", "--frobnicate"}).version);
}

// The help comes from the table: every option in it is named in the help, and every line
// fits the width asked for.
TEST(OptionTable, HelpNamesEveryOptionWithinItsWidth) {
    for (const std::size_t width : {80u, 72u}) {
        const std::string help = helpText(width);
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), width) << line;
        }
    }
    const std::string help = helpText();
    for (const OptionEntry& entry : optionTable()) {
        EXPECT_NE(help.find("  " + std::string(entry.alias.empty() ? entry.name : entry.alias)),
                  std::string::npos)
            << entry.name;
    }
}

}  // namespace
}  // namespace pelmox
