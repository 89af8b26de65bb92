// Reading NoteFolio files back into text: the whole run, its refusals, and the round trip
// that converting the text again gives the same variable.
#include "engine/read_back.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/notefolio_text.h"
#include "fixtures.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pelmox {
namespace {

const std::string& kRule = test::kAccountRule;
const std::string kBom = "\xEF\xBB\xBF";
constexpr std::size_t kVariableData = 0x56;  // the round trip holds from here to the end
using test::hostLines;
using test::kShoppingFile;

// Stores a checksum at the end of a file, least significant byte first.
void put16(std::string& file, int checksum) {
    file[file.size() - 2] = static_cast<char>(checksum & 0xFF);
    file[file.size() - 1] = static_cast<char>(checksum >> 8);
}

class ReadBackTest : public test::ScratchFixture {
protected:
    int readBackFile(const std::string& bytes, const std::string& fileName = "notes.lists.v2y") {
        writeInput(bytes, fileName);
        return inputKept(bytes, readBack(input, account, ofn, test::fixedTime));
    }

    // A run that writes nothing: its code, one line of account, the directory as it was.
    void expectRefused(int result, int code, const std::string& account) {
        EXPECT_EQ(result, code);
        EXPECT_EQ(this->account.text, account);
        EXPECT_EQ(dir.names(), std::vector<std::string>{input.filename().u8string()});
    }
};

TEST_F(ReadBackTest, WritesTheShoppingListAsText) {
    ASSERT_EQ(readBackFile(kShoppingFile), kConverted);
    EXPECT_EQ(ofn, dir / "notes.lists.txt");
    EXPECT_TRUE(SameBytes(kBom + hostLines("main\\lists\nRead back by Pelmox from "
                                           "notes.lists.v2y\n=\nMilk\nEggs\n=\nCall\n"),
                          readBytes(ofn)));
    EXPECT_EQ(account.text, "Reading " + input.u8string() + " => " + ofn.u8string() + "\r\n" +
                                kRule +
                                "Signature **TI92P*, folder main, variable lists\r\n"
                                "Card title lines:\r\n  1: Milk\r\n  2: Call\r\n" +
                                kRule +
                                "Read 16 bytes of text data in 2 cards.\r\n"
                                "Wrote 7 lines of text.\r\n");
}

TEST_F(ReadBackTest, NamesEveryLossInTheAccountAndStillWrites) {
    std::string file = kShoppingFile;
    file[0x5C + 4] = '\n';  // Milk LF Eggs
    file[0x5C + 10] = '=';  // the zero between the cards: "Eggs\r=Call\r" is one card
    file[0x5B] = 1;
    put16(file, 1782 - '\r' + '\n' + '=' - 1);  // the checksum, by the same changes
    ASSERT_EQ(readBackFile(file), kConverted);
    EXPECT_NE(account.text.find(
                  "Read 16 bytes of text data in 1 cards.\r\n"
                  "Converting this text again would not give the same file:\r\n"
                  "    Card 1, line 1 (line 4 of the text): it holds a line feed byte, which the "
                  "text can only write as a line end, and which comes back as a carriage "
                  "return.\r\n"
                  "    Card 1, line 2 (line 6 of the text): it starts with \"=\", which would "
                  "start a new card; it is written with a space before it.\r\n"
                  "Wrote 6 lines of text.\r\n"),
              std::string::npos)
        << account.text;
    EXPECT_TRUE(SameBytes(kBom + hostLines("main\\lists\nRead back by Pelmox from "
                                           "notes.lists.v2y\n=\nMilk\nEggs\n =Call\n"),
                          readBytes(ofn)));
}

// The text's name is taken: the time stamp goes before the extension, and nothing is
// replaced.
TEST_F(ReadBackTest, NameClashGetsTheTimeStamp) {
    writeBytes(dir / "notes.lists.txt", "mine");
    ASSERT_EQ(readBackFile(kShoppingFile), kConverted);
    EXPECT_EQ(ofn, dir / "notes.lists.20261213140509.txt");
    EXPECT_EQ(readBytes(dir / "notes.lists.txt"), "mine");
    EXPECT_NE(account.text.find("Output file " + (dir / "notes.lists.txt").u8string() +
                                " already exists!\r\nSaving output in " + ofn.u8string() +
                                " ... \r\nWrote 7 lines of text.\r\n"),
              std::string::npos);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"notes.lists.20261213140509.txt",
                                                     "notes.lists.txt", "notes.lists.v2y"}));
}

