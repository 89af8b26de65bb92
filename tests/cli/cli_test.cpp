// Runs the built pelmox-cli as a user would and checks what it prints, writes and returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/notefolio_text.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_check.h"
#include "zip_write.h"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
constexpr char kReadBytes[] = "rb";  // as written, with no line ends translated
#else
#include <sys/wait.h>
constexpr char kReadBytes[] = "r";
#endif

namespace pelmox {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string quoted(const fs::path& p) {
    return "\"" + p.u8string() + "\"";
}

class CliTest : public ::testing::Test {
protected:
    CliRun cli(const std::string& args) {
        const fs::path errFile = dir / "stderr.log";
        std::string command = quoted(PELMOX_CLI) + " " + args + " 2>" + quoted(errFile);
#ifdef _WIN32
        // _popen runs `cmd.exe /c`, which strips the first and the last quote of the line.
        command = "\"" + command + "\"";
#endif
        CliRun run{};
        std::FILE* pipe = popen(command.c_str(), kReadBytes);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, n);
        }
        const int raw = pclose(pipe);
#ifdef _WIN32
        run.status = raw;
#else
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
        run.err = readBytes(errFile);
        fs::remove(errFile);
        return run;
    }

    fs::path copyOf(const char* fixture, const std::string& name) {
        const fs::path to = dir / name;
        fs::copy_file(fs::path(PELMOX_TEST_DATA) / fixture, to);
        return to;
    }

    test::ScratchDir dir;
};

using test::hostLines;

// The time in each comment label, which the tests cannot fix from outside, as "STAMP".
std::string withoutTimes(std::string out) {
    const std::string label = "Inserting label: pelmox:";
    for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
        out.replace(at + label.size(), 14, "STAMP");
    }
    return out;
}

const std::string kRule = "=====================================================\n";

TEST_F(CliTest, ConvertsEveryFileAndPrintsTheAccountWithHostLineEnds) {
    const fs::path a = copyOf("shopping.txt", "a.txt");
    const fs::path b = dir / "b.txt";
    writeBytes(b, "x\\y\n=\ncard\n");
    const CliRun run = cli(quoted(a) + " " + quoted(b));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string expected =
        "Opening " + a.u8string() + " ... \nFolder: notes\tFilename: lists\nConverting " +
        a.u8string() + " => " + (dir / "notes.lists.v2y").u8string() + "\n" + kRule +
        "Inserting label: pelmox:STAMP\nFile Comments:\n    Shopping for the weekend\n" + kRule +
        "Card title lines:\n  1: Milk\n  2: Call\n" + kRule +
        "Got of 16 bytes of text data in 2 cards.\nFile checksum: 0x6f6 (1782)\n"
        "Conversion process completed successfully.\n"
        "Opening " +
        b.u8string() + " ... \nFolder: x\tFilename: y\nConverting " + b.u8string() + " => " +
        (dir / "x.y.v2y").u8string() + "\n" + kRule + "Inserting label: pelmox:STAMP\n" + kRule +
        "Card title lines:\n  1: card\n" + kRule +
        "Got of 5 bytes of text data in 1 cards.\nFile checksum: 0x3db (987)\n"
        "Conversion process completed successfully.\n";
    EXPECT_TRUE(SameBytes(hostLines(expected), withoutTimes(run.out)));

    // The file is the fixture's but for the time in its comment label.
    std::string written = readBytes(dir / "notes.lists.v2y");
    const std::string fixture = readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
    ASSERT_EQ(written.size(), fixture.size());
    written.replace(0x12, 21, fixture, 0x12, 21);
    EXPECT_TRUE(SameBytes(fixture, written));
    EXPECT_TRUE(test::ReadsBackWithTifiles(dir / "notes.lists.v2y", Model::kVoyage200));
    EXPECT_TRUE(test::ReadsBackAs(dir / "x.y.v2y", Model::kVoyage200, "y", 1, "card\r"));
}

TEST_F(CliTest, ModelAndEncodingOptions) {
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "notes\\lists\n=\nE = mc\xC2\xB2\n");
    struct Case {
        std::string args;
        Model model;
        std::string written;
        std::string text;
    };
    const Case cases[] = {
        {"", Model::kVoyage200, "notes.lists.v2y", "E = mc\xB2\r"},
        {"--model=v200", Model::kVoyage200, "notes.lists.v2y", "E = mc\xB2\r"},
        {"--model=ti92plus", Model::kTi92Plus, "notes.lists.9xy", "E = mc\xB2\r"},
        {"--model=ti89 --encoding=utf-8", Model::kTi89, "notes.lists.89y", "E = mc\xB2\r"},
        {"--encoding=auto --model=ti89", Model::kTi89, "notes.lists.89y", "E = mc\xB2\r"},
        // Read as Windows-1252, the two bytes of the square are two characters.
        {"--encoding=windows-1252", Model::kVoyage200, "notes.lists.v2y", "E = mc\xC2\xB2\r"},
        // As people type them: a space instead of "=", values in any case, "utf8".
        {"--model TI89 --encoding UTF-8", Model::kTi89, "notes.lists.89y", "E = mc\xB2\r"},
        {"--encoding utf8 --model Ti92Plus", Model::kTi92Plus, "notes.lists.9xy", "E = mc\xB2\r"},
        {"--model=V200 --encoding Windows-1252", Model::kVoyage200, "notes.lists.v2y",
         "E = mc\xC2\xB2\r"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : dir.names()) {
            if (name != "notes.txt") {
                fs::remove(dir / name);
            }
        }
        const CliRun run = cli(c.args + " " + quoted(notes));
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.out << run.err;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{c.written, "notes.txt"})) << c.args;
        EXPECT_TRUE(test::ReadsBackAs(dir / c.written, c.model, "lists", 1, c.text)) << c.args;
    }
}

