/*
 * Converts between card text (each line ended by CR, a zero byte between two cards) and the
 * contents of a TEXT variable, in both directions. For writing, textLinesOfCards turns card text
 * into lines that each start with a command byte, and textEditorContents wraps those lines with
 * the cursor and the trailer. For reading, parseTextData checks that wrapping and takes out the
 * lines. cardsOfTextLines then rebuilds card text from them and lists each place a second
 * conversion would not give the same lines.
 */
#include "engine/text_editor_data.h"

#include <algorithm>
#include <utility>

#include "engine/account_text.h"
#include "engine/byte_order.h"

namespace pelmox {

namespace {

// The card-text side: a CR after each line and a zero byte between two cards.
constexpr std::uint8_t kCarriageReturn = 0x0D;  // ends a card's line
constexpr std::uint8_t kCardEnd = 0x00;

}  // namespace

// ---------------------------------------------------------------- Writing

std::vector<std::uint8_t> textLinesOfCards(const std::uint8_t* cardText, std::size_t length) {
    std::vector<std::uint8_t> lines;
    // One command byte more per line than CRs: about one per line in all.
    lines.reserve(length + length / 16 + 2);
    const std::uint8_t* const end = cardText + length;
    const std::uint8_t* card = cardText;
    // Each pass handles one card, and the loop stops after the card that reaches the end, so empty
    // input still gives one page: the single byte 0x20.
    for (bool first = true;; first = false) {
        const std::uint8_t* const cardEnd = std::find(card, end, kCardEnd);
        // Between cards, the separator closes the previous card's last line, whose own CR was left
        // out.
        if (!first) {
            lines.push_back(kLineBreak);
        }
        lines.push_back(first ? kNormalLine : kPageBreakLine);
        // The card's last CR ends its last line; every other one starts a line.
        const std::uint8_t* const body =
            cardEnd > card && cardEnd[-1] == kCarriageReturn ? cardEnd - 1 : cardEnd;
        // Example: cards "ab\r", zero, "c\r" give 20 'a' 'b' 0D 0C 'c'. The first card's final CR
        // is dropped, and the separator and page-break byte take its place.
        for (const std::uint8_t* at = card; at < body; ++at) {
            lines.push_back(*at);
            // A CR inside a card ends a line, so the next line's command byte follows straight
            // after it.
            if (*at == kCarriageReturn) {
                lines.push_back(kNormalLine);
            }
        }
        if (cardEnd == end) {
            break;
        }
        card = cardEnd + 1;
    }
    static_assert(kLineBreak == kCarriageReturn);  // a card's CR is the lines' separator as it is
    return lines;
}

std::vector<std::uint8_t> textEditorContents(const std::vector<std::uint8_t>& lines) {
    // The vector is sized exactly: two cursor bytes, then the lines from kLinesAt, then the two
    // trailer bytes at the end.
    std::vector<std::uint8_t> contents(lines.size() + kTextContentsOverhead);
    putBE16(contents.data(), kCursorAtStart);
    const auto trailer = std::copy(lines.begin(), lines.end(), contents.begin() + kLinesAt);
    std::copy(std::begin(kTextTrailer), std::end(kTextTrailer), trailer);
    return contents;
}

// ---------------------------------------------------------------- Reading

namespace {

constexpr char kLossPlace[] = "Page %d, line %d: %s";
constexpr char kOtherCommand[] =
    "its command byte is 0x%s, not a space or a page break; it comes back as a line of text";
constexpr char kNoCommand[] = "it has no command byte; it comes back with a space as one";
constexpr char kBreakFirst[] =
    "the text starts with a page break, which comes back as the start of the first page";
constexpr char kCursorElsewhere[] =
    "The cursor stood at character %d; converting again puts it at the start";

TextDataReading fault(TextDataFault what, std::string reason) {
    TextDataReading reading;
    reading.fault = what;
    reading.reason = std::move(reason);
    return reading;
}

}  // namespace

TextDataReading parseTextData(const std::vector<std::uint8_t>& contents) {
    const std::size_t size = contents.size();
    // Needs four bytes at least, the cursor and the trailer, around lines that may be empty.
    if (size < kLinesAt + kTextTrailerSize) {
        // Counted with the size field before the contents, as the data block holds them.
        return fault(TextDataFault::kTruncated,
                     fillIn("its text ends after %d bytes, before its cursor and its end",
                            {std::to_string(kSizeFieldSize + size)}));
    }
    const auto linesEnd = contents.end() - static_cast<std::ptrdiff_t>(kTextTrailerSize);
    // The first zero byte after the cursor must be the trailer's own. A zero inside the lines, or
    // no zero at all, fails just as a wrong tag byte does.
    const auto zero = std::find(contents.begin() + kLinesAt, contents.end(), kTextTrailer[0]);
    if (zero != linesEnd || contents.back() != kTextTrailer[1]) {
        return fault(TextDataFault::kTrailer,
                     "its text does not end in a zero byte and the TEXT tag 0xE0 after its last "
                     "line");
    }
    TextDataReading reading;
    reading.cursor = static_cast<std::uint16_t>(be16(contents.data()));
    reading.lines.assign(contents.begin() + kLinesAt, linesEnd);
    return reading;
}

TextCards cardsOfTextLines(const std::vector<std::uint8_t>& lines, std::uint16_t cursor) {
    TextCards cards;
    cards.cardText.reserve(lines.size());
    const std::uint8_t* const end = lines.data() + lines.size();
    int lineOfPage = 0;
    // Each pass takes one line up to the next 0x0D, and the last runs to the end. Empty lines
    // therefore still give one line, which has no command byte.
    for (const std::uint8_t* line = lines.data();;) {
        const std::uint8_t* const lineEnd = std::find(line, end, kLineBreak);
        const bool hasCommand = line < lineEnd;
        const std::uint8_t command = hasCommand ? *line : kNormalLine;
        const bool first = cards.pages == 0;
        // The first line always opens page one, whatever its command byte; each later page-break
        // line closes the previous card with a zero byte.
        if (first || command == kPageBreakLine) {
            if (!first) {
                cards.cardText.push_back(kCardEnd);
            }
            ++cards.pages;
            lineOfPage = 0;
        }
        ++lineOfPage;
        auto lose = [&](const std::string& what) {
            cards.losses.push_back(fillIn(
                kLossPlace, {std::to_string(cards.pages), std::to_string(lineOfPage), what}));
        };
        if (!hasCommand) {
            lose(kNoCommand);
        } else if (first && command == kPageBreakLine) {
            lose(kBreakFirst);
        } else if (command != kNormalLine && command != kPageBreakLine) {
            lose(fillIn(kOtherCommand, {hexDigits(command, 2, true)}));
        }
        // The command byte is dropped and a CR added, so 20 'a' 'b' 0D 0C 'c' gives "ab\r", zero,
        // "c\r".
        cards.cardText.insert(cards.cardText.end(), hasCommand ? line + 1 : line, lineEnd);
        cards.cardText.push_back(kCarriageReturn);
        if (lineEnd == end) {
            break;
        }
        line = lineEnd + 1;
    }
    // Card text holds no cursor, so any position other than the one textEditorContents writes is
    // reported as lost.
    if (cursor != kCursorAtStart) {
        cards.losses.push_back(fillIn(kCursorElsewhere, {std::to_string(cursor)}));
    }
    return cards;
}

}  // namespace pelmox
