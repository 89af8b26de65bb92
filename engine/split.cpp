#include "engine/split.h"

#include <algorithm>
#include <string>

#include "engine/account_text.h"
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
// with the zero bytes between them.
struct Plan {
    std::size_t first;
    int count;
    std::size_t length;
};

// The card's pieces, each at most one variable long; every cut is noted.
void cutCard(const CardText& cards, Piece card, std::vector<Piece>& pieces, Warnings& warnings) {
    const std::vector<KeptLine>& lines = cards.lines;
    while (card.length() > kMaxCardText) {
        const std::size_t limit = card.begin + kMaxCardText;
        // The last line that starts no later than the limit: a line end inside the card when
        // it starts after the card's own start, else the line that the limit falls into.
        const auto after = std::upper_bound(
            lines.begin(), lines.end(), limit,
            [](std::size_t offset, const KeptLine& line) { return offset < line.offset; });
        std::size_t cut = limit;
        int line = 0;
        std::size_t column = 1;
        if (after != lines.begin()) {
            const KeptLine& last = *(after - 1);
            line = last.line;
            if (last.offset > card.begin) {
                cut = last.offset;
                column = last.column;
            } else {
                column = last.column + (limit - last.offset);
            }
        }
        pieces.push_back({card.begin, cut});
        noteCardCut(warnings, line, column);
        card.begin = cut;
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
    const std::string digits = std::to_string(number);
    const std::size_t widest = std::to_string(parts).size();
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
                                  Warnings& warnings) {
    const std::uint8_t* const text = cards.file.data() + kHeaderSize;
    std::vector<Piece> pieces;
    for (std::size_t card = 0; card < cards.cardStarts.size(); ++card) {
        const std::size_t end =
            card + 1 < cards.cardStarts.size() ? cards.cardStarts[card + 1] - 1 : cards.length;
        cutCard(cards, {cards.cardStarts[card], end}, pieces, warnings);
    }

    // Each part takes pieces as long as both its text and its card count fit.
    std::vector<Plan> plans;
    for (std::size_t at = 0; at < pieces.size(); ++at) {
        const std::size_t length = pieces[at].length();
        if (plans.empty() || plans.back().count == kMaxCardsPerVariable ||
            plans.back().length + 1 + length > kMaxCardText) {
            plans.push_back({at, 1, length});
        } else {
            ++plans.back().count;
            plans.back().length += 1 + length;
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

const char* splitAdvice(FrontEnd frontEnd) {
    switch (frontEnd) {
        case FrontEnd::kCli:
            return "pelmox-cli --split makes several documents of them.\r\n";
        case FrontEnd::kWindow:
        case FrontEnd::kPage:
            return "The choice \"Split big notes into several documents\" makes several "
                   "documents of them.\r\n";
    }
    return "";
}

}  // namespace pelmox