// A NoteFolio file named .txt has its own name taken by itself.
TEST_F(ReadBackTest, NeverWritesOverItsInput) {
    ASSERT_EQ(readBackFile(kShoppingFile, "notes.txt"), kConverted);
    EXPECT_EQ(ofn, dir / "notes.20261213140509.txt");
}

// Three files of one name for three calculators, read back in the same second: each text gets
// a name of its own, and a directory that holds a name is passed over like a file.
TEST_F(ReadBackTest, SameSecondTextsGetACounterAndReplaceNothing) {
    fs::create_directory(dir / "notes.20261213140509-2.txt");
    const char* const expected[] = {"notes.txt", "notes.20261213140509.txt",
                                    "notes.20261213140509-3.txt"};
    const char* const files[] = {"notes.v2y", "notes.89y", "notes.9xy"};
    for (int i = 0; i < 3; ++i) {
        std::string file = kShoppingFile;
        file[0x5C] = static_cast<char>('1' + i);  // "1ilk", "2ilk", "3ilk"
        put16(file, 1782 - 'M' + '1' + i);
        account.text.clear();
        ASSERT_EQ(readBackFile(file, files[i]), kConverted) << files[i];
        EXPECT_EQ(ofn, dir / expected[i]);
        EXPECT_NE(
            readBytes(ofn).find("=" + std::string(kHostLineEnd) + std::to_string(1 + i) + "ilk"),
            std::string::npos)
            << expected[i];
    }
    EXPECT_NE(
        account.text.find("Output file " + (dir / "notes.20261213140509-2.txt").u8string() +
                          " already exists!\r\nSaving output in " + ofn.u8string() + " ... \r\n"),
        std::string::npos)
        << account.text;
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"notes.20261213140509-2.txt", "notes.20261213140509-3.txt",
                                        "notes.20261213140509.txt", "notes.89y", "notes.9xy",
                                        "notes.txt", "notes.v2y"}));
    EXPECT_TRUE(fs::is_empty(dir / "notes.20261213140509-2.txt"));
}

TEST_F(ReadBackTest, RefusesWhatIsNoNoteFolioFile) {
    expectRefused(readBackFile("notes\\lists\r\n=\r\nMilk\r\n", "notes.txt"), kNotNoteFolio,
                  "Not a NoteFolio file: its signature is \"notes\\li\", not \"**TI89**\", "
                  "\"**TI92P*\" or \"**V200**\".\r\n");
    EXPECT_EQ(ofn, "untouched");
}

TEST_F(ReadBackTest, RefusesADamagedFileWithItsReason) {
    std::string file = kShoppingFile;
    file[117] = 0x07;
    expectRefused(readBackFile(file), kDamagedNoteFolio,
                  "Cannot read back this NoteFolio file: its stored checksum is 0x7f6 (2038), "
                  "but its bytes add up to 0x6f6 (1782).\r\n");
}

// The size named is the file's on disk, not the bytes read to find it too long.
TEST_F(ReadBackTest, RefusesAFileLongerThanOneVariable) {
    for (const std::size_t size : {65626, 70000}) {
        account.text.clear();
        std::string file = kShoppingFile;
        file.resize(size, 'x');
        expectRefused(readBackFile(file), kDamagedNoteFolio,
                      "Cannot read back this NoteFolio file: it has " + std::to_string(size) +
                          " bytes, more than the 65625 of the longest NoteFolio file.\r\n");
    }
}

TEST_F(ReadBackTest, RefusesAnEmptyFileAndADirectory) {
    expectRefused(readBackFile(""), kEmptyFile, "File appears to be empty.\r\n");
    account.text.clear();
    const fs::path folder = dir / "folder.v2y";
    fs::create_directory(folder);
    EXPECT_EQ(readBack(folder, account, ofn, test::fixedTime), kOpenFailed);
    EXPECT_EQ(account.text,
              "Failed to open " + folder.u8string() + "\r\nReason: Is a directory\r\n");
    account.text.clear();
    const fs::path missing = dir / "no folder" / "notes.v2y";
    EXPECT_EQ(readBack(missing, account, ofn, test::fixedTime), kOpenFailed);
    EXPECT_EQ(account.text,
              "Failed to open " + missing.u8string() + "\r\nReason: No such file or directory\r\n");
}

