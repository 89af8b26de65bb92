#include "engine/variable_file.h"

#include <algorithm>
#include <string>
#include <utility>

namespace pelmox {

namespace {

constexpr std::array<std::uint8_t, kTemplateSize> kHeaderTemplate = {
    0,    0,    0,    0,    0, 0, 0, 0,        // 0x00 signature: the model's
    0x01, 0x00,                                // 0x08 fixed
    'm',  'a',  'i',  'n',  0, 0, 0, 0,        // 0x0A default folder
    0,    0,    0,    0,    0, 0, 0, 0, 0, 0,  // 0x12 comment (40 bytes)
    0,    0,    0,    0,    0, 0, 0, 0, 0, 0,  //
    0,    0,    0,    0,    0, 0, 0, 0, 0, 0,  //
    0,    0,    0,    0,    0, 0, 0, 0, 0, 0,  //
    0x01, 0x00,                                // 0x3A number of variables
    0x52, 0x00, 0x00, 0x00,                    // 0x3C offset of the variable's data
    0,    0,    0,    0,    0, 0, 0, 0,        // 0x40 variable name
    0x1C,                                      // 0x48 variable type
    0x00,                                      // 0x49 attribute
    0x00, 0x00,                                // 0x4A fixed
    0,    0,    0,    0,                       // 0x4C file length
    0xA5, 0x5A,                                // 0x50 fixed
    0x00, 0x00,                                // 0x52 fixed
    0,    0,    0,    0,                       // 0x54 variable size, big-endian
    0x00, 0x00, 0x00,                          // 0x58 contents start
};

// A per-file field lies in a zero slot of the template: inside it, and (where the template
// goes on) ended by a fixed byte that is not zero, so that a field moved by a byte shows.
constexpr bool zeroSlot(std::size_t offset, std::size_t size, bool endedByFixedByte) {
    if (offset + size > kTemplateSize) {
        return false;
    }
    for (std::size_t i = offset; i < offset + size; ++i) {
        if (kHeaderTemplate[i] != 0) {
            return false;
        }
    }
    return !endedByFixedByte || kHeaderTemplate[offset + size] != 0;
}
static_assert(zeroSlot(kSignatureOffset, kSignatureSize, true));        // then 0x08: 1
static_assert(zeroSlot(kCommentOffset, kCommentFieldSize, true));       // then 0x3A: 1
static_assert(zeroSlot(kVariableNameOffset, kVariableNameSize, true));  // then 0x48: 0x1C
static_assert(zeroSlot(kFileLengthOffset, 4, true));                    // then 0x50: 0xA5
static_assert(zeroSlot(kVariableSizeOffset, 4, false));                 // then contents
static_assert(kHeaderTemplate[kVariableSizeOffset - 4] == 0xA5);  // 0x50: A5 5A 00 00 before it
static_assert(kCardCountOffset == kTemplateSize && kHeaderSize == kTemplateSize + 1);
static_assert(kHeaderTemplate[kDataOffsetOffset] == kDataStartOffset);

constexpr ModelFile kModelFiles[] = {
    {"v2y", "**TI92P*"},  // Model::kVoyage200
    {"9xy", "**TI92P*"},  // Model::kTi92Plus
    {"89y", "**TI89**"},  // Model::kTi89
};
static_assert(sizeof kModelFiles / sizeof kModelFiles[0] == static_cast<int>(Model::kTi89) + 1);

constexpr bool signaturesFillTheirField() {
    for (const ModelFile& file : kModelFiles) {
        if (std::char_traits<char>::length(file.signature) != kSignatureSize) {
            return false;
        }
    }
    return true;
}
static_assert(signaturesFillTheirField());

void putLE32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

std::array<std::uint8_t, 4> convLBE(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

const ModelFile& modelFile(Model model) {
    return kModelFiles[static_cast<int>(model)];
}

Header prepareHeader(Model model) {
    Header header{};
    std::copy(kHeaderTemplate.begin(), kHeaderTemplate.end(), header.begin());
    std::copy_n(modelFile(model).signature, kSignatureSize, header.begin() + kSignatureOffset);
    return header;
}

void setComment(Header& header, std::string_view label) {
    const std::size_t n = std::min(label.size(), kCommentCopyLimit);
    std::copy_n(label.begin(), n, header.begin() + kCommentOffset);
}

void completeHeader(Header& header, std::size_t textLength, int cardCount, std::string_view name) {
    putLE32(&header[kFileLengthOffset], static_cast<std::uint32_t>(textLength + kFileOverhead));
    const auto size = convLBE(static_cast<std::uint32_t>(textLength + kContentsOverhead));
    std::copy(size.begin(), size.end(), header.begin() + kVariableSizeOffset);
    std::fill_n(header.begin() + kVariableNameOffset, kVariableNameSize, 0);
    std::copy_n(name.begin(), std::min(name.size(), kVariableNameSize),
                header.begin() + kVariableNameOffset);
    header[kCardCountOffset] = static_cast<std::uint8_t>(cardCount);  // low 8 bits
}

std::uint16_t fileChecksum(const std::vector<std::uint8_t>& file) {
    std::uint16_t sum = 0;
    for (std::size_t i = kVariableSizeOffset; i + kChecksumSize < file.size(); ++i) {
        sum = static_cast<std::uint16_t>(sum + file[i]);
    }
    return sum;
}

std::vector<std::uint8_t> buildVariableFile(const Header& header,
                                            std::vector<std::uint8_t> cardText) {
    std::vector<std::uint8_t> file = std::move(cardText);
    file.insert(file.begin(), header.begin(), header.end());
    file.insert(file.end(), kTrailer.begin(), kTrailer.end());
    file.resize(file.size() + kChecksumSize);  // summed as zero, then filled
    const std::uint16_t checksum = fileChecksum(file);
    file[file.size() - 2] = static_cast<std::uint8_t>(checksum);
    file[file.size() - 1] = static_cast<std::uint8_t>(checksum >> 8);
    return file;
}

}  // namespace pelmox
