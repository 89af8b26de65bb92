// The Word reader: the package's relationships lead to the main part, its styles and its
// numbering; a paragraph is a heading by its style's name (`heading N`, in every language of
// Word, whatever the style's ID) or an outline level, its own or its style's, also through the
// styles it is based on.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/account_text.h"
#include "engine/office/document_model.h"
#include "engine/office/formula_text.h"

namespace pelmox::office {

namespace {

constexpr char kWordprocessing[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kMath[] = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr char kRelationships[] = "_rels/.rels";
constexpr char kWhat[] = "a Word document (.docx)";
constexpr char kBullet[] = "\xC2\xB7 ";
// Styles are followed through their bases this far, so that a loop of them ends.
constexpr int kMaxStyleDepth = 32;
constexpr int kMaxLevels = 9;

// The relationship targets of a part's relationship part, by the last word of their type
// ("officeDocument", "styles", "numbering").
std::map<std::string, std::string> relationships(const pugi::xml_document& rels) {
    // A type that appears more than once keeps its first target, since emplace does not replace an
    // existing key.
    std::map<std::string, std::string> targets;
    for (const pugi::xml_node r : rels.document_element().children()) {
        if (localName(r) != "Relationship") {
            continue;
        }
        std::string type = r.attribute("Type").value();
        // The type is cut after its last slash; with no slash rfind gives npos, npos + 1 wraps to
        // 0, and the whole type is kept.
        type = type.substr(type.rfind('/') + 1);
        targets.emplace(type, r.attribute("Target").value());
    }
    return targets;
}

// A target relative to the folder of the part that names it; one that starts with / is from
// the package's root.
std::string partName(const std::string& folder, const std::string& target) {
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    // The folder is either empty or ends with a slash, so "word/" and "styles.xml" give
    // "word/styles.xml".
    return folder + target;
}

// One style from the styles part, keyed by its styleId; numId and level are what its own numPr
// names, empty and -1 when it has none.
struct Style {
    std::string basedOn;
    int heading = 0;   // by its name
    int outline = -1;  // its own outline level, 0-based; -1 without one
    std::string numId;
    int level = -1;
};

// A list level's format. The defaults (a bullet, starting at 1) hold for every level an abstract
// numbering leaves undefined.
struct Level {
    bool bullet = true;
    bool none = false;
    int start = 1;
};

// Reads the leading decimal number of an attribute and clamps it to plus or minus a million. With
// no digits at all (end stays at text, as for an empty or missing attribute) it gives `otherwise`.
// For example "12x" gives 12 and "abc" gives the fallback.
int numberOf(const char* text, int otherwise) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end == text ? otherwise : static_cast<int>(std::clamp(n, -1000000L, 1000000L));
}

// `heading 1` ... `heading 9`, in any case: the names Word gives its built-in headings.
int headingByName(std::string name) {
    // ASCII letters only are lowered; other bytes are kept as they are, so multibyte names pass
    // through untouched.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    constexpr std::string_view kHeading = "heading ";
    // The name must be exactly "heading " plus one digit from 1 to 9: "Heading 3" gives 3, while
    // "heading 10" or "heading 0" give 0.
    if (name.size() == kHeading.size() + 1 && name.compare(0, kHeading.size(), kHeading) == 0 &&
        name.back() >= '1' && name.back() <= '9') {
        return name.back() - '0';
    }
    return 0;
}

// Turns the main part's body into a DocumentModel. It is built from the styles and numbering
// parts, then read once, since read moves the model out. Paragraphs are numbered in the order they
// are met, and list counters live for the whole document.
class WordReader {
public:
    WordReader(const pugi::xml_node& root, const pugi::xml_document& styles,
               const pugi::xml_document& numbering)
        : names_(root), m_(names_.name(kMath, "m", "")) {
        // w_ and m_ are the root's prefixes for the two namespaces; each qualified name is built
        // by putting the prefix before the local name.
        w_ = names_.name(kWordprocessing, "w", "");
        readStyles(styles);
        readNumbering(numbering);
    }

    DocumentModel read(const pugi::xml_node& root) {
        const pugi::xml_node body = root.child(w("body").c_str());
        blocks(body);
        return std::move(model_);
    }

private:
    std::string w(std::string_view local) const { return w_ + std::string(local); }
    // Checks the qualified name in place, without building the string that w() would build.
    bool isW(const pugi::xml_node& node, std::string_view local) const {
        const std::string_view name = node.name();
        return name.size() == w_.size() + local.size() && name.compare(0, w_.size(), w_) == 0 &&
               name.substr(w_.size()) == local;
    }
    bool isM(const pugi::xml_node& node, std::string_view local) const {
        const std::string_view name = node.name();
        return name.size() == m_.size() + local.size() && name.compare(0, m_.size(), m_) == 0 &&
               name.substr(m_.size()) == local;
    }
    std::string value(const pugi::xml_node& node, std::string_view local) const {
        return node.child(w(local).c_str()).attribute(w("val").c_str()).value();
    }

