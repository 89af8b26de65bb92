#include "engine/notefolio_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using namespace std::string_literals;

// The shopping list as Pelmox writes it for a Voyage 200: 2 cards, 16 bytes of text, 118 bytes
// in all, checksum 1782.
const std::string kCardText = "Milk\rEggs\r\0Call\r"s;
const std::string& kGoodFile = test::kShoppingFile;

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

NoteFolioReading parse(const std::string& file) {
    return parseNoteFolio(bytes(file), file.size());
}

TEST(NoteFolioFileTest, TakesTheShoppingListApart) {
    ASSERT_EQ(kGoodFile.size(), 118u);
    const NoteFolioReading reading = parse(kGoodFile);
    ASSERT_EQ(reading.fault, NoteFolioFault::kNone) << reading.reason;
    EXPECT_EQ(reading.file.signature, "**TI92P*");
    EXPECT_EQ(reading.file.folder, "main");
    EXPECT_EQ(reading.file.name, "lists");
    EXPECT_EQ(reading.file.cardCount, 2);
    EXPECT_EQ(test::bytesOf(reading.file.cardText), kCardText);
    EXPECT_EQ(reading.file.checksum, 1782);
}

TEST(NoteFolioFileTest, AcceptsEachSignatureAndAnEightByteName) {
    for (const std::string signature : {"**TI89**", "**TI92P*", "**V200**"}) {
        std::string file = kGoodFile;
        file.replace(0, 8, signature);
        file.replace(0x40, 8, "abcdefgh");
        const NoteFolioReading reading = parse(file);
        EXPECT_EQ(reading.fault, NoteFolioFault::kNone) << signature << ": " << reading.reason;
        EXPECT_EQ(reading.file.signature, signature);
        EXPECT_EQ(reading.file.name, "abcdefgh");
    }
}

// A file of no cards and no text, the shortest there is.
TEST(NoteFolioFileTest, ReadsTheShortestFile) {
    std::string file = kGoodFile.substr(0, 0x5C) +
                       "\x00\x00"
                       "FLIO"
                       "\x00\xF8"s +
                       "\x2E\x02"s;
    file[0x4C] = 102;
    file[0x57] = 12;
    file[0x5B] = 0;
    const NoteFolioReading reading = parse(file);
    ASSERT_EQ(reading.fault, NoteFolioFault::kNone) << reading.reason;
    EXPECT_TRUE(reading.file.cardText.empty());
    EXPECT_EQ(reading.file.cardCount, 0);
}

struct Damage {
    const char* what;
    std::function<void(std::string&)> damage;
    NoteFolioFault fault;
    const char* reason;
};

void put(std::string& file, std::size_t at, const std::string& value) {
    file.replace(at, value.size(), value);
}

