// The input side of reading back: a calculator file checked field by field against the
// NoteFolio variable file that Pelmox writes, and taken apart into names and cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/card_text.h"
#include "engine/variable_file.h"

namespace pelmox {

// The longest file that holds one variable.
inline constexpr std::size_t kMaxNoteFolioFile = kMaxCardText + kFileOverhead;

// What a check found wrong, in the order the checks run. The first five mean the file is no
// NoteFolio file at all; the rest, that it is one but damaged.
enum class NoteFolioFault {
    kNone,
    kSignature,      // not "**TI89**", "**TI92P*" or "**V200**"
    kFixedBytes,     // 0x08, 0x50 or 0x52 do not hold the format's fixed bytes
    kVariableCount,  // not exactly one variable
    kDataOffset,     // the variable's data does not start at 0x52
    kVariableType,   // not type 0x1C
    kOtherTag,       // type 0x1C, the calculator's "other" type, with a tag that is not "FLIO"
    kTruncated,      // shorter than the smallest NoteFolio file
    kTooLong,        // longer than one variable can be
    kFileLength,     // the file length field disagrees with the file's size
    kVariableSize,   // the variable size field disagrees with the file length
    kContentsStart,  // the three bytes before the card count are not zero
    kTrailer,        // not zero, zero, "FLIO", zero, 0xF8 before the checksum
    kChecksum,       // the stored checksum disagrees with the bytes
};

constexpr bool isNoteFolio(NoteFolioFault fault) {
    return fault == NoteFolioFault::kNone || fault >= NoteFolioFault::kTruncated;
}

struct NoteFolioFile {
    std::string signature;  // the 8 bytes at offset 0x00
    std::string folder;     // calculator bytes, up to the field's first zero
    std::string name;       // calculator bytes, up to the field's first zero
    std::uint8_t cardCount = 0;
    std::vector<std::uint8_t> cardText;  // cards, a zero byte between two
    std::uint16_t checksum = 0;
};

struct NoteFolioReading {
    NoteFolioFault fault = NoteFolioFault::kNone;
    std::string reason;  // one sentence (UTF-8, no line end) for a fault
    NoteFolioFile file;
};

// Whether bytes, the first `size` bytes of a file, start the way a calculator file does: a link
// program's signature ("**TI89**", "**TI83F*", ...) and the fixed bytes its format puts after
// it, as far as the file has them. No text starts so.
bool isCalculatorFile(const std::uint8_t* bytes, std::size_t size);

// Whether bytes, the first `size` bytes of a file, start the way a NoteFolio file does: the
// signature, the fixed bytes, one variable whose data starts at 0x52, type 0x1C. A file
// shorter than the header passes when every byte it has agrees; it needs its signature.
bool saysNoteFolio(const std::uint8_t* bytes, std::size_t size);

// Checks a whole file and takes it apart. fileSize is the file's size on disk when bytes hold
// only its first kMaxNoteFolioFile + 1.
NoteFolioReading parseNoteFolio(const std::vector<std::uint8_t>& bytes, std::size_t fileSize);

}  // namespace pelmox
