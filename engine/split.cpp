#include "engine/split.h"

#include <algorithm>
#include <string>

#include "engine/account_text.h"
#include "engine/text_editor_data.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace {

// A run of the card text that goes into a variable as one card: a whole card, or a piece of
// one that is longer than a variable.
struct Piece {
    std::size_t begin;
    std::size_t end;
    std::size_t length() const { return end - begin; }
};

// The pieces that one part holds: `count` pieces from `first` on, `length` bytes of card text
// with the zero bytes between them, `lines` bytes of a Text Editor document's lines.
struct Plan {
    std::size_t first;
    int count;
    std::size_t length;
    std::size_t lines;
};

// What one variable of the kind asked for holds, in that kind's own units. A NoteFolio
// document counts its card text and its cards. A Text Editor document counts its lines: each
// page's lines with a command byte each, a line break between two pages; it holds no more than
// a NoteFolio document either, so that notes that split into documents of whole pages within
// both measures split as they always have.
class Room {
public:
    Room(const std::uint8_t* text, VariableKind kind)
        : text_(text), textEditor_(kind == VariableKind::kText) {}

    bool textEditor() const { return textEditor_; }

    // The bytes of lines the piece takes as a page, without the line break before it: the
    // command byte of its first line, its text up to its last CR, and a command byte after
    // every CR before that (textLinesOfCards writes them so).
    std::size_t pageLines(Piece piece) const {
        const std::uint8_t* const begin = text_ + piece.begin;
        const std::uint8_t* const end = text_ + piece.end;
        const bool endsInCr = piece.length() > 0 && end[-1] == kLineBreak;
        const std::size_t crs = static_cast<std::size_t>(std::count(begin, end, kLineBreak));
        return 1 + piece.length() + crs - (endsInCr ? 2 : 0);
    }

    // Whether the piece fits one variable on its own, by the card text alone or by both
    // measures.
    bool fitsCardText(Piece piece) const { return piece.length() <= kMaxCardText; }
    bool fits(Piece piece) const {
        return fitsCardText(piece) && (!textEditor_ || pageLines(piece) <= kMaxTextLines);
    }

private:
    const std::uint8_t* text_;
    bool textEditor_;
};

// The largest end in [low, high] at which `fitting` still holds for the piece from `begin`, or
// low - 1 when it holds at none; `fitting` holds up to some end and not after it.
template <typename Fits>
std::size_t lastFittingEnd(std::size_t begin, std::size_t low, std::size_t high, Fits fitting) {
    while (low <= high) {
        const std::size_t middle = low + (high - low) / 2;
        if (fitting(Piece{begin, middle})) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return low - 1;
}

// Where a piece of the card from `begin` ends when the card is cut for `fitting`: at the start
// of the last line that fits (a line end inside the card), else inside the line that `begin`
// falls in, after as many bytes as fit. `line` and `column` say where that is in the input.
struct Cut {
    std::size_t at;
    int line = 0;
    std::size_t column = 1;
};

template <typename Fits>
Cut cutFor(const std::vector<KeptLine>& lines, Piece card, Fits fitting) {
    auto startsAfter = [](std::size_t offset, const KeptLine& line) {
        return offset < line.offset;
    };
    // The lines that start inside the card, after its first byte and no later than a whole
    // variable's card text from it.
    const auto first = std::upper_bound(lines.begin(), lines.end(), card.begin, startsAfter);
    const auto after = std::upper_bound(first, lines.end(), card.begin + kMaxCardText, startsAfter);
    // The last of them that fits: the pieces up to their starts grow with them.
    auto fittingLine = std::partition_point(first, after, [&](const KeptLine& line) {
        return fitting(Piece{card.begin, line.offset});
    });
    if (fittingLine != first) {
        const KeptLine& last = *(fittingLine - 1);
        return {last.offset, last.line, last.column};
    }
    // No line end fits: the cut falls inside the line the card's piece starts in.
    const std::size_t lineEnd = first == lines.end() ? card.end : std::min(card.end, first->offset);
    Cut cut{lastFittingEnd(card.begin, card.begin + 1, std::min(lineEnd, card.begin + kMaxCardText),
                           fitting)};
    if (first != lines.begin()) {
        const KeptLine& within = *(first - 1);
        cut.line = within.line;
        cut.column = within.column + (cut.at - within.offset);
    }
    return cut;
}

// The card's pieces, each fitting one variable; every cut is noted, with the size that the
// variable holds by the measure that made the cut.
void cutCard(const CardText& cards, const Room& room, Piece card, std::vector<Piece>& pieces,
             Warnings& warnings) {
    const std::vector<KeptLine>& lines = cards.lines;
    while (!room.fits(card)) {
        const Cut byCardText = cutFor(lines, card, [&](Piece p) { return room.fitsCardText(p); });
        Cut cut = byCardText;
        std::size_t holds = kMaxCardText;
        if (room.textEditor() && !room.fits({card.begin, byCardText.at})) {
            cut = cutFor(lines, card, [&](Piece p) { return room.fits(p); });
            holds = kMaxTextLines;
        }
        pieces.push_back({card.begin, cut.at});
        noteCardCut(warnings, cut.line, cut.column, holds);
        card.begin = cut.at;
    }
    pieces.push_back(card);
}

// A title in the list of parts shows this many characters at most, then "...".
constexpr std::size_t kShownTitleLength = 40;

// A card's first line as the calculator shows it.
std::string shownTitle(const std::uint8_t* text, Piece piece) {
    std::string title;
    std::size_t shown = 0;
    for (std::size_t at = piece.begin; at < piece.end && text[at] != '\r'; ++at) {
        if (shown++ == kShownTitleLength) {
            return title + "...";
        }
        appendUtf8(title, tiCharacter(text[at]));
    }
    return title;
}

// The longest start of a UTF-8 name that is at most `room` calculator characters, cut between
// characters, and its calculator bytes.
PartName utf8Start(std::string_view name, std::size_t room) {
    PartName start;
    std::string out(name.size() + 1, '\0');
    for (std::size_t end = 0; end <= name.size(); ++end) {
        if (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
            continue;  // inside a character
        }
        const CalculatorText text =
            utf8ToCalculator(reinterpret_cast<const std::uint8_t*>(name.data()), end,
                             reinterpret_cast<std::uint8_t*>(out.data()), 1);
        if (text.size > room) {
            break;
        }
        start.host.assign(name.substr(0, end));
        start.calculator.assign(out.data(), text.size);
    }
    return start;
}

}  // namespace

