/*
 * Runs whole conversions through doConv and checks each outcome: the result code, the output path
 * in ofn, the written bytes, the account text, the names line and the scratch directory's listing.
 * Most tests go through ConversionTest::convert, which writes the input, converts at the fixed
 * test time, confirms the input kept its bytes and, on success, reads the output back with the
 * tifiles check. Failure tables are gtest parameter suites named by their labels. Tests that need
 * FIFOs, file-size limits or directory flags are compiled only where those system calls exist.
 */
#include "engine/conversion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/card_text.h"
#include "engine/text_road.h"
#include "fixtures.h"
#include "front_end_words.h"
#include "test_support.h"
#include "tifiles_check.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace pelmox {
namespace {

using test::FrontEnd;

// The account's separator rule is shared with the support code, so every expected account here
// breaks its sections exactly as the converter does.
const std::string& kRule = test::kAccountRule;
// Forty colons and CR LF: the rule printed above and below the head listing that head() builds.
const std::string kColons = "::::::::::::::::::::::::::::::::::::::::\r\n";
// Everything between the Converting line and the checksum line for shopping.txt; the plain and the
// name-clash tests both splice it, so a change in this wording must hold for both.
const std::string kShoppingAccount =
    "Inserting label: pelmox:20261213140509\r\n"
    "File Comments:\n"
    "    Shopping for the weekend\r\n" +
    kRule + "Card title lines:\r\n  1: Milk\r\n  2: Call\r\n" + kRule +
    "Got of 16 bytes of text data in 2 cards.\r\n";

// The size check comes first so compare never starts before the text's beginning; an empty tail
// always matches.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), std::string::npos, tail) == 0;
}

// Each test gets a scratch directory and the members input, account, ofn and names from
// ScratchFixture; ofn reads "untouched" until a conversion sets it, which the failure tests rely
// on.
class ConversionTest : public test::ScratchFixture {
protected:
    // Converts an input file of the given bytes at a fixed time; checks that the input is
    // left as it was.
    int convert(const std::string& bytes, const std::string& fileName = "in.txt") {
        // writeInput is given the file name so that tests which need a particular extension, such
        // as .docx or .odt, can choose it.
        writeInput(bytes, fileName);
        // inputKept receives the converter's result only after doConv has returned, so the check
        // that the input still holds its bytes covers the whole conversion, failures included.
        const int result = inputKept(bytes, doConv(input, account, ofn, test::fixedTime, names));
        if (result == kConverted) {
            // Only a converted file exists to read back; failed results leave nothing to open.
            EXPECT_TRUE(test::ReadsBackWithTifiles(ofn, Model::kVoyage200));
        }
        return result;
    }

    // Paths are compared in UTF-8, the form the account prints them in, so names with non-ASCII
    // letters still match.
    std::string shown(const fs::path& p) const { return p.u8string(); }
    static constexpr std::string::size_type npos = std::string::npos;
};

// The reference pair in the test data fixes the whole output byte for byte, and the whole account
// as well, not merely its tail.
TEST_F(ConversionTest, ConvertsTheShoppingListByteForByte) {
    const std::string source = readBytes(PELMOX_TEST_DATA "/shopping.txt");
    ASSERT_EQ(convert(source), kConverted);
    EXPECT_EQ(names, "Folder: notes\tFilename: lists\n");

    EXPECT_EQ(ofn, dir / "notes.lists.v2y");
    EXPECT_TRUE(SameBytes(readBytes(PELMOX_TEST_DATA "/shopping.v2y"), readBytes(ofn)));
    EXPECT_EQ(account.text,
              converting("notes.lists.v2y") + kShoppingAccount + "File checksum: 0x6f6 (1782)\r\n");
    // Expected listings are written in name order, and the input must still be there beside the
    // single new file.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "notes.lists.v2y"}));
}

// A name line without a backslash takes the folder main; with no card separator the document has
// no cards and no title section, unlike a comment line without cards, which fails with kNoCards.
TEST_F(ConversionTest, NameLineAloneGivesAnEmptyDocument) {
    ASSERT_EQ(convert("lists"), kConverted);
    EXPECT_EQ(ofn, dir / "main.lists.v2y");
    const std::string file = readBytes(ofn);
    // An empty document is 102 bytes; later tests add the card text's length to this, for example
    // 102 + 4 for "mon\r".
    ASSERT_EQ(file.size(), 102u);
    EXPECT_EQ(file.substr(100), "\x2E\x02");
    EXPECT_EQ(account.text.find("Card title lines"), npos);
}

// The largest card text: its size field reads 0xFFFF. The line reads one byte more than the
// text keeps, since its CR LF becomes one CR.
TEST_F(ConversionTest, CardTextAtTheLimitConvertsWithCrLf) {
    // kMaxCardText - 1 letters and a CR LF. The CR LF is stored as a single CR, so the text fills
    // 65523 bytes, the most the failure message allows; one more letter gives kTextTooLong.
    ASSERT_EQ(convert("x\\y\r\n=\r\n" + std::string(kMaxCardText - 1, 'a') + "\r\n"), kConverted);
    const std::string file = readBytes(ofn);
    ASSERT_EQ(file.size(), 65523u + 102u);
    // The size field at 0x54 is the one the comment above says reads 0xFFFF.
    EXPECT_EQ(file.substr(0x54, 4), "\0\0\xFF\xFF"s);
    // Text starts at 0x5C: the last 'a' is at offset 65521 from there, that is 65522 letters,
    // followed by the CR and a zero byte.
    EXPECT_EQ(file.substr(0x5C + 65521, 3), "a\r\0"s);
}

// One failing input together with the result code and the end of the account it must produce;
// operator<< lets gtest print the label instead of raw bytes.
struct FailureCase {
    const char* label;
    std::string input;
    int code;
    std::string accountTail;  // the account ends with this
    friend std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
        return os << c.label;
    }
};

