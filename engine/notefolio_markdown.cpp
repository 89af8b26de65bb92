#include "engine/notefolio_markdown.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/account_text.h"
#include "engine/text_encoding.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace {

constexpr char kHeadingMark[] = "# ";
constexpr char kBullet[] = "\xC2\xB7 ";  // the calculator's middle dot and a blank
constexpr char kMarkdownBullet[] = "- ";
constexpr std::size_t kCodeIndent = 4;  // the columns that start indented code

// Where a loss stands, and the loss itself.
constexpr char kLossPlace[] = "Card %d, line %d (line %d of the notes): %s";
constexpr char kStartsWithSeparator[] =
    "it starts with \"=\", which would start a new card; it comes back with a space before it";
constexpr char kHoldsLineFeed[] =
    "it holds a line feed byte, which the notes can only write as a line end, and which comes "
    "back as a carriage return";
constexpr char kHoldsMappedSign[] =
    "it holds the calculator's \u00BB or \u00AE, which come back as \u2192 and \u00B2";
constexpr char kEdgeBlanks[] =
    "it ends in blanks (a title also starts with them), which Markdown leaves out";
constexpr char kLastBlank[] =
    "the card ends in a blank line, which Markdown reads as the space before the next heading";
constexpr char kNoLineEnd[] =
    "the card ends without a line end; the notes give this line one, which comes back as a "
    "carriage return";
constexpr char kCountMismatch[] =
    "the card count byte says %d, but the file holds %d cards; converting again stores %d";
constexpr char kNamePlace[] = "Name line: %s";
constexpr char kNameBlank[] =
    "it holds a blank, and the notes would be named after the file instead";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Characters Markdown may read as markup anywhere in a line: each goes with a backslash.
bool isInlineMarkup(char c) {
    return c == '\\' || c == '`' || c == '*' || c == '_' || c == '[' || c == ']' || c == '<' ||
           c == '|' || c == '~' || c == '#';
}

// The columns of a line's leading blanks, a tab to the next multiple of four.
std::size_t indentOf(std::string_view line) {
    std::size_t columns = 0;
    for (const char c : line) {
        if (c == ' ') {
            ++columns;
        } else if (c == '\t') {
            columns += kCodeIndent - columns % kCodeIndent;
        } else {
            break;
        }
    }
    return columns;
}

// Whether a line (after its blanks) holds nothing but - or = : under a line of text, it would
// make that line a heading.
bool isUnderline(std::string_view text) {
    const std::size_t last = text.find_last_not_of(" \t");
    return !text.empty() && (text[0] == '-' || text[0] == '=') &&
           text.find_first_not_of(std::string(1, text[0]) + " \t") == std::string_view::npos &&
           last != std::string_view::npos;
}

