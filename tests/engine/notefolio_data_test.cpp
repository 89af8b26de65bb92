/*
 * Builds NoteFolio variable files through writeVariableFile and checks them byte for byte against
 * headers from test::noteFolioHeader, the shared shopping fixture and checksums summed by hand.
 * Every built file takes one path: card text goes through noteFolioContents into a single Variable
 * in kDefaultFolder, and fileHead sets the signature and label for the model. The tests cover the
 * field limits (an eight-byte name, a 25-byte comment, the low byte of the card count, a checksum
 * that wraps at 16 bits), readNoteFolioData's faults on contents read from a given file offset,
 * and that models change only the signature.
 */
#include "engine/notefolio_data.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/byte_order.h"
#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using test::SameBytes;
using namespace std::string_literals;

// Copies every byte, the zeros inside card text included, so the sizes below count them.
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// count goes in as given and is not counted from the text, so a test can store any card count.
std::string build(const std::string& label, const std::string& name, int count,
                  const std::string& text, Model model = Model::kVoyage200) {
    const std::vector<std::uint8_t> cardText = bytes(text);
    Variable variable{kDefaultFolder, name, kNoteFolioType, 0,
                      noteFolioContents(cardText.data(), cardText.size(), count)};
    return test::bytesOf(writeVariableFile(fileHead(model, label), {variable}));
}

using test::kFixedLabel;
using test::kTrailerBytes;

// The signature is fixed to "**TI92P*", so these headers match only files built with the default
// model.
std::string expectedHeader(const std::string& name8, const std::string& length4,
                           const std::string& size4, char count) {
    return test::noteFolioHeader("**TI92P*", kFixedLabel, name8, length4, size4, count);
}

TEST(NoteFolioDataTest, TwoCardExampleIsByteExact) {
    // The s suffix keeps the zero between cards. The length field 0x76 is 102 + 16 text bytes, the
    // size field 0x1C is 16 + 12, and the checksum 0x06F6 is 28 (size) + 2 (count) + 1,206 (text)
    // + 546 (trailer) = 1,782.
    const std::string text = "Milk\rEggs\r\0Call\r"s;
    const std::string expected =
        expectedHeader("lists\0\0\0"s, "\x76\x00\x00\x00"s, "\x00\x00\x00\x1C"s, 2) + text +
        kTrailerBytes + "\xF6\x06";
    ASSERT_EQ(expected.size(), 118u);
    EXPECT_TRUE(SameBytes(test::kShoppingFile, expected));
    EXPECT_TRUE(SameBytes(expected, build(kFixedLabel, "lists", 2, text)));
}

TEST(NoteFolioDataTest, EmptyDocumentIsByteExact) {
    const std::string expected =
        expectedHeader("x\0\0\0\0\0\0\0"s, "\x66\x00\x00\x00"s, "\x00\x00\x00\x0C"s, 0) +
        kTrailerBytes + "\x2E\x02";  // 12 + 546 = 558
    ASSERT_EQ(expected.size(), 102u);
    EXPECT_TRUE(SameBytes(expected, build(kFixedLabel, "x", 0, "")));
}

TEST(NoteFolioDataTest, NameFieldTakesEightBytesWithoutTerminator) {
    // The ninth byte is already the type 0x1C, so a full name has no terminator; an empty name is
    // all zeros.
    EXPECT_EQ(build(kFixedLabel, "abcdefgh", 0, "").substr(kVariableNameOffset, 9), "abcdefgh\x1C");
    EXPECT_EQ(build(kFixedLabel, "", 0, "").substr(kVariableNameOffset, 8), std::string(8, '\0'));
}

TEST(NoteFolioDataTest, CommentCopiesAtMost25Bytes) {
    // A 30-byte label keeps 25 bytes, and the other 15 bytes of the 40-byte field stay zero.
    const std::string file = build(std::string(30, 'c'), "x", 0, "");
    EXPECT_EQ(file.substr(kCommentOffset, kCommentFieldSize),
              std::string(25, 'c') + std::string(15, '\0'));
}

TEST(NoteFolioDataTest, CardCountKeepsLowByteAndChecksumAddsWhatIsStored) {
    const std::string text(300, '\0');  // 301 cards, all empty
    const std::string file = build(kFixedLabel, "x", 301, text);
    EXPECT_EQ(static_cast<unsigned char>(file[kCardCountOffset]), 301 % 256);
    // size bytes 0x01 0x38 (312), count byte 45, trailer 546
    const unsigned checksum = 0x01 + 0x38 + 45 + 546;
    const std::string stored = file.substr(file.size() - 2);
    EXPECT_EQ(static_cast<unsigned char>(stored[0]) | static_cast<unsigned char>(stored[1]) << 8,
              checksum);
}

