// The variable file's table: a group written against bytes spelled out by hand, the single
// file as the group of one, and a damaged group refused field by field with what is wrong.
#include "engine/variable_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using namespace std::string_literals;
using test::SameBytes;

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

Variable variable(const std::string& folder, const std::string& name, std::uint8_t type,
                  const std::string& contents) {
    return {folder, name, type, 0, bytes(contents)};
}

// Three variables in the order given: main\a (NoteFolio), notes\b (text), main\c (program).
const std::vector<Variable> kThree = {
    variable("main", "a", 0x1C, "\xAA\xBB"s),
    variable("notes", "b", 0x0B, "\x01\x02\x03"s),
    variable("main", "c", 0x12, "\x05"s),
};

// The group of the three for a Voyage 200: five entries (main, a, c, notes, b: each folder
// with its variables), the table's end at 0x8C, the data from 0x92, 176 bytes in all.
const std::string kThreeGroup =
    "**TI92P*"s + "\x01\x00"s + "main\0\0\0\0"s + test::kFixedLabel + std::string(19, '\0') +
    "\x05\x00"s +                                                     // 0x3A five entries
    "\x92\x00\x00\x00"s + "main\0\0\0\0"s + "\x1F\x00\x02\x00"s +     // 0x3C folder main, 2
    "\x92\x00\x00\x00"s + "a\0\0\0\0\0\0\0"s + "\x1C\x00\x00\x00"s +  // 0x4C
    "\x9C\x00\x00\x00"s + "c\0\0\0\0\0\0\0"s + "\x12\x00\x00\x00"s +  // 0x5C
    "\xA5\x00\x00\x00"s + "notes\0\0\0"s + "\x1F\x00\x01\x00"s +      // 0x6C folder notes, 1
    "\xA5\x00\x00\x00"s + "b\0\0\0\0\0\0\0"s + "\x0B\x00\x00\x00"s +  // 0x7C
    "\xB0\x00\x00\x00"s + "\xA5\x5A"s +                               // 0x8C the end, 176
    "\0\0\0\0"s + "\x00\x02\xAA\xBB"s + "\x67\x01"s +                 // 0x92 a
    "\0\0\0\0"s + "\x00\x01\x05"s + "\x06\x00"s +                     // 0x9C c
    "\0\0\0\0"s + "\x00\x03\x01\x02\x03"s + "\x09\x00"s;              // 0xA5 b

FileHead labelled(Model model = Model::kVoyage200) {
    return fileHead(model, test::kFixedLabel);
}

TEST(VariableFileTest, WritesFoldersWithTheirVariablesByteForByte) {
    ASSERT_EQ(kThreeGroup.size(), 176u);
    EXPECT_TRUE(SameBytes(kThreeGroup, test::bytesOf(writeVariableFile(labelled(), kThree))));
}

TEST(VariableFileTest, ReadsEveryVariableWithItsFolderAndWhereItLies) {
    const VariableFileReading reading = readVariableFile(bytes(kThreeGroup));
    ASSERT_FALSE(reading.check) << reading.check.reason;
    EXPECT_EQ(reading.signature, "**TI92P*");
    ASSERT_EQ(reading.variables.size(), 3u);
    const int order[] = {0, 2, 1};                        // as the table holds them
    const std::size_t contentsAt[] = {0x98, 0xA2, 0xAB};  // past each block's lead and size
    const std::uint16_t checksums[] = {0x0167, 0x0006, 0x0009};
    for (int i = 0; i < 3; ++i) {
        const ReadVariable& read = reading.variables[i];
        const Variable& written = kThree[order[i]];
        EXPECT_EQ(read.folder, written.folder) << i;
        EXPECT_EQ(read.name, written.name) << i;
        EXPECT_EQ(read.type, written.type) << i;
        EXPECT_EQ(read.contents, written.contents) << i;
        EXPECT_EQ(read.contentsOffset, contentsAt[i]) << i;
        EXPECT_EQ(read.checksum, checksums[i]) << i;
    }
}

