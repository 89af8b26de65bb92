#include "engine/markdown_notes.h"

#include <md4c.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <utility>

#include "engine/account_text.h"
#include "engine/card_text.h"
#include "engine/name_from_file.h"
#include "engine/result.h"
#include "engine/text_encoding.h"
#include "engine/text_road.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr char kNamedAfterFileText[] =
    "The notes are named after the file %s: %s (the first line is no folder\\name line).\r\n";
constexpr char kNoHeadingReason[] =
    "Reason: the Markdown notes hold no heading, and each heading (# Title) starts a card.\r\n";
constexpr char kNoHeadingText[] =
    "the notes hold no heading, so they are one card titled by their first line; each heading "
    "(# Title) starts a card.";
constexpr char kPictureText[] =
    "the picture or embedded file %s is left out: the notes take text alone.";
constexpr char kPicturesText[] =
    "the pictures and embedded files %s are left out: the notes take text alone.";
constexpr char kOneLinkText[] = "a link's address is left out; its text stays.";
constexpr char kLinksText[] = "%d links' addresses are left out; their text stays.";
constexpr char kCellSeparator[] = " | ";
constexpr char kLeadingEqualsText[] =
    "a line that starts with = would start a card, so a space goes before it.";

// The calculator's middle dot, which a bullet becomes, in either encoding.
constexpr char kUtf8Bullet[] = "\xC2\xB7";
constexpr char kWindows1252Bullet[] = "\xB7";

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
// In a table row, the cell it lies in (from 0); outside a table, none.
struct Chunk {
    std::size_t begin = 0;
    std::size_t end = 0;
    int cell = -1;
    bool code = false;  // inside a code span, where nothing is markup
};

struct Heading {
    std::size_t first = SIZE_MAX;  // the lines that hold its text
    std::size_t last = 0;
};

// Something of the Markdown that the notes leave out, where it is in the text.
struct LeftOut {
    std::size_t offset = 0;
    std::string name;  // a picture's or embedded file's address
};

// What md4c makes of the text, by line: the runs of text on each, which lines belong to a
// heading, which are verbatim (code and HTML blocks keep their lines as they are), which are
// a table's, and the pictures and link addresses the notes leave out.
class MarkdownLines {
public:
    MarkdownLines(std::string_view text, const std::vector<SourceLine>& lines)
        : text_(text),
          lines_(lines),
          chunks_(lines.size()),
          verbatim_(lines.size(), false),
          tableLine_(lines.size(), false),
          rowCells_(lines.size(), 0),
          leftOutLine_(lines.size(), false) {
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = MD_DIALECT_COMMONMARK | MD_FLAG_TABLES | MD_FLAG_WIKILINKS;
        parser.enter_block = &MarkdownLines::enterBlock;
        parser.leave_block = &MarkdownLines::leaveBlock;
        parser.enter_span = &MarkdownLines::enterSpan;
        parser.leave_span = &MarkdownLines::leaveSpan;
        parser.text = &MarkdownLines::onText;
        md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, this);
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (!verbatim_[line]) {
                cutEmbeds(line);
            }
        }
        std::sort(pictures_.begin(), pictures_.end(),
                  [](const LeftOut& a, const LeftOut& b) { return a.offset < b.offset; });
    }

    const std::vector<Chunk>& chunks(std::size_t line) const { return chunks_[line]; }
    bool verbatim(std::size_t line) const { return verbatim_[line]; }
    const std::vector<Heading>& headings() const { return headings_; }
    // A line of a table: a row, whose cells are counted, or the line under its head row.
    bool tableLine(std::size_t line) const { return tableLine_[line]; }
    int rowCells(std::size_t line) const { return rowCells_[line]; }
    const std::vector<LeftOut>& pictures() const { return pictures_; }
    // A line that held a picture or an embed: without any text left, it is no line of the notes.
    bool leftOut(std::size_t line) const { return leftOutLine_[line]; }
    const std::vector<LeftOut>& links() const { return links_; }

    // The line an offset of the text lies on.
    std::size_t lineOf(std::size_t offset) const {
        return static_cast<std::size_t>(
            std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](std::size_t at, const SourceLine& l) { return at < l.begin; }) -
            lines_.begin() - 1);
    }

