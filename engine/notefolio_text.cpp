#include "engine/notefolio_text.h"

#include <algorithm>
#include <cstdint>

#include "engine/account_text.h"
#include "engine/card_text.h"
#include "engine/text_encoding.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace {

constexpr char kCommentLine[] = "Read back by Pelmox from %s";
constexpr char kSeparatorLine[] = "=";

// Where a loss stands, and the loss itself.
constexpr char kLossPlace[] = "Card %d, line %d (line %d of the text): %s";
constexpr char kNamePlace[] = "Name line: %s";
constexpr char kStartsWithSeparator[] =
    "it starts with \"=\", which would start a new card; it is written with a space before it";
constexpr char kHoldsLineFeed[] =
    "it holds a line feed byte, which the text can only write as a "
    "line end, and which comes back as a carriage return";
constexpr char kHoldsStoreSign[] =
    "it holds the calculator's \u00BB (0xBB), which comes back as the store arrow \u2192 (0x16)";
constexpr char kHoldsRegisteredSign[] =
    "it holds the calculator's \u00AE (0xAE), which comes back as \u00B2 (0xB2)";
constexpr char kNoLineEnd[] =
    "the card ends without a line end; the text gives this line one, which comes back as a "
    "carriage return";
constexpr char kCutBeforeSeparator[] =
    "it is too long to be read in one piece, and a piece would start with \"=\" and start a new "
    "card";
constexpr char kCutInLineEnd[] =
    "it is too long to be read in one piece, and the pieces would part its CR and LF, which "
    "comes back as two carriage returns";
constexpr char kCountMismatch[] =
    "the card count byte says %d, but the file holds %d cards; converting again stores %d";
constexpr char kFolderBackslash[] =
    "the folder holds a backslash, which the name line reads as the end of the folder";
constexpr char kNameBreaks[] = "a name holds a line end, which the name line cannot hold";
constexpr char kNameTrailingSpace[] =
    "the variable name ends in a space, which the name line loses";
constexpr char kNameMappedSign[] =
    "a name holds the calculator's \u00BB or \u00AE, which come back as \u2192 and \u00B2";

constexpr std::uint8_t kStoreSignByte = 0xBB;       // », which input text spells for 0x16
constexpr std::uint8_t kRegisteredSignByte = 0xAE;  // ®, which input text spells for 0xB2

// The calculator bytes as UTF-8 text, through the calculator's character table.
std::string characters(const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        appendUtf8(text, tiCharacter(bytes[i]));
    }
    return text;
}

// A file name as one line of text: what is not UTF-8, and any control character, shown as
// U+FFFD.
std::string oneLine(std::string_view name) {
    std::string shown = shownUtf8(name);
    std::string line;
    for (const char c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            appendUtf8(line, U'\uFFFD');
        } else {
            line += c;
        }
    }
    return line;
}

// What goes wrong when the converter reads a text line longer than one read: each read takes
// at most kCardLineCapacity - 1 bytes, and a character that a read cuts goes on to the next.
const char* cutProblem(std::string_view line) {
    const std::size_t most = kCardLineCapacity - 1;
    std::size_t start = 0;
    while (line.size() - start > most) {
        std::size_t next = start + most;
        while ((static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) {
            --next;  // back to the first byte of the character that was cut
        }
        if (line[next] == '=') {
            return kCutBeforeSeparator;
        }
        if (line[next] == '\n' && line[next - 1] == '\r') {
            return kCutInLineEnd;
        }
        start = next;
    }
    return nullptr;
}

class TextWriter {
public:
    TextWriter(std::string_view lineEnd, NoteFolioText& out) : lineEnd_(lineEnd), out_(out) {}

    void line(std::string_view text, bool ended = true) {
        out_.text.append(text);
        if (ended) {
            out_.text.append(lineEnd_);
        }
        ++out_.lines;
    }

    // One line of a card: its bytes without the CR that ends it. Returns what was lost.
    void cardLine(int card, int number, const std::uint8_t* bytes, std::size_t size, bool ended,
                  bool lastOfCard) {
        std::vector<const char*> losses;
        const int textLine = out_.lines + 1;
        if (size > 0 && bytes[0] == '=') {
            losses.push_back(kStartsWithSeparator);
        }
        const std::uint8_t* end = bytes + size;
        if (std::find(bytes, end, '\n') != end) {
            losses.push_back(kHoldsLineFeed);
        }
        if (std::find(bytes, end, kStoreSignByte) != end) {
            losses.push_back(kHoldsStoreSign);
        }
        if (std::find(bytes, end, kRegisteredSignByte) != end) {
            losses.push_back(kHoldsRegisteredSign);
        }
        if (lastOfCard && ended) {
            losses.push_back(kNoLineEnd);
        }
        // A line feed byte can only be written as a line end: the line goes on as a new one.
        const char* cut = nullptr;
        for (const std::uint8_t* piece = bytes;;) {
            const std::uint8_t* lineFeed = std::find(piece, end, '\n');
            std::string text = (piece < end && *piece == '=') ? " " : "";
            text += characters(piece, static_cast<std::size_t>(lineFeed - piece));
            const bool pieceEnded = lineFeed != end || ended;
            if (pieceEnded) {
                text += lineEnd_;
            }
            if (cut == nullptr) {
                cut = cutProblem(text);
            }
            out_.text.append(text);
            ++out_.lines;
            if (lineFeed == end) {
                break;
            }
            piece = lineFeed + 1;
        }
        if (cut != nullptr) {
            losses.push_back(cut);
        }
        for (const char* loss : losses) {
            out_.losses.push_back(fillIn(kLossPlace, {std::to_string(card), std::to_string(number),
                                                      std::to_string(textLine), loss}));
        }
    }

private:
    std::string_view lineEnd_;
    NoteFolioText& out_;
};

}  // namespace