    void readStyles(const pugi::xml_document& styles) {
        const pugi::xml_node root = styles.document_element();
        const Namespaces names(root);
        // The styles part is a separate document and may bind its own prefix, so it is looked up
        // from its own root rather than from w_.
        const std::string w = names.name(kWordprocessing, "w", "");
        auto val = [&](const pugi::xml_node& node, const char* local) {
            return node.child((w + local).c_str()).attribute((w + "val").c_str());
        };
        // pugixml keeps the name a range of children is for: each is kept here while it runs.
        const std::string styleName = w + "style";
        for (const pugi::xml_node style : root.children(styleName.c_str())) {
            Style s;
            s.basedOn = val(style, "basedOn").value();
            s.heading = headingByName(val(style, "name").value());
            const pugi::xml_node pPr = style.child((w + "pPr").c_str());
            // A style without outlineLvl keeps -1, so headingLevel goes on to its base style.
            if (const pugi::xml_attribute outline = val(pPr, "outlineLvl")) {
                s.outline = numberOf(outline.value(), -1);
            }
            const pugi::xml_node numPr = pPr.child((w + "numPr").c_str());
            s.numId = val(numPr, "numId").value();
            // A missing ilvl gives -1, which lets a paragraph's own level win in listMarker.
            s.level = numberOf(val(numPr, "ilvl").value(), -1);
            // A repeated styleId overwrites the earlier definition.
            styles_[style.attribute((w + "styleId").c_str()).value()] = s;
        }
    }

    void readNumbering(const pugi::xml_document& numbering) {
        const pugi::xml_node root = numbering.document_element();
        const Namespaces names(root);
        const std::string w = names.name(kWordprocessing, "w", "");
        const std::string val = w + "val";
        std::unordered_map<std::string, std::vector<Level>> abstracts;
        const std::string abstractName = w + "abstractNum";
        const std::string lvlName = w + "lvl";
        const std::string numName = w + "num";
        for (const pugi::xml_node abstract : root.children(abstractName.c_str())) {
            std::vector<Level>& levels =
                abstracts[abstract.attribute((w + "abstractNumId").c_str()).value()];
            // Every abstract has all nine levels, so listMarker can index any clamped level. A
            // repeated abstractNumId reuses the same vector, and its lvl entries overwrite.
            levels.resize(kMaxLevels);
            for (const pugi::xml_node lvl : abstract.children(lvlName.c_str())) {
                const int at = numberOf(lvl.attribute((w + "ilvl").c_str()).value(), -1);
                // An ilvl that is missing, negative or past 8 is skipped, and that level keeps its
                // defaults.
                if (at < 0 || at >= kMaxLevels) {
                    continue;
                }
                const std::string format =
                    lvl.child((w + "numFmt").c_str()).attribute(val.c_str()).value();
                // A level with no numFmt gives an empty format, so it is counted with numbers:
                // neither a bullet nor none.
                levels[static_cast<std::size_t>(at)].bullet = format == "bullet";
                levels[static_cast<std::size_t>(at)].none = format == "none";
                levels[static_cast<std::size_t>(at)].start =
                    numberOf(lvl.child((w + "start").c_str()).attribute(val.c_str()).value(), 1);
            }
        }
        for (const pugi::xml_node num : root.children(numName.c_str())) {
            const auto abstract = abstracts.find(
                num.child((w + "abstractNumId").c_str()).attribute(val.c_str()).value());
            if (abstract != abstracts.end()) {
                // Each num takes a copy of its abstract's levels. A num whose abstract is not
                // defined is dropped, and its paragraphs get no marker.
                numbering_[num.attribute((w + "numId").c_str()).value()] = abstract->second;
            }
        }
    }