private:
    static int enterBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        switch (type) {
            case MD_BLOCK_H:
                lines.headings_.emplace_back();
                lines.inHeading_ = true;
                break;
            case MD_BLOCK_CODE:
            case MD_BLOCK_HTML:
                lines.inVerbatim_ = true;
                break;
            case MD_BLOCK_TABLE:
                lines.rows_.clear();
                break;
            case MD_BLOCK_TR:
                lines.rows_.emplace_back();
                lines.cell_ = -1;
                break;
            case MD_BLOCK_TH:
            case MD_BLOCK_TD:
                ++lines.cell_;
                break;
            default:
                break;
        }
        return 0;
    }

    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        switch (type) {
            case MD_BLOCK_H:
                lines.inHeading_ = false;
                break;
            case MD_BLOCK_CODE:
            case MD_BLOCK_HTML:
                lines.inVerbatim_ = false;
                break;
            case MD_BLOCK_TR:
                lines.rows_.back().cells = lines.cell_ + 1;
                lines.cell_ = -1;
                break;
            case MD_BLOCK_TABLE:
                lines.placeTable();
                break;
            default:
                break;
        }
        return 0;
    }

    // A row lies on one line each, the head row's first, then the line under it, then the
    // body's: one row with text places them all, also the rows without any.
    void placeTable() {
        std::size_t head = SIZE_MAX;
        for (std::size_t row = 0; row < rows_.size() && head == SIZE_MAX; ++row) {
            if (rows_[row].line != SIZE_MAX) {
                head = rows_[row].line - (row == 0 ? 0 : row + 1);
            }
        }
        if (head == SIZE_MAX) {
            return;  // no text in any cell: the lines stay as they are
        }
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            const std::size_t line = head + (row == 0 ? 0 : row + 1);
            if (line < tableLine_.size()) {
                tableLine_[line] = true;
                rowCells_[line] = rows_[row].cells;
            }
        }
        if (head + 1 < tableLine_.size()) {
            tableLine_[head + 1] = true;
        }
        rows_.clear();
    }

    bool inSource(const MD_CHAR* at) const {
        return at >= text_.data() && at < text_.data() + text_.size();
    }

    std::size_t offsetOf(const MD_CHAR* at) const {
        return static_cast<std::size_t>(at - text_.data());
    }

    static std::string attributeText(const MD_ATTRIBUTE& attribute) {
        return std::string(attribute.text, attribute.size);
    }

    static int enterSpan(MD_SPANTYPE type, void* detail, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        if (type == MD_SPAN_IMG) {
            // A picture's alternative text goes with it.
            const auto& src = static_cast<const MD_SPAN_IMG_DETAIL*>(detail)->src;
            if (lines.leftOutDepth_++ == 0) {
                const std::size_t start = lines.pictureStart(src);
                lines.pictures_.push_back({start, attributeText(src)});
                lines.leftOutLine_[lines.lineOf(start)] = true;
            }
        } else if (type == MD_SPAN_A) {
            const auto& href = static_cast<const MD_SPAN_A_DETAIL*>(detail)->href;
            // An autolink's text is its address: nothing is dropped.
            const bool autolink = lines.inSource(href.text) && href.text > lines.text_.data() &&
                                  href.text[-1] == '<' &&
                                  (href.text - 1 == lines.text_.data() || href.text[-2] != '(');
            if (!autolink && lines.leftOutDepth_ == 0) {
                lines.linkPending_ = true;
                lines.links_.push_back(
                    {lines.inSource(href.text) ? lines.offsetOf(href.text) : 0, std::string()});
            }
        }
        return 0;
    }

    static int leaveSpan(MD_SPANTYPE type, void*, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        if (type == MD_SPAN_IMG) {
            --lines.leftOutDepth_;
        } else if (type == MD_SPAN_A) {
            lines.linkPending_ = false;
        }
        return 0;
    }

    // Where a picture starts: its "![" before the address on the address's line, or else the
    // address (a reference's, which lies elsewhere).
    std::size_t pictureStart(const MD_ATTRIBUTE& src) const {
        if (!inSource(src.text)) {
            return lastText_;
        }
        const std::size_t address = offsetOf(src.text);
        const std::size_t lineBegin = lines_[lineOf(address)].begin;
        const std::size_t start = text_.substr(lineBegin, address - lineBegin).rfind("![");
        return start == std::string_view::npos ? address : lineBegin + start;
    }

    // Obsidian's embeds, ![[file]], which md4c reads as text: each is cut from the line's runs
    // where its ! is text (not code).
    void cutEmbeds(std::size_t line) {
        const SourceLine& source = lines_[line];
        const std::string_view text = text_.substr(source.begin, source.end - source.begin);
        std::vector<Chunk>& chunks = chunks_[line];
        for (std::size_t at = text.find("![["); at != std::string_view::npos;
             at = text.find("![[", at + 1)) {
            const std::size_t close = text.find("]]", at + 3);
            const std::size_t begin = source.begin + at;
            const bool inText = std::any_of(chunks.begin(), chunks.end(), [begin](const Chunk& c) {
                return !c.code && c.begin <= begin && begin < c.end;
            });
            if (close == std::string_view::npos || !inText) {
                continue;
            }
            const std::size_t end = source.begin + close + 2;
            std::vector<Chunk> kept;
            for (const Chunk& chunk : chunks) {
                if (chunk.begin < begin) {
                    kept.push_back(
                        {chunk.begin, std::min(chunk.end, begin), chunk.cell, chunk.code});
                }
                if (chunk.end > end) {
                    kept.push_back({std::max(chunk.begin, end), chunk.end, chunk.cell, chunk.code});
                }
            }
            chunks = std::move(kept);
            const std::string_view target = text.substr(at + 3, close - at - 3);
            pictures_.push_back({begin, std::string(target.substr(0, target.find('|')))});
            leftOutLine_[line] = true;
            at = close;
        }
    }

    // Text that md4c makes up (a line break, the replacement for a zero byte, the indentation
    // of code) lies outside the input; the lines are taken from the input itself.
    static int onText(MD_TEXTTYPE type, const MD_CHAR* at, MD_SIZE size, void* self) {
        auto& lines = *static_cast<MarkdownLines*>(self);
        if (size == 0 || !lines.inSource(at)) {
            return 0;
        }
        const std::size_t begin = lines.offsetOf(at);
        const std::size_t line = lines.lineOf(begin);
        const std::size_t end = std::min(begin + size, lines.lines_[line].end);
        if (end <= begin || lines.leftOutDepth_ > 0) {
            return 0;  // a line end, or a picture's text
        }
        lines.lastText_ = begin;
        if (lines.linkPending_) {
            lines.links_.back().offset = begin;  // a link is placed at its text
            lines.linkPending_ = false;
        }
        lines.chunks_[line].push_back({begin, end, lines.cell_, type == MD_TEXT_CODE});
        if (lines.cell_ >= 0 && lines.rows_.back().line == SIZE_MAX) {
            lines.rows_.back().line = line;
        }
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

    struct Row {
        std::size_t line = SIZE_MAX;  // the line of its first text, SIZE_MAX while none
        int cells = 0;
    };

    std::string_view text_;
    const std::vector<SourceLine>& lines_;
    std::vector<std::vector<Chunk>> chunks_;
    std::vector<bool> verbatim_;
    std::vector<bool> tableLine_;
    std::vector<int> rowCells_;
    std::vector<bool> leftOutLine_;
    std::vector<Heading> headings_;
    std::vector<LeftOut> pictures_;
    std::vector<LeftOut> links_;
    std::vector<Row> rows_;     // of the table being read
    int cell_ = -1;             // the cell being read, -1 outside a table's rows
    int leftOutDepth_ = 0;      // inside a picture or an embed
    bool linkPending_ = false;  // a link whose text has not come yet
    std::size_t lastText_ = 0;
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

// A line without text of its own that gives a link's address: [label]: address.
bool isLinkDefinition(std::string_view afterContainers) {
    const std::size_t close = afterContainers.find("]:");
    return !afterContainers.empty() && afterContainers[0] == '[' &&
           close != std::string_view::npos && close > 1;
}

// A line without text of its own that is a heading: an empty one.
bool isEmptyHeading(std::string_view afterContainers) {
    std::size_t n = 0;
    while (n < afterContainers.size() && afterContainers[n] == '#') {
        ++n;
    }
    return n >= 1 && n <= 6 && (n == afterContainers.size() || isBlank(afterContainers[n]));
}

// The layout text, built line by line with the place each line was made from. Each line ends
// as the Markdown line it comes from ends, so that the account lists it as it lists a layout
// file's; a line made up, or the last line when it has no end, ends as the file's lines do.
class LayoutWriter {
public:
    LayoutWriter(MarkdownNotes& notes, std::string_view ending) : notes_(notes), ending_(ending) {}

    void nameLine(std::string_view line, int number = 1) { put(line, {number, 1}, ending_); }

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

    bool inCards() const { return inCards_; }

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

// The lines of front matter at the top of the notes, both --- lines included: 0 when the
// first line is no --- or no line closes it.
std::size_t frontMatterLines(std::string_view markdown, const std::vector<SourceLine>& lines) {
    auto trimmed = [&](const SourceLine& line) {
        std::string_view text = markdown.substr(line.begin, line.end - line.begin);
        while (!text.empty() && isBlank(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    };
    if (lines.empty() || trimmed(lines.front()) != "---") {
        return 0;
    }
    for (std::size_t at = 1; at < lines.size(); ++at) {
        const std::string_view text = trimmed(lines[at]);
        if (text == "---" || text == "...") {
            return at + 1;
        }
    }
    return 0;
}

// The warning of the pictures and embedded files left out, naming the first few.
std::string picturesText(const std::vector<LeftOut>& pictures, Encoding encoding) {
    constexpr std::size_t kNamed = 5;
    std::string names;
    for (std::size_t at = 0; at < pictures.size() && at < kNamed; ++at) {
        names += (at == 0 ? "" : ", ") + shownText(pictures[at].name, encoding);
    }
    if (pictures.size() > kNamed) {
        names += fillIn(" and %d more", {std::to_string(pictures.size() - kNamed)});
    }
    return fillIn(pictures.size() == 1 ? kPictureText : kPicturesText, {names});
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
    auto lineText = [&](const SourceLine& line) {
        return markdown.substr(line.begin, line.end - line.begin);
    };

    // Front matter (Obsidian's properties) is no part of the notes: its lines stay comments,
    // after the name line, which may follow it.
    int lineBefore = 0;  // the Markdown file's lines before the notes' text
    const std::size_t frontMatter = frontMatterLines(markdown, lines);
    std::vector<std::string_view> frontLines;
    for (std::size_t at = 0; at < frontMatter; ++at) {
        frontLines.push_back(lineText(lines[at]));
    }
    std::vector<std::string_view> frontEndings;
    for (std::size_t at = 0; at < frontMatter; ++at) {
        frontEndings.push_back(lines[at].ending);
    }
    auto skipLines = [&](std::size_t count) {
        const SourceLine& last = lines[count - 1];
        markdown.remove_prefix(last.end + last.ending.size());
        lines = splitLines(markdown);
        lineBefore += static_cast<int>(count);
    };
    if (frontMatter > 0) {
        skipLines(frontMatter);
    }

    // The name line, when the notes' first line is one, is no part of the notes.
    const std::string_view first = lines.empty() ? std::string_view() : lineText(lines.front());
    if (isNameLine(first)) {
        layout.nameLine(first, lineBefore + 1);
        skipLines(1);
    } else {
        const std::string name = "main\\" + nameFromFile(input);
        notes.namedAfterFile = name;
        layout.nameLine(name);
    }
    for (std::size_t at = 0; at < frontLines.size(); ++at) {
        layout.text(std::string(frontLines[at]), {static_cast<int>(at) + 1, 1}, frontEndings[at]);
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
    auto placeOf = [&](std::size_t offset) {
        const std::size_t at = parsed.lineOf(offset);
        return LinePlace{
            lineBefore + static_cast<int>(at) + 1,
            columnOf(markdown.substr(lines[at].begin, offset - lines[at].begin), encoding)};
    };

    // Notes without a heading are one card, titled by their first line that holds anything.
    const bool noHeading = parsed.headings().empty();
    auto put = [&](std::string text, LinePlace place, std::string_view ending) {
        if (noHeading && !layout.inCards() && !allBlank(text)) {
            layout.startCard(place.line, ending);
            notes.warnings.note(Warnings::kNoHeading, place.line, place.column, kNoHeadingText);
            // A layout file named .md would be read so: the layout's reading is what helps.
            notes.warnings.advise(Warnings::kNoHeading, Choice::kLayoutInput);
        }
        layout.text(std::move(text), place, ending);
    };

    for (std::size_t at = 0; at < lines.size(); ++at) {
        const int lineNumber = lineBefore + static_cast<int>(at) + 1;
        const std::string_view line = lineText(lines[at]);
        const std::string_view ending = lines[at].ending;
        const std::vector<Chunk>& chunks = parsed.chunks(at);
        auto columnAt = [&](std::size_t offset) {
            return columnOf(markdown.substr(lines[at].begin, offset - lines[at].begin), encoding);
        };
        // The text of the line's runs; a zero byte in the markup between them stays, so that
        // the line ends there as a zero byte ends any line. A table row's cells are parted by
        // " | ".
        auto runs = [&]() {
            std::string text;
            int cell = chunks.empty() ? -1 : 0;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                for (; cell < chunks[i].cell; ++cell) {
                    text += kCellSeparator;
                }
                if (i > 0) {
                    const std::string_view gap =
                        markdown.substr(chunks[i - 1].end, chunks[i].begin - chunks[i - 1].end);
                    text.append(static_cast<std::size_t>(std::count(gap.begin(), gap.end(), '\0')),
                                '\0');
                }
                text.append(markdown.substr(chunks[i].begin, chunks[i].end - chunks[i].begin));
            }
            for (; cell >= 0 && cell + 1 < parsed.rowCells(at); ++cell) {
                text += kCellSeparator;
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
            if (isFence(rest) || parsed.tableLine(at) || isLinkDefinition(rest)) {
                continue;  // a table's line under its head row, a row without text, an address
            }
            if (isEmptyHeading(rest)) {
                layout.startCard(lineNumber, ending);
                layout.text(std::string(), {lineNumber, 1}, ending);
                continue;
            }
            if (parsed.leftOut(at)) {
                continue;  // pictures alone
            }
            put(std::string(line), {lineNumber, 1}, ending);  // a rule, a blank line...
            continue;
        }
        if (parsed.verbatim(at)) {
            put(std::string(line), {lineNumber, 1}, ending);
            continue;
        }
        // Containers stay (bullets as dots); what lies between them and the text is markup.
        std::string kept;
        const std::string_view before = line.substr(0, chunks.front().begin - lines[at].begin);
        const std::string_view markup = containerPrefix(
            before, &kept, encoding == Encoding::kUtf8 ? kUtf8Bullet : kWindows1252Bullet);
        kept.append(static_cast<std::size_t>(std::count(markup.begin(), markup.end(), '\0')), '\0');
        const std::size_t column = kept.empty() ? columnAt(chunks.front().begin) : 1;
        put(kept + runs(), {lineNumber, column}, ending);
    }

    if (!parsed.pictures().empty()) {
        const LinePlace place = placeOf(parsed.pictures().front().offset);
        notes.warnings.note(Warnings::kLeftOut, place.line, place.column,
                            picturesText(parsed.pictures(), encoding));
        for (std::size_t more = 1; more < parsed.pictures().size(); ++more) {
            notes.warnings.note(Warnings::kLeftOut, place.line, place.column, {});
        }
    }
    if (!parsed.links().empty()) {
        const std::size_t count = parsed.links().size();
        const LinePlace place = placeOf(parsed.links().front().offset);
        const std::string text =
            count == 1 ? std::string(kOneLinkText) : fillIn(kLinksText, {std::to_string(count)});
        for (std::size_t link = 0; link < count; ++link) {
            notes.warnings.note(Warnings::kLinks, place.line, place.column, text);
        }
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
        outBox.AppendText(fillIn(kNamedAfterFileText,
                                 {request.input.filename().u8string(), notes.namedAfterFile}));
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