// Every check, each with one damaged copy of the good file and the reason it gives.
const Damage kDamages[] = {
    {"another calculator's signature", [](std::string& f) { put(f, 0, "**TI83F*"); },
     NoteFolioFault::kSignature,
     "its signature is \"**TI83F*\" (TI-83 Plus, TI-84 Plus), not \"**TI89**\", \"**TI92P*\" or "
     "\"**V200**\""},
    {"the TI-92's signature", [](std::string& f) { put(f, 0, "**TI92**"); },
     NoteFolioFault::kSignature,
     "its signature is \"**TI92**\" (TI-92), not \"**TI89**\", \"**TI92P*\" or \"**V200**\""},
    {"a signature with control bytes", [](std::string& f) { put(f, 0, "ab\r\n\x01xyz"); },
     NoteFolioFault::kSignature,
     "its signature is \"ab\\x0D\\x0A\\x01xyz\", not \"**TI89**\", \"**TI92P*\" or \"**V200**\""},
    {"a text file", [](std::string& f) { f = "notes\\lists\r\n=\r\nMilk\r\n"; },
     NoteFolioFault::kSignature,
     "its signature is \"notes\\li\", not \"**TI89**\", \"**TI92P*\" or \"**V200**\""},
    {"fewer bytes than a signature", [](std::string& f) { f = "**TI"; }, NoteFolioFault::kSignature,
     "its signature is \"**TI\", not \"**TI89**\", \"**TI92P*\" or \"**V200**\""},
    {"the mark after the signature", [](std::string& f) { f[0x09] = 0x0C; },
     NoteFolioFault::kFixedBytes, "its header byte at 0x09 is 0x0C, not 0x00"},
    {"the mark before the data", [](std::string& f) { f[0x51] = 0x00; },
     NoteFolioFault::kFixedBytes, "its header byte at 0x51 is 0x00, not 0x5A"},
    {"the data's first bytes", [](std::string& f) { f[0x52] = 0x01; }, NoteFolioFault::kFixedBytes,
     "its header byte at 0x52 is 0x01, not 0x00"},
    {"two variables", [](std::string& f) { f[0x3A] = 2; }, NoteFolioFault::kVariableCount,
     "it holds 2 variables, not one"},
    {"no variable", [](std::string& f) { f[0x3A] = 0; }, NoteFolioFault::kVariableCount,
     "it holds 0 variables, not one"},
    {"data elsewhere", [](std::string& f) { put(f, 0x3C, "\x5A\x01"); },
     NoteFolioFault::kDataOffset, "its variable's data starts at 0x15a, not at 0x52"},
    {"a string variable", [](std::string& f) { f[0x48] = 0x0C; }, NoteFolioFault::kVariableType,
     "its variable is a string (type 0x0C), not a NoteFolio document (type 0x1C)"},
    {"a program", [](std::string& f) { f[0x48] = 0x12; }, NoteFolioFault::kVariableType,
     "its variable is a program (type 0x12), not a NoteFolio document (type 0x1C)"},
    {"a type without a name", [](std::string& f) { f[0x48] = 0x05; }, NoteFolioFault::kVariableType,
     "its variable has the type 0x05, not 0x1C (NoteFolio)"},
    {"cut inside the header", [](std::string& f) { f.resize(60); }, NoteFolioFault::kTruncated,
     "it ends after 60 bytes, before the 102 of the shortest NoteFolio file"},
    {"cut one byte short of the shortest file", [](std::string& f) { f.resize(101); },
     NoteFolioFault::kTruncated,
     "it ends after 101 bytes, before the 102 of the shortest NoteFolio file"},
    {"cut in the card text", [](std::string& f) { f.resize(110); }, NoteFolioFault::kFileLength,
     "its file length field says 118 bytes, but the file has 110"},
    {"a byte appended", [](std::string& f) { f += 'x'; }, NoteFolioFault::kFileLength,
     "its file length field says 118 bytes, but the file has 119"},
    {"a wrong length field", [](std::string& f) { f[0x4D] = 1; }, NoteFolioFault::kFileLength,
     "its file length field says 374 bytes, but the file has 118"},
    {"a wrong size field", [](std::string& f) { f[0x57] = 0x1D; }, NoteFolioFault::kVariableSize,
     "its variable size field says 29 bytes, but the file holds 28"},
    {"a size past 16 bits", [](std::string& f) { f[0x55] = 1; }, NoteFolioFault::kVariableSize,
     "its variable size field says 65564 bytes, but the file holds 28"},
    {"a non-zero byte before the card count", [](std::string& f) { f[0x5A] = 1; },
     NoteFolioFault::kContentsStart, "its byte at 0x5A is 0x01, not 0x00"},
    {"another type tag", [](std::string& f) { f[118 - 5] = 'P'; }, NoteFolioFault::kOtherTag,
     "its variable is of the calculator's \"other\" type with the tag \"FLIP\", not \"FLIO\""},
    {"a compressed program's tag", [](std::string& f) { put(f, 118 - 8, "\0ppg\0\xF8"s); },
     NoteFolioFault::kOtherTag,
     "its variable is of the calculator's \"other\" type with the tag \"ppg\", not \"FLIO\""},
    {"a tag of control bytes", [](std::string& f) { put(f, 118 - 6, "\x01\x02\0\xF8"s); },
     NoteFolioFault::kOtherTag,
     "its variable is of the calculator's \"other\" type with the tag \"FL\\x01\\x02\", not "
     "\"FLIO\""},
    {"a tag too long to be one", [](std::string& f) { put(f, 118 - 9, "FLIOX\0\xF8"s); },
     NoteFolioFault::kTrailer,
     "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, 0xF8) and a "
     "checksum"},
    {"no zero before the tag", [](std::string& f) { f[118 - 10] = '\r'; }, NoteFolioFault::kTrailer,
     "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, 0xF8) and a "
     "checksum"},
    {"a wrong checksum", [](std::string& f) { f[117] = 0x07; }, NoteFolioFault::kChecksum,
     "its stored checksum is 0x7f6 (2038), but its bytes add up to 0x6f6 (1782)"},
    {"a changed card byte", [](std::string& f) { f[0x5C] = 'm'; }, NoteFolioFault::kChecksum,
     "its stored checksum is 0x6f6 (1782), but its bytes add up to 0x716 (1814)"},
};