class ConversionFailureTest : public ConversionTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConversionFailureTest, ReportsAndWritesNothing) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(convert(c.input), c.code);
    // Only the end of the account is fixed for each case; what goes before it differs from case to
    // case.
    EXPECT_TRUE(endsWith(account.text, c.accountTail)) << account.text;
    // Only a name line that names something is reported, whatever comes of it.
    EXPECT_EQ(names.empty(), c.code == kEmptyFile || c.code == kBlankNameLine) << names;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
    // Cards missing and text too long are found after the name line has produced an output path,
    // so only these two may set ofn; every other failure must leave it at the fixture's value.
    if (c.code != kNoCards && c.code != kTextTooLong) {
        EXPECT_EQ(ofn, "untouched");  // failed before the output path was known
    }
}

// The head listing as the account frames it; the lines are passed with CR LF ends because the
// listing rewrites each line end that way, as the BlankNameLine case shows with "card\n" turning
// into "card\r\n".
std::string head(const std::string& lines) {
    return "First 10 lines of file:\r\n" + kColons + lines + kColons;
}

// The label is also the test's name in the suite, so labels must be unique and made only of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailureTest,
    ::testing::Values(
        FailureCase{"EmptyFile", "", kEmptyFile, "File appears to be empty.\r\n"},
        FailureCase{"BlankNameLine", "  \r\n=\r\ncard\n", kBlankNameLine,
                    "No filename specified in input file!\r\nFirst line was blank.\r\n"
                    "See help file for format instructions.\r\n" +
                        head("  \r\n=\r\ncard\r\n")},
        FailureCase{"FolderTooLong", "abcdefghi\\x\n=\n", kNameTooLong,
                    "Foldername and filename must both be <= 8 letters.\r\n" +
                        head("abcdefghi\\x\r\n=\r\n")},
        FailureCase{
            "NameTooLong", "abcdefghi\n", kNameTooLong,
            "Foldername and filename must both be <= 8 letters.\r\n" + head("abcdefghi\r\n")},
        FailureCase{"NoCards", "x\\y\nonly a comment\n", kNoCards,
                    "File Comments:\n    only a comment\n"
                    "Reached end of file without finding any cards.\r\n" +
                        head("x\\y\r\nonly a comment\r\n")},
        FailureCase{"TextTooLong", "x\\y\n=\n" + std::string(kMaxCardText, 'a') + "\n",
                    kTextTooLong,
                    "Card text is longer than 65523 bytes; split the cards over more than one "
                    "file.\r\npelmox-cli --split makes several documents of them.\r\n"},
        FailureCase{"TextTooLongWithCrLf",
                    "x\\y\r\n=\r\n" + std::string(kMaxCardText, 'a') + "\r\n", kTextTooLong,
                    "Card text is longer than 65523 bytes; split the cards over more than one "
                    "file.\r\npelmox-cli --split makes several documents of them.\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The system's reason follows the failure on a line of its own.
TEST_F(ConversionTest, InputThatCannotBeOpenedIsResult2WithTheReason) {
    // Each way opening can fail, paired with the reason text the system reports for it.
    struct Case {
        fs::path path;
        const char* reason;
    };
    for (const Case& c : {Case{dir / "missing.txt", "No such file or directory"},
                          Case{dir / "no folder" / "in.txt", "No such file or directory"},
                          Case{dir.path(), "Is a directory"}}) {
        // Cleared for each case so that the whole account can be compared exactly.
        account.text.clear();
        EXPECT_EQ(doConv(c.path, account, ofn, test::fixedTime, names), kOpenFailed);
        EXPECT_EQ(account.text,
                  "Failed to open " + shown(c.path) + "\r\nReason: " + c.reason + "\r\n");
    }
    // None of the failed opens may create anything, not even the missing file or folder.
    EXPECT_TRUE(dir.names().empty());
}

#ifndef _WIN32
// A FIFO and a device are refused before they are opened. Opening the FIFO for reading would
// let the writer below in, and the conversion would then succeed; when the converter keeps out,
// the test lets the writer in itself.
TEST_F(ConversionTest, FifoAndDeviceAreResult2WithoutOpening) {
    // The FIFO lives in the scratch directory so that it is removed together with the directory.
    const fs::path fifo = dir / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        const int fd = open(fifo.c_str(), O_WRONLY);  // waits for a reader
        const std::string bytes = "x\\y\n=\ncard\n";
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    });
    const int result = doConv(fifo, account, ofn, test::fixedTime, names);
    // A non-blocking read open succeeds without a writer and releases the writer's open, so join
    // cannot hang; the reader is closed only after join, so the write still has an open reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never waits
    writer.join();
    close(reader);
    EXPECT_EQ(result, kOpenFailed);
    // Unlike the failed opens above, a refused special file gets no Reason line.
    EXPECT_EQ(account.text, "Failed to open " + shown(fifo) + "\r\n");

    account.text.clear();
    // /dev/null is a character device: refused in the same way, with nothing named and nothing
    // written.
    EXPECT_EQ(doConv("/dev/null", account, ofn, test::fixedTime, names), kOpenFailed);
    EXPECT_EQ(account.text, "Failed to open /dev/null\r\n");
    EXPECT_EQ(names, "");
    EXPECT_EQ(ofn, "untouched");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"fifo.txt"});
}
#endif

// Eight bytes on each side is the limit that is accepted; the FolderTooLong and NameTooLong cases
// show that nine are refused.
TEST_F(ConversionTest, EightByteNamesAreAccepted) {
    ASSERT_EQ(convert("abcdefgh\\ABCDEFGH\n=\nx\n"), kConverted);
    EXPECT_EQ(names, "Folder: abcdefgh\tFilename: ABCDEFGH\n");
    EXPECT_EQ(ofn, dir / "abcdefgh.ABCDEFGH.v2y");
}

TEST_F(ConversionTest, NamesAreWindows1252InFileNameAndRawInTheHeader) {
    // Windows-1252 bytes: 0xE9 turns into U+00E9 in the output path, while the header keeps the
    // single raw byte.
    ASSERT_EQ(convert("caf\xE9\\\xE9t\xE9\n=\nx\n"), kConverted);
    EXPECT_EQ(ofn, dir / "caf\u00E9.\u00E9t\u00E9.v2y");
    // The name field at 0x40 holds the three raw bytes padded with zeros to eight.
    EXPECT_EQ(readBytes(ofn).substr(0x40, 8), "\xE9t\xE9\0\0\0\0\0"s);
    EXPECT_NE(account.text.find("=> " + shown(ofn)), npos);
}