#ifndef _WIN32
TEST_F(ReadBackTest, RefusesAPipe) {
    const fs::path pipe = dir / "pipe.v2y";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(readBack(pipe, account, ofn, test::fixedTime), kOpenFailed);
    EXPECT_EQ(account.text, "Failed to open " + pipe.u8string() + "\r\n");
}
#endif

// A file renamed by hand may carry one calculator's extension and another's signature: read back
// all the same, text and all, with a warning that names the signature's calculators.
TEST_F(ReadBackTest, ExtensionAndSignatureThatDisagreeAreWarned) {
    struct Case {
        const char* fileName;
        std::string signature;
        std::string warning;  // empty when they agree
    };
    const std::string kRefuse = ": link software may refuse to send it to a ";
    const Case cases[] = {
        {"notes.lists.89y", "**TI92P*",
         "Warning: the file's name ends in .89y, which is for a TI-89, but its signature "
         "\"**TI92P*\" is for a TI-92 Plus, Voyage 200" +
             kRefuse + "TI-89.\r\n"},
        {"NOTES.LISTS.89Y", "**V200**",
         "Warning: the file's name ends in .89y, which is for a TI-89, but its signature "
         "\"**V200**\" is for a Voyage 200" +
             kRefuse + "TI-89.\r\n"},
        {"notes.lists.v2y", "**TI89**",
         "Warning: the file's name ends in .v2y, which is for a Voyage 200, but its signature "
         "\"**TI89**\" is for a TI-89" +
             kRefuse + "Voyage 200.\r\n"},
        {"notes.lists.9xy", "**TI89**",
         "Warning: the file's name ends in .9xy, which is for a TI-92 Plus, but its signature "
         "\"**TI89**\" is for a TI-89" +
             kRefuse + "TI-92 Plus.\r\n"},
        {"notes.lists.89y", "**TI89**", ""},
        {"notes.lists.v2y", "**TI92P*", ""},
        {"notes.lists.v2y", "**V200**", ""},
        {"notes.lists.9xy", "**TI92P*", ""},
        {"notes.lists.bin", "**TI89**", ""},
    };
    for (const Case& c : cases) {
        for (const std::string& name : dir.names()) {
            fs::remove(dir / name);
        }
        account.text.clear();
        std::string file = kShoppingFile;  // the checksum does not cover the signature
        file.replace(0, 8, c.signature);
        ASSERT_EQ(readBackFile(file, c.fileName), kConverted) << c.fileName << c.signature;
        const std::string signatureLine =
            "Signature " + c.signature + ", folder main, variable lists\r\n";
        EXPECT_NE(account.text.find(signatureLine + c.warning + "Card title lines:\r\n"),
                  std::string::npos)
            << account.text;
        if (c.warning.empty()) {
            EXPECT_EQ(account.text.find("Warning: "), std::string::npos) << account.text;
        }
        EXPECT_TRUE(
            SameBytes(kBom + hostLines("main\\lists\nRead back by Pelmox from " +
                                       std::string(c.fileName) + "\n=\nMilk\nEggs\n=\nCall\n"),
                      readBytes(ofn)))
            << c.fileName;
    }
}