    // The paragraph's heading level (from 1), or 0.
    int headingLevel(const pugi::xml_node& pPr) const {
        if (const pugi::xml_node outline = pPr.child(w("outlineLvl").c_str())) {
            // An outlineLvl without a value falls back to 9, which lies outside 0 to 8 and so
            // gives 0. An outlineLvl of 2 gives heading 3.
            const int level = numberOf(outline.attribute(w("val").c_str()).value(), 9);
            return level >= 0 && level < kMaxLevels ? level + 1 : 0;
        }
        std::string id = value(pPr, "pStyle");
        // The paragraph style and then its bases are tried. At each style a heading name wins over
        // that style's outline level, and the walk stops at an unknown ID, at an empty basedOn, or
        // after kMaxStyleDepth steps.
        for (int depth = 0; depth < kMaxStyleDepth && !id.empty(); ++depth) {
            const auto style = styles_.find(id);
            if (style == styles_.end()) {
                break;
            }
            if (style->second.heading != 0) {
                return style->second.heading;
            }
            if (style->second.outline >= 0) {
                return style->second.outline < kMaxLevels ? style->second.outline + 1 : 0;
            }
            id = style->second.basedOn;
        }
        return 0;
    }

    // The list marker and indentation that start the paragraph's first line, or nothing.
    std::string listMarker(const pugi::xml_node& pPr) {
        std::string numId;
        int level = -1;
        if (const pugi::xml_node numPr = pPr.child(w("numPr").c_str())) {
            numId = value(numPr, "numId");
            // A direct numPr without ilvl means level 0.
            level = numberOf(value(numPr, "ilvl").c_str(), 0);
        }
        std::string id = value(pPr, "pStyle");
        // Styles are consulted only while no numId has been found. The first style in the chain
        // that names a numId also supplies the level, unless the paragraph set one itself.
        for (int depth = 0; depth < kMaxStyleDepth && !id.empty() && numId.empty(); ++depth) {
            const auto style = styles_.find(id);
            if (style == styles_.end()) {
                break;
            }
            numId = style->second.numId;
            level = level >= 0 ? level : style->second.level;
            id = style->second.basedOn;
        }
        const auto levels = numbering_.find(numId);
        if (levels == numbering_.end()) {
            return {};  // none, or numId 0, which takes numbering away
        }
        // A level still at -1 (a style with numId but no ilvl) becomes 0.
        level = std::clamp(level, 0, kMaxLevels - 1);
        const Level& format = levels->second[static_cast<std::size_t>(level)];
        if (format.none) {
            return {};
        }
        // An item starts the numbers of the levels below it again, a bullet's too.
        std::vector<int>& counters = counters_[numId];
        counters.resize(kMaxLevels, 0);
        // Entering a level zeroes every deeper level's counter. With start 1, the levels 0, 1, 1,
        // 0 produce "1. ", "  1. ", "  2. ", "2. ".
        std::fill(counters.begin() + level + 1, counters.end(), 0);
        // Two spaces of indent per level go before the marker.
        std::string marker(static_cast<std::size_t>(2 * level), ' ');
        if (format.bullet) {
            return marker + kBullet;
        }
        int& counter = counters[static_cast<std::size_t>(level)];
        // A counter of 0 means the level has not begun yet, so it takes the level's start value.
        counter = counter == 0 ? format.start : counter + 1;
        return marker + std::to_string(counter) + ". ";
    }

    void note(const char* kind, const char* text, std::size_t column) {
        // Notes carry the current paragraph number and the column in its text where the left-out
        // item stood.
        model_.notes.push_back({kind, paragraph_, column, text});
    }

    // The body's blocks, and a content control's or custom element's around them.
    void blocks(const pugi::xml_node& parent) {
        for (const pugi::xml_node child : parent.children()) {
            if (isW(child, "p")) {
                paragraph(child);
            } else if (isW(child, "tbl")) {
                table(child);
            } else if (isW(child, "sdt")) {
                // Other children, such as section properties and deleted blocks, are passed over.
                blocks(child.child(w("sdtContent").c_str()));
            } else if (isW(child, "customXml") || isW(child, "ins") || isW(child, "moveTo")) {
                blocks(child);
            }
        }
    }

    void paragraph(const pugi::xml_node& p) {
        // The number is taken before the paragraph is read, so notes from its runs carry it.
        ++paragraph_;
        const pugi::xml_node pPr = p.child(w("pPr").c_str());
        DocumentBlock block;
        block.paragraph = paragraph_;
        block.heading = headingLevel(pPr);
        LineBuilder lines;
        // Heading paragraphs get no list marker and advance no counters. Other paragraphs advance
        // them even when their text is empty.
        const std::string marker = block.heading == 0 ? listMarker(pPr) : std::string();
        inlineContent(p, lines);
        block.lines = lines.take();
        // The marker goes in front of the first line only; lines after a break are left without
        // it.
        block.lines.front().text.insert(0, marker);
        model_.blocks.push_back(std::move(block));
    }

