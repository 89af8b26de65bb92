#include "engine/markdown_notes.h"

#include <md4c.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <utility>

#include "engine/account_text.h"
#include "engine/card_text.h"
#include "engine/result.h"
#include "engine/text_encoding.h"
#include "engine/text_road.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr char kNamedAfterFileText[] =
    "The notes are named after the file: %s (the first line is no folder\\name line).\r\n";
constexpr char kNoHeadingReason[] =
    "Reason: the Markdown notes hold no heading, and each heading (# Title) starts a card.\r\n";
constexpr char kLeadingEqualsText[] =
    "a line that starts with = would start a card, so a space goes before it.";

// The calculator's middle dot, which a bullet becomes, in either encoding.
constexpr char kUtf8Bullet[] = "\xC2\xB7";
constexpr char kWindows1252Bullet[] = "\xB7";
constexpr std::size_t kMaxStemCharacters = 8;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isBlank);
}

// Columns count characters, from 1: bytes in a Windows-1252 text.
std::size_t columnOf(std::string_view lineUpTo, Encoding encoding) {
    if (encoding == Encoding::kWindows1252) {
        return 1 + lineUpTo.size();
    }
    return 1 + static_cast<std::size_t>(std::count_if(lineUpTo.begin(), lineUpTo.end(), [](char c) {
               return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
           }));
}

// One line of the Markdown text: its bytes without the line end, and the line end (none on a
// last line without one).
struct SourceLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view ending;
};

std::vector<SourceLine> splitLines(std::string_view text) {
    std::vector<SourceLine> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = text.find('\n', begin);
        next = next == std::string_view::npos ? text.size() : next + 1;
        std::size_t end = next;
        if (end > begin && text[end - 1] == '\n') {
            --end;
        }
        if (end > begin && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back({begin, end, text.substr(end, next - end)});
        begin = next;
    }
    return lines;
}

// A run of the text that md4c hands on as text: everything around it on its line is markup.
struct Chunk {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Heading {
    std::size_t first = SIZE_MAX;  // the lines that hold its text
    std::size_t last = 0;
};

// What md4c makes of the text, by line: the runs of text on each, which lines belong to a
// heading, and which are verbatim (code and HTML blocks keep their lines as they are).
class MarkdownLines {
public:
    MarkdownLines(std::string_view text, const std::vector<SourceLine>& lines)
        : text_(text), lines_(lines), chunks_(lines.size()), verbatim_(lines.size(), false) {
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = MD_DIALECT_COMMONMARK;
        parser.enter_block = &MarkdownLines::enterBlock;
        parser.leave_block = &MarkdownLines::leaveBlock;
        parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
        parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
        parser.text = &MarkdownLines::onText;
        md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, this);
    }

    const std::vector<Chunk>& chunks(std::size_t line) const { return chunks_[line]; }
    bool verbatim(std::size_t line) const { return verbatim_[line]; }
    const std::vector<Heading>& headings() const { return headings_; }

private:
    static int enterBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        if (type == MD_BLOCK_H) {
            lines.headings_.emplace_back();
            lines.inHeading_ = true;
        } else if (type == MD_BLOCK_CODE || type == MD_BLOCK_HTML) {
            lines.inVerbatim_ = true;
        }
        return 0;
    }

    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        if (type == MD_BLOCK_H) {
            lines.inHeading_ = false;
        } else if (type == MD_BLOCK_CODE || type == MD_BLOCK_HTML) {
            lines.inVerbatim_ = false;
        }
        return 0;
    }

    // Text that md4c makes up (a line break, the replacement for a zero byte, the indentation
    // of code) lies outside the input; the lines are taken from the input itself.
    static int onText(MD_TEXTTYPE, const MD_CHAR* at, MD_SIZE size, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        const MD_CHAR* const text = lines.text_.data();
        if (size == 0 || at < text || at >= text + lines.text_.size()) {
            return 0;
        }
        const auto begin = static_cast<std::size_t>(at - text);
        const auto line = static_cast<std::size_t>(
            std::upper_bound(
                lines.lines_.begin(), lines.lines_.end(), begin,
                [](std::size_t offset, const SourceLine& l) { return offset < l.begin; }) -
            lines.lines_.begin() - 1);
        const std::size_t end = std::min(begin + size, lines.lines_[line].end);
        if (end <= begin) {
            return 0;  // a line end
        }
        lines.chunks_[line].push_back({begin, end});
        if (lines.inVerbatim_) {
            lines.verbatim_[line] = true;
        }
        if (lines.inHeading_) {
            Heading& heading = lines.headings_.back();
            heading.first = std::min(heading.first, line);
            heading.last = std::max(heading.last, line);
        }
        return 0;
    }

    std::string_view text_;
    const std::vector<SourceLine>& lines_;
    std::vector<std::vector<Chunk>> chunks_;
    std::vector<bool> verbatim_;
    std::vector<Heading> headings_;
    bool inHeading_ = false;
    bool inVerbatim_ = false;
};