TEST(NoteFolioDataTest, ChecksumWrapsAt16Bits) {
    // 65,523 text bytes plus the 12 of an empty document make a size of 65,535 (0xFFFF).
    const std::string text(65523, '\xFF');
    const std::string file = build(kFixedLabel, "x", 1, text);
    // size bytes 0x00 0x00 0xFF 0xFF, count byte 1, 65,523 bytes of 0xFF, trailer 546: the sum
    // 16,709,422 keeps its low 16 bits, 63,278 (0xF72E).
    ASSERT_EQ(file.size(), 65523u + 102u);
    EXPECT_EQ(file.substr(file.size() - 2), "\x2E\xF7");
    // blockChecksum over the same range, from the size field up to the checksum, gives the value
    // the file stores.
    EXPECT_EQ(
        blockChecksum(reinterpret_cast<const std::uint8_t*>(file.data()) + kVariableSizeOffset,
                      file.size() - kVariableSizeOffset - kChecksumSize),
        0xF72E);
}

TEST(NoteFolioDataTest, ConvLBEStoresMostSignificantFirst) {
    EXPECT_EQ(convLBE(0x0102A0FF), (std::array<std::uint8_t, 4>{0x01, 0x02, 0xA0, 0xFF}));
}

}  // namespace
}  // namespace pelmox

namespace pelmox {
namespace {

// The data's reader names its faults at offsets of the file the variable was read from: here
// contents that a file held at 0x1234.
TEST(NoteFolioDataTest, ReadsContentsAndNamesFaultsWhereTheFileHasThem) {
    // Contents as the reader takes them: three zero bytes and the card count 2, the card text,
    // then the trailer bytes.
    const std::string good = "\x00\x00\x00\x02"s + "Milk\rEggs\r\0Call\r"s + test::kTrailerBytes;
    const struct {
        const char* what;
        std::string contents;
        NoteFolioFault fault;
        std::string reason;
    } kCases[] = {
        {"good contents", good, NoteFolioFault::kNone, ""},
        {"a one in the second zero byte", good.substr(0, 1) + "\x01"s + good.substr(2),
         NoteFolioFault::kContentsStart, "its byte at 0x1235 is 0x01, not 0x00"},
        {"another program's tag", "\x00\x00\x00\x01"s + "x\r"s + "\x00ppg\x00\xF8"s,
         NoteFolioFault::kOtherTag,
         "its variable is of the calculator's \"other\" type with the tag \"ppg\", not \"FLIO\""},
        {"too short", "\x00\x00\x00"s, NoteFolioFault::kTruncated,
         "its data at 0x1234 holds 3 bytes, fewer than the 12 of the shortest NoteFolio document"},
        {"no trailer", good.substr(0, good.size() - 1) + "\xF9"s, NoteFolioFault::kTrailer,
         "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, 0xF8) and a "
         "checksum"},
    };
    // Each fault is placed at contentsOffset plus the byte's index, so the second byte is reported
    // at 0x1235 and the short data at 0x1234 itself.
    for (const auto& c : kCases) {
        ReadVariable variable;
        variable.folder = "main";
        variable.name = "lists";
        variable.type = kNoteFolioType;
        variable.contents = bytes(c.contents);
        variable.contentsOffset = 0x1234;
        const NoteFolioReading reading = readNoteFolioData(variable, "**TI89**");
        EXPECT_EQ(reading.fault, c.fault) << c.what;
        EXPECT_EQ(reading.reason, c.reason) << c.what;
        if (c.fault == NoteFolioFault::kNone) {
            EXPECT_EQ(reading.file.cardCount, 2) << c.what;
            EXPECT_EQ(test::bytesOf(reading.file.cardText), "Milk\rEggs\r\0Call\r"s) << c.what;
            EXPECT_EQ(reading.file.signature, "**TI89**") << c.what;
        }
    }
}

TEST(NoteFolioDataTest, ModelsDifferInSignatureAndExtensionOnly) {
    struct Case {
        Model model;
        std::string extension;
        std::string signature;
    };
    const Case cases[] = {
        {Model::kVoyage200, "v2y", "**TI92P*"},
        {Model::kTi92Plus, "9xy", "**TI92P*"},
        {Model::kTi89, "89y", "**TI89**"},
    };
    // Built with the default model. Every model's file must equal it from byte 8 on, so the
    // checksum and every field after the signature are the same for all models.
    const std::string voyage = build(kFixedLabel, "x", 1, "a\r");
    for (const Case& c : cases) {
        EXPECT_EQ(extensionOf(c.model, FileKind::kNoteFolio), c.extension);
        const std::string file = build(kFixedLabel, "x", 1, "a\r", c.model);
        EXPECT_EQ(file.substr(0, 8), c.signature);
        EXPECT_EQ(file.substr(8), voyage.substr(8)) << c.extension;
    }
}

}  // namespace
}  // namespace pelmox