    // A table's rows, one line each, their cells joined by " | ": the paragraphs of a cell (and
    // the rows of a table in it) joined by a space.
    void table(const pugi::xml_node& tbl) {
        for (const pugi::xml_node row : tbl.children()) {
            if (!isW(row, "tr")) {
                continue;
            }
            DocumentBlock block;
            // The rows' own paragraphs are numbered as the cells are read, so paragraph_ + 1 is
            // the number the row's first cell paragraph will get.
            block.paragraph = paragraph_ + 1;
            std::string line;
            bool first = true;
            for (const pugi::xml_node cell : cells(row)) {
                if (!first) {
                    line += " | ";
                }
                first = false;
                line += cellText(cell);
            }
            // Each row becomes one block and one line, with the heading left at its default.
            block.lines.push_back({line, 1});
            model_.blocks.push_back(std::move(block));
        }
    }

    std::vector<pugi::xml_node> cells(const pugi::xml_node& row) const {
        std::vector<pugi::xml_node> found;
        for (const pugi::xml_node child : row.children()) {
            if (isW(child, "tc")) {
                found.push_back(child);
            } else if (isW(child, "sdt") || isW(child, "customXml")) {
                const pugi::xml_node content =
                    isW(child, "sdt") ? child.child(w("sdtContent").c_str()) : child;
                for (const pugi::xml_node inner : cells(content)) {
                    found.push_back(inner);
                }
            }
        }
        return found;
    }

    std::string cellText(const pugi::xml_node& cell) {
        // The cell's paragraphs and nested table rows are read into the model as ordinary blocks.
        // Their non-empty lines are joined with spaces, and then the blocks are cut off again.
        // Notes they added stay, as does the advance of paragraph_.
        const std::size_t from = model_.blocks.size();
        blocks(cell);
        std::string text;
        for (std::size_t at = from; at < model_.blocks.size(); ++at) {
            for (const DocumentLine& line : model_.blocks[at].lines) {
                if (line.text.empty()) {
                    continue;
                }
                if (!text.empty()) {
                    text += ' ';
                }
                text += line.text;
            }
        }
        model_.blocks.resize(from);
        return text;
    }

    void formula(const pugi::xml_node& oMath, LineBuilder& out) {
        std::vector<std::string> lacking;
        // The column is taken before the formula's text is added, so each note points at the start
        // of the formula.
        const std::size_t column = out.column();
        out.text(ommlText(oMath, lacking));
        // ommlText lists the constructs it could not render, and each one becomes its own note.
        for (const std::string& what : lacking) {
            model_.notes.push_back(
                {"formula", paragraph_, column,
                 fillIn("the formula holds %s, which has no calculator text.", {what})});
        }
    }

    // What a paragraph (or a hyperlink, a field, an insertion... in it) holds. Deleted text
    // (tracked changes) is left out: the text reads as accepted.
    void inlineContent(const pugi::xml_node& parent, LineBuilder& out) {
        for (const pugi::xml_node child : parent.children()) {
            if (isW(child, "r")) {
                run(child, out);
            } else if (isW(child, "del") || isW(child, "moveFrom") || isW(child, "pPr") ||
                       isW(child, "rPr")) {
                // Deleted and moved-away text is skipped. Property elements hold no text.
                continue;
            } else if (isM(child, "oMath")) {
                formula(child, out);
            } else if (isM(child, "oMathPara")) {
                // A formula paragraph's separate formulas are written one after another into the
                // same line.
                for (const pugi::xml_node math : child.children()) {
                    if (isM(math, "oMath")) {
                        formula(math, out);
                    }
                }
            } else if (isW(child, "sdt")) {
                inlineContent(child.child(w("sdtContent").c_str()), out);
            } else if (isW(child, "hyperlink") || isW(child, "fldSimple") || isW(child, "ins") ||
                       isW(child, "moveTo") || isW(child, "smartTag") || isW(child, "customXml") ||
                       isW(child, "dir") || isW(child, "bdo")) {
                inlineContent(child, out);
            }
        }
    }

    // A drawing: a chart, a text box or (any other) a picture, by what its graphic holds.
    void drawing(const pugi::xml_node& node, std::size_t column) {
        const auto holds = [&](std::string_view local) {
            // find_node searches every descendant by local name, in any namespace.
            return static_cast<bool>(
                node.find_node([local](const pugi::xml_node& n) { return localName(n) == local; }));
        };
        // The order of the checks decides the kind: a drawing holding both a chart and a text box
        // is noted as a chart.
        if (holds("chart")) {
            note("chart", "a chart is left out.", column);
        } else if (holds("txbx") || holds("textbox") || holds("txbxContent")) {
            note("text box", "a text box is left out, with its text.", column);
        } else {
            note("picture", "a picture is left out.", column);
        }
    }

