#include "engine/card_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "engine/account_text.h"
#include "engine/variable_file.h"

namespace pelmox {

namespace {

constexpr char kCommentsHeading[] = "File Comments:\n";
constexpr char kTitlesHeading[] =
    "=====================================================\r\nCard title lines:\r\n";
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

CardText collectCards(LineReader& in, TextSink& outBox) {
    CardText cards;
    // Every line is read straight into place at the write position. The buffer also has room
    // for the header and trailer, so that the finished file is built in it.
    std::vector<std::uint8_t>& text = cards.bytes;
    text.reserve(std::max(kCardTextBufferSize, kMaxCardText + kFileOverhead));
    text.assign(kCardTextBufferSize, 0);
    std::size_t pos = 0;

    std::size_t read = in.read(&text[pos], kCardLineCapacity);
    if (read == 0) {  // only the name line: no cards, which is no failure
        text.clear();
        return cards;
    }

    if (!isSeparator(text[pos])) {
        // The comment preamble: listed, never kept; each line is read over the one before.
        outBox.AppendText(kCommentsHeading);
        while (!in.eof()) {
            outBox.AppendText(kCommentIndent + cp1252ToUtf8(upToZero(bytesOf(&text[pos], read))));
            if (const std::size_t next = in.read(&text[pos], kCardLineCapacity)) {
                read = next;
            }
            if (isSeparator(text[pos])) {
                break;
            }
        }
        if (in.eof()) {
            cards.outcome = CardText::kNoCards;
            text.clear();
            return cards;
        }
    }

    bool titlePending = false;
    // The loop starts on a separator line, read whole above; `room` matters for card lines only.
    std::size_t room = read;
    bool fits = true;
    do {
        std::uint8_t* line = &text[pos];
        if (isSeparator(line[0])) {
            // The separator's first byte becomes the zero that ends the card before it; the
            // rest of the line is overwritten by the next read.
            line[0] = 0;
            if (cards.count != 0) {
                ++pos;
            } else {
                outBox.AppendText(kTitlesHeading);
            }
            ++cards.count;
            titlePending = true;
        } else {
            // Only `room` bytes of the line were stored. A line that runs on without a zero
            // byte past them cannot fit, whatever its end looks like.
            std::size_t len = upToZero(bytesOf(line, std::min(read, room))).size();
            if (len >= room) {
                fits = false;
                break;
            }
            mapBytes(line, len);
            if (titlePending) {
                outBox.AppendText(titlePrefix(cards.count) + cp1252ToUtf8(bytesOf(line, len)));
                titlePending = false;
            }
            if (len > 0 && line[len - 1] == '\n') {
                if (len >= 2 && line[len - 2] == '\r') {
                    line[--len] = 0;
                } else {
                    line[len - 1] = '\r';
                }
            }
            pos += len;
        }
        if (pos > kMaxCardText) {
            fits = false;
            break;
        }
        // Enough of the next line to tell whether it still fits under the limit.
        room = kMaxCardText + 2 - pos;
        read = in.read(&text[pos], kCardLineCapacity, room);
    } while (read != 0);

    if (!fits) {
        cards.outcome = CardText::kTooLong;
        text.clear();
        return cards;
    }
    text.resize(pos);
    return cards;
}

}  // namespace pelmox
