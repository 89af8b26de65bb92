// Text Editor data: the contents of the calculator's TEXT variable (type 0x0B; .89t, .9xt,
// .v2t), its writer and its reader side by side. Cards go in and come out as card text, one
// card a page; the variable file around them is variable_file.h's.
// docs/formats/text-editor-data.md describes the layout this code follows.
//
// The contents (what the variable's size field counts), numbers most significant byte first:
//   0   2   the cursor position, in characters from the start of the lines
//   2   n   the lines, separated by 0x0D, each starting with its command byte: 0x20 for a
//           line, 0x0C for the first line of a new page (the Text Editor also knows 0x43, a
//           command line, and 0x50, a print-object line)
//   2+n 2   0x00, the end of the text, and 0xE0, the TEXT tag
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_facts.h"
#include "engine/variable_file.h"

namespace pelmox {

// ---------------------------------------------------------------- Layout

inline constexpr std::uint8_t kTextType = 0x0B;
inline constexpr std::size_t kCursorSize = 2;
inline constexpr std::size_t kLinesAt = kCursorSize;  // within the contents

inline constexpr std::uint8_t kNormalLine = 0x20;
inline constexpr std::uint8_t kPageBreakLine = 0x0C;
inline constexpr std::uint8_t kLineBreak = 0x0D;
// The end of the text, then the tag.
inline constexpr std::uint8_t kTextTrailer[2] = {0x00, 0xE0};
inline constexpr std::size_t kTextTrailerSize = sizeof kTextTrailer;

// Where a document Pelmox writes opens: at the first character of its first line, past the
// line's command byte.
inline constexpr std::uint16_t kCursorAtStart = 1;

// What the contents hold beside the lines, and what a single file holds beside them.
inline constexpr std::size_t kTextContentsOverhead = kCursorSize + kTextTrailerSize;
inline constexpr std::size_t kTextFileOverhead = kSingleFileOverhead + kTextContentsOverhead;
// In a single file: where the cursor and the lines lie.
inline constexpr std::size_t kCursorOffset = kContentsStartOffset;
inline constexpr std::size_t kTextLinesOffset = kContentsStartOffset + kLinesAt;

static_assert(kTextFileOverhead == 94);
static_assert(kTextLinesOffset == 0x5A);
static_assert(kMaxTextLines + kTextContentsOverhead == kMaxContents);

// ---------------------------------------------------------------- Writing

// The lines of card text (each line ended by CR, a zero byte between two cards): the first
// card starts the text and each later card a new page, its first line after the page-break
// byte, every other line after the normal one. A card's last CR ends its last line; an empty
// card is a page of one empty line.
std::vector<std::uint8_t> textLinesOfCards(const std::uint8_t* cardText, std::size_t length);

// The contents holding the lines (at most kMaxTextLines bytes), the cursor at the start.
std::vector<std::uint8_t> textEditorContents(const std::vector<std::uint8_t>& lines);

// ---------------------------------------------------------------- Reading

enum class TextDataFault {
    kNone,
    kTruncated,  // too short for the cursor and the trailer
    kTrailer,    // the text does not end in 0x00 and 0xE0, or ends before them
};

struct TextDataReading {
    TextDataFault fault = TextDataFault::kNone;
    std::string reason;  // one sentence (UTF-8, no line end) for a fault
    std::uint16_t cursor = 0;
    std::vector<std::uint8_t> lines;
};

// Checks a TEXT variable's contents and takes out its lines.
TextDataReading parseTextData(const std::vector<std::uint8_t>& contents);

// The pages of a TEXT variable as card text: each page a card, each line without its command
// byte and ended by CR, a zero byte between two cards.
struct TextCards {
    std::vector<std::uint8_t> cardText;
    int pages = 0;
    // Each place where converting the cards again would not give the same lines, as a sentence
    // without a line end.
    std::vector<std::string> losses;
};
TextCards cardsOfTextLines(const std::vector<std::uint8_t>& lines, std::uint16_t cursor);

}  // namespace pelmox
