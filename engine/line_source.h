// The line source: the one place that knows how the input is read, whole from one block or in
// blocks, where zero bytes cut lines, and which fast path a read may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_source.h"
#include "engine/text_encoding.h"

namespace pelmox {

// Where a line that the reader reads was made from, in the file the user wrote: its line and
// the column of its first character (both from 1). Text made from another text (Markdown notes)
// names the user's own places this way.
struct LinePlace {
    int line = 0;
    std::size_t column = 1;
};

// Reads an input file line by line with the semantics of fgets on a binary stream: only LF
// ends a line, every other byte (CR, Ctrl-Z, zero) is data. Where the encoding decision finds
// a UTF-16 text or one whose lines end at CR alone, the reader reads from then on a copy in
// memory, in UTF-8 with LF line ends, that reads as the same text saved that way would. Read errors
// end the input the way its end does. The file is read in large blocks; lines are cut from them. An
// input that fits in one block is read whole by its first read (and an empty one that says it has
// ended) and is never read again, not even to rewind.
class LineReader {
public:
    // The input starts `start` bytes in (after a byte-order mark): reads and rewind() begin
    // there.
    explicit LineReader(ByteSource& in, std::size_t start = 0);
    ~LineReader();  // the block is kept for the next reader on this thread
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Reads at most capacity - 1 bytes, stopping after the first LF, into dst, and adds a zero
    // byte. Only the first `keep` bytes are stored; the rest of the line is read all the same.
    // dst has room for what is stored and its zero: min(capacity, keep + 1) bytes, which a read
    // may write over past the stored ones. Returns how many bytes were read; 0 means nothing
    // was and dst is untouched.
    std::size_t read(std::uint8_t* dst, std::size_t capacity, std::size_t keep = SIZE_MAX);

    // Reads as read() does, but never ends inside a UTF-8 character: the bytes of a character
    // that the capacity or the input's end cuts are not counted, and they go to the front of
    // the next such read, which goes on with the line from there. Nor between a letter and the
    // combining mark after it, which the capacity cuts off: the letter goes along.
    std::size_t readCharacters(std::uint8_t* dst, std::size_t capacity);

    // The column, counted in characters from 1, on which the last readCharacters() began: past
    // 1 where it went on with a line that the read before cut.
    std::size_t column() const {
        const LinePlace* place = placeOf(line_);
        return place != nullptr ? column_ + place->column - 1 : column_;
    }

    // The stored line of a read that returned `read` bytes, up to its first zero byte.
    std::string_view text(const std::uint8_t* line, std::size_t read) const {
        const std::string_view bytes(reinterpret_cast<const char*>(line), read);
        return zeroFree_ ? bytes : bytes.substr(0, bytes.find('\0'));  // none to look for
    }

    // Decides how the whole input is read, before the first read: from the block when the
    // whole input is in it (a plain ASCII text needs no look past its first line end), otherwise by
    // reading the input through once. Reads then start after any byte-order mark. A UTF-16 text (by
    // its mark or by choice) is read as UTF-8 from then on, and a text with CR and no LF anywhere
    // with LF for each CR; a UTF-16 text that is not valid is not read at all.
    InputEncoding chooseEncoding(EncodingChoice choice);

    // Before the first read, after chooseEncoding(): whether the whole input is valid UTF-8 with
    // at least one character beyond ASCII, as the automatic choice would find it; if so, the
    // first such character (as UTF-8) and its line and column, counted from 1. The reads go on
    // from where they would have.
    bool firstUtf8Character(std::string& character, int& line, std::size_t& column);

    // Set once a read has run into the end of the input; later reads return nothing.
    bool eof() const { return eof_; }

    // The line of the input, counted from 1, on which the last read began.
    int line() const {
        const LinePlace* place = placeOf(line_);
        return place != nullptr ? place->line : line_;
    }

    // From now on line() and column() name the places the lines were made from: the first
    // line read is places[0]. The places must outlive the reader's use.
    void placeLines(const std::vector<LinePlace>* places) { places_ = places; }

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
    const LinePlace* placeOf(int line) const {
        return places_ != nullptr && line >= 1 && static_cast<std::size_t>(line) <= places_->size()
                   ? &(*places_)[static_cast<std::size_t>(line) - 1]
                   : nullptr;
    }
    bool refill();
    // The next unread byte, read into the block when it holds none; -1 at the input's end.
    int peekByte();
    // The whole input from its first byte, read again where the block does not hold it.
    std::string wholeBytes();
    // Reads from `text` from now on, as from a new input.
    void hold(std::string text);
    // The input holds CR and no LF anywhere. Leaves the reader at its first byte.
    bool endsLinesAtCr();
    // read() for an input held whole without a zero byte: each line found with one memchr
    // where the block holds it and copied once.
    std::size_t readHeld(std::uint8_t* dst, std::size_t capacity, std::size_t keep);

    ByteSource* in_;
    std::string heldText_;  // the copy in memory, once there is one
    MemorySource held_;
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
    // readCharacters(): the bytes of a cut character, carried to the next read, and the column
    // that read begins on.
    std::uint8_t carry_[4] = {};
    std::size_t carried_ = 0;
    std::size_t column_ = 1;
    std::size_t nextColumn_ = 1;
    const std::vector<LinePlace>* places_ = nullptr;
};

}  // namespace pelmox
