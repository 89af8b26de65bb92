#include "engine/notefolio_format.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "test_support.h"

namespace pelmox {
namespace {

using test::SameBytes;
using namespace std::string_literals;

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string build(const std::string& label, const std::string& name, int count,
                  const std::string& text) {
    Header header = prepareHeader();
    setComment(header, label);
    completeHeader(header, text.size(), count, name);
    return test::bytesOf(buildVariableFile(header, bytes(text)));
}

using test::kFixedLabel;
using test::kTrailerBytes;

std::string expectedHeader(const std::string& name8, const std::string& length4,
                           const std::string& size4, char count) {
    return test::noteFolioHeader("**TI92P*", kFixedLabel, name8, length4, size4, count);
}

TEST(VariableFileTest, TwoCardExampleIsByteExact) {
    const std::string text = "Milk\rEggs\r\0Call\r"s;
    const std::string expected =
        expectedHeader("lists\0\0\0"s, "\x76\x00\x00\x00"s, "\x00\x00\x00\x1C"s, 2) + text +
        kTrailerBytes + "\xF6\x06";
    ASSERT_EQ(expected.size(), 118u);
    EXPECT_TRUE(SameBytes(test::kShoppingFile, expected));
    EXPECT_TRUE(SameBytes(expected, build(kFixedLabel, "lists", 2, text)));
}

TEST(VariableFileTest, EmptyDocumentIsByteExact) {
    const std::string expected =
        expectedHeader("x\0\0\0\0\0\0\0"s, "\x66\x00\x00\x00"s, "\x00\x00\x00\x0C"s, 0) +
        kTrailerBytes + "\x2E\x02";  // 12 + 546 = 558
    ASSERT_EQ(expected.size(), 102u);
    EXPECT_TRUE(SameBytes(expected, build(kFixedLabel, "x", 0, "")));
}

TEST(VariableFileTest, NameFieldTakesEightBytesWithoutTerminator) {
    EXPECT_EQ(build(kFixedLabel, "abcdefgh", 0, "").substr(kVariableNameOffset, 9), "abcdefgh\x1C");
    EXPECT_EQ(build(kFixedLabel, "", 0, "").substr(kVariableNameOffset, 8), std::string(8, '\0'));
}

TEST(VariableFileTest, CommentCopiesAtMost25Bytes) {
    const std::string file = build(std::string(30, 'c'), "x", 0, "");
    EXPECT_EQ(file.substr(kCommentOffset, kCommentFieldSize),
              std::string(25, 'c') + std::string(15, '\0'));
}

TEST(VariableFileTest, CardCountKeepsLowByteAndChecksumAddsWhatIsStored) {
    const std::string text(300, '\0');  // 301 cards, all empty
    const std::string file = build(kFixedLabel, "x", 301, text);
    EXPECT_EQ(static_cast<unsigned char>(file[kCardCountOffset]), 301 % 256);
    // size bytes 0x01 0x38 (312), count byte 45, trailer 546
    const unsigned checksum = 0x01 + 0x38 + 45 + 546;
    const std::string stored = file.substr(file.size() - 2);
    EXPECT_EQ(static_cast<unsigned char>(stored[0]) | static_cast<unsigned char>(stored[1]) << 8,
              checksum);
}

TEST(VariableFileTest, ChecksumWrapsAt16Bits) {
    const std::string text(65523, '\xFF');
    const std::string file = build(kFixedLabel, "x", 1, text);
    // size bytes 0x00 0x00 0xFF 0xFF, count byte 1, 65,523 bytes of 0xFF, trailer 546: the sum
    // 16,709,422 keeps its low 16 bits, 63,278 (0xF72E).
    ASSERT_EQ(file.size(), 65523u + 102u);
    EXPECT_EQ(file.substr(file.size() - 2), "\x2E\xF7");
    EXPECT_EQ(fileChecksum(bytes(file)), 0xF72E);
}

TEST(VariableFileTest, ConvLBEStoresMostSignificantFirst) {
    EXPECT_EQ(convLBE(0x0102A0FF), (std::array<std::uint8_t, 4>{0x01, 0x02, 0xA0, 0xFF}));
}

}  // namespace
}  // namespace pelmox

namespace pelmox {
namespace {

TEST(VariableFileTest, ModelsDifferInSignatureAndExtensionOnly) {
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
    const Header voyage = prepareHeader();
    for (const Case& c : cases) {
        EXPECT_EQ(modelFile(c.model).extension, c.extension);
        const Header header = prepareHeader(c.model);
        EXPECT_EQ(std::string(header.begin(), header.begin() + 8), c.signature);
        EXPECT_TRUE(std::equal(header.begin() + 8, header.end(), voyage.begin() + 8))
            << c.extension;
    }
}

}  // namespace
}  // namespace pelmox