// A .md file is read as Markdown notes unless --input says otherwise; --input=markdown reads
// any file so; a layout file named .md converts as before with --input=text.
TEST_F(CliTest, InputOptionChoosesLayoutOrMarkdown) {
    const fs::path layout = dir / "layout.md";
    writeBytes(layout, "x\\y\n= A\nA\n");
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "# Milk\n- Eggs\n");
    struct Case {
        std::string args;
        int status;
        std::string written;  // besides the two inputs
        std::string text;
        std::string said;  // a line the account holds
    };
    const Case cases[] = {
        {quoted(layout), 0, "x.y.v2y", " = A\rA\r",
         "Warning: Line 2, column 1: the notes hold no heading, so they are one card titled by "
         "their first line; each heading (# Title) starts a card.\n"},
        {"--input=text " + quoted(layout), 0, "x.y.v2y", "A\r", "Card title lines:\n  1: A\n"},
        {"--input auto " + quoted(notes), 5, "", "", "Folder: main\tFilename: # Milk\n"},
        {"--input=Markdown " + quoted(notes), 0, "main.notes.v2y", "Milk\r\xB7 Eggs\r",
         "The notes are named after the file notes.txt: main\\notes (the first line is no "
         "folder\\name line).\n"},
        {"--input md " + quoted(notes), 0, "main.notes.v2y", "Milk\r\xB7 Eggs\r",
         "Card title lines:\n  1: Milk\n"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : dir.names()) {
            if (name != "layout.md" && name != "notes.txt") {
                fs::remove(dir / name);
            }
        }
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "") << c.args;
        EXPECT_NE(run.out.find(hostLines(c.said)), std::string::npos) << c.args << "\n" << run.out;
        std::vector<std::string> names{"layout.md", "notes.txt"};
        if (!c.written.empty()) {
            names.push_back(c.written);
            std::sort(names.begin(), names.end());
            EXPECT_TRUE(
                test::ReadsBackAs(dir / c.written, Model::kVoyage200,
                                  c.written.substr(c.written.find('.') + 1,
                                                   c.written.rfind('.') - c.written.find('.') - 1),
                                  1, c.text))
                << c.args;
        }
        EXPECT_EQ(dir.names(), names) << c.args;
    }
    const CliRun wrong = cli("--input=html " + quoted(notes));
    EXPECT_EQ(wrong.status, 64);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n') + 1),
              hostLines("pelmox-cli: unknown value \"html\" for --input; valid values: auto, "
                        "text, markdown, document\n"));
}

// A Word document converts by its name and first bytes, and under any name when asked to; a
// text asked to be a document is refused with what it is.
TEST_F(CliTest, ConvertsAWordDocument) {
    const std::string w =
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const std::string document = test::zipBytes(
        dir / "scratch.zip",
        {{"[Content_Types].xml",
          "<Types><Override ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
         {"_rels/.rels",
          "<Relationships><Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/"
          "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
         {"word/document.xml",
          "<w:document " + w +
              "><w:body><w:p><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:r><w:t>Milk</w:t>"
              "</w:r></w:p><w:p><w:r><w:t>Eggs</w:t></w:r></w:p></w:body></w:document>"}});
    writeBytes(dir / "Einkauf.docx", document);
    writeBytes(dir / "shop.bin", document);
    writeBytes(dir / "notes.txt", "a\\b\n=c\n");
    const CliRun byName = cli(quoted(dir / "Einkauf.docx"));
    EXPECT_EQ(byName.status, 0) << byName.out;
    EXPECT_TRUE(test::ReadsBackAs(dir / "main.einkauf.v2y", Model::kVoyage200, "einkauf", 1,
                                  "Milk\rEggs\r"));
    const CliRun asked = cli("--input=document " + quoted(dir / "shop.bin"));
    EXPECT_EQ(asked.status, 0) << asked.out;
    EXPECT_TRUE(
        test::ReadsBackAs(dir / "main.shop.v2y", Model::kVoyage200, "shop", 1, "Milk\rEggs\r"));
    const CliRun text = cli("--input=document " + quoted(dir / "notes.txt"));
    EXPECT_EQ(text.status, 13);
    EXPECT_NE(text.out.find(hostLines(
                  "Not a text file: it is no Word or OpenDocument document (no ZIP archive).\n")),
              std::string::npos)
        << text.out;
}

// Notepad's "Unicode": UTF-16 with its mark is read as such by default and when chosen.
TEST_F(CliTest, ReadsUtf16) {
    const fs::path notes = dir / "notes.txt";
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : std::u16string(u"notes\\lists\r\n=\r\nE = mc\u00B2\r\n")) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    writeBytes(notes, bytes);
    for (const std::string& args :
         {std::string(""), std::string("--encoding=utf-16"), std::string("--encoding UTF16")}) {
        const CliRun run = cli(args + " " + quoted(notes));
        EXPECT_EQ(run.status, 0) << args << "\n" << run.out << run.err;
        EXPECT_TRUE(test::ReadsBackAs(dir / "notes.lists.v2y", Model::kVoyage200, "lists", 1,
                                      "E = mc\xB2\r"))
            << args;
        fs::remove(dir / "notes.lists.v2y");
    }
}

TEST_F(CliTest, CharacterNotOnTheCalculatorExitsNine) {
    const fs::path emoji = dir / "emoji.txt";
    writeBytes(emoji, "a\\b\n=\nok \xF0\x9F\x98\x80\n");
    const fs::path latin = dir / "latin.txt";
    writeBytes(latin, "a\\c\n=\ncaf\xE9\n");
    CliRun run = cli(quoted(emoji));
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.out.find(
                  hostLines("Line 3, column 4: the calculator has no character "
                            "\xF0\x9F\x98\x80 (U+1F600).\npelmox-cli --replace-missing puts a "
                            "stand-in in each of these places.\nConversion process failed!!!\n")),
              std::string::npos)
        << run.out;
    run = cli("--encoding=utf-8 " + quoted(latin));
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.out.find(hostLines("Line 3, column 4: the text is not valid UTF-8 (byte 0xE9).\n"
                                     "pelmox-cli --encoding=windows-1252 reads the file as "
                                     "Windows-1252.\nConversion process failed!!!\n")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"emoji.txt", "latin.txt"}));
    // The same file read as Windows-1252, as the automatic choice does.
    run = cli(quoted(latin));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(test::ReadsBackAs(dir / "a.c.v2y", Model::kVoyage200, "c", 1, "caf\xE9\r"));
}