TEST(NoteFolioFileTest, EveryCheckRefusesItsDamageWithItsReason) {
    for (const Damage& d : kDamages) {
        std::string file = kGoodFile;
        d.damage(file);
        const NoteFolioReading reading = parse(file);
        EXPECT_EQ(reading.fault, d.fault) << d.what;
        EXPECT_EQ(reading.reason, d.reason) << d.what;
        // Only the first six say the file is not a NoteFolio file; the rest, that it is damaged.
        EXPECT_EQ(isNoteFolio(reading.fault), d.fault >= NoteFolioFault::kTruncated) << d.what;
    }
}

// The checksum as the format defines it, summed here: every byte from the variable size field
// (0x54) to the end of the trailer, in 16 bits, stored least significant byte first.
void storeChecksum(std::string& file) {
    unsigned sum = 0;
    for (std::size_t i = 0x54; i + 2 < file.size(); ++i) {
        sum += static_cast<unsigned char>(file[i]);
    }
    file[file.size() - 2] = static_cast<char>(sum & 0xFF);
    file[file.size() - 1] = static_cast<char>(sum >> 8 & 0xFF);
}

// Each of the trailer's eight bytes damaged in turn, the checksum made to agree again, so that
// only the trailer can tell. A changed letter of the tag makes another program's tag.
TEST(NoteFolioFileTest, EveryTrailerByteIsChecked) {
    const char* const kTrailerFault =
        "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, 0xF8) and a "
        "checksum";
    const struct {
        NoteFolioFault fault;
        const char* reason;
    } kBytes[8] = {
        {NoteFolioFault::kTrailer, kTrailerFault},  // the zero that ends the last card
        {NoteFolioFault::kTrailer, kTrailerFault},  // the zero before the tag
        {NoteFolioFault::kOtherTag,
         "its variable is of the calculator's \"other\" type with the tag \"\\xB9LIO\", not "
         "\"FLIO\""},
        {NoteFolioFault::kOtherTag,
         "its variable is of the calculator's \"other\" type with the tag \"F\\xB3IO\", not "
         "\"FLIO\""},
        {NoteFolioFault::kOtherTag,
         "its variable is of the calculator's \"other\" type with the tag \"FL\\xB6O\", not "
         "\"FLIO\""},
        {NoteFolioFault::kOtherTag,
         "its variable is of the calculator's \"other\" type with the tag \"FLI\\xB0\", not "
         "\"FLIO\""},
        {NoteFolioFault::kTrailer, kTrailerFault},  // the zero after the tag
        {NoteFolioFault::kTrailer, kTrailerFault},  // 0xF8
    };
    constexpr std::size_t kTrailerAt = 118 - 2 - 8;
    for (std::size_t i = 0; i < 8; ++i) {
        std::string file = kGoodFile;
        file[kTrailerAt + i] = static_cast<char>(file[kTrailerAt + i] ^ 0xFF);
        storeChecksum(file);
        const NoteFolioReading reading = parse(file);
        EXPECT_EQ(reading.fault, kBytes[i].fault) << "trailer byte " << i;
        EXPECT_EQ(reading.reason, kBytes[i].reason) << "trailer byte " << i;
    }
    std::string again = kGoodFile;
    storeChecksum(again);
    EXPECT_EQ(again, kGoodFile);  // the sum above is the format's
}

