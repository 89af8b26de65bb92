#include "engine/card_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/account_text.h"
#include "engine/variable_file.h"

namespace pelmox {

namespace {

constexpr char kCommentsHeading[] = "File Comments:\n";
constexpr char kTitlesHeading[] = "Card title lines:\r\n";
constexpr char kCommentIndent[] = "    ";

constexpr bool isSeparator(std::uint8_t firstByte) {
    return firstByte == '=';
}

std::string_view bytesOf(const std::uint8_t* p, std::size_t n) {
    return {reinterpret_cast<const char*>(p), n};
}

// "%3d: " for a card number.
std::string titlePrefix(int card) {
    std::string number = std::to_string(card);
    if (number.size() < 3) {
        number.insert(0, 3 - number.size(), ' ');
    }
    return number + ": ";
}

}  // namespace

void mapBytes(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t pair = 0; pair + 1 < sizeof cmap && cmap[pair] != 0; pair += 2) {
        // The mapped bytes are rare in text, so look for them rather than at every byte.
        std::uint8_t* const end = bytes + count;
        for (std::uint8_t* at = bytes;
             (at = static_cast<std::uint8_t*>(std::memchr(at, cmap[pair], end - at))) != nullptr;
             ++at) {
            *at = cmap[pair + 1];
        }
    }
}

bool LineReader::refill() {
    next_ = 0;
    const std::streamsize got =
        in_.sgetn(reinterpret_cast<char*>(block_.data()), static_cast<std::streamsize>(kBlockSize));
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return end_ > 0;
}