// --replace-missing: what stopped with 9 converts, each character the calculator lacks with its
// stand-in and a warning; the same run without it names the option.
TEST_F(CliTest, ReplaceMissingConvertsWithStandIns) {
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "m\\preis\n=\n5 \xE2\x82\xAC \xC2\xBD \xF0\x9F\x98\x80 \xE2\x82\xAC\n");
    CliRun run = cli(quoted(notes));
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(
        run.out.find(hostLines("Line 3, column 9: the calculator has no character \xE2\x82\xAC "
                               "(U+20AC).\npelmox-cli --replace-missing puts a stand-in in "
                               "each of these places.\nConversion process failed!!!\n")),
        std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"notes.txt"});

    run = cli("--replace-missing " + quoted(notes));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    const fs::path written = dir / "m.preis.v2y";
    const std::string expectedOut =
        "Opening " + notes.u8string() + " ... \nFolder: m\tFilename: preis\nConverting " +
        notes.u8string() + " => " + written.u8string() + "\n" + kRule +
        "Inserting label: pelmox:STAMP\n" + kRule +
        "Card title lines:\n  1: 5 \xE2\x82\xAC \xC2\xBD \xF0\x9F\x98\x80 \xE2\x82\xAC\n"
        "Warning: Line 3, column 3 (and 1 more): the calculator has no \xE2\x82\xAC (U+20AC); it "
        "gets \"EUR\" instead.\n"
        "Warning: Line 3, column 5: the calculator has no \xC2\xBD (U+00BD); it gets \"1/2\" "
        "instead.\n"
        "Warning: Line 3, column 7: the calculator has no \xF0\x9F\x98\x80 (U+1F600); it gets "
        "\"?\" instead.\n" +
        kRule + "Got of 16 bytes of text data in 1 cards.\nFile checksum: 0x";
    // The expected text with the host's line ends, and as much of the output.
    const std::string expectedHere = hostLines(expectedOut);
    EXPECT_TRUE(SameBytes(expectedHere, withoutTimes(run.out).substr(0, expectedHere.size())))
        << run.out;

    // The whole file, by hand: "5 EUR 1/2 ? EUR\r" (16 bytes), 118 bytes in all.
    const std::string text = "5 EUR 1/2 ? EUR\r";
    std::string expected = test::noteFolioHeader("**TI92P*", test::kFixedLabel, "preis\0\0\0"s,
                                                 "\x76\x00\x00\x00"s, "\x00\x00\x00\x1C"s, 1) +
                           text + test::kTrailerBytes;
    std::string file = readBytes(written);
    ASSERT_EQ(file.size(), expected.size() + 2);
    expected.replace(0x12, 21, file, 0x12, 21);  // the label's time
    unsigned sum = 0;
    for (std::size_t i = 0x54; i < expected.size(); ++i) {
        sum += static_cast<unsigned char>(expected[i]);
    }
    expected += static_cast<char>(sum & 0xFF);
    expected += static_cast<char>(sum >> 8);
    EXPECT_TRUE(SameBytes(expected, file));
    EXPECT_TRUE(test::ReadsBackAs(written, Model::kVoyage200, "preis", 1, text));
}

TEST_F(CliTest, WarningsArePrintedBeforeTheTotalsAndTheRunSucceeds) {
    const fs::path quotes = dir / "quotes.txt";
    writeBytes(quotes, "notes\\quote\n=\n\x93Zitat\x94\n");
    const CliRun run = cli(quoted(quotes));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(hostLines(
                  "  1: \xE2\x80\x9CZitat\xE2\x80\x9D\n"
                  "Warning: Line 3, column 1 (and 1 more): the calculator shows Windows-1252 "
                  "text otherwise: \xE2\x80\x9C (U+201C) as \xCE\xA9 (U+03A9), \xE2\x80\x9D "
                  "(U+201D) as \xCF\x89 (U+03C9); save the file as UTF-8, or give the "
                  "characters stand-ins: pelmox-cli --replace-missing puts a stand-in in each "
                  "of these places.\n" +
                  kRule + "Got of 8 bytes of text data in 1 cards.\n")),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(test::ReadsBackAs(dir / "notes.quote.v2y", Model::kVoyage200, "quote", 1,
                                  "\x93Zitat\x94\r"));
}

TEST_F(CliTest, ExitStatusIsTheFirstFailure) {
    const fs::path empty = dir / "empty.txt";
    writeBytes(empty, "");
    const fs::path good = copyOf("shopping.txt", "good.txt");
    const CliRun run = cli(quoted(dir / "missing.txt") + " " + quoted(empty) + " " + quoted(good));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(hostLines("Failed to open " + (dir / "missing.txt").u8string() +
                                     "\nReason: No such file or directory\n"
                                     "Conversion process failed!!!\n")),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(hostLines("File appears to be empty.\nConversion process failed!!!\n")),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "notes.lists.v2y"));
}

#ifndef _WIN32
// A device is no input file: refused at once, never read as an empty one.
TEST_F(CliTest, DeviceIsResult2) {
    const CliRun run = cli("/dev/null");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              "Opening /dev/null ... \nFailed to open /dev/null\nConversion process failed!!!\n");
}
#endif