std::vector<std::string> nameLineLosses(const NoteFolioFile& file) {
    std::vector<std::string> losses;
    auto holds = [](const std::string& s, auto... bytes) {
        return ((s.find(static_cast<char>(bytes)) != std::string::npos) || ...);
    };
    if (holds(file.folder, '\\')) {
        losses.push_back(fillIn(kNamePlace, {kFolderBackslash}));
    }
    if (holds(file.folder, '\r', '\n') || holds(file.name, '\r', '\n')) {
        losses.push_back(fillIn(kNamePlace, {kNameBreaks}));
    }
    // Only the end of the line is stripped, and a name line with an empty name ends in the
    // backslash.
    if (!file.name.empty() && file.name.back() == ' ') {
        losses.push_back(fillIn(kNamePlace, {kNameTrailingSpace}));
    }
    if (holds(file.folder, kStoreSignByte, kRegisteredSignByte) ||
        holds(file.name, kStoreSignByte, kRegisteredSignByte)) {
        losses.push_back(fillIn(kNamePlace, {kNameMappedSign}));
    }
    return losses;
}

std::string calculatorText(std::string_view bytes) {
    return characters(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

NoteFolioText noteFolioText(const NoteFolioFile& file, std::string_view sourceName,
                            std::string_view lineEnd) {
    NoteFolioText out;
    TextWriter writer(lineEnd, out);
    out.text.assign(std::begin(kByteOrderMark), std::end(kByteOrderMark));
    out.folder = calculatorText(file.folder);
    out.name = calculatorText(file.name);
    writer.line(out.folder + "\\" + out.name);
    out.losses = nameLineLosses(file);

    const std::vector<std::uint8_t>& text = file.cardText;
    // Every zero byte ends a card. An empty text holds one empty card, or none.
    out.cards = text.empty() && file.cardCount == 0
                    ? 0
                    : static_cast<int>(std::count(text.begin(), text.end(), 0)) + 1;
    if (out.cards == 0) {
        return out;  // a comment line with no card after it would be read as no cards at all
    }
    if (file.cardCount != (out.cards & 0xFF)) {
        out.losses.push_back(
            fillIn(kCountMismatch, {std::to_string(file.cardCount), std::to_string(out.cards),
                                    std::to_string(out.cards & 0xFF)}));
    }
    writer.line(fillIn(kCommentLine, {oneLine(sourceName)}));

    const std::uint8_t* const end = text.data() + text.size();
    const std::uint8_t* card = text.data();
    for (int number = 1; number <= out.cards; ++number) {
        const std::uint8_t* const cardEnd = std::find(card, end, 0);
        const bool lastCard = cardEnd == end;
        writer.line(kSeparatorLine);
        out.titles.emplace_back();
        int lineNumber = 1;
        for (const std::uint8_t* line = card; line < cardEnd; ++lineNumber) {
            const std::uint8_t* const cr = std::find(line, cardEnd, '\r');
            const bool lastOfCard = cr == cardEnd;
            if (lineNumber == 1) {  // as the text shows it: up to a line feed
                const std::uint8_t* const titleEnd = std::find(line, cr, '\n');
                out.titles.back() = characters(line, static_cast<std::size_t>(titleEnd - line));
            }
            // The last line of the whole text needs no line end, so it comes back without one.
            writer.cardLine(number, lineNumber, line, static_cast<std::size_t>(cr - line),
                            !(lastOfCard && lastCard), lastOfCard);
            line = lastOfCard ? cr : cr + 1;
        }
        if (lastCard) {
            break;  // (an empty text has no byte to step past)
        }
        card = cardEnd + 1;
    }
    return out;
}

}  // namespace pelmox