// The containers that open a line: indentation, block quote marks and list markers. Bullets
// become the middle dot in `kept`; what follows them is returned.
std::string_view containerPrefix(std::string_view line, std::string* kept,
                                 std::string_view bullet = kUtf8Bullet) {
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (isBlank(c) || c == '>') {
            if (kept != nullptr) {
                *kept += c;
            }
            ++at;
            continue;
        }
        if ((c == '-' || c == '+' || c == '*') && at + 1 < line.size() && isBlank(line[at + 1])) {
            if (kept != nullptr) {
                kept->append(bullet);
            }
            ++at;
            continue;
        }
        std::size_t digits = at;
        while (digits < line.size() && digits - at < 9 && isDigit(line[digits])) {
            ++digits;
        }
        if (digits > at && digits + 1 < line.size() &&
            (line[digits] == '.' || line[digits] == ')') && isBlank(line[digits + 1])) {
            if (kept != nullptr) {
                kept->append(line.substr(at, digits + 1 - at));
            }
            at = digits + 1;
            continue;
        }
        break;
    }
    return line.substr(at);
}

bool startsWithRun(std::string_view text, char c, std::size_t least) {
    std::size_t n = 0;
    while (n < text.size() && text[n] == c) {
        ++n;
    }
    return n >= least;
}

// A line without text of its own that opens or closes fenced code.
bool isFence(std::string_view afterContainers) {
    return startsWithRun(afterContainers, '`', 3) || startsWithRun(afterContainers, '~', 3);
}

// A line without text of its own that is a heading: an empty one.
bool isEmptyHeading(std::string_view afterContainers) {
    std::size_t n = 0;
    while (n < afterContainers.size() && afterContainers[n] == '#') {
        ++n;
    }
    return n >= 1 && n <= 6 && (n == afterContainers.size() || isBlank(afterContainers[n]));
}

// Whether a Windows-1252 text can spell c as one byte that the calculator shows as c.
bool sameInWindows1252(char32_t c) {
    return c < U'\x80' ||
           (c >= U'\xA0' && c <= U'\xFF' && tiCharacter(static_cast<std::uint8_t>(c)) == c);
}

// The input file's stem in characters the calculator has, at most 8 of them, in the text's
// encoding.
std::string stemName(const fs::path& input, Encoding encoding) {
    const std::string stem = input.stem().u8string();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
    std::string name;
    std::size_t count = 0;
    for (std::size_t at = 0; at < stem.size();) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8(bytes + at, stem.size() - at, c);
        if (n == 0) {
            ++at;
            continue;
        }
        // x and y with a combining macron or overline are one calculator character.
        const bool joins = (c == U'\u0304' || c == U'\u0305') && !name.empty() &&
                           (name.back() == 'x' || name.back() == 'y');
        if (!joins) {
            const bool kept =
                encoding == Encoding::kUtf8 ? tiByteForInput(c) >= 0 : sameInWindows1252(c);
            if (c < U' ' || c == U'\x7F' || c == U'\\' || !kept) {
                at += n;
                continue;
            }
            if (count == kMaxStemCharacters) {
                break;
            }
            ++count;
        }
        if (encoding == Encoding::kWindows1252) {
            name += static_cast<char>(c);
            at += n;
            continue;
        }
        name.append(stem, at, n);
        at += n;
    }
    return name;
}

// The layout text, built line by line with the place each line was made from. Each line ends
// as the Markdown line it comes from ends, so that the account lists it as it lists a layout
// file's; a line made up, or the last line when it has no end, ends as the file's lines do.
class LayoutWriter {
public:
    LayoutWriter(MarkdownNotes& notes, std::string_view ending) : notes_(notes), ending_(ending) {}

    void nameLine(std::string_view line) { put(line, {1, 1}, ending_); }

