// The input side of a conversion: reading lines, the name line, and collecting the cards.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "engine/notefolio_format.h"
#include "engine/text_encoding.h"
#include "engine/text_sink.h"

namespace pelmox {

// Read capacities, as fgets counts them: a read takes at most capacity - 1 bytes.
inline constexpr std::size_t kNameLineCapacity = 255;
inline constexpr std::size_t kCardLineCapacity = 65535;

// The card text is collected in place in a buffer of this size: a comment line is read whole
// into it, and a card line is stored only as far as it can still fit under kMaxCardText.
inline constexpr std::size_t kCardTextBufferSize = 65536;
static_assert(kCardLineCapacity <= kCardTextBufferSize);
static_assert(kMaxCardText + 3 <= kCardTextBufferSize);

// Longest folder or variable name the calculator takes, in calculator characters.
inline constexpr std::size_t kMaxNameLength = 8;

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

// Reads an input file line by line with the semantics of fgets on a binary stream: only LF
// ends a line, every other byte (CR, Ctrl-Z, zero) is data. Read errors end the input the way
// its end does. The file is read in large blocks; lines are cut from them. An input that fits
// in one block is read whole by its first read (and an empty one that says it has ended) and
// is never read again, not even to rewind.
class LineReader {
public:
    // The input starts `start` bytes in (after a byte-order mark): reads and rewind() begin
    // there.
    explicit LineReader(std::streambuf& in, std::size_t start = 0);
    ~LineReader();  // the block is kept for the next reader on this thread
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Reads at most capacity - 1 bytes, stopping after the first LF, into dst, and adds a zero
    // byte. Only the first `keep` bytes are stored; the rest of the line is read all the same.
    // dst has room for what is stored and its zero: min(capacity, keep + 1) bytes, which a read
    // may write over past the stored ones. Returns how many bytes were read; 0 means nothing
    // was and dst is untouched.
    std::size_t read(std::uint8_t* dst, std::size_t capacity, std::size_t keep = SIZE_MAX);

    // The stored line of a read that returned `read` bytes, up to its first zero byte.
    std::string_view text(const std::uint8_t* line, std::size_t read) const {
        const std::string_view bytes(reinterpret_cast<const char*>(line), read);
        return zeroFree_ ? bytes : bytes.substr(0, bytes.find('\0'));  // none to look for
    }

    // Decides how the whole input is read, before the first read: from the block when the
    // whole input is in it (a plain ASCII text needs no look at all), otherwise by reading the
    // input through once. Reads then start after any byte-order mark.
    InputEncoding chooseEncoding(EncodingChoice choice);

    // Set once a read has run into the end of the input; later reads return nothing.
    bool eof() const { return eof_; }

    // The line of the input, counted from 1, on which the last read began.
    int line() const { return line_; }

    // Back to the first byte, with the end-of-file indicator cleared.
    void rewind();

    // Before the first read: the whole input from its first byte, when it fits in one block
    // (true); false when it is larger.
    bool wholeInput(const std::uint8_t*& bytes, std::size_t& size);

    // Before the first read: the input's first bytes, as many as the block holds (all of a
    // small input).
    void head(const std::uint8_t*& bytes, std::size_t& size);

    // Reads and rewinds begin `start` bytes in from now on; back to there.
    void startAt(std::size_t start);

    // The whole input is in the block and holds no zero byte and no byte above 0x7F: every
    // line ends at its LF or at the input's end, and no byte is mapped.
    bool plainText() const { return plain_; }

    // Bytes allocated past the end of the block, so that a short line may be copied as a fixed
    // run of bytes without testing where the block ends.
    static constexpr std::size_t kSlack = 64;

private:
    static constexpr std::size_t kBlockSize = 96 * 1024;
    bool refill();
    // read() for an input held whole without a zero byte: each line found with one memchr
    // where the block holds it and copied once.
    std::size_t readHeld(std::uint8_t* dst, std::size_t capacity, std::size_t keep);

    std::streambuf& in_;
    std::vector<std::uint8_t> block_;
    std::size_t next_ = 0;   // first unread byte of the block
    std::size_t end_ = 0;    // end of the bytes read into the block
    std::size_t start_ = 0;  // where the text begins
    bool filled_ = false;    // the block has been filled at least once
    bool whole_ = false;     // the block holds the whole input from its first byte
    bool drained_ = false;   // a read found the end of the input: none is made again
    bool plain_ = false;
    bool zeroFree_ = false;
    bool eof_ = false;
    int line_ = 0;
    int nextLine_ = 1;  // the line the next read begins on
};

struct NameLine {
    enum Kind { kEmptyFile, kBlank, kNamed };
    Kind kind = kEmptyFile;
    std::string folder;        // raw bytes
    std::string name;          // raw bytes
    bool folderGiven = false;  // the line named the folder (else it is "main")
};

// Reads the first line: "folder\name", or "name" alone for the folder main.
NameLine parseNameLine(LineReader& in);

// A character that cannot reach the calculator, and the line of the input it stands on.
struct InputFault {
    int line = 0;
    CharacterFault fault;
};

// The folder and the variable name in calculator bytes. In a UTF-8 file each character becomes
// its calculator byte; a fault names its column in the name line (line 1).
struct CalculatorNames {
    std::string folder;
    std::string name;
    InputFault fault;
};
CalculatorNames calculatorNames(const NameLine& nameLine, Encoding encoding);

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

    std::string_view text() const;

    CardText() = default;
    ~CardText();  // the buffer is kept for the next conversion on this thread
    CardText(CardText&&) = default;
    CardText& operator=(CardText&&) = default;
};

// Reads the rest of the input after the name line, listing the comment preamble and the card
// titles on the way. The card lines of a UTF-8 file become calculator bytes; the listed lines
// show the text as written.
CardText collectCards(LineReader& in, TextSink& outBox, Encoding encoding = Encoding::kWindows1252);

}  // namespace pelmox
