// NoteFolio data: the contents of a NoteFolio document (type 0x1C, the calculator's "other"
// type with the tag "FLIO"), its writer and its reader side by side. The cards go in as card
// text and come out as card text; the variable file around them is variable_file.h's.
// docs/formats/notefolio-data.md describes the layout this code follows.
//
// The contents (what the variable's size field counts):
//   0   3   zero bytes
//   3   1   the number of cards (its low eight bits)
//   4   n   the card text: each card's lines ended by CR (0x0D), a zero byte between two cards
//   4+n 8   the trailer: zero (the end of the last card), zero, "FLIO", zero, 0xF8
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_facts.h"
#include "engine/variable_file.h"

namespace pelmox {

// ---------------------------------------------------------------- Layout

inline constexpr std::uint8_t kNoteFolioType = 0x1C;
inline constexpr std::size_t kCardCountAt = 3;  // within the contents
inline constexpr std::size_t kCardTextAt = 4;   // within the contents
inline constexpr std::size_t kTrailerSize = 8;
inline constexpr std::array<std::uint8_t, kTrailerSize> kTrailer = {0x00, 0x00, 0x46, 0x4C,
                                                                    0x49, 0x4F, 0x00, 0xF8};
// What the contents hold beside the card text.
inline constexpr std::size_t kContentsOverhead = kCardTextAt + kTrailerSize;

// In a single NoteFolio file: where the card count and the card text lie, and what the file
// holds beside the card text.
inline constexpr std::size_t kCardCountOffset = kContentsStartOffset + kCardCountAt;
inline constexpr std::size_t kHeaderSize = kContentsStartOffset + kCardTextAt;
inline constexpr std::size_t kFileOverhead = kSingleFileOverhead + kContentsOverhead;
// The longest single file that holds one NoteFolio document.
inline constexpr std::size_t kMaxNoteFolioFile = kMaxCardText + kFileOverhead;

static_assert(kContentsOverhead == 12);
static_assert(kFileOverhead == 102);
static_assert(kHeaderSize == 0x5C && kCardCountOffset == 0x5B);
static_assert(kMaxCardText + kContentsOverhead == kMaxContents);

// ---------------------------------------------------------------- Writing

// Finishes the contents in place: `contents` holds the card text (textLength bytes) at
// kCardTextAt and has room for the trailer after it. Returns the contents' size.
std::size_t finishNoteFolioContents(std::uint8_t* contents, std::size_t textLength, int cardCount);

// The contents holding the card text and its card count.
std::vector<std::uint8_t> noteFolioContents(const std::uint8_t* cardText, std::size_t length,
                                            int cardCount);

// The single NoteFolio file finished in place: `file` holds the card text at kHeaderSize and
// has room for the trailer and the checksum after it. `variable` names the folder and the
// variable. Returns the file's length.
std::size_t finishNoteFolioFile(const FileHead& head, const Variable& variable, std::uint8_t* file,
                                std::size_t textLength, int cardCount);

// ---------------------------------------------------------------- Reading

// What a check of a single NoteFolio file found wrong, in the order the checks run. The first
// six mean the file is no NoteFolio file at all; the rest, that it is one but damaged.
enum class NoteFolioFault {
    kNone,
    kSignature,      // not "**TI89**", "**TI92P*" or "**V200**"
    kFixedBytes,     // 0x08, 0x50 or 0x52 do not hold the format's fixed bytes
    kVariableCount,  // not exactly one variable
    kDataOffset,     // the variable's data does not start at 0x52
    kVariableType,   // not type 0x1C
    kOtherTag,       // type 0x1C, the calculator's "other" type, with a tag that is not "FLIO"
    kTruncated,      // shorter than the smallest NoteFolio file (or contents)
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

// Checks a variable's NoteFolio data and takes out its cards; a fault names its offset in the
// file the variable was read from. A variable of the "other" type with another tag than FLIO
// is refused as kOtherTag: it is some other program's data, not damage.
NoteFolioReading readNoteFolioData(const ReadVariable& variable, const std::string& signature);

// Whether bytes, the first `size` bytes of a file, start the way a single NoteFolio file does:
// the signature, the fixed bytes, one variable whose data starts at 0x52, type 0x1C. A file
// shorter than the header passes when every byte it has agrees; it needs its signature.
bool saysNoteFolio(const std::uint8_t* bytes, std::size_t size);

// Checks a whole single file and takes it apart. fileSize is the file's size on disk when bytes
// hold only its first kMaxNoteFolioFile + 1.
NoteFolioReading parseNoteFolio(const std::vector<std::uint8_t>& bytes, std::size_t fileSize);

}  // namespace pelmox