#ifdef _WIN32
// cmd hands * and ? on as typed: pelmox-cli expands them itself, in name order, and a pattern
// that matches nothing fails to open with its reason. A name line whose folder is a device
// name writes the file under a name Windows can hold, and says so.
TEST_F(CliTest, WildcardsAndDeviceNamesOnWindows) {
    writeBytes(dir / "b.txt", "con\\liste\n=\ncard\n");
    writeBytes(dir / "A.txt", "x\\a:b\n=\ncard\n");
    writeBytes(dir / "c.md", "# c\n");
    const CliRun run = cli(quoted(dir / "*.txt") + " " + quoted(dir / "none*.odt"));
    EXPECT_EQ(run.status, 2);
    const std::string a = (dir / "A.txt").u8string();
    const std::string b = (dir / "b.txt").u8string();
    EXPECT_LT(run.out.find("Opening " + a + " ... "), run.out.find("Opening " + b + " ... "));
    EXPECT_NE(run.out.find("Warning: the file x.a:b.v2y is written as x.a_b.v2y: a Windows file "
                           "name cannot hold :.\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Warning: the file con.liste.v2y is written as con_.liste.v2y: Windows "
                           "keeps the name con for a device.\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(hostLines("Failed to open " + (dir / "none*.odt").u8string() +
                                     "\nReason: No file matches this name\n"
                                     "Conversion process failed!!!\n")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"A.txt", "b.txt", "c.md", "con_.liste.v2y", "x.a_b.v2y"}));
}
#endif

// Every usage error exits 64 with one line that says what is wrong, then the usage.
TEST_F(CliTest, UsageErrorsSayWhatIsWrong) {
    const std::string kModelValues = "; valid values: v200, ti92plus, ti89\n";
    const std::string kEncodingValues = "; valid values: auto, utf-8, windows-1252, utf-16\n";
    struct Case {
        std::string args;
        std::string problem;  // the line before the usage; none for a missing file
    };
    const Case cases[] = {
        {"", ""},
        {"--frobnicate", "pelmox-cli: unknown option --frobnicate\n"},
        {"--model=ti83 x.txt", "pelmox-cli: unknown value \"ti83\" for --model" + kModelValues},
        {"--model ti83 x.txt", "pelmox-cli: unknown value \"ti83\" for --model" + kModelValues},
        {"--model= x.txt", "pelmox-cli: --model needs a value" + kModelValues},
        {"x.txt --model", "pelmox-cli: --model needs a value" + kModelValues},
        {"--encoding latin1 x.txt",
         "pelmox-cli: unknown value \"latin1\" for --encoding" + kEncodingValues},
        {"--encoding=Latin-9 x.txt",
         "pelmox-cli: unknown value \"Latin-9\" for --encoding" + kEncodingValues},
    };
    const std::string usage =
        "Usage: pelmox-cli [--model MODEL] [--encoding ENCODING] [--keep-folder]\n"
        "                  [--replace-missing] FILE...\n";
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 64) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        const std::string expected = hostLines(c.problem + usage);
        EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.args;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST_F(CliTest, HelpAndVersionConvertNothing) {
    writeBytes(dir / "x.txt", "x\\y\n=\ncard\n");
    for (const std::string& args :
         {std::string("--help"), std::string("-h"), quoted(dir / "x.txt") + " -h"}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out.rfind(hostLines("Usage: pelmox-cli [--model MODEL]"), 0), 0u) << args;
        EXPECT_EQ(run.err, "");
    }
    const CliRun version = cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pelmox-cli ", 0), 0u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"x.txt"});
}

TEST_F(CliTest, ExamplesConvertCleanly) {
    for (const auto& entry : fs::directory_iterator(PELMOX_EXAMPLES)) {
        if (entry.path().extension() != ".txt" && entry.path().extension() != ".md") {
            continue;
        }
        const fs::path copy = dir.path() / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        const CliRun run = cli(quoted(copy));
        EXPECT_EQ(run.status, 0) << entry.path() << "\n" << run.out;
    }
}

// A NoteFolio file goes back to text, with or without --to-text; converting that text again
// for the same model gives the same variable.
TEST_F(CliTest, ReadsNoteFolioFilesBackIntoText) {
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "notes\\lists\n=\nE = mc\xC2\xB2\n=\nMilk\n");
    ASSERT_EQ(cli("--model=ti89 " + quoted(notes)).status, 0);
    const fs::path calculator = dir / "notes.lists.89y";

    CliRun run = cli("--to-text " + quoted(calculator));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(hostLines("Reading " + calculator.u8string() + " => " +
                                     (dir / "notes.lists.txt").u8string() + "\n")),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(hostLines("Conversion process completed successfully.\n")),
              std::string::npos);
    const std::string expected = std::string("\xEF\xBB\xBF") + "main\\lists" + kHostLineEnd +
                                 "Read back by Pelmox from notes.lists.89y" + kHostLineEnd + "=" +
                                 kHostLineEnd + "E = mc\xC2\xB2" + kHostLineEnd + "=" +
                                 kHostLineEnd + "Milk" + kHostLineEnd;
    EXPECT_TRUE(SameBytes(expected, readBytes(dir / "notes.lists.txt")));

    // Without --to-text the same: the second text takes the time stamp.
    run = cli(quoted(calculator));
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(dir.names().size(), 4u);

    fs::create_directory(dir / "again");
    fs::copy_file(dir / "notes.lists.txt", dir / "again" / "notes.txt");
    ASSERT_EQ(cli("--model=ti89 " + quoted(dir / "again" / "notes.txt")).status, 0);
    EXPECT_TRUE(SameBytes(readBytes(calculator).substr(0x56),
                          readBytes(dir / "again" / "main.lists.89y").substr(0x56)));
}

// The files of one extension in folder, sorted by name.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Three inputs with one name line in one run, then three documents of one name read back in
// one run: each gets a file of its own, whichever second each lands in.
TEST_F(CliTest, OneNameInOneRunLosesNothing) {
    const std::vector<std::string> days = {"mon", "tue", "wed"};
    std::string args;
    for (const std::string& day : days) {
        writeBytes(dir / (day + ".txt"), "week\\plan\n=\n" + day + "\n");
        args += " " + quoted(dir / (day + ".txt"));
    }
    CliRun run = cli(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<fs::path> documents = filesIn(dir.path(), ".v2y");
    ASSERT_EQ(documents.size(), days.size()) << run.out;
    std::vector<std::string> cards;
    for (const fs::path& document : documents) {
        cards.push_back(readBytes(document).substr(0x5C, 3));  // the card text's first bytes
    }
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, days);

    // The three documents under one name, one per calculator, read back: each text ends with
    // its card's line.
    const fs::path again = dir / "again";
    fs::create_directory(again);
    const char* const extensions[] = {".v2y", ".89y", ".9xy"};
    args = "--to-text";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const fs::path copy = again / ("x" + std::string(extensions[i]));
        fs::copy_file(documents[i], copy);
        args += " " + quoted(copy);
    }
    run = cli(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<fs::path> texts = filesIn(again, ".txt");
    ASSERT_EQ(texts.size(), days.size()) << run.out;
    std::vector<std::string> lastLines;
    const std::size_t lineEnd = std::string(kHostLineEnd).size();
    for (const fs::path& text : texts) {
        const std::string bytes = readBytes(text);
        lastLines.push_back(bytes.substr(bytes.size() - 3 - lineEnd, 3));
    }
    std::sort(lastLines.begin(), lastLines.end());
    EXPECT_EQ(lastLines, days);
}

