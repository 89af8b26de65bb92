#include "engine/line_source.h"

#include <algorithm>
#include <cstring>

#include "engine/spare_buffer.h"

namespace pelmox {

namespace {

// The block kept for the next reader on this thread.
thread_local std::vector<std::uint8_t> spareBlock;

// Whether any byte has its high bit set, and whether any is zero: one pass, in a loop the
// compiler vectorises.
struct ByteKinds {
    bool high;
    bool zero;
};
ByteKinds byteKinds(const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t any = 0;
    std::uint8_t least = 0xFF;
    for (std::size_t at = 0; at < size; ++at) {
        any |= bytes[at];
        least = std::min(least, bytes[at]);
    }
    return {(any & 0x80) != 0, least == 0};
}

// How many bytes at the end of a UTF-8 text begin a character that they do not complete.
std::size_t cutCharacter(const std::uint8_t* text, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const std::uint8_t b = text[size - back];
        if ((b & 0xC0) != 0x80) {  // the last character's first byte
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// How many characters the UTF-8 bytes begin.
std::size_t characterCount(const std::uint8_t* text, std::size_t size) {
    return static_cast<std::size_t>(
        std::count_if(text, text + size, [](std::uint8_t b) { return (b & 0xC0) != 0x80; }));
}

}  // namespace

LineReader::LineReader(ByteSource& in, std::size_t start)
    : in_(&in), block_(takeSpare(spareBlock, kBlockSize + kSlack)), start_(start) {
    if (start_ != 0) {
        rewind();
    }
}

LineReader::~LineReader() {
    keepSpare(spareBlock, block_);
}

bool LineReader::refill() {
    if (drained_) {
        return false;  // the block keeps what it holds, for a rewind
    }
    next_ = 0;
    end_ = 0;
    const bool first = !filled_;
    filled_ = true;
    end_ = in_->read(block_.data(), kBlockSize);
    // A source returns fewer bytes than asked for only at its end (or on an error, which ends
    // the input the same way).
    drained_ = end_ < kBlockSize;
    if (first && drained_ && start_ == 0) {
        whole_ = true;
        const ByteKinds kinds = byteKinds(block_.data(), end_);
        zeroFree_ = !kinds.zero;
        plain_ = zeroFree_ && !kinds.high;
    }
    return end_ > 0;
}

void LineReader::head(const std::uint8_t*& bytes, std::size_t& size) {
    if (!filled_) {
        refill();
    }
    bytes = block_.data();
    size = end_;
}

bool LineReader::wholeInput(const std::uint8_t*& bytes, std::size_t& size) {
    head(bytes, size);
    return whole_;
}

void LineReader::startAt(std::size_t start) {
    start_ = start;
    rewind();
}

std::size_t LineReader::readHeld(std::uint8_t* dst, std::size_t capacity, std::size_t keep) {
    if (next_ == end_) {
        eof_ = true;
        return 0;
    }
    const std::uint8_t* const line = &block_[next_];
    const std::size_t available = std::min(capacity - 1, end_ - next_);
    const void* lineFeed = std::memchr(line, '\n', available);
    const std::size_t take =
        lineFeed != nullptr ? static_cast<const std::uint8_t*>(lineFeed) - line + 1 : available;
    line_ = nextLine_;
    nextLine_ += lineFeed != nullptr;
    // As the general read: a line that stops short of the capacity without a line feed ran
    // into the end of the input.
    eof_ = lineFeed == nullptr && take < capacity - 1;
    next_ += take;
    const std::size_t kept = std::min(take, keep);
    // A short line is copied as a fixed run of bytes, which needs no call, where dst has room
    // for that run: the block always has.
    if (kept <= kSlack && capacity >= kSlack && keep >= kSlack - 1) {
        std::memcpy(dst, line, kSlack);
    } else {
        std::memcpy(dst, line, kept);
    }
    dst[kept] = 0;
    return take;
}

std::size_t LineReader::read(std::uint8_t* dst, std::size_t capacity, std::size_t keep) {
    if (eof_ || capacity < 2) {
        return 0;
    }
    if (whole_ && zeroFree_) {
        return readHeld(dst, capacity, keep);
    }
    std::size_t n = 0;
    while (n + 1 < capacity) {
        if (next_ == end_ && !refill()) {
            eof_ = true;  // this read ran into the end of the input
            break;
        }
        const std::uint8_t* from = &block_[next_];
        const std::size_t available = std::min(capacity - 1 - n, end_ - next_);
        const void* lineFeed = std::memchr(from, '\n', available);
        const std::size_t take =
            lineFeed != nullptr ? static_cast<const std::uint8_t*>(lineFeed) - from + 1 : available;
        if (n == 0) {
            line_ = nextLine_;
        }
        nextLine_ += lineFeed != nullptr;
        if (n < keep) {
            std::memcpy(dst + n, from, std::min(take, keep - n));
        }
        next_ += take;
        n += take;
        if (lineFeed != nullptr) {
            break;
        }
    }
    if (n > 0) {
        dst[std::min(n, keep)] = 0;
    }
    return n;
}

int LineReader::peekByte() {
    if (next_ == end_ && !refill()) {
        return -1;
    }
    return block_[next_];
}

std::size_t LineReader::readCharacters(std::uint8_t* dst, std::size_t capacity) {
    const std::size_t carried = carried_;
    std::memcpy(dst, carry_, carried);
    const std::size_t got = read(dst + carried, capacity - carried);
    if (got == 0) {
        return 0;
    }
    const std::size_t held = carried + got;
    const bool endedLine = dst[held - 1] == '\n';
    carried_ = endedLine ? 0 : cutCharacter(dst, held);
    // A letter whose combining mark the capacity cuts off goes along with it (U+0300 to
    // U+036F start with 0xCC or 0xCD): the two may make one calculator letter. A mark that is
    // cut itself starts the carried bytes.
    if (!endedLine && !eof_ && held > carried_ + 1) {
        const std::uint8_t before = dst[held - carried_ - 1] | 0x20;  // a letter in lower case
        const int next = carried_ != 0 ? dst[held - carried_] : peekByte();
        if (before >= 'a' && before <= 'z' && (next == 0xCC || next == 0xCD)) {
            ++carried_;
        }
    }
    std::memcpy(carry_, dst + held - carried_, carried_);
    const std::size_t whole = held - carried_;
    column_ = nextColumn_;
    nextColumn_ = endedLine ? 1 : column_ + characterCount(dst, whole);
    return whole;
}

std::string LineReader::wholeBytes() {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (wholeInput(bytes, size)) {
        return std::string(reinterpret_cast<const char*>(bytes), size);
    }
    std::string all;
    in_->seek(0);
    std::vector<std::uint8_t> chunk(kBlockSize);
    for (std::size_t got; (got = in_->read(chunk.data(), chunk.size())) > 0;) {
        all.append(reinterpret_cast<const char*>(chunk.data()), got);
    }
    rewind();
    return all;
}

void LineReader::hold(std::string text) {
    heldText_ = std::move(text);
    held_ = MemorySource(heldText_);
    in_ = &held_;
    next_ = end_ = start_ = 0;
    filled_ = whole_ = drained_ = plain_ = zeroFree_ = eof_ = false;
    line_ = 0;
    nextLine_ = 1;
    carried_ = 0;
    column_ = nextColumn_ = 1;
}

bool LineReader::endsLinesAtCr() {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    const bool whole = wholeInput(bytes, size);
    if (std::memchr(bytes, '\n', size) != nullptr) {
        return false;  // nearly every text: its first line ends in the first block
    }
    bool carriageReturn = std::memchr(bytes, '\r', size) != nullptr;
    if (whole) {
        return carriageReturn;
    }
    // Rare: a first block without LF. The rest is read through once.
    std::vector<std::uint8_t> chunk(kBlockSize);
    bool lineFeed = false;
    for (std::size_t n; !lineFeed && (n = in_->read(chunk.data(), chunk.size())) > 0;) {
        lineFeed = std::memchr(chunk.data(), '\n', n) != nullptr;
        carriageReturn = carriageReturn || std::memchr(chunk.data(), '\r', n) != nullptr;
    }
    startAt(0);
    return !lineFeed && carriageReturn;
}

InputEncoding LineReader::chooseEncoding(EncodingChoice choice) {
    InputEncoding reading;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    head(bytes, size);
    const Utf16Reading utf16 = utf16Reading(bytes, size, choice);
    if (utf16.utf16) {
        const std::string all = wholeBytes();
        std::string utf8;
        reading = utf16ToUtf8(reinterpret_cast<const std::uint8_t*>(all.data()) + utf16.skipped,
                              all.size() - utf16.skipped, utf16.bigEndian, utf8);
        if (reading.fault != InputEncoding::kValid) {
            return reading;
        }
        hold(std::move(utf8));
        choice = EncodingChoice::kUtf8;  // what the copy is
    }
    if (endsLinesAtCr()) {
        std::string all = wholeBytes();
        std::replace(all.begin(), all.end(), '\r', '\n');
        hold(std::move(all));
    }
    if (choice == EncodingChoice::kWindows1252) {
        return InputEncoding{};
    }
    if (!wholeInput(bytes, size)) {
        in_->seek(0);  // from the first byte again
        reading = decideEncoding(*in_, choice);
    } else if (!plain_ || choice != EncodingChoice::kAuto) {
        reading = decideEncoding(bytes, size, choice);
    } else {
        reading = InputEncoding{};
    }
    startAt(reading.skipped);
    return reading;
}

bool LineReader::firstUtf8Character(std::string& character, int& line, std::size_t& column) {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    const bool whole = wholeInput(bytes, size);
    InputEncoding reading;
    if (whole) {
        reading = decideEncoding(bytes, size, EncodingChoice::kAuto);
    } else {
        in_->seek(0);
        reading = decideEncoding(*in_, EncodingChoice::kAuto);
    }
    bool found = false;
    if (reading.encoding == Encoding::kUtf8 && reading.fault == InputEncoding::kValid) {
        // Every byte before the first one above 0x7F is ASCII, one column each.
        line = 1;
        column = 1;
        auto scan = [&](const std::uint8_t* from, std::size_t n) {
            for (std::size_t at = 0; at < n; ++at) {
                if (from[at] >= 0x80) {
                    return static_cast<std::ptrdiff_t>(at);
                }
                if (from[at] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            return std::ptrdiff_t{-1};
        };
        std::vector<std::uint8_t> chunk;
        const std::uint8_t* from = bytes;
        std::size_t n = size;
        if (!whole) {
            in_->seek(start_);
            chunk.resize(kBlockSize + 3);
        }
        for (;;) {
            if (!whole) {
                n = in_->read(chunk.data(), kBlockSize);
                from = chunk.data();
            }
            const std::ptrdiff_t at = n == 0 ? -1 : scan(from, n);
            if (at >= 0) {
                std::size_t have = n - static_cast<std::size_t>(at);
                if (!whole && have < 4) {  // the character may go on in the next chunk
                    have += in_->read(chunk.data() + n, 4 - have);
                }
                char32_t c = 0;
                const std::size_t length = decodeUtf8(from + at, have, c);
                character.assign(reinterpret_cast<const char*>(from + at), length);
                found = length != 0;
                break;
            }
            if (whole || n == 0) {
                break;
            }
        }
    }
    if (!whole) {
        rewind();
    }
    return found;
}

void LineReader::rewind() {
    eof_ = false;
    line_ = 0;
    nextLine_ = 1;
    carried_ = 0;
    column_ = nextColumn_ = 1;
    if (whole_ && start_ <= end_) {
        next_ = start_;  // the block still holds the input
        return;
    }
    in_->seek(start_);
    next_ = end_ = 0;
    filled_ = true;  // what the block held is no longer the start of the input
    whole_ = plain_ = zeroFree_ = drained_ = false;
}

}  // namespace pelmox