// Only the first bytes of a long file are read; the size named is the one on disk.
TEST(NoteFolioFileTest, RefusesAFileLongerThanOneVariable) {
    const std::vector<std::uint8_t> head(kGoodFile.begin(), kGoodFile.end());
    for (const std::size_t size : {65626, 70000}) {
        const NoteFolioReading reading = parseNoteFolio(head, size);
        EXPECT_EQ(reading.fault, NoteFolioFault::kTooLong);
        EXPECT_EQ(reading.reason, "it has " + std::to_string(size) +
                                      " bytes, more than the 65625 of the longest NoteFolio file");
    }
}

// The header says NoteFolio by its signature, fixed bytes, one variable at 0x52 and its type;
// a file cut short says so when every byte it has agrees.
TEST(NoteFolioFileTest, SaysNoteFolioFromTheHeaderAlone) {
    auto says = [](const std::string& s) {
        return saysNoteFolio(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_TRUE(says(kGoodFile));
    EXPECT_TRUE(says(kGoodFile.substr(0, 8)));
    EXPECT_TRUE(says(kGoodFile.substr(0, 0x3B)));
    std::string damagedBody = kGoodFile;
    damagedBody[117] = 0;
    damagedBody.resize(110);
    EXPECT_TRUE(says(damagedBody));

    EXPECT_FALSE(says(""));
    EXPECT_FALSE(says(kGoodFile.substr(0, 7)));
    // A text whose name line happens to be a signature is a text.
    EXPECT_FALSE(says("**TI92P*\r\n=\r\nMilk\r\n"));
    EXPECT_TRUE(says("**TI92P*"s + "\x01\x00"s));  // agrees as far as it goes: cut short
    for (const Damage& d : kDamages) {
        std::string file = kGoodFile;
        d.damage(file);
        // The tag is at the file's end, beyond the header.
        EXPECT_EQ(says(file), isNoteFolio(d.fault) || d.fault == NoteFolioFault::kOtherTag)
            << d.what;
    }
}

// A calculator file starts with a link program's signature and its format's fixed bytes, as far
// as the file goes; a text never does.
TEST(NoteFolioFileTest, TellsACalculatorFileFromAText) {
    const struct {
        std::string head;
        bool calculator;
    } kHeads[] = {
        {kGoodFile, true},
        {"**TI89**\x01\x00"s, true},
        {"**V200**\x01"s, true},
        {"**TI92**", true},
        {"**TI83F*\x1A\x0A\x00"s, true},
        {"**TI85**\x1A\x0C\x00"s, true},
        {"**TI82**\x1A\x0A"s, true},
        {"**TI89**\r\n=\r\nMilk\r\n", false},
        {"**TI83F*\x01\x00"s, false},
        {"**TI92P*\x1A\x0A\x00"s, false},
        {"**TI83F*\x1A\x0B\x00"s, false},
        {"**TI89**\x01\x01"s, false},
        {"**TI89*", false},
        {"**TI99**\x01\x00"s, false},
        {"notes\\lists\r\n", false},
        {"", false},
    };
    for (const auto& h : kHeads) {
        EXPECT_EQ(
            isCalculatorFile(reinterpret_cast<const std::uint8_t*>(h.head.data()), h.head.size()),
            h.calculator)
            << h.head;
    }
}

}  // namespace
}  // namespace pelmox