    // A heading: a separator line, then its text as the card's first line.
    void startCard(int line, std::string_view ending) {
        pending_.clear();  // blank lines between cards are Markdown's spacing, not card text
        put("=", {line, 1}, ending);
        inCards_ = true;
    }

    // A card or comment line. One that starts with = would start a card in the layout: a space
    // goes before it. Blank lines wait until a line follows in the same card.
    void text(std::string line, LinePlace place, std::string_view ending) {
        if (!line.empty() && line[0] == '=') {
            if (inCards_) {
                notes_.warnings.note(Warnings::kLeadingEquals, place.line, place.column,
                                     kLeadingEqualsText);
            }
            line.insert(0, 1, ' ');
            --place.column;
        }
        if (inCards_ && allBlank(line)) {
            pending_.push_back({std::move(line), place, ending});
            return;
        }
        for (const Pending& blank : pending_) {
            put(blank.line, blank.place, blank.ending);
        }
        pending_.clear();
        put(line, place, ending);
    }

private:
    struct Pending {
        std::string line;
        LinePlace place;
        std::string_view ending;
    };

    void put(std::string_view line, LinePlace place, std::string_view ending) {
        notes_.layout.append(line);
        notes_.layout.append(ending.empty() ? ending_ : ending);
        notes_.places.push_back(place);
    }

    MarkdownNotes& notes_;
    std::string_view ending_;
    std::vector<Pending> pending_;
    bool inCards_ = false;
};

// The first line names the folder and variable as the layout's name line does.
bool isNameLine(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line.find('\\') != std::string_view::npos &&
           line.find_first_of(" \t") == std::string_view::npos;
}

}  // namespace

bool readsAsMarkdown(const ConversionRequest& request) {
    switch (request.inputKind) {
        case InputKind::kMarkdown:
            return true;
        case InputKind::kLayout:
        case InputKind::kDocument:
            return false;
        case InputKind::kAuto:
            break;
    }
    std::string extension = request.input.extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".md" || extension == ".markdown";
}

MarkdownNotes markdownNotes(std::string_view markdown, const fs::path& input, Encoding encoding) {
    MarkdownNotes notes;
    std::vector<SourceLine> lines = splitLines(markdown);
    const std::string_view fileEnding =
        !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
    LayoutWriter layout(notes, fileEnding);

    // The name line, when the first line is one, is no part of the notes.
    int lineBefore = 0;  // the Markdown file's lines before the notes' text
    const std::string_view first =
        lines.empty() ? std::string_view() : markdown.substr(0, lines.front().end);
    if (isNameLine(first)) {
        layout.nameLine(first);
        markdown.remove_prefix(lines.front().end + lines.front().ending.size());
        lines = splitLines(markdown);
        lineBefore = 1;
    } else {
        const std::string name = "main\\" + stemName(input, encoding);
        notes.namedAfterFile = shownText(name, encoding);
        layout.nameLine(name);
    }

    const MarkdownLines parsed(markdown, lines);
    std::vector<const Heading*> headingAt(lines.size(), nullptr);
    std::vector<bool> underline(lines.size(), false);
    for (const Heading& heading : parsed.headings()) {
        if (heading.first == SIZE_MAX) {
            continue;  // an empty heading, which is found by its line below
        }
        for (std::size_t line = heading.first; line <= heading.last; ++line) {
            headingAt[line] = &heading;
        }
        // A setext heading's text is underlined by the line after it; an ATX heading's line
        // holds its # marks before the text.
        const SourceLine& line = lines[heading.first];
        const std::string_view before =
            markdown.substr(line.begin, parsed.chunks(heading.first).front().begin - line.begin);
        if (before.find('#') == std::string_view::npos && heading.last + 1 < lines.size()) {
            underline[heading.last + 1] = true;
        }
    }

    for (std::size_t at = 0; at < lines.size(); ++at) {
        const int lineNumber = lineBefore + static_cast<int>(at) + 1;
        const std::string_view line =
            markdown.substr(lines[at].begin, lines[at].end - lines[at].begin);
        const std::string_view ending = lines[at].ending;
        const std::vector<Chunk>& chunks = parsed.chunks(at);
        auto columnAt = [&](std::size_t offset) {
            return columnOf(markdown.substr(lines[at].begin, offset - lines[at].begin), encoding);
        };
        // The text of the line's runs; a zero byte in the markup between them stays, so that
        // the line ends there as a zero byte ends any line.
        auto runs = [&]() {
            std::string text;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                if (i > 0) {
                    const std::string_view gap =
                        markdown.substr(chunks[i - 1].end, chunks[i].begin - chunks[i - 1].end);
                    text.append(static_cast<std::size_t>(std::count(gap.begin(), gap.end(), '\0')),
                                '\0');
                }
                text.append(markdown.substr(chunks[i].begin, chunks[i].end - chunks[i].begin));
            }
            return text;
        };
        if (underline[at]) {
            continue;
        }
        if (headingAt[at] != nullptr) {
            if (headingAt[at]->first == at) {
                layout.startCard(lineNumber, ending);
            }
            // A line inside a heading may hold markup alone, and then no run of text.
            const std::size_t column = chunks.empty() ? 1 : columnAt(chunks.front().begin);
            layout.text(runs(), {lineNumber, column}, ending);
            continue;
        }
        if (chunks.empty()) {
            const std::string_view rest = containerPrefix(line, nullptr);
            if (isFence(rest)) {
                continue;
            }
            if (isEmptyHeading(rest)) {
                layout.startCard(lineNumber, ending);
                layout.text(std::string(), {lineNumber, 1}, ending);
                continue;
            }
            layout.text(std::string(line), {lineNumber, 1}, ending);  // a rule, a blank line...
            continue;
        }
        if (parsed.verbatim(at)) {
            layout.text(std::string(line), {lineNumber, 1}, ending);
            continue;
        }
        // Containers stay (bullets as dots); what lies between them and the text is markup.
        std::string kept;
        const std::string_view before = line.substr(0, chunks.front().begin - lines[at].begin);
        const std::string_view markup = containerPrefix(
            before, &kept, encoding == Encoding::kUtf8 ? kUtf8Bullet : kWindows1252Bullet);
        kept.append(static_cast<std::size_t>(std::count(markup.begin(), markup.end(), '\0')), '\0');
        const std::size_t column = kept.empty() ? columnAt(chunks.front().begin) : 1;
        layout.text(kept + runs(), {lineNumber, column}, ending);
    }
    return notes;
}