    void run(const pugi::xml_node& r, LineBuilder& out) {
        for (const pugi::xml_node child : r.children()) {
            // The column is taken before each child, so a note marks where the item sat in the
            // text.
            const std::size_t column = out.column();
            if (isW(child, "t")) {
                out.text(child.text().get());
            } else if (isW(child, "tab") || isW(child, "ptab")) {
                // A tab, positional or not, reads as a single space.
                out.text(" ");
            } else if (isW(child, "br") || isW(child, "cr")) {
                out.lineBreak();
            } else if (isW(child, "noBreakHyphen")) {
                out.text("-");
            } else if (isW(child, "drawing") || isW(child, "pict")) {
                drawing(child, column);
            } else if (isW(child, "object")) {
                note("object", "an embedded object is left out.", column);
            } else if (isW(child, "commentReference")) {
                note("comment", "a comment is left out.", column);
            } else if (isW(child, "footnoteReference") || isW(child, "endnoteReference")) {
                note("footnote", "a footnote mark is left out, with its note.", column);
            } else if (localName(child) == "AlternateContent") {
                // Word's choice between a newer form and its fallback: the first is read.
                const pugi::xml_node choice = child.first_child();
                // The first child's own children are read as if they were the run's.
                run(choice, out);
            }
        }
    }

    Namespaces names_;
    std::string w_;
    std::string m_;
    // Styles by styleId, lists by numId, and each numId's running counters indexed by level.
    std::unordered_map<std::string, Style> styles_;
    std::unordered_map<std::string, std::vector<Level>> numbering_;
    std::unordered_map<std::string, std::vector<int>> counters_;
    DocumentModel model_;
    int paragraph_ = 0;
};

}  // namespace

// Reads the package in a fixed order. First the root relationships lead to the main part; then the
// main part's own relationships, if present, lead to the styles and numbering parts. Each part
// goes through package.read, so together they count against the package's expansion bound. Any
// part that cannot be read or parsed refuses the whole document.
DocumentReading readWord(Package& package) {
    std::string bytes;
    pugi::xml_document rels;
    Package::Status status = package.read(kRelationships, bytes);
    if (status != Package::kRead || !parseXml(bytes, rels)) {
        // When reading succeeded but parsing failed, refusedPart receives kRead together with the
        // part's name.
        return refusedPart(status, kRelationships, kWhat);
    }
    const auto targets = relationships(rels);
    const auto main = targets.find("officeDocument");
    if (main == targets.end()) {
        return refusedPart(Package::kMissing, "word/document.xml", kWhat);
    }
    // The root relationships are relative to the package root, hence the empty folder.
    const std::string mainPart = partName("", main->second);
    // The main part's folder keeps its trailing slash: "word/document.xml" gives "word/".
    const std::string folder = mainPart.substr(0, mainPart.rfind('/') + 1);
    pugi::xml_document document;
    status = package.read(mainPart, bytes);
    if (status != Package::kRead || !parseXml(bytes, document)) {
        return refusedPart(status, mainPart, kWhat);
    }
    // Styles and numbering are optional: a document may have neither.
    std::map<std::string, std::string> partTargets;
    // The relationships of "word/document.xml" are looked for at "word/_rels/document.xml.rels".
    const std::string partRels = folder + "_rels/" + mainPart.substr(folder.size()) + ".rels";
    pugi::xml_document mainRels;
    if (package.has(partRels)) {
        status = package.read(partRels, bytes);
        if (status != Package::kRead || !parseXml(bytes, mainRels)) {
            return refusedPart(status, partRels, kWhat);
        }
        partTargets = relationships(mainRels);
    }
    pugi::xml_document styles;
    pugi::xml_document numbering;
    // A part with no relationship is left as an empty document, and readStyles and readNumbering
    // then find nothing in it.
    for (auto [type, xml] : {std::pair{"styles", &styles}, std::pair{"numbering", &numbering}}) {
        const auto target = partTargets.find(type);
        if (target == partTargets.end()) {
            continue;
        }
        const std::string part = partName(folder, target->second);
        status = package.read(part, bytes);
        if (status != Package::kRead || !parseXml(bytes, *xml)) {
            return refusedPart(status, part, kWhat);
        }
    }
    // The last part's bytes are no longer needed once everything is parsed; a fresh empty string
    // replaces them instead of clearing them, so their capacity need not be kept.
    bytes = std::string();
    DocumentReading reading;
    // The main part's root gives the prefixes the reader uses for the body.
    WordReader reader(document.document_element(), styles, numbering);
    reading.model = reader.read(document.document_element());
    return reading;
}

}  // namespace pelmox::office