TEST_F(ConversionTest, AccountShowsInputBytesAsUtf8AndWhole) {
    const std::string longComment(5000, 'c');
    // A 5000-byte comment checks that account lines are not cut off; the printf-style text in the
    // title checks that input is never read as a format.
    const std::string input = "x\\y\n" + longComment + "\n\x80 \x81 caf\xE9\n=\n%d%s%n \xAE\n";
    ASSERT_EQ(convert(input), kConverted);
    // 0x80 is shown as U+20AC and 0x81 as U+0081, each comment line indented by four spaces and
    // ending in LF.
    EXPECT_NE(account.text.find("    " + longComment + "\n    \u20AC \u0081 caf\u00E9\n"), npos);
    // The title's byte 0xAE is expected to appear as U+00B2.
    EXPECT_NE(account.text.find("  1: %d%s%n \u00B2\n"), npos);
}

// Selects whether a directory or a file takes the plain output name.
struct ClashCase {
    const char* label;
    bool takenByDirectory;
    friend std::ostream& operator<<(std::ostream& os, const ClashCase& c) { return os << c.label; }
};

class NameClashTest : public ConversionTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(NameClashTest, TakesTheTimeStampedName) {
    const fs::path taken = dir / "notes.lists.v2y";
    if (GetParam().takenByDirectory) {
        // A directory holding the name has to force the stamped name just as a file does.
        fs::create_directory(taken);
    } else {
        writeBytes(taken, "older file");
    }
    ASSERT_EQ(convert(readBytes(PELMOX_TEST_DATA "/shopping.txt")), kConverted);