// The window and the batch run give doConv whatever file the user chose: a NoteFolio file is
// read back, anything else converts as a text, even one that starts like a signature.
TEST_F(ReadBackTest, DoConvReadsBackOnlyWhatSaysNoteFolio) {
    input = dir / "notes.lists.v2y";
    writeBytes(input, kShoppingFile);
    std::string names;
    ASSERT_EQ(doConv(input, account, ofn, test::fixedTime, names), kConverted);
    EXPECT_EQ(ofn, dir / "notes.lists.txt");
    EXPECT_EQ(account.text.rfind("Reading ", 0), 0u);
    EXPECT_EQ(names, "");

    // (Its output name holds "*", which Windows refuses: result 6 there.)
    const fs::path text = dir / "signature.txt";
    writeBytes(text, "**TI92P*\r\n=\r\nMilk\r\n");
    account.text.clear();
    doConv(text, account, ofn, test::fixedTime, names);
    EXPECT_EQ(names, "Folder: main\tFilename: **TI92P*\n");
    EXPECT_EQ(account.text.rfind("Converting ", 0), 0u) << account.text;

    // A NoteFolio file cut short is a damaged one, not a text.
    writeBytes(input, kShoppingFile.substr(0, 90));
    account.text.clear();
    EXPECT_EQ(doConv(input, account, ofn, test::fixedTime, names), kDamagedNoteFolio);
    EXPECT_EQ(account.text,
              "Cannot read back this NoteFolio file: it ends after 90 bytes, before the 102 of "
              "the shortest NoteFolio file.\r\n");
}

// A calculator file of another kind, as link programs write one: the signature, its format's
// fixed bytes, then (for the 68k calculators) the folder, a comment, the number of variables,
// where the data starts, and the variable's name, type and data, spelled out field by field.
std::string calculatorFile(const std::string& signature, char type, char variables,
                           const std::string& data) {
    return signature + "\x01\x00"s + "main\0\0\0\0"s + std::string(40, '\0') + variables + "\x00"s +
           "\x52\x00\x00\x00"s + "var\0\0\0\0\0"s + type + "\x00\x00\x00"s +
           static_cast<char>(0x58 + data.size()) + "\x00\x00\x00"s + "\xA5\x5A\x00\x00"s + data +
           "\x12\x34"s;
}

// Programs, strings, groups, other calculators' files and the "other"-type variables of other
// programs are refused in both directions with what their header says, and nothing is written.
TEST_F(ReadBackTest, RefusesCalculatorFilesOfOtherKindsWithWhatTheyAre) {
    const std::string program = "\x00\x08\x00\x00\x00\x00\xE9\x12\xE4\x00\x00\xDC"s;
    const struct {
        const char* what;
        std::string file;
        const char* reason;
    } kFiles[] = {
        {"a TI-89 string", calculatorFile("**TI89**", 0x0C, 1, "\x00\x00\x00\x03\x00hi\x00\x2D"s),
         "its variable is a string (type 0x0C), not a NoteFolio document (type 0x1C)"},
        {"a TI-92 Plus program", calculatorFile("**TI92P*", 0x12, 1, program),
         "its variable is a program (type 0x12), not a NoteFolio document (type 0x1C)"},
        {"a Voyage 200 group", calculatorFile("**V200**", 0x12, 3, program),
         "it holds 3 variables, not one"},
        {"a TI-92 program", calculatorFile("**TI92**", 0x12, 1, program),
         "its signature is \"**TI92**\" (TI-92), not \"**TI89**\", \"**TI92P*\" or "
         "\"**V200**\""},
        {"a TI-84 Plus program",
         "**TI83F*\x1A\x0A\x00"s + "Single file dated" + std::string(25, '\0') + "\x0D\x00"s +
             "\x0B\x00\x02\x00\x05PRGM\0\0\0\0\x02\x00\xBB\x6D\x4E\x01"s,
         "its signature is \"**TI83F*\" (TI-83 Plus, TI-84 Plus), not \"**TI89**\", "
         "\"**TI92P*\" or \"**V200**\""},
        {"a TI-89 compressed program",
         calculatorFile("**TI89**", 0x1C, 1, "\x00\x0A\x00\x00\x00\x01\x02\x03\x00ppg\x00\xF8"s),
         "its variable is of the calculator's \"other\" type with the tag \"ppg\", not \"FLIO\""},
        {"a Voyage 200 library",
         calculatorFile("**V200**", 0x1C, 1,
                        "\x00\x09\x00\x00\x00\x01\x02\x00"
                        "dll\x00\xF8"s),
         "its variable is of the calculator's \"other\" type with the tag \"dll\", not \"FLIO\""},
    };
    for (const auto& f : kFiles) {
        for (const bool toText : {true, false}) {
            account.text.clear();
            input = dir / "var.89y";
            writeBytes(input, f.file);
            std::string names;
            const int result = toText ? readBack(input, account, ofn, test::fixedTime)
                                      : doConv(input, account, ofn, test::fixedTime, names);
            EXPECT_EQ(result, kNotNoteFolio) << f.what;
            EXPECT_EQ(account.text, "Not a NoteFolio file: "s + f.reason + ".\r\n") << f.what;
            EXPECT_EQ(names, "") << f.what;
            EXPECT_EQ(ofn, "untouched") << f.what;
            EXPECT_EQ(dir.names(), std::vector<std::string>{"var.89y"}) << f.what;
            EXPECT_TRUE(SameBytes(f.file, readBytes(input))) << f.what;
        }
    }
}