// --keep-folder stores the document in the name line's folder; read back and converted again
// with the option, it gives the same file (but for the time in its comment label).
TEST_F(CliTest, KeepFolderComesBackTheSame) {
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "study\\lists\n=\nMilk\n");
    ASSERT_EQ(cli("--keep-folder " + quoted(notes)).status, 0);
    const std::string first = readBytes(dir / "study.lists.v2y");
    ASSERT_EQ(first.size(), 107u);
    EXPECT_TRUE(SameBytes("study\0\0\0"s, first.substr(0x0A, 8)));

    ASSERT_EQ(cli("--to-text " + quoted(dir / "study.lists.v2y")).status, 0);
    fs::create_directory(dir / "again");
    fs::copy_file(dir / "study.lists.txt", dir / "again" / "notes.txt");
    ASSERT_EQ(cli("--keep-folder " + quoted(dir / "again" / "notes.txt")).status, 0);
    std::string again = readBytes(dir / "again" / "study.lists.v2y");
    ASSERT_EQ(again.size(), first.size());
    again.replace(0x12, 21, first, 0x12, 21);  // the comment label's time
    EXPECT_TRUE(SameBytes(first, again));

    // Without the option the folder field says main, as it always did.
    fs::remove(dir / "again" / "study.lists.v2y");
    ASSERT_EQ(cli(quoted(dir / "again" / "notes.txt")).status, 0);
    EXPECT_TRUE(
        SameBytes("main\0\0\0\0"s, readBytes(dir / "again" / "study.lists.v2y").substr(0x0A, 8)));
}

// --split writes notes past one document's limits as several documents beside the input;
// without it the same notes convert as before, and the account names the option.
TEST_F(CliTest, SplitWritesEveryPartBesideTheInput) {
    std::string notes = "notes\\physik\n";
    for (int card = 1; card <= 256; ++card) {
        notes += "=\ncard " + std::to_string(card) + "\n";
    }
    const fs::path input = dir / "notes.txt";
    writeBytes(input, notes);

    CliRun run = cli(quoted(input));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(hostLines("in 256 cards.\npelmox-cli --split makes several documents "
                                     "of them.\nFile checksum: ")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"notes.physik.v2y", "notes.txt"}));
    fs::remove(dir / "notes.physik.v2y");

    run = cli("--split --model=ti89 " + quoted(input));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("--split makes"), std::string::npos);
    EXPECT_NE(run.out.find(hostLines("Part 2 => " + (dir / "notes.physik2.89y").u8string() + "\n")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"notes.physik1.89y", "notes.physik2.89y", "notes.txt"}));
    EXPECT_TRUE(test::ReadsBackWithTifiles(dir / "notes.physik1.89y", Model::kTi89));
    EXPECT_TRUE(test::ReadsBackWithTifiles(dir / "notes.physik2.89y", Model::kTi89));

    EXPECT_NE(cli("--help").out.find("--split"), std::string::npos);
}

TEST_F(CliTest, ReadBackRefusalsExitTenAndEleven) {
    const fs::path text = copyOf("shopping.txt", "shopping.txt");
    CliRun run = cli("--to-text " + quoted(text));
    EXPECT_EQ(run.status, 10);
    EXPECT_NE(run.out.find(hostLines("Not a NoteFolio file: its signature is \"notes\\li\", not "
                                     "\"**TI89**\", \"**TI92P*\" or \"**V200**\".\n"
                                     "Conversion process failed!!!\n")),
              std::string::npos)
        << run.out;

    std::string damaged = readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
    damaged[0x5C] = 'm';
    const fs::path calculator = dir / "damaged.v2y";
    writeBytes(calculator, damaged);
    for (const std::string option : {"", "--to-text "}) {
        run = cli(option + quoted(calculator));
        EXPECT_EQ(run.status, 11) << option;
        EXPECT_NE(run.out.find(hostLines("Cannot read back this NoteFolio file: its stored "
                                         "checksum is 0x6f6 (1782), but its bytes add up to 0x716 "
                                         "(1814).\n")),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"damaged.v2y", "shopping.txt"}));
}

// --kind=text --split of many short lines, past one Text Editor document's size though within
// one NoteFolio document's, gives two documents whose lines are the input's in order.
TEST_F(CliTest, TextEditorSplitOfManyShortLines) {
    const fs::path input = dir / "many.txt";
    std::string notes = "main\\many\n=\n";
    for (int line = 1; line <= 30000; ++line) {
        notes += std::to_string(line % 10) + "\n";
    }
    writeBytes(input, notes);
    const CliRun run = cli("--kind=text --split " + quoted(input));
    EXPECT_EQ(run.status, 0) << run.out.substr(run.out.size() -
                                               std::min<std::size_t>(400, run.out.size()));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"main.many1.v2t", "main.many2.v2t", "many.txt"}));
    std::string lines;
    for (const char* part : {"main.many1.v2t", "main.many2.v2t"}) {
        const std::string file = readBytes(dir / part);
        ASSERT_GT(file.size(), 0x5Au + 4);
        lines += (lines.empty() ? "" : "\r") + file.substr(0x5A, file.size() - 0x5A - 4);
    }
    std::string expected;
    for (int line = 1; line <= 30000; ++line) {
        expected += (line == 1 ? " " : "\r ") + std::to_string(line % 10);
    }
    EXPECT_TRUE(SameBytes(expected, lines));
}