bool needsSplit(const CardText& cards) {
    return cards.length > kMaxCardText || cards.count > kMaxCardsPerVariable;
}

PartName partName(std::string_view name, Encoding encoding, int number, int parts) {
    // A name that ends in a digit would run into the number (jahr25 and 1 read as jahr251):
    // a "_" keeps them apart. A digit is the same byte in both encodings.
    const bool endsInDigit = !name.empty() && name.back() >= '0' && name.back() <= '9';
    const std::string digits = (endsInDigit ? "_" : "") + std::to_string(number);
    const std::size_t widest = std::to_string(parts).size() + (endsInDigit ? 1 : 0);
    const std::size_t room = widest < kMaxNameLength ? kMaxNameLength - widest : 0;
    PartName part;
    if (encoding == Encoding::kUtf8) {
        part = utf8Start(name, room);
    } else {  // each byte is one calculator character
        part.calculator = std::string(name.substr(0, room));
        part.host = shownText(part.calculator, encoding);
    }
    part.host += digits;
    part.calculator += digits;
    return part;
}

std::vector<SplitPart> splitCards(const CardText& cards, std::string_view name, Encoding encoding,
                                  VariableKind kind, Warnings& warnings) {
    const std::uint8_t* const text = cards.file.data() + kHeaderSize;
    const Room room(text, kind);
    std::vector<Piece> pieces;
    for (std::size_t card = 0; card < cards.cardStarts.size(); ++card) {
        const std::size_t end =
            card + 1 < cards.cardStarts.size() ? cards.cardStarts[card + 1] - 1 : cards.length;
        cutCard(cards, room, {cards.cardStarts[card], end}, pieces, warnings);
    }

    // Each part takes pieces as long as its card count, its text and, for a Text Editor
    // document, its lines (a line break before each later page) fit.
    std::vector<Plan> plans;
    for (std::size_t at = 0; at < pieces.size(); ++at) {
        const std::size_t length = pieces[at].length();
        const std::size_t lines = room.textEditor() ? room.pageLines(pieces[at]) : 0;
        if (plans.empty() || plans.back().count == kMaxCardsPerVariable ||
            plans.back().length + 1 + length > kMaxCardText ||
            (room.textEditor() && plans.back().lines + 1 + lines > kMaxTextLines)) {
            plans.push_back({at, 1, length, lines});
        } else {
            ++plans.back().count;
            plans.back().length += 1 + length;
            plans.back().lines += 1 + lines;
        }
    }

    std::vector<SplitPart> parts(plans.size());
    for (std::size_t at = 0; at < plans.size(); ++at) {
        const Plan& plan = plans[at];
        SplitPart& part = parts[at];
        const PartName named =
            partName(name, encoding, static_cast<int>(at + 1), static_cast<int>(plans.size()));
        part.name = named.host;
        part.calculatorName = named.calculator;
        part.cards = plan.count;
        part.textLength = plan.length;
        part.firstTitle = shownTitle(text, pieces[plan.first]);
        part.lastTitle = shownTitle(text, pieces[plan.first + plan.count - 1]);

        part.contents.assign(plan.length + kContentsOverhead, 0);
        std::uint8_t* out = part.contents.data() + kCardTextAt;
        for (std::size_t piece = plan.first; piece < plan.first + plan.count; ++piece) {
            if (piece != plan.first) {
                *out++ = 0;  // the zero that ends the card before
            }
            out = std::copy(text + pieces[piece].begin, text + pieces[piece].end, out);
        }
        finishNoteFolioContents(part.contents.data(), plan.length, plan.count);
        if (room.textEditor()) {
            // The part's cards as the pages of a document.
            part.type = kTextType;
            part.contents = textEditorContents(
                textLinesOfCards(part.contents.data() + kCardTextAt, plan.length));
        }
    }
    return parts;
}

void listParts(TextSink& outBox, const std::vector<SplitPart>& parts) {
    outBox.AppendText(
        fillIn("Split into %d documents (at most %d bytes of card text and %d cards each):\r\n",
               {std::to_string(parts.size()), std::to_string(kMaxCardText),
                std::to_string(kMaxCardsPerVariable)}));
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const SplitPart& part = parts[at];
        outBox.AppendText(
            fillIn("Part %d: %s, %d %s, %d bytes, \"%s\" to \"%s\"\r\n",
                   {std::to_string(at + 1), part.name, std::to_string(part.cards),
                    part.cards == 1 ? "card" : "cards", std::to_string(part.textLength),
                    part.firstTitle, part.lastTitle}));
    }
}

}  // namespace pelmox