// A single file is the group of one: its variable written alone gives the same bytes, and the
// reader takes it out of the file as it is.
TEST(VariableFileTest, TheSingleFileIsTheGroupOfOne) {
    const auto file = bytes(test::kShoppingFile);
    const Variable lists = variable(
        "main", "lists", 0x1C, "\x00\x00\x00\x02"s + "Milk\rEggs\r\0Call\r"s + test::kTrailerBytes);
    EXPECT_TRUE(
        SameBytes(test::kShoppingFile, test::bytesOf(writeVariableFile(labelled(), {lists}))));

    const VariableFileReading reading = readVariableFile(file);
    ASSERT_FALSE(reading.check) << reading.check.reason;
    ASSERT_EQ(reading.variables.size(), 1u);
    EXPECT_EQ(reading.variables[0].folder, "main");
    EXPECT_EQ(reading.variables[0].contents, lists.contents);
    EXPECT_EQ(reading.variables[0].contentsOffset, 0x58u);
    EXPECT_EQ(reading.variables[0].checksum, 0x06F6);
    EXPECT_EQ(singleFileType(file.data(), file.size()), 0x1C);

    // Alone, a variable of another folder puts its folder in the default folder field.
    Variable elsewhere = lists;
    elsewhere.folder = "physik";
    std::string expected = test::kShoppingFile;
    expected.replace(0x0A, 8, "physik\0\0"s);
    EXPECT_TRUE(SameBytes(expected, test::bytesOf(writeVariableFile(labelled(), {elsewhere}))));

    // Finished in place around its contents, it is the same file again.
    std::vector<std::uint8_t> inPlace(file.size());
    std::copy(lists.contents.begin(), lists.contents.end(), inPlace.begin() + 0x58);
    EXPECT_EQ(finishSingleFile(labelled(), lists, inPlace.data(), lists.contents.size()),
              file.size());
    EXPECT_TRUE(SameBytes(test::kShoppingFile, test::bytesOf(inPlace)));
}

struct Damage {
    const char* what;
    std::size_t offset;  // where the bytes go in kThreeGroup
    std::string bytes;   // put there; empty: the file ends at offset
    FileFault fault;
    std::string reason;
};

const Damage kDamages[] = {
    {"another calculator's signature", 0, "**TI83F*", FileFault::kSignature,
     "its signature is \"**TI83F*\", not \"**TI89**\", \"**TI92P*\" or \"**V200**\""},
    {"no format mark", 0x08, "\x02"s, FileFault::kFixedBytes,
     "its header byte at 0x8 is 0x2, not 0x1"},
    {"cut inside the table", 0x90, "", FileFault::kTruncated,
     "it ends after 144 bytes, before the end of its table of 5 entries"},
    {"cut inside the data", 0xA0, "", FileFault::kEndOffset,
     "its table says the file has 176 bytes, but it has 160"},
    {"a byte more", 0xB0, "\x00"s, FileFault::kEndOffset,
     "its table says the file has 176 bytes, but it has 177"},
    {"a count one more", 0x3A, "\x06"s, FileFault::kCount,
     "its header counts 6 entries, but its table does not end after them"},
    {"a count one less", 0x3A, "\x04"s, FileFault::kCount,
     "its header counts 4 entries, but its table does not end after them"},
    {"a folder counting one more", 0x4A, "\x03"s, FileFault::kCount,
     "its folder entry main counts 3 variables, but 2 follow it"},
    {"a folder counting one less", 0x4A, "\x01"s, FileFault::kCount,
     "its folder entry main counts 1 variables, but 2 follow it"},
    {"an entry pointing outside the file", 0x4C, "\x00\x10\x00\x00"s, FileFault::kOutside,
     "its entry 2 (a) points to 0x1000, outside the file's 176 bytes or its data"},
    {"an entry pointing into a block", 0x4C, "\x93"s, FileFault::kOutside,
     "its entry 2 (a) points to 0x93, not to the data after the previous variable's at 0x92"},
    {"a folder pointing elsewhere", 0x6C, "\xA6"s, FileFault::kOutside,
     "its entry 4 (notes) points to 0xa6, not to the data of its first variable at 0xa5"},
    {"a block not starting with zeros", 0x92, "\x01"s, FileFault::kBlockStart,
     "the data of its entry 2 (a) does not start with four zero bytes"},
    {"a size field counting one more", 0x97, "\x03"s, FileFault::kDataSize,
     "the size field of its entry 2 (a) says 3 bytes, but its data holds 2"},
    {"a checksum that does not add up", 0xA3, "\x07"s, FileFault::kChecksum,
     "the stored checksum of its entry 3 (c) is 0x7 (7), but its bytes add up to 0x6 (6)"},
    {"a changed byte of data", 0xAD, "\x04"s, FileFault::kChecksum,
     "the stored checksum of its entry 5 (b) is 0x9 (9), but its bytes add up to 0xa (10)"},
};

TEST(VariableFileTest, RefusesADamagedGroupWithWhatIsWrong) {
    for (const Damage& d : kDamages) {
        std::string damaged = kThreeGroup;
        if (d.bytes.empty()) {
            damaged.resize(d.offset);
        } else {
            damaged.replace(d.offset, d.bytes.size(), d.bytes);
        }
        const VariableFileReading reading = readVariableFile(bytes(damaged));
        EXPECT_EQ(reading.check.fault, d.fault) << d.what;
        EXPECT_EQ(reading.check.reason, d.reason) << d.what;
        EXPECT_TRUE(reading.variables.empty()) << d.what;
        EXPECT_EQ(isVariableFile(reading.check.fault),
                  d.fault != FileFault::kSignature && d.fault != FileFault::kFixedBytes)
            << d.what;
    }
}

}  // namespace
}  // namespace pelmox