// --kind=text writes a Text Editor document, --group one group file of every input, and a
// group file read back gives one text per document, named with the group's name in front.
TEST_F(CliTest, TextEditorDocumentsAndGroups) {
    const fs::path a = copyOf("shopping.txt", "a.txt");
    const fs::path b = dir / "b.txt";
    writeBytes(b, "x\\y\n=\ncard\n");

    const CliRun text = cli("--kind=text --model=TI-89 " + quoted(a));
    EXPECT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find(hostLines("Got of 16 bytes of text data in 2 cards.\n"
                                      "Text Editor document of 17 bytes in 2 pages.\n"
                                      "File checksum: 0x5eb (1515)\n")),
              std::string::npos)
        << text.out;
    EXPECT_TRUE(fs::exists(dir / "notes.lists.89t"));

    const fs::path group = dir / "course.v2g";
    const CliRun grouped =
        cli("--group=" + quoted(dir / "course") + " " + quoted(a) + " " + quoted(b));
    EXPECT_EQ(grouped.status, 0) << grouped.out;
    EXPECT_EQ(grouped.out.rfind(hostLines("Opening " + a.u8string() + " ... \n"), 0), 0u);
    EXPECT_NE(grouped.out.find(hostLines("Opening " + b.u8string() + " ... \n")),
              std::string::npos);
    const std::string closing = hostLines("Grouping 2 variables => " + group.u8string() +
                                          "\nGroup file of 175 bytes.\n"
                                          "Conversion process completed successfully.\n");
    EXPECT_EQ(grouped.out.substr(grouped.out.size() - std::min(closing.size(), grouped.out.size())),
              closing);
    EXPECT_EQ(readBytes(group).size(), 175u);  // 0x72 + 36 + 25

    const CliRun back = cli("--to-text " + quoted(group));
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(readBytes(dir / "course.main.lists.txt"),
              "\xEF\xBB\xBF" + hostLines("main\\lists\nRead back by Pelmox from course.v2g\n"
                                         "=\nMilk\nEggs\n=\nCall\n"));
    EXPECT_TRUE(fs::exists(dir / "course.main.y.txt"));

    // One variable twice: refused, naming both files, and nothing written.
    const auto before = dir.names();
    const CliRun twice =
        cli("--group=" + quoted(dir / "twice") + " " + quoted(a) + " " + quoted(a));
    EXPECT_EQ(twice.status, 6);
    EXPECT_NE(twice.out.find(hostLines(a.u8string() + " and " + a.u8string() +
                                       " both give the variable main\\lists; a group holds "
                                       "each variable once.\nConversion process failed!!!\n")),
              std::string::npos)
        << twice.out;
    EXPECT_EQ(dir.names(), before);
}

// --to-markdown reads a NoteFolio file, a Text Editor document and a group file back as Markdown
// notes beside them; the notes convert again into the same variable, and a text is refused.
TEST_F(CliTest, ToMarkdownWritesNotesThatConvertAgain) {
    const std::string layout = "notes\\lists\n=\nMilk *2*\n\xC2\xB7 Eggs\n=\nCall\n";
    const fs::path text = dir / "lists.txt";
    writeBytes(text, layout);
    fs::create_directory(dir / "te");
    writeBytes(dir / "te" / "lists.txt", layout);
    ASSERT_EQ(cli(quoted(text)).status, 0);
    ASSERT_EQ(cli("--kind=text " + quoted(dir / "te" / "lists.txt")).status, 0);
    ASSERT_EQ(cli("--group=" + quoted(dir / "course") + " " + quoted(text)).status, 0);
    const std::string notes = hostLines("main\\lists\n# Milk \\*2\\*\n- Eggs\n\n# Call\n");
    for (const fs::path& file :
         {dir / "notes.lists.v2y", dir / "te" / "notes.lists.v2t", dir / "course.v2g"}) {
        const CliRun run = cli("--to-markdown " + quoted(file));
        EXPECT_EQ(run.status, 0) << file << run.out;
    }
    EXPECT_TRUE(SameBytes(notes, readBytes(dir / "notes.lists.md")));
    EXPECT_TRUE(SameBytes(notes, readBytes(dir / "te" / "notes.lists.md")));
    EXPECT_TRUE(SameBytes(notes, readBytes(dir / "course.md")));  // a group of one

    fs::create_directory(dir / "again");
    fs::copy_file(dir / "notes.lists.md", dir / "again" / "lists.md");
    ASSERT_EQ(cli(quoted(dir / "again" / "lists.md")).status, 0);
    constexpr std::size_t kVariableData = 0x56;
    EXPECT_TRUE(SameBytes(readBytes(dir / "notes.lists.v2y").substr(kVariableData),
                          readBytes(dir / "again" / "main.lists.v2y").substr(kVariableData)));

    const auto before = dir.names();
    EXPECT_EQ(cli("--to-markdown " + quoted(text)).status, kNotNoteFolio);
    EXPECT_EQ(dir.names(), before);
}