std::string escapedInline(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (isInlineMarkup(c)) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// One line of a card after its title, as Markdown that reads back as the same line.
std::string markdownLine(std::string_view line) {
    const std::size_t blanks = line.find_first_not_of(" \t");
    if (blanks == std::string_view::npos) {
        return std::string(line);
    }
    std::string out(line.substr(0, blanks));
    std::string_view rest = line.substr(blanks);
    if (rest.compare(0, sizeof kBullet - 1, kBullet) == 0) {
        out += kMarkdownBullet;
        rest.remove_prefix(sizeof kBullet - 1);
    } else if ((rest[0] == '-' || rest[0] == '+') && (rest.size() == 1 || isBlank(rest[1]))) {
        out += '\\';  // a list item's mark otherwise
    } else if (rest[0] == '>' || isUnderline(rest)) {
        out += '\\';
    }
    return out + escapedInline(rest);
}

class MarkdownWriter {
public:
    MarkdownWriter(std::string_view lineEnd, NoteFolioText& out) : lineEnd_(lineEnd), out_(out) {}

    void line(std::string_view text) {
        out_.text.append(text);
        out_.text.append(lineEnd_);
        ++out_.lines;
    }

    void title(int card, const std::string& text) {
        noteLosses(card, 1, text, text.find_first_not_of(" \t") != 0 && !text.empty());
        std::string heading = text.empty() ? std::string("#") : kHeadingMark + escapedInline(text);
        line(heading);
        afterBreak_ = true;
        inCode_ = false;
    }

    // Lines after the first: a line indented as code after an empty line (or the title) is
    // read as code, whose lines Markdown keeps as they are.
    void cardLine(int card, int number, const std::string& text) {
        const bool blank = text.find_first_not_of(" \t") == std::string::npos;
        noteLosses(card, number, text, false);
        if (!blank) {
            inCode_ = (afterBreak_ || inCode_) && indentOf(text) >= kCodeIndent;
        }
        line(inCode_ || blank ? text : markdownLine(text));
        afterBreak_ = blank;
    }

    void loss(int card, int number, int textLine, const char* what) {
        out_.losses.push_back(fillIn(kLossPlace, {std::to_string(card), std::to_string(number),
                                                  std::to_string(textLine), what}));
    }

private:
    void noteLosses(int card, int number, const std::string& text, bool leadingBlanks) {
        const int textLine = out_.lines + 1;
        if (!text.empty() && text[0] == '=') {
            loss(card, number, textLine, kStartsWithSeparator);
        }
        if (text.find('\n') != std::string::npos) {
            loss(card, number, textLine, kHoldsLineFeed);
        }
        const bool trailing = !text.empty() && isBlank(text.back()) &&
                              text.find_first_not_of(" \t") != std::string::npos;
        if (trailing || leadingBlanks) {
            loss(card, number, textLine, kEdgeBlanks);
        }
    }

    std::string_view lineEnd_;
    NoteFolioText& out_;
    bool afterBreak_ = true;
    bool inCode_ = false;
};

std::string characters(const std::uint8_t* bytes, std::size_t size) {
    return calculatorText(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

}  // namespace

NoteFolioText noteFolioMarkdown(const NoteFolioFile& file, std::string_view lineEnd, bool pages) {
    NoteFolioText out;
    MarkdownWriter writer(lineEnd, out);
    out.folder = calculatorText(file.folder);
    out.name = calculatorText(file.name);
    const std::string nameLine = out.folder + "\\" + out.name;
    writer.line(nameLine);
    out.losses = nameLineLosses(file);
    if (nameLine.find_first_of(" \t") != std::string::npos) {
        out.losses.push_back(fillIn(kNamePlace, {kNameBlank}));
    }

    const std::vector<std::uint8_t>& text = file.cardText;
    // Every zero byte ends a card. An empty text holds one empty card, or none.
    out.cards = text.empty() && file.cardCount == 0
                    ? 0
                    : static_cast<int>(std::count(text.begin(), text.end(), 0)) + 1;
    if (out.cards == 0) {
        return out;
    }
    if (file.cardCount != (out.cards & 0xFF)) {
        out.losses.push_back(
            fillIn(kCountMismatch, {std::to_string(file.cardCount), std::to_string(out.cards),
                                    std::to_string(out.cards & 0xFF)}));
    }
    const std::uint8_t* const end = text.data() + text.size();
    const std::uint8_t* card = text.data();
    for (int number = 1; number <= out.cards; ++number) {
        const std::uint8_t* const cardEnd = std::find(card, end, 0);
        if (number > 1) {
            writer.line({});  // Markdown's space between cards
        }
        // The card's lines, each up to its CR; text after the last CR is a line without one.
        std::vector<std::string> lines;
        bool lastEnded = false;
        for (const std::uint8_t* line = card; line < cardEnd;) {
            const std::uint8_t* const cr = std::find(line, cardEnd, '\r');
            if (std::find(line, cr, 0xBB) != cr || std::find(line, cr, 0xAE) != cr) {
                writer.loss(number, static_cast<int>(lines.size()) + 1, out.lines + 1,
                            kHoldsMappedSign);
            }
            lines.push_back(characters(line, static_cast<std::size_t>(cr - line)));
            lastEnded = cr != cardEnd;
            line = lastEnded ? cr + 1 : cr;
        }
        const std::string title = lines.empty() ? std::string() : lines.front();
        out.titles.push_back(title.substr(0, title.find('\n')));
        writer.title(number, title);
        for (std::size_t at = 1; at < lines.size(); ++at) {
            writer.cardLine(number, static_cast<int>(at) + 1, lines[at]);
        }
        // The notes give each line a line end, and Markdown leaves out a card's last blank
        // lines (a blank title too, when nothing follows it).
        std::size_t kept = lines.size();
        while (kept > 0 && lines[kept - 1].find_first_not_of(" \t") == std::string::npos) {
            --kept;
        }
        if (kept < lines.size() && !(pages && kept == 0)) {
            writer.loss(number, static_cast<int>(lines.size()), out.lines, kLastBlank);
        } else if (!lines.empty() && !lastEnded) {
            writer.loss(number, static_cast<int>(lines.size()), out.lines, kNoLineEnd);
        }
        if (cardEnd == end) {
            break;
        }
        card = cardEnd + 1;
    }
    return out;
}

}  // namespace pelmox
