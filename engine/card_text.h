// The input side of a conversion: the name line, and the card builder that collects the cards
// from the lines the line source (line_source.h) reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_source.h"
#include "engine/model_facts.h"
#include "engine/text_encoding.h"
#include "engine/text_sink.h"
#include "engine/warnings.h"

namespace pelmox {

// Read capacities, as fgets counts them: a read takes at most capacity - 1 bytes.
inline constexpr std::size_t kNameLineCapacity = 255;
inline constexpr std::size_t kCardLineCapacity = 65535;

// The card text is collected in place in a buffer of this size: a comment line is read whole
// into it, and a card line is stored only as far as it can still fit under kMaxCardText.
inline constexpr std::size_t kCardTextBufferSize = 65536;
static_assert(kCardLineCapacity <= kCardTextBufferSize);
static_assert(kMaxCardText + 3 <= kCardTextBufferSize);

// Byte pairs (from, to) ended by a zero pair: the two Windows-1252 characters that have a
// calculator counterpart, the right double angle quote and the registered sign.
inline constexpr std::uint8_t cmap[8] = {0xBB, 0x16, 0xAE, 0xB2, 0x00, 0x00, 0x00, 0x00};

// No replacement byte is also a source byte, so each byte is replaced at most once however
// the table is walked.
constexpr bool cmapReplacesOnce() {
    for (std::size_t to = 1; to < sizeof cmap && cmap[to - 1] != 0; to += 2) {
        for (std::size_t from = 0; from < sizeof cmap && cmap[from] != 0; from += 2) {
            if (cmap[to] == cmap[from]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(cmapReplacesOnce());

// Replaces every byte that cmap lists by its partner, in place.
void mapBytes(std::uint8_t* bytes, std::size_t count);

struct NameLine {
    enum Kind { kEmptyFile, kBlank, kNamed };
    Kind kind = kEmptyFile;
    std::string folder;                      // raw bytes
    std::string name;                        // raw bytes
    bool folderGiven = false;                // the line named the folder (else it is "main")
    std::size_t zeroAt = std::string::npos;  // where a zero byte cut the line, in bytes
};

// Reads the first line: "folder\name", or "name" alone for the folder main.
NameLine parseNameLine(LineReader& in);

// A character that cannot reach the calculator, and the line of the input it stands on.
struct InputFault {
    int line = 0;
    CharacterFault fault;
};

// A character the calculator lacks that got its stand-in, and where: its column in line 1.
struct StandInPlace {
    std::size_t column = 0;
    char32_t character = 0;
};

// The folder and the variable name in calculator bytes. In a UTF-8 file each character becomes
// its calculator byte; a fault names its column in the name line (line 1). With stand-ins, a
// character the calculator lacks becomes its stand-in instead, and the names' lengths count
// the stand-ins' bytes.
struct CalculatorNames {
    std::string folder;
    std::string name;
    InputFault fault;
    std::vector<StandInPlace> standIns;  // in the order of the line
};
CalculatorNames calculatorNames(const NameLine& nameLine, Encoding encoding,
                                bool withStandIns = false);

// Notes what the name line gives the calculator otherwise than it says: a zero byte, bytes
// shown as other characters, » and ® in a UTF-8 file, names the calculator may not take. The
// names as the host spells them are for the account.
void noteNameLine(Warnings& warnings, const NameLine& nameLine, const CalculatorNames& names,
                  Encoding encoding, const std::string& hostFolder, const std::string& hostName);

// Where a kept card line starts in the card text, and where it stood in the input.
struct KeptLine {
    std::size_t offset = 0;
    int line = 0;
    std::size_t column = 1;
};

struct CardText {
    enum Outcome {
        kCollected,
        kNoCards,         // the input ended inside the comment preamble
        kTooLong,         // more than kMaxCardText bytes would be kept
        kCharacterFault,  // a card line of a UTF-8 file holds a character the calculator lacks
    };
    Outcome outcome = kCollected;
    // The card text (cards mapped, lines ending in CR, a zero byte between cards) is collected
    // where the finished file holds it: `file` has kHeaderSize bytes of room for the header in
    // front of the text and room for the trailer and the checksum after it.
    std::vector<std::uint8_t> file;
    std::size_t length = 0;  // of the card text
    int count = 0;
    InputFault fault;  // for kCharacterFault
    // The last listed title has no line end: a zero byte cut it, or it is the input's last
    // line. What the account says next starts a line of its own only when it adds one.
    bool listingOpen = false;
    // The last listed title ends in a CR of the input's own with no LF after it (a line cut by
    // the read capacity or by the input's end there): what the account says next goes on on
    // the same account line.
    bool listingEndsInCr = false;
    // Collected only for notes that may be split over several variables: where each card
    // starts in the text, and each kept line.
    std::vector<std::size_t> cardStarts;
    std::vector<KeptLine> lines;

    std::string_view text() const;

    CardText() = default;
    ~CardText();  // the buffer is kept for the next conversion on this thread
    CardText(CardText&&) = default;
    CardText& operator=(CardText&&) = default;
};

// Reads the rest of the input after the name line, listing the comment preamble and the card
// titles on the way. The card lines of a UTF-8 file become calculator bytes; the listed lines
// show the text as written. What reaches the calculator otherwise than the text says is noted
// in warnings, when given. withStandIns: a character the calculator lacks gets its stand-in
// (tiStandIn) instead of stopping the collection. With `split`, the text may run past one
// variable's limits: it is collected whole, with the places a split needs (cardStarts, lines),
// and the card count is not warned about.
CardText collectCards(LineReader& in, TextSink& outBox, Encoding encoding = Encoding::kWindows1252,
                      Warnings* warnings = nullptr, bool withStandIns = false, bool split = false);

}  // namespace pelmox