    const fs::path stamped = dir / "notes.lists.20261213140509.v2y";
    EXPECT_EQ(ofn, stamped);
    // The two clash lines come between the shared account and the checksum, and the plain name is
    // still the one in the Converting line.
    EXPECT_EQ(account.text, converting("notes.lists.v2y") + kShoppingAccount + "Output file " +
                                shown(taken) + " already exists!\r\n" + "Saving output in " +
                                shown(stamped) + " ... \r\n" + "File checksum: 0x6f6 (1782)\r\n");
    EXPECT_TRUE(SameBytes(readBytes(PELMOX_TEST_DATA "/shopping.v2y"), readBytes(stamped)));
    // The file that was there keeps its bytes; nothing is ever written over.
    if (!GetParam().takenByDirectory) {
        EXPECT_EQ(readBytes(taken), "older file");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameClashTest,
                         ::testing::Values(ClashCase{"File", false}, ClashCase{"Directory", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Runs in the same second find the time-stamped name taken too: a counter follows the time
// stamp, and no file is ever replaced, whatever holds the name.
TEST_F(ConversionTest, SameSecondNamesGetACounterAndReplaceNothing) {
    struct Case {
        const char* card;
        const char* expectedName;
    };
    // Counters start at -2: the first clash takes the bare stamp, and the next one -2.
    const Case cases[] = {
        {"mon", "week.plan.v2y"},
        {"tue", "week.plan.20261213140509.v2y"},
        {"wed", "week.plan.20261213140509-2.v2y"},
        {"thu", "week.plan.20261213140509-4.v2y"},  // -3 is a directory, passed over
    };
    // A directory with content takes the -3 name, so the fourth run must go past it to -4 and
    // leave its file alone.
    fs::create_directory(dir / "week.plan.20261213140509-3.v2y");
    writeBytes(dir / "week.plan.20261213140509-3.v2y" / "inside", "kept");
    for (const Case& c : cases) {
        // Cleared each time, so the account checked below is the last run's, which meets four
        // taken names.
        account.text.clear();
        ASSERT_EQ(convert("week\\plan\n=\n"s + c.card + "\n", c.card + ".txt"s), kConverted)
            << c.card;
        EXPECT_EQ(ofn, dir / c.expectedName);
    }
    // Cuts the account from its first "Output file" up to the checksum line, so just the clash and
    // saving lines are compared.
    EXPECT_EQ(
        account.text.substr(account.text.find("Output file"), account.text.find("File checksum: ") -
                                                                  account.text.find("Output file")),
        "Output file " + shown(dir / "week.plan.v2y") + " already exists!\r\n" + "Output file " +
            shown(dir / "week.plan.20261213140509.v2y") + " already exists!\r\n" + "Output file " +
            shown(dir / "week.plan.20261213140509-2.v2y") + " already exists!\r\n" +
            "Output file " + shown(dir / "week.plan.20261213140509-3.v2y") +
            " already exists!\r\n" + "Saving output in " +
            shown(dir / "week.plan.20261213140509-4.v2y") + " ... \r\n");
    for (const Case& c : cases) {
        const std::string file = readBytes(dir / c.expectedName);
        // 106 is 102 plus "mon\r" and the like; each run wrote its own card into its own file.
        ASSERT_EQ(file.size(), 106u) << c.expectedName;
        EXPECT_EQ(file.substr(0x5C, 4), c.card + "\r"s) << c.expectedName;
    }
    EXPECT_EQ(readBytes(dir / "week.plan.20261213140509-3.v2y" / "inside"), "kept");
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{
                  "mon.txt", "thu.txt", "tue.txt", "wed.txt", "week.plan.20261213140509-2.v2y",
                  "week.plan.20261213140509-3.v2y", "week.plan.20261213140509-4.v2y",
                  "week.plan.20261213140509.v2y", "week.plan.v2y"}));
}

// The output file is created directly in the input's directory as a plain file, or not at all.
// A colon is an ordinary character on POSIX; on Windows "c:.x.v2y" would lie in the current
// directory of drive C:, and "dir\c:.x.v2y" is an alternate data stream of the file "dir\c",
// so there it becomes "_".
// On Windows the colon becomes "_" in the file's name (WindowsNamesChangeOnlyTheFilesName).
TEST_F(ConversionTest, OutputNeverLeavesTheInputDirectory) {
    // On POSIX a colon is an ordinary character; on Windows it becomes "_", so the colon cases
    // convert on either system.
    constexpr bool kColonRefused = false;
    struct Case {
        const char* nameLine;
        bool refused;
    };
    // a.b exists so that a name which splits into a.b and further parts would have a place to
    // land; at the end it must still be empty.
    fs::create_directory(dir / "a.b");
    for (const Case& c :
         {Case{"a\\b\\c", true}, Case{"..\\..\\up", true}, Case{"/tmp\\x", true},
          Case{"a/b\\c", true}, Case{"c:\\x", kColonRefused}, Case{"x\\c:", kColonRefused}}) {
        account.text.clear();
        const int result = convert(c.nameLine + "\n=\ncard\n"s);
        if (c.refused) {
            EXPECT_EQ(result, kCreateFailed) << c.nameLine;
            // Even a refused name sets ofn, since the account names the path that could not be
            // opened.
            EXPECT_TRUE(
                endsWith(account.text, "Unable to open output file: " + shown(ofn) + "\r\n"))
                << account.text;
        } else {
            EXPECT_EQ(result, kConverted) << c.nameLine;
            EXPECT_EQ(ofn.parent_path(), dir.path()) << c.nameLine;
            EXPECT_TRUE(fs::is_regular_file(ofn)) << c.nameLine;
            // Removed so the next case meets no clash and the final listing holds just a.b and
            // in.txt.
            fs::remove(ofn);
        }
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.b", "in.txt"}));
    EXPECT_TRUE(fs::is_empty(dir / "a.b"));
}

// By Windows' rules a name Windows cannot hold changes in the file's name only: the variable
// keeps the calculator's folder and name, and the account says what changed and why. Off (as
// on every other system), the names stay.
TEST_F(ConversionTest, WindowsNamesChangeOnlyTheFilesName) {
    struct Case {
        const char* nameLine;
        const char* folder;
        const char* name;
        const char* fileName;
        const char* why;
    };
    const Case cases[] = {
        {"con\\liste", "con", "liste", "con_.liste.v2y", "Windows keeps the name con for a device"},
        {"COM1\\x", "COM1", "x", "COM1_.x.v2y", "Windows keeps the name COM1 for a device"},
        {"c:\\x", "c:", "x", "c_.x.v2y", "a Windows file name cannot hold :"},
        {"main\\a|b", "main", "a|b", "main.a_b.v2y", "a Windows file name cannot hold |"},
    };
    for (const bool windowsNames : {true, false}) {
        for (const Case& c : cases) {
            // Without Windows name rules these names cannot be created on Windows itself, so that
            // half runs only elsewhere.
            if (!windowsNames && kWindowsFileNames) {
                continue;  // where Windows could not hold them
            }
            // A fresh directory for each case and each setting keeps one case's file from taking
            // the next case's name.
            test::ScratchDir here;
            writeBytes(here / "in.txt", c.nameLine + "\n=\ncard\n"s);
            ConversionOptions options;
            options.keepFolder = true;
            options.windowsNames = windowsNames;
            test::StringSink said;
            fs::path written;
            ASSERT_EQ(doConv(here / "in.txt", said, written, test::fixedTime, options), kConverted)
                << c.nameLine << said.text;
            // The unchanged file name the folder and the name would give; with the rules off, the
            // file is written under it.
            const std::string wanted = c.folder + "."s + c.name + ".v2y";
            const std::string fileName = windowsNames ? c.fileName : wanted;
            EXPECT_EQ(written, here / fileName);
            // The header keeps the calculator's folder and name whatever the file on disk is
            // called.
            EXPECT_TRUE(SameBytes(test::expectedFile(c.name, 1, "card\r", c.folder),
                                  readBytes(here / fileName)))
                << c.nameLine;
            const std::string warning = "Warning: the file " + wanted + " is written as " +
                                        c.fileName + ": " + c.why + ".\r\n";
            EXPECT_EQ(said.text.find(warning) != std::string::npos, windowsNames) << said.text;
            if (windowsNames) {
                // The warning comes straight after the Converting line and the rule, so the
                // account must begin with exactly that.
                EXPECT_EQ(said.text.find("Converting " + (here / "in.txt").u8string() + " => " +
                                         written.u8string() + "\r\n" + kRule + warning),
                          0U)
                    << said.text;
            }
        }
    }
}

TEST_F(ConversionTest, BareFileNameConvertsIntoTheCurrentDirectory) {
    // The current directory is process-wide, so it is put back right after the conversion, before
    // any check that could fail.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    writeBytes(dir / "bare.txt", "x\\y\n=\ncard\n");
    const int result = doConv("bare.txt", account, ofn, test::fixedTime, names);
    fs::current_path(previous);
    EXPECT_EQ(result, kConverted);
    // A relative input gives a relative output: the output sits beside the input, and here that
    // means no directory part.
    EXPECT_EQ(ofn, "x.y.v2y");
    EXPECT_TRUE(test::ReadsBackWithTifiles(dir / "x.y.v2y", Model::kVoyage200));
}

#ifndef _WIN32
// Converts in a child process whose files may not grow past 100 bytes; exits with the result,
// or 100 more when the account does not name the failed file.
[[noreturn]] void convertUnderSizeLimit(const fs::path& input, const fs::path& expectedOutput) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process, so doConv sees the failure and can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The soft and hard limits are both 100 bytes, below the 102 of even an empty document, so the
    // write of any output fails.
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    test::StringSink account;
    std::string names;
    fs::path ofn;
    const int result = doConv(input, account, ofn, test::fixedTime, names);
    const bool reported =
        endsWith(account.text, "Unable to write output file: " + expectedOutput.u8string() +
                                   "\r\nReason: File too large\r\n");
    // Adding 100 turns a missing or wrong report into an exit code that EXPECT_EXIT will not
    // accept.
    std::exit(reported ? result : 100 + result);
}

// A file-size limit makes the write fail part way, and the system says why; nothing may be
// left behind, and the files that hold the earlier names keep their bytes.
TEST_F(ConversionTest, WriteFailureIsResult8AndLosesNothing) {
    // Both earlier names are taken, so the failing write goes to -2, the path the child expects
    // the account to name.
    writeBytes(dir / "notes.lists.v2y", "taken");
    const fs::path stamped = dir / "notes.lists.20261213140509.v2y";
    writeBytes(stamped, "older");
    input = dir / "in.txt";
    writeBytes(input, readBytes(PELMOX_TEST_DATA "/shopping.txt"));
    // EXPECT_EXIT runs the conversion in a child, so the lowered limit and the ignored signal
    // never reach the test process.
    EXPECT_EXIT(convertUnderSizeLimit(input, dir / "notes.lists.20261213140509-2.v2y"),
                ::testing::ExitedWithCode(kWriteFailed), "");
    // The half-written -2 file must be gone, and the files that were already there must remain.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.txt", "notes.lists.20261213140509.v2y",
                                                     "notes.lists.v2y"}));
    EXPECT_EQ(readBytes(stamped), "older");
}
#endif