// Converts a text for a model, reads the file back, converts that text again: the two files
// agree byte for byte. Both runs take the same fixed time, so even the comment label agrees;
// the name line gives the folder main, which is the only folder Pelmox writes.
class RoundTripTest : public ::testing::TestWithParam<Model> {
protected:
    std::string convertText(const std::string& text, const fs::path& at) {
        writeBytes(at, text);
        test::StringSink log;
        std::string names;
        fs::path written;
        ConversionOptions options;
        options.model = GetParam();
        EXPECT_EQ(doConv(at, log, written, test::fixedTime, names, options), kConverted)
            << log.text;
        return readBytes(written);
    }

    void expectRoundTrip(const std::string& what, const std::string& text) {
        fs::create_directories(dir / what);
        const std::string first = convertText(text, dir / what / "in.txt");
        const fs::path file = dir / what / "first.v2y";
        writeBytes(file, first);
        test::StringSink log;
        fs::path readText;
        ASSERT_EQ(readBack(file, log, readText, test::fixedTime), kConverted) << what;
        EXPECT_EQ(log.text.find("would not give"), std::string::npos) << what << log.text;
        fs::create_directories(dir / what / "again");
        const std::string again = convertText(readBytes(readText), dir / what / "again" / "in.txt");
        EXPECT_TRUE(SameBytes(first, again)) << what;
    }

    test::ScratchDir dir;
};

TEST_P(RoundTripTest, ConvertingTheTextAgainGivesTheSameFile) {
    expectRoundTrip("shopping", readBytes(PELMOX_TEST_DATA "/shopping.txt"));
    expectRoundTrip("formulas", readBytes(PELMOX_EXAMPLES "/formulas.txt"));
    expectRoundTrip("mechanik", readBytes(PELMOX_EXAMPLES "/mechanik-utf8.txt"));
    expectRoundTrip("windows-1252", "a\\b\r\n=\r\n\xBB x \xAE \x80 \xE9\r\n\r\n=\r\n\x9A\r\n");
    expectRoundTrip("no-end", "a\\b\n=\nlast line without an end");
    expectRoundTrip("names-only", "abcdefgh\n");
    expectRoundTrip("empty-cards", "x\\y\n=\n=\nz\n=\n");
    std::string many = "x\\y\n";
    for (int i = 0; i < 300; ++i) {
        many += "= card\n" + std::to_string(i) + "\n";
    }
    expectRoundTrip("300-cards", many);
    // 65,523 bytes of card text whose UTF-8 is twice as long: read in pieces, again.
    expectRoundTrip("full", "x\\y\n=\n" + std::string(65522, '\xFC') + "\n");
}

INSTANTIATE_TEST_SUITE_P(EveryModel, RoundTripTest,
                         ::testing::Values(Model::kVoyage200, Model::kTi92Plus, Model::kTi89));

