#include "engine/card_text.h"

#include <array>
#include <string_view>

#include "engine/account_text.h"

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

std::uint8_t mapByte(std::uint8_t b) {
    // No replacement byte is also a source byte, so one walk of the table is enough.
    for (std::size_t i = 0; i + 1 < sizeof cmap && cmap[i] != 0; i += 2) {
        if (b == cmap[i]) {
            return cmap[i + 1];
        }
    }
    return b;
}

std::size_t LineReader::read(std::uint8_t* dst, std::size_t capacity) {
    if (eof_ || capacity < 2) {
        return 0;
    }
    std::size_t n = 0;
    while (n + 1 < capacity) {
        const auto c = in_.sbumpc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            eof_ = true;
            break;
        }
        dst[n++] = static_cast<std::uint8_t>(c);
        if (c == '\n') {
            break;
        }
    }
    if (n > 0) {
        dst[n] = 0;
    }
    return n;
}

void LineReader::rewind() {
    in_.pubseekpos(0, std::ios_base::in);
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
    // Every line is read straight into place at the write position. Text past kMaxCardText is
    // refused, so the buffer never needs more than one full read beyond it.
    std::vector<std::uint8_t>& text = cards.bytes;
    text.assign(kMaxCardText + kCardLineCapacity, 0);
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
            std::size_t len = upToZero(bytesOf(line, read)).size();
            for (std::size_t i = 0; i < len; ++i) {
                line[i] = mapByte(line[i]);
            }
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
            cards.outcome = CardText::kTooLong;
            text.clear();
            return cards;
        }
        read = in.read(&text[pos], kCardLineCapacity);
    } while (read != 0);

    text.resize(pos);
    return cards;
}

}  // namespace pelmox