#ifdef __linux__
// A directory that refuses new files. Root may write into any directory whatever its mode,
// so as root it is made immutable instead, where the file system allows that.
TEST_F(ConversionTest, DirectoryThatRefusesNewFilesIsResult6) {
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    input = locked / "in.txt";
    writeBytes(input, "x\\y\n=\ncard\n");
    const int fd = open(locked.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool immutable = false;
    if (geteuid() == 0) {
        // The comma expression sets the immutable bit only once the flags have been read, and the
        // result is true only if the new flags were set as well.
        immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (!immutable) {
            close(fd);
            GTEST_SKIP() << "running as root, which may write into any directory, on a file "
                            "system that will not make one immutable";
        }
    } else {
        // Not root: taking away the write bits is enough for the directory to refuse new files.
        chmod(locked.c_str(), 0555);
    }
    const int result = doConv(input, account, ofn, test::fixedTime, names);
    // The directory is unlocked before the checks, so the scratch directory can still be removed
    // even when a check fails.
    if (immutable) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    } else {
        chmod(locked.c_str(), 0755);
    }
    close(fd);

    EXPECT_EQ(result, kCreateFailed);
    // An immutable directory refuses even root; a read-only one refuses its user.
    EXPECT_TRUE(endsWith(
        account.text, "Unable to open output file: " + shown(locked / "x.y.v2y") + "\r\nReason: " +
                          (immutable ? "Operation not permitted" : "Permission denied") + "\r\n"))
        << account.text;
    // Only in.txt may be in the locked directory; no part of x.y.v2y is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}
#endif

TEST(ShowHeadTest, ListsLinesWithoutTheirEndsAndLongLinesInPieces) {
    const std::string piece(1022, 'p');
    // "two\r\r\n" is expected to come out as "two\r\n", and the 2045-byte line as two 1022-byte
    // pieces and "x". Pieces count as lines, so the ten lines end at "8".
    const std::string text =
        "one\r\ntwo\r\r\n" + piece + piece + "x\n" + "4\n5\n6\n7\n8\n9\n10\n11\n";
    MemorySource file(text);
    LineReader reader(file);
    std::uint8_t skip[300];
    // The reader is first run to its end, as a failed read leaves it; showHead must still list the
    // file from its first line.
    while (reader.read(skip, sizeof skip) != 0) {  // run into the end, as a failed read does
    }
    test::StringSink account;
    showHead(reader, 10, account);
    EXPECT_EQ(account.text, head("one\r\ntwo\r\n" + piece + "\r\n" + piece + "\r\nx\r\n" +
                                 "4\r\n5\r\n6\r\n7\r\n8\r\n"));

    account.text.clear();
    // A zero byte ends its line in the listing: "b\0c" is shown as "b".
    const std::string shortText = "a\nb\0c\n"s;
    MemorySource shortFile(shortText);
    LineReader shortReader(shortFile);
    showHead(shortReader, 10, account);
    EXPECT_EQ(account.text, head("a\r\nb\r\n"));
}

}  // namespace
}  // namespace pelmox