// --keep-folder puts the name line's folder into the file's folder field, where the default
// leaves "main"; nothing else differs. A text read back names that folder, so converting it
// again with the option gives the same file.
TEST(KeepFolderTest, FolderFieldHoldsTheNameLinesFolderAndComesBack) {
    struct Case {
        const char* nameLine;
        std::string field;  // the 8 bytes at 0x0A with the option
    };
    const Case cases[] = {
        {"study\\notes", "study\0\0\0"s},
        {"abcdefgh\\notes", "abcdefgh"},
        {"notes", "main\0\0\0\0"s},
        {"\xCE\xB8\xCE\xB1\\notes", "\x88\x80\0\0\0\0\0\0"s},  // UTF-8 theta alpha
    };
    test::ScratchDir dir;
    for (const Case& c : cases) {
        const std::string input = c.nameLine + "\n=\nMilk\n"s;
        fs::path written[2];
        for (const bool keep : {false, true}) {
            const fs::path folder = dir / (keep ? "kept" : "main");
            fs::remove_all(folder);
            fs::create_directory(folder);
            writeBytes(folder / "in.txt", input);
            test::NullSink log;
            std::string names;
            ConversionOptions options;
            options.keepFolder = keep;
            ASSERT_EQ(
                doConv(folder / "in.txt", log, written[keep], test::fixedTime, names, options),
                kConverted);
        }
        const std::string plain = readBytes(written[0]);
        std::string kept = readBytes(written[1]);
        EXPECT_TRUE(SameBytes(c.field, kept.substr(0x0A, 8))) << c.nameLine;
        kept.replace(0x0A, 8, "main\0\0\0\0"s);
        EXPECT_TRUE(SameBytes(plain, kept)) << c.nameLine;

        test::NullSink log;
        fs::path text;
        ASSERT_EQ(readBack(written[1], log, text, test::fixedTime), kConverted);
        const fs::path again = dir / "again";
        fs::remove_all(again);
        fs::create_directory(again);
        fs::copy_file(text, again / "in.txt");
        std::string names;
        fs::path rewritten;
        ConversionOptions options;
        options.keepFolder = true;
        ASSERT_EQ(doConv(again / "in.txt", log, rewritten, test::fixedTime, names, options),
                  kConverted);
        EXPECT_TRUE(SameBytes(readBytes(written[1]), readBytes(rewritten))) << c.nameLine;
    }
}

// The text of card bytes, converted as a file: it gives the same card text and count exactly
// when the text names no loss. Both line ends, whatever the host's.
struct CardBytes {
    const char* what;
    std::string text;
    int count;
};

const CardBytes kCardBytes[] = {
    {"lines", "Milk\rEggs\r\0Call\r"s, 2},
    {"no line end at the end", "a\r\0b"s, 2},
    {"no line end before a card", "a\0b\r"s, 2},
    {"a line feed", "a\nb\r"s, 1},
    {"a separator at a line's start", "a\r=b\r"s, 1},
    {"\u00BB and \u00AE", "\xBB\xAE\r"s, 1},
    {"every byte",
     [] {
         std::string s;
         for (int b = 1; b < 256; ++b) {
             s += static_cast<char>(b);
         }
         return s;
     }(),
     1},
    {"a card count that disagrees", "a\r"s, 3},
    {"an ellipsis line cut before =", std::string(21844, '\xA0') + "ab=x\r", 1},
    {"an ellipsis line cut elsewhere", std::string(21844, '\xA0') + "a=x\r", 1},
    {"an ellipsis line cut before its line end", std::string(21844, '\xA0') + "a\r", 1},
    {"a line of four-byte characters", std::string(16384, '\x95') + "=\r", 1},
};

TEST(RoundTripPropertyTest, SameFileExactlyWhenNoLossIsNamed) {
    test::ScratchDir dir;
    for (const char* lineEnd : {"\n", "\r\n"}) {
        for (const CardBytes& c : kCardBytes) {
            NoteFolioFile file;
            file.folder = "main";
            file.name = "x";
            file.cardCount = static_cast<std::uint8_t>(c.count);
            file.cardText.assign(c.text.begin(), c.text.end());
            const NoteFolioText text = noteFolioText(file, "x.v2y", lineEnd);
            const fs::path path = dir / "in.txt";
            writeBytes(path, text.text);
            test::StringSink log;
            std::string names;
            fs::path written;
            ASSERT_EQ(doConv(path, log, written, test::fixedTime, names), kConverted) << c.what;
            const std::string again = readBytes(written);
            fs::remove(written);
            const bool same = again.substr(0x5C, again.size() - 0x5C - 10) == c.text &&
                              static_cast<unsigned char>(again[0x5B]) == c.count;
            EXPECT_EQ(same, text.losses.empty())
                << c.what << " with " << (lineEnd[0] == '\r' ? "CR LF" : "LF");
        }
    }
}

}  // namespace
}  // namespace pelmox