int throughMarkdown(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                    TextSink& outBox, const LayoutRoad& road) {
    const InputEncoding reading = reader.chooseEncoding(request.encoding);
    std::string text;
    if (reading.fault == InputEncoding::kValid) {
        std::vector<std::uint8_t> piece(kCardLineCapacity + 1 + LineReader::kSlack);
        for (std::size_t n; (n = reader.read(piece.data(), kCardLineCapacity)) != 0;) {
            text.append(reinterpret_cast<const char*>(piece.data()), n);
        }
    }
    if (text.empty()) {
        // An empty file, or no text in its encoding: the layout's road says so, as for any
        // text, from the file's first byte.
        input.seek(0);
        LineReader again(input);
        return road(request, again, Warnings());
    }
    const MarkdownNotes notes = markdownNotes(text, request.input, reading.encoding);
    if (!notes.namedAfterFile.empty()) {
        outBox.AppendText(fillIn(kNamedAfterFileText, {notes.namedAfterFile}));
    }
    MemorySource layout(notes.layout);
    LineReader cards(layout);
    cards.placeLines(&notes.places);
    ConversionRequest layoutRequest = request;
    layoutRequest.encoding =
        reading.encoding == Encoding::kUtf8 ? EncodingChoice::kUtf8 : EncodingChoice::kWindows1252;
    layoutRequest.inputKind = InputKind::kLayout;
    const int result = road(layoutRequest, cards, notes.warnings);
    if (result == kNoCards) {
        outBox.AppendText(kNoHeadingReason);
        outBox.AppendText(adviceLine(outBox, Choice::kLayoutInput));
        // The answer's error says so too.
        Problem noHeading = failureProblem(kNoCards, kNoHeadingReason, {}, Choice::kLayoutInput);
        noHeading.place.source = request.input;
        outBox.AddProblem(noHeading);
    }
    return result;
}

int convertMarkdown(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                    TextSink& outBox, fs::path& ofn) {
    return throughMarkdown(
        request, reader, input, outBox,
        [&](const ConversionRequest& layoutRequest, LineReader& cards, const Warnings& noted) {
            return convertText(layoutRequest, cards, input, outBox, ofn, noted);
        });
}

}  // namespace pelmox