TEST_F(CliTest, KindAndGroupUsageErrors) {
    writeBytes(dir / "x.txt", "x\\y\n=\ncard\n");
    const struct {
        std::string args;
        std::string problem;
    } cases[] = {
        {"--kind=pdf x.txt",
         "pelmox-cli: unknown value \"pdf\" for --kind; valid values: notefolio, text\n"},
        {"--group= x.txt", "pelmox-cli: --group needs a name\n"},
        {"--to-text --group=g x.txt",
         "pelmox-cli: --group writes a group file, and --to-text reads files back: choose one\n"},
        {"--to-markdown --group=g x.txt",
         "pelmox-cli: --group writes a group file, and --to-markdown reads files back: choose "
         "one\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 64) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err.substr(0, hostLines(c.problem).size()), hostLines(c.problem)) << c.args;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"x.txt"});
}

// Inputs that are no notes to convert as they stand: each exits with its own code and says why
// in the account, and nothing is written.
TEST_F(CliTest, FirstLinesAndFilesThatAreNoNotesSayWhy) {
    struct Case {
        const char* fileName;
        std::string bytes;
        std::string args;
        int status;
        std::string said;  // these account lines, after the opening line
    };
    const Case cases[] = {
        {"cards.txt", "= A\nAlpha\nfirst card text\n= B\nBeta\nsecond card\n", "", 12,
         "The first line starts a card (it begins with \"=\"), so the notes have no name.\n"
         "The first line must name the folder and the variable, e.g. notes\\physics.\n"
         "First 10 lines of file:\n"},
        {"slash.txt", "phys/formeln\n=\nE = mc2\n", "", 4,
         "Foldername and filename must both be <= 8 letters.\nReason: the first line "
         "\"phys/formeln\" has a slash where the backslash belongs: phys\\formeln names the "
         "folder phys and the variable formeln.\nFirst 10 lines of file:\n"},
        {"picture.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, "", 13,
         "Not a text file: it starts like a PNG picture.\nConversion process failed!!!\n"},
        // Read back only, a picture is what it always was: no NoteFolio file.
        {"picture.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, "--to-text ", 10,
         "Not a NoteFolio file: its signature is \"\\x89PNG\\x0D\\x0A\\x1A\\x0A\""},
    };
    for (const Case& c : cases) {
        for (const std::string& name : dir.names()) {
            fs::remove(dir / name);
        }
        const fs::path input = dir / c.fileName;
        writeBytes(input, c.bytes);
        const CliRun run = cli(c.args + quoted(input));
        EXPECT_EQ(run.status, c.status) << c.fileName << "\n" << run.out;
        EXPECT_NE(run.out.find(hostLines(c.said)), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Folder: "),
                  c.status == 4 ? run.out.find("Folder: main") : std::string::npos)
            << run.out;
        EXPECT_EQ(dir.names(), std::vector<std::string>{c.fileName});
    }
}

// A UTF-8 file read as Windows-1252 on request converts as asked, and the account says what
// that does and how to let the file decide.
TEST_F(CliTest, ForcedWindows1252OnUtf8IsWarned) {
    const fs::path notes = dir / "notes.txt";
    writeBytes(notes, "notes\\de\n=\nwir m\xC3\xB6gen\n");
    const CliRun run = cli("--encoding=windows-1252 " + quoted(notes));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(
                  hostLines("Warning: Line 3, column 6: the file is valid UTF-8, but it is read as "
                            "Windows-1252, as asked: \"\xC3\xB6\" becomes \"\xC3\x83\xC2\xB6\"; "
                            "pelmox-cli --encoding=auto reads it as UTF-8.\n")),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(
        test::ReadsBackAs(dir / "notes.de.v2y", Model::kVoyage200, "de", 1, "wir m\xC3\xB6gen\r"));
}

// The help is the manual's list of options: docs/command-line.md holds it under
// "$ pelmox-cli --help", line for line, and no line of it is wider than a terminal's 80 columns.
TEST_F(CliTest, HelpFitsEightyColumnsAndIsTheManualsList) {
    const CliRun run = cli("--help");
    ASSERT_EQ(run.status, 0);
    std::string help = run.out;
    help.erase(std::remove(help.begin(), help.end(), '\r'), help.end());
    std::size_t start = 0;
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         start = end + 1, end = help.find('\n', start)) {
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }

    std::string manual = readBytes(fs::path(PELMOX_DOCS) / "command-line.md");
    manual.erase(std::remove(manual.begin(), manual.end(), '\r'), manual.end());
    const std::string prompt = "    $ pelmox-cli --help\n";
    const std::size_t at = manual.find(prompt);
    ASSERT_NE(at, std::string::npos);
    std::string listed;
    for (std::size_t line = at + prompt.size(); manual.compare(line, 4, "    ") == 0;) {
        const std::size_t end = manual.find('\n', line);
        listed += manual.substr(line + 4, end + 1 - line - 4);
        line = end + 1;
    }
    EXPECT_TRUE(SameBytes(help, listed));
}

// A file for each calculator named, each as a run for that calculator alone writes it: the
// Voyage 200's is the fixture, the TI-89's the fixture with the TI-89's signature.
TEST_F(CliTest, SeveralCalculatorsOneFileEach) {
    const fs::path a = copyOf("shopping.txt", "a.txt");
    const std::string fixture = readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
    const std::string ti89 = "**TI89**" + fixture.substr(8);
    const std::string ti92plus = fixture;  // the same signature as the Voyage 200's
    auto labelled = [](std::string written, const std::string& expected) {
        if (written.size() == expected.size()) {
            written.replace(0x12, 21, expected, 0x12, 21);  // the time in the comment label
        }
        return written;
    };
    struct Case {
        std::string models;
        std::vector<std::pair<std::string, const std::string*>> files;
    };
    const Case cases[] = {
        {"ti89,v200", {{"notes.lists.89y", &ti89}, {"notes.lists.v2y", &fixture}}},
        {"all",
         {{"notes.lists.v2y", &fixture},
          {"notes.lists.9xy", &ti92plus},
          {"notes.lists.89y", &ti89}}},
        {"TI-89,89t", {{"notes.lists.89y", &ti89}}},
    };
    for (const Case& c : cases) {
        const CliRun run = cli("--model=" + c.models + " " + quoted(a));
        EXPECT_EQ(run.status, 0) << c.models << run.out;
        std::size_t from = 0;
        for (const auto& [name, expected] : c.files) {
            // The account names each file, in the order the calculators were named.
            const std::string converting =
                hostLines("Converting " + a.u8string() + " => " + (dir / name).u8string() + "\n");
            const std::size_t at = run.out.find(converting, from);
            EXPECT_NE(at, std::string::npos) << c.models << ": " << name << "\n" << run.out;
            from = at == std::string::npos ? from : at;
            EXPECT_TRUE(SameBytes(*expected, labelled(readBytes(dir / name), *expected)))
                << c.models << ": " << name;
            fs::remove(dir / name);
        }
        std::size_t openings = 0;
        for (std::size_t at = run.out.find("Opening "); at != std::string::npos;
             at = run.out.find("Opening ", at + 1)) {
            ++openings;
        }
        EXPECT_EQ(openings, c.files.size()) << c.models;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});

    // A group for each calculator.
    const fs::path b = dir / "b.txt";
    writeBytes(b, "x\\y\n=\ncard\n");
    const CliRun grouped = cli("--model=v200,ti89 --group=" + quoted(dir / "course") + " " +
                               quoted(a) + " " + quoted(b));
    EXPECT_EQ(grouped.status, 0) << grouped.out;
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"a.txt", "b.txt", "course.89g", "course.v2g"}));
    const std::string v2g = readBytes(dir / "course.v2g");
    const std::string g89 = readBytes(dir / "course.89g");
    EXPECT_EQ(v2g.size(), 175u);
    EXPECT_TRUE(SameBytes("**TI89**" + v2g.substr(8), labelled(g89, v2g)));

    // A file that fails is not tried for the next calculator: one account of it, one status.
    const CliRun missing = cli("--model=all " + quoted(dir / "none.txt"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out.find("Opening "), missing.out.rfind("Opening ")) << missing.out;
}