namespace pelmox {
namespace {

using test::FrontEnd;

// The text for a first line that starts with "="; it gets no Reason line after it.
const std::string kNoNameLineText =
    "The first line starts a card (it begins with \"=\"), so the notes have no name.\r\n"
    "The first line must name the folder and the variable, e.g. notes\\physics.\r\n";
// The text of the too-long result; for several cases below a Reason line follows it.
const std::string kTooLongText = "Foldername and filename must both be <= 8 letters.\r\n";

struct NameLineCase {
    const char* label;
    std::string input;
    int code;
    std::string text;    // the result's own text
    std::string reason;  // the "Reason: " line after it, if any
    std::string head;    // the head listing's lines
    friend std::ostream& operator<<(std::ostream& os, const NameLineCase& c) {
        return os << c.label;
    }
};

class NameLineFailureTest : public ConversionTest,
                            public ::testing::WithParamInterface<NameLineCase> {};

// A first line that is no name line: the whole account is the result's text, the reason where
// one can be told, and the head listing; nothing is written.
TEST_P(NameLineFailureTest, SaysWhatTheFirstLineHoldsAndWritesNothing) {
    const NameLineCase& c = GetParam();
    EXPECT_EQ(convert(c.input), c.code);
    // The whole account is fixed: result text, reason and head listing, with nothing before or
    // after them.
    EXPECT_EQ(account.text, c.text + c.reason + head(c.head));
    // A card separator names nothing, so no names line either.
    EXPECT_EQ(names.empty(), c.code == kNoNameLine) << names;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
    EXPECT_EQ(ofn, "untouched");
}

// The UTF-8 mark is not shown in the head listing. Heading, title, path and slash reasons are
// given only when the line is too long; a plain long name, or one with a space inside, gets none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameLineFailureTest,
    ::testing::Values(
        NameLineCase{"SeparatorFirst", "= A\nAlpha\nfirst card text\n= B\nBeta\nsecond card\n",
                     kNoNameLine, kNoNameLineText, "",
                     "= A\r\nAlpha\r\nfirst card text\r\n= B\r\nBeta\r\nsecond card\r\n"},
        NameLineCase{"OneCardOnly", "= Card\r\nCard\r\nline\r\n", kNoNameLine, kNoNameLineText, "",
                     "= Card\r\nCard\r\nline\r\n"},
        NameLineCase{"BareSeparator", "=\nx\n", kNoNameLine, kNoNameLineText, "", "=\r\nx\r\n"},
        NameLineCase{"SeparatorWithABackslash", "=notes\\x\n=\ny\n", kNoNameLine, kNoNameLineText,
                     "", "=notes\\x\r\n=\r\ny\r\n"},
        NameLineCase{"SeparatorAfterTheUtf8Mark", "\xEF\xBB\xBF= \xC3\x9C\n", kNoNameLine,
                     kNoNameLineText, "", "= \xC3\x9C\r\n"},
        NameLineCase{"Slash", "phys/formeln\n=\nE = mc2\n", kNameTooLong, kTooLongText,
                     "Reason: the first line \"phys/formeln\" has a slash where the backslash "
                     "belongs: phys\\formeln names the folder phys and the variable formeln.\r\n",
                     "phys/formeln\r\n=\r\nE = mc2\r\n"},
        NameLineCase{"MarkdownHeading", "# Chemistry notes\n\n## Acids\n", kNameTooLong,
                     kTooLongText,
                     "Reason: the first line \"# Chemistry notes\" is a Markdown heading; it must "
                     "name the folder and the variable, e.g. notes\\physics.\r\n",
                     "# Chemistry notes\r\n\r\n## Acids\r\n"},
        NameLineCase{"DeeperHeadingWithABackslash", "### Notes\\Mechanik\n=\n", kNameTooLong,
                     kTooLongText,
                     "Reason: the first line \"### Notes\\Mechanik\" is a Markdown heading; it "
                     "must name the folder and the variable, e.g. notes\\physics.\r\n",
                     "### Notes\\Mechanik\r\n=\r\n"},
        NameLineCase{"Title", "Chemistry notes\n=\nx\n", kNameTooLong, kTooLongText,
                     "Reason: the first line \"Chemistry notes\" reads as a title; it must name "
                     "the folder and the variable, e.g. notes\\physics.\r\n",
                     "Chemistry notes\r\n=\r\nx\r\n"},
        NameLineCase{"FilePath", "C:\\Users\\anna\\notes.txt\n=\n", kNameTooLong, kTooLongText,
                     "Reason: the first line \"C:\\Users\\anna\\notes.txt\" is a file's path; it "
                     "must name the folder and the variable, e.g. notes\\physics.\r\n",
                     "C:\\Users\\anna\\notes.txt\r\n=\r\n"},
        // Nothing more to say of a name that is simply too long.
        NameLineCase{"PlainLongName", "formelsammlung\n=\n", kNameTooLong, kTooLongText, "",
                     "formelsammlung\r\n=\r\n"},
        NameLineCase{"LongFolderWithSpace", "my chemistry\\acids\n=\n", kNameTooLong, kTooLongText,
                     "", "my chemistry\\acids\r\n=\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// Every other first line is a name line as before, "=" anywhere but at its start too.
TEST_F(ConversionTest, OnlyALeadingEqualsSignStartsACard) {
    struct Case {
        const char* nameLine;
        const char* written;
    };
    // "# Chem" fits within eight letters, so it is a name rather than a heading: the heading
    // reason appears only for lines too long to be names.
    for (const Case& c : {Case{"a=b", "main.a=b.v2y"}, Case{" =x", "main. =x.v2y"},
                          Case{"f\\=x", "f.=x.v2y"}, Case{"# Chem", "main.# Chem.v2y"}}) {
        account.text.clear();
        ASSERT_EQ(convert(c.nameLine + "\n=\ncard\n"s), kConverted) << c.nameLine;
        EXPECT_EQ(ofn, dir / c.written);
        // None of these names may bring a Reason line.
        EXPECT_EQ(account.text.find("Reason: "), npos) << account.text;
        // Removed so the next case converts under the plain name.
        fs::remove(ofn);
    }
}

// A short name with a slash passes the length check but can be no file name: result 6, and
// the reason says what the line meant. A slash beside a backslash gets no such reason.
TEST_F(ConversionTest, SlashInAShortNameIsResult6WithItsReason) {
    // "ab/cd" is short enough, but the slash makes the output path lead into a folder main.ab that
    // does not exist.
    ASSERT_EQ(convert("ab/cd\n=\ncard\n"), kCreateFailed);
    EXPECT_EQ(ofn, dir / "main.ab/cd.v2y");
    EXPECT_TRUE(endsWith(account.text,
                         "Unable to open output file: " + shown(ofn) +
                             "\r\nReason: a file name cannot hold the slash of \"ab/cd\"; the "
                             "backslash parts the folder from the variable: ab\\cd names the "
                             "folder ab and the variable cd.\r\n"))
        << account.text;
    account.text.clear();
    // With a backslash present, the slash gets no reason, only the failure line.
    ASSERT_EQ(convert("a/b\\c\n=\ncard\n"), kCreateFailed);
    EXPECT_TRUE(endsWith(account.text, "Unable to open output file: " + shown(ofn) + "\r\n"))
        << account.text;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
}

// A stored ZIP entry as a ZIP archive starts with it: the local header (signature, version,
// flags, method 0, time, date, CRC, both sizes, the name's length, no extra field), the name and
// the data.
std::string zipEntry(const std::string& name, const std::string& data) {
    // Writes value in little-endian order in the given number of bytes, as ZIP header fields are
    // stored.
    auto le = [](std::size_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return out;
    };
    // Both size fields hold the data's length, since a stored entry's data is not compressed.
    return "PK\x03\x04"s + "\x0A\x00"s + "\0\0"s + "\0\0"s + "\0\0\0\0"s + "\0\0\0\0"s +
           le(data.size(), 4) + le(data.size(), 4) + le(name.size(), 2) + "\0\0"s + name + data;
}

// UTF-16 code units of ASCII text, without a byte-order mark.
std::string asciiUtf16(const std::string& text, bool bigEndian) {
    std::string bytes;
    for (const char c : text) {
        // Each ASCII byte is paired with a zero byte, the zero coming first for big-endian order.
        bytes += bigEndian ? "\0"s + c : std::string(1, c) + "\0"s;
    }
    return bytes;
}

// Lines "x\\y", "=", then `zero` lines that hold a zero byte among `lines` lines in all.
std::string zeroLines(int zero, int lines) {
    // The two lines written here are the first two; the loop adds lines - 2 more, and the first
    // zero of those hold "a\0b". zeroLines(3, 12) is 12 lines, 3 of which hold a zero.
    std::string text = "x\\y\n=\n";
    for (int line = 2; line < lines; ++line) {
        text += line - 2 < zero ? "a\0b\n"s : "ab\n"s;
    }
    return text;
}

struct BinaryCase {
    const char* label;
    std::string fileName;
    std::string bytes;
    std::string account;  // the whole account
    friend std::ostream& operator<<(std::ostream& os, const BinaryCase& c) { return os << c.label; }
};

class NotTextTest : public ConversionTest, public ::testing::WithParamInterface<BinaryCase> {};

const std::string kSaveAsText =
    "Save it as plain text (.txt) in its word processor and convert that file.\r\n";

// The whole account is the reason; nothing is named, nothing written, and the input is the only
// file left.
TEST_P(NotTextTest, IsResult13AndWritesNothing) {
    const BinaryCase& c = GetParam();
    EXPECT_EQ(convert(c.bytes, c.fileName), kNotText);
    EXPECT_EQ(account.text, c.account);
    EXPECT_EQ(names, "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{c.fileName});
    EXPECT_EQ(ofn, "untouched");
}

// The same container is told apart by its entries or by the file's extension, as in DocxByItsName
// and OldWordDocument against OldOfficeFile. Only word-processor formats get the advice to save as
// text. The 3 of 12 lines refused here contrast with the 3 of 13 that convert in the test below.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotTextTest,
    ::testing::Values(
        BinaryCase{"Png", "in.txt",
                   "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s,
                   "Not a text file: it starts like a PNG picture.\r\n"},
        BinaryCase{"Jpeg", "photo.jpg", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01"s,
                   "Not a text file: it starts like a JPEG picture.\r\n"},
        BinaryCase{"Gif", "in.txt", "GIF89a\x10\0\x10\0\x80\0\0"s,
                   "Not a text file: it starts like a GIF picture.\r\n"},
        BinaryCase{"Pdf", "in.txt", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n",
                   "Not a text file: it starts like a PDF document.\r\n"},
        BinaryCase{"DocxByItsEntries", "in.txt",
                   zipEntry("[Content_Types].xml", "<Types/>") +
                       zipEntry("word/document.xml", "<w:document/>"),
                   "Not a text file: it starts like a Word document (.docx).\r\n" + kSaveAsText},
        BinaryCase{"DocxByItsName", "Essay.DOCX", zipEntry("customXml/item1.xml", "<x/>"),
                   "Not a text file: it starts like a Word document (.docx).\r\n" + kSaveAsText},
        BinaryCase{
            "OdtByItsMimetype", "in.txt",
            zipEntry("mimetype", "application/vnd.oasis.opendocument.text") +
                zipEntry("content.xml", "<office:document-content/>"),
            "Not a text file: it starts like an OpenDocument text (.odt).\r\n" + kSaveAsText},
        BinaryCase{
            "OdtByItsName", "notes.odt", zipEntry("content.xml", "<x/>"),
            "Not a text file: it starts like an OpenDocument text (.odt).\r\n" + kSaveAsText},
        BinaryCase{"Spreadsheet", "in.txt",
                   zipEntry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
                   "Not a text file: it starts like an OpenDocument spreadsheet (.ods).\r\n"},
        BinaryCase{"Xlsx", "in.txt",
                   zipEntry("[Content_Types].xml", "<Types/>") + zipEntry("xl/workbook.xml", ""),
                   "Not a text file: it starts like an Excel workbook (.xlsx).\r\n"},
        BinaryCase{"Zip", "notes.zip", zipEntry("notes.txt", "x\\y\n=\ncard\n"),
                   "Not a text file: it starts like a ZIP archive.\r\n"},
        BinaryCase{
            "OldWordDocument", "essay.doc",
            "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0'),
            "Not a text file: it starts like a Word 97-2003 document (.doc).\r\n" + kSaveAsText},
        BinaryCase{"OldOfficeFile", "in.txt",
                   "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0'),
                   "Not a text file: it starts like an older Microsoft Office document (.doc, "
                   ".xls, .ppt).\r\n"},
        BinaryCase{"Rtf", "notes.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\n}\n",
                   "Not a text file: it starts like an RTF document (.rtf).\r\n" + kSaveAsText},
        BinaryCase{"ZeroBytesOnEveryLine", "in.bin",
                   "\x7F"
                   "ELF\x02\x01\x01\0\0\0\n\0\0\n\x01\0\n"s,
                   "Not a text file: 3 of its first 3 lines hold zero bytes.\r\n"},
        BinaryCase{"ZeroBytesOnAQuarterOfTheLines", "in.txt", zeroLines(3, 12),
                   "Not a text file: 3 of its first 12 lines hold zero bytes.\r\n"},
        BinaryCase{"Utf16WithoutMark", "in.txt", asciiUtf16("notes\\de\r\n=\r\nok\r\n", false),
                   "Not a text file: it looks like UTF-16 text without a byte-order mark.\r\n"
                   "pelmox-cli --encoding=utf-16 reads the file as UTF-16.\r\n"},
        BinaryCase{"BigEndianUtf16WithoutMark", "in.txt",
                   asciiUtf16("notes\\de\r\n=\r\nok\r\n", true),
                   "Not a text file: it looks like big-endian UTF-16 text without a byte-order "
                   "mark.\r\nSave it again as UTF-8, or as UTF-16 with a byte-order mark, and "
                   "convert that file.\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// A stray zero byte or two, on few lines, is a text's: it converts with its warnings. So do a
// first line that merely reads "GIF89a" and UTF-16 with its mark or read as UTF-16 by choice.
TEST_F(ConversionTest, TextsWithFewZeroBytesStillConvert) {
    struct Case {
        const char* what;
        std::string bytes;
        EncodingChoice encoding;
    };
    const Case cases[] = {
        {"two lines of three", "x\\y\n=\na\0b\nc\0\n"s, EncodingChoice::kAuto},
        {"three lines of thirteen", zeroLines(3, 13), EncodingChoice::kAuto},
        {"a long zero run on one line", "x\\y\n=\nab\n" + std::string(5000, '\0'),
         EncodingChoice::kAuto},
        {"a name that reads like a GIF", "GIF89a\n=\nx\n", EncodingChoice::kAuto},
        {"UTF-16 with its mark", "\xFF\xFE"s + asciiUtf16("x\\y\n=\nab\n", false),
         EncodingChoice::kAuto},
        {"UTF-16 without a mark, read as such", asciiUtf16("x\\y\n=\nab\n", false),
         EncodingChoice::kUtf16},
    };
    for (const Case& c : cases) {
        account.text.clear();
        input = dir / "in.txt";
        writeBytes(input, c.bytes);
        // The options are given in place as model and encoding, so each case can read its bytes
        // either as detected or as chosen.
        EXPECT_EQ(
            doConv(input, account, ofn, test::fixedTime, names, {Model::kVoyage200, c.encoding}),
            kConverted)
            << c.what << "\n"
            << account.text;
        // Removed so every case converts under the plain name.
        fs::remove(ofn);
    }
}

// The window and the page name their own choice where pelmox-cli names its option.
TEST_F(ConversionTest, AdviceNamesTheFrontEndsOwnChoice) {
    struct Case {
        FrontEnd frontEnd;
        std::string windows1252;
        std::string utf16;
    };
    const Case cases[] = {
        {FrontEnd::kCli, "pelmox-cli --encoding=windows-1252 reads the file as Windows-1252.\r\n",
         "pelmox-cli --encoding=utf-16 reads the file as UTF-16.\r\n"},
        {FrontEnd::kWindow,
         "Choose Windows-1252 as the \"Text encoding\" to read the file as Windows-1252.\r\n",
         "Choose UTF-16 as the \"Text encoding\" to read the file as UTF-16.\r\n"},
        {FrontEnd::kPage,
         "Choose Windows-1252 as the \"Text encoding\" to read the file as Windows-1252.\r\n",
         "Choose UTF-16 as the \"Text encoding\" to read the file as UTF-16.\r\n"},
    };
    input = dir / "in.txt";
    for (const Case& c : cases) {
        ConversionOptions options;
        // useWords switches the account to the front end's wording, so the same failure names that
        // front end's choice.
        account.useWords(test::wordsOf(c.frontEnd));
        // Windows-1252 bytes read as UTF-8: 0xE9 sits at column 4 of "caf\xE9", and the advice
        // names the other encoding.
        options.encoding = EncodingChoice::kUtf8;
        writeBytes(input, "a\\b\n=\ncaf\xE9\n");
        account.text.clear();
        EXPECT_EQ(doConv(input, account, ofn, test::fixedTime, names, options),
                  kNoCalculatorCharacter);
        EXPECT_EQ(account.text,
                  "Line 3, column 4: the text is not valid UTF-8 (byte 0xE9).\r\n" + c.windows1252);
        options.encoding = EncodingChoice::kAuto;
        // Unmarked UTF-16 read as detected is refused as not text, with advice worded for this
        // front end.
        writeBytes(input, asciiUtf16("a\\b\n=\ncafe\n", false));
        account.text.clear();
        EXPECT_EQ(doConv(input, account, ofn, test::fixedTime, names, options), kNotText);
        EXPECT_EQ(
            account.text,
            "Not a text file: it looks like UTF-16 text without a byte-order mark.\r\n" + c.utf16);
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.txt"});
}

// A title that a zero byte cuts ends its account line: the next title, the warnings or a
// failure's text start a line of their own.
TEST_F(ConversionTest, TitleCutByAZeroByteEndsItsLine) {
    // The warning for a zero byte at a given line and column; the rest of that line is dropped.
    auto warnedAt = [](const char* line, const char* column) {
        return "Warning: Line "s + line + ", column " + column +
               ": a zero byte ends the line there: the rest of the line is dropped.\r\n";
    };
    struct Case {
        const char* what;
        std::string input;
        std::string titles;
    };
    // A title cut by a zero byte ends in CR LF, while an uncut title ends in LF, as the "  2:
    // next\n" entries show.
    const Case cases[] = {
        {"at its first byte", "fo\\va\n=\n\0x\n=\nnext\n"s,
         "  1: \r\n  2: next\n" + warnedAt("3", "1")},
        {"further in", "fo\\va\n=\nab\0x\n=\nnext\n"s,
         "  1: ab\r\n  2: next\n" + warnedAt("3", "3")},
        {"the last card's", "fo\\va\n=\nfirst\n=\nab\0x\n"s,
         "  1: first\n  2: ab\r\n" + warnedAt("5", "3")},
    };
    for (const Case& c : cases) {
        account.text.clear();
        ASSERT_EQ(convert(c.input), kConverted) << c.what;
        const std::size_t from = account.text.find("Card title lines:\r\n");
        const std::size_t to = account.text.find(kRule + "Got of ");
        ASSERT_NE(from, npos);
        ASSERT_NE(to, npos);
        // 19 is the length of "Card title lines:\r\n", so the slice begins at the first title and
        // stops at the rule.
        EXPECT_EQ(account.text.substr(from + 19, to - from - 19), c.titles) << c.what;
        fs::remove(ofn);
    }
    // A failure after a title without a line end starts its own line too.
    account.text.clear();
    // No line end after the last line: the title is still closed with CR LF before the failure
    // text, and the emoji that follows "ok " falls at column 4.
    ASSERT_EQ(convert("a\\b\n=\nok \xF0\x9F\x98\x80"), kNoCalculatorCharacter);
    EXPECT_TRUE(
        endsWith(account.text,
                 "  1: ok \xF0\x9F\x98\x80\r\nLine 3, column 4: the calculator has no "
                 "character \xF0\x9F\x98\x80 (U+1F600).\r\n"
                 "pelmox-cli --replace-missing puts a stand-in in each of these places.\r\n"))
        << account.text;
}

}  // namespace
}  // namespace pelmox
