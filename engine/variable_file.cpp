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

void setFolder(Header& header, std::string_view folder) {
    std::fill_n(header.begin() + kDefaultFolderOffset, kFolderSize, 0);
    std::copy_n(folder.begin(), std::min(folder.size(), kFolderSize),
                header.begin() + kDefaultFolderOffset);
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

std::uint16_t fileChecksum(const std::uint8_t* file, std::size_t size) {
    // Sixteen sums of every sixteenth byte, each wrapping at 16 bits like the checksum itself,
    // added up at the end: the same sum, in a loop the compiler vectorises.
    if (size < kVariableSizeOffset + kChecksumSize) {
        return 0;  // no byte is summed
    }
    constexpr std::size_t kLanes = 16;
    std::uint16_t lanes[kLanes] = {};
    std::size_t at = kVariableSizeOffset;
    const std::size_t end = size - kChecksumSize;
    for (; end - at >= kLanes; at += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            lanes[lane] = static_cast<std::uint16_t>(lanes[lane] + file[at + lane]);
        }
    }
    std::uint16_t sum = 0;
    for (; at < end; ++at) {
        sum = static_cast<std::uint16_t>(sum + file[at]);
    }
    for (const std::uint16_t lane : lanes) {
        sum = static_cast<std::uint16_t>(sum + lane);
    }
    return sum;
}

std::uint16_t fileChecksum(const std::vector<std::uint8_t>& file) {
    return fileChecksum(file.data(), file.size());
}

std::size_t finishVariableFile(const Header& header, std::uint8_t* file, std::size_t textLength) {
    std::copy(header.begin(), header.end(), file);
    std::uint8_t* const trailer = file + kHeaderSize + textLength;
    std::copy(kTrailer.begin(), kTrailer.end(), trailer);
    const std::size_t size = textLength + kFileOverhead;
    const std::uint16_t checksum = fileChecksum(file, size);  // its own two bytes not counted
    trailer[kTrailerSize] = static_cast<std::uint8_t>(checksum);
    trailer[kTrailerSize + 1] = static_cast<std::uint8_t>(checksum >> 8);
    return size;
}

std::vector<std::uint8_t> buildVariableFile(const Header& header,
                                            const std::vector<std::uint8_t>& cardText) {
    std::vector<std::uint8_t> file(cardText.size() + kFileOverhead);
    std::copy(cardText.begin(), cardText.end(), file.begin() + kHeaderSize);
    finishVariableFile(header, file.data(), cardText.size());
    return file;
}

}  // namespace pelmox