// Split notes whose name ends in a digit: a "_" before each part's number.
TEST_F(CliTest, PartNamesKeepANumberedNameApart) {
    std::string notes = "physik\\jahr2526\n";
    for (int card = 1; card <= 256; ++card) {
        notes += "=\ncard " + std::to_string(card) + "\n";
    }
    const fs::path input = dir / "notes.txt";
    writeBytes(input, notes);
    const CliRun run = cli("--split " + quoted(input));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"notes.txt", "physik.jahr25_1.v2y",
                                                     "physik.jahr25_2.v2y"}));
    EXPECT_TRUE(test::ReadsBackAs(dir / "physik.jahr25_2.v2y", Model::kVoyage200, "jahr25_2", 1,
                                  "card 256\r"));
}

// Without --replace an older file keeps its name and the new one is time-stamped; with it the
// new document takes the plain name, the older is gone, and the account says so.
TEST_F(CliTest, ReplaceOnlyWhenAsked) {
    const fs::path a = copyOf("shopping.txt", "a.txt");
    const fs::path plain = dir / "notes.lists.v2y";
    const std::string fixture = readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
    writeBytes(plain, "stale");

    CliRun run = cli(quoted(a));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(readBytes(plain), "stale");
    EXPECT_EQ(run.out.find("Replaced"), std::string::npos);
    EXPECT_EQ(dir.names().size(), 3u);  // a.txt, the older file, the time-stamped one
    for (const std::string& name : dir.names()) {
        if (name != "a.txt" && name != "notes.lists.v2y") {
            fs::remove(dir / name);
        }
    }

    run = cli("--replace " + quoted(a));
    EXPECT_EQ(run.status, 0) << run.out;
    std::string written = readBytes(plain);
    ASSERT_EQ(written.size(), fixture.size());
    written.replace(0x12, 21, fixture, 0x12, 21);
    EXPECT_TRUE(SameBytes(fixture, written));
    EXPECT_NE(run.out.find(
                  hostLines("Replaced " + plain.u8string() + ".\nFile checksum: 0x6f6 (1782)\n")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "notes.lists.v2y"}));

    // Nothing there: nothing replaced, nothing said.
    fs::remove(plain);
    run = cli("--replace " + quoted(a));
    EXPECT_EQ(run.out.find("Replaced"), std::string::npos) << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "notes.lists.v2y"}));

    // A folder under the plain name is no older document: passed over as always.
    fs::remove(plain);
    fs::create_directory(plain);
    run = cli("--replace " + quoted(a));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_directory(plain));
    EXPECT_NE(run.out.find(hostLines("Output file " + plain.u8string() + " already exists!\n")),
              std::string::npos)
        << run.out;
}

// A folder stands for its notes files in name order, not its subfolders nor other files:
// each converted beside it, or all of them one group.
TEST_F(CliTest, AFolderStandsForItsNotesFiles) {
    const fs::path topics = dir / "topics";
    fs::create_directories(topics / "sub");
    writeBytes(topics / "b.txt", "k\\b\n=\nb\n");
    writeBytes(topics / "a.md", "k\\a\n# a\n");
    writeBytes(topics / "c.MARKDOWN", "k\\c\n# c\n");
    writeBytes(topics / "d.TXT", "k\\d\n=\nd\n");
    writeBytes(topics / "e.pdf", "%PDF-1.4\n");
    writeBytes(topics / "sub" / "f.txt", "k\\f\n=\nf\n");

    CliRun run = cli(quoted(topics));
    EXPECT_EQ(run.status, 0) << run.out;
    std::string opened;
    for (std::size_t at = run.out.find("Opening "); at != std::string::npos;
         at = run.out.find("Opening ", at + 1)) {
        opened += run.out.substr(at + 8, run.out.find(" ... ", at) - at - 8) + "\n";
    }
    EXPECT_EQ(opened, (topics / "a.md").u8string() + "\n" + (topics / "b.txt").u8string() + "\n" +
                          (topics / "c.MARKDOWN").u8string() + "\n" +
                          (topics / "d.TXT").u8string() + "\n");
    for (const char* written : {"k.a.v2y", "k.b.v2y", "k.c.v2y", "k.d.v2y"}) {
        EXPECT_TRUE(fs::exists(topics / written)) << written;
        fs::remove(topics / written);
    }
    EXPECT_FALSE(fs::exists(topics / "sub" / "k.f.v2y"));

    run = cli("--group=" + quoted(dir / "kurs") + " " + quoted(topics));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(hostLines("Grouping 4 variables => " + (dir / "kurs.v2g").u8string())),
              std::string::npos)
        << run.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"kurs.v2g", "topics"}));

    // A folder with no notes in it is refused as a folder always was.
    fs::create_directory(dir / "empty");
    run = cli(quoted(dir / "empty"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(hostLines("Reason: Is a directory\n")), std::string::npos) << run.out;
}

}  // namespace
}  // namespace pelmox