std::size_t LineReader::read(std::uint8_t* dst, std::size_t capacity, std::size_t keep) {
    if (eof_ || capacity < 2) {
        return 0;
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

void LineReader::rewind() {
    in_.pubseekpos(0, std::ios_base::in);
    next_ = end_ = 0;
    eof_ = false;
}

NameLine parseNameLine(LineReader& in) {
    std::array<std::uint8_t, kNameLineCapacity + 1> buffer{};
    const std::size_t read = in.read(buffer.data(), kNameLineCapacity);
    NameLine result;
    if (read == 0) {
        result.kind = NameLine::kEmptyFile;
        return result;
    }
    std::string_view line = upToZero(bytesOf(buffer.data(), read));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    const auto backslash = line.find('\\');
    if (backslash != std::string_view::npos) {
        result.kind = NameLine::kNamed;
        result.folder = line.substr(0, backslash);
        result.name = line.substr(backslash + 1);
    } else if (!line.empty()) {
        result.kind = NameLine::kNamed;
        result.folder = "main";
        result.name = line;
    } else {
        result.kind = NameLine::kBlank;
    }
    return result;
}

namespace {

// The card text is collected in place: every line after the name line is read straight into
// the text at the write position, and what is kept of it stays there. The buffer also has
// room for the header and trailer, so that the finished file is built in it.
class CardCollector {
public:
    CardCollector(LineReader& in, TextSink& outBox, CardText& cards)
        : in_(in), outBox_(outBox), cards_(cards), text_(cards.bytes) {
        text_.reserve(std::max(kCardTextBufferSize, kMaxCardText + kFileOverhead));
        text_.assign(kCardTextBufferSize, 0);
    }

    // Reads the first line after the name line whole; 0 when there is none.
    std::size_t readFirstLine() { return in_.read(line(), kCardLineCapacity); }

    bool atSeparator() const { return isSeparator(text_[pos_]); }

    // The comment preamble, from the current line up to the first separator line: each line
    // is listed and then read over by the next. False when the input ends first, or when the
    // separator line that ends the preamble is the last line and has no line end. A last
    // preamble line without a line end is not listed.
    bool listPreamble(std::size_t read) {
        outBox_.AppendText(kCommentsHeading);
        while (!in_.eof()) {
            outBox_.AppendText(kCommentIndent + cp1252ToUtf8(upToZero(bytesOf(line(), read))));
            read = in_.read(line(), kCardLineCapacity);  // nothing read leaves the line as it was
            if (atSeparator()) {
                return !in_.eof();
            }
        }
        return false;
    }

    // A separator line: its first byte becomes the zero that ends the card before it (the
    // first separator has no card before it, so its zero is read over); the rest of the line
    // is read over by the next read.
    void startCard() {
        text_[pos_] = 0;
        if (cards_.count != 0) {
            ++pos_;
        } else {
            outBox_.AppendText(kRule + std::string(kTitlesHeading));
        }
        ++cards_.count;
        titlePending_ = true;
    }

    // A card line of `read` bytes, of which at most room_ were stored: cut at its first zero
    // byte, mapped, listed when it is a card's first line, its line end made one CR, and kept.
    // False when it cannot fit under the limit.
    bool keepCardLine(std::size_t read) {
        std::uint8_t* const cardLine = line();
        std::size_t len = upToZero(bytesOf(cardLine, std::min(read, room_))).size();
        if (len >= room_) {
            return false;  // runs on without a zero byte past what was stored: cannot fit
        }
        mapBytes(cardLine, len);
        if (titlePending_) {
            outBox_.AppendText(titlePrefix(cards_.count) + cp1252ToUtf8(bytesOf(cardLine, len)));
            titlePending_ = false;
        }
        len = endWithCr(cardLine, len);
        pos_ += len;
        return true;
    }

    // The kept text is within the limit.
    bool fits() const { return pos_ <= kMaxCardText; }

    // Reads the next line at the write position, storing only as much as could still fit.
    // A card line of len bytes keeps len - 1 when it ends in CR LF, so a line of up to
    // kMaxCardText - pos + 1 bytes can still fit; one more stored byte tells a line that runs
    // past that from one that ends there.
    std::size_t readNextLine() {
        room_ = kMaxCardText + 2 - pos_;
        return in_.read(line(), kCardLineCapacity, room_);
    }

    // The collected text stays in the buffer, cut to its length.
    void finish() { text_.resize(pos_); }

private:
    std::uint8_t* line() { return &text_[pos_]; }

    // A line that ends in LF ends in one CR instead: CR LF loses its LF, a bare LF becomes
    // CR. Any other line stays as it is. Returns the new length.
    static std::size_t endWithCr(std::uint8_t* cardLine, std::size_t len) {
        if (len > 0 && cardLine[len - 1] == '\n') {
            if (len >= 2 && cardLine[len - 2] == '\r') {
                cardLine[--len] = 0;
            } else {
                cardLine[len - 1] = '\r';
            }
        }
        return len;
    }

    LineReader& in_;
    TextSink& outBox_;
    CardText& cards_;
    std::vector<std::uint8_t>& text_;
    std::size_t pos_ = 0;  // the write position: the end of the text kept so far
    // How many bytes of the current line were stored; set by readNextLine, so it matters for
    // card lines only (the collection starts on a separator line).
    std::size_t room_ = 0;
    bool titlePending_ = false;
};

CardText failed(CardText& cards, CardText::Outcome outcome) {
    cards.outcome = outcome;
    cards.bytes.clear();
    return std::move(cards);
}

}  // namespace

CardText collectCards(LineReader& in, TextSink& outBox) {
    CardText cards;
    CardCollector collector(in, outBox, cards);

    std::size_t read = collector.readFirstLine();
    if (read == 0) {  // only the name line: no cards, which is no failure
        cards.bytes.clear();
        return cards;
    }
    if (!collector.atSeparator() && !collector.listPreamble(read)) {
        return failed(cards, CardText::kNoCards);
    }
    // From the first separator line on, each line starts a card or is card text.
    do {
        if (collector.atSeparator()) {
            collector.startCard();
        } else if (!collector.keepCardLine(read)) {
            return failed(cards, CardText::kTooLong);
        }
        if (!collector.fits()) {
            return failed(cards, CardText::kTooLong);
        }
        read = collector.readNextLine();
    } while (read != 0);

    collector.finish();
    return cards;
}

}  // namespace pelmox
