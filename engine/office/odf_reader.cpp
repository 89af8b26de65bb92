// The OpenDocument reader: content.xml's text, where text:h is a heading at its outline level,
// lists take their bullets or numbers from their list style (in content.xml's automatic styles
// or styles.xml), and a formula is the MathML of the object it embeds.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/account_text.h"
#include "engine/office/document_model.h"
#include "engine/office/formula_text.h"

namespace pelmox::office {

namespace {

// Namespace URIs; Namespaces maps each one to the prefix content.xml's root declares, or to the
// usual prefix passed with it.
constexpr char kText[] = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr char kTable[] = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr char kDrawing[] = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr char kOffice[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr char kStyle[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr char kXlink[] = "http://www.w3.org/1999/xlink";
constexpr char kContent[] = "content.xml";
constexpr char kStyles[] = "styles.xml";
constexpr char kWhat[] = "an OpenDocument text (.odt)";
// The bullet marker: UTF-8 bytes followed by one space.
constexpr char kBullet[] = "\xC2\xB7 ";
constexpr int kMaxSpaces = 1024;  // a text:s of more spaces is cut there

// strtol base 10 with leading white space allowed; no digits (including an empty value from a
// missing attribute) gives `otherwise`. The result is clamped to 0..1000000: "-3" gives 0, "12x"
// gives 12, "abc" gives `otherwise`.
int numberOf(const char* text, int otherwise) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end == text ? otherwise : static_cast<int>(n < 0 ? 0 : n > 1000000 ? 1000000 : n);
}

// The four XML white-space characters.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class OdfReader {
public:
    // Every element and attribute name is resolved once against content.xml's root prefixes;
    // styles.xml gets its own Namespaces only to find office:styles. Automatic styles are read
    // first, then styles.xml, so a style of the same name in styles.xml overwrites the levels it
    // defines.
    OdfReader(Package& package, const pugi::xml_node& content, const pugi::xml_node& styles)
        : package_(package), names_(content) {
        const Namespaces& n = names_;
        h_ = n.name(kText, "text", "h");
        p_ = n.name(kText, "text", "p");
        list_ = n.name(kText, "text", "list");
        listItem_ = n.name(kText, "text", "list-item");
        listHeader_ = n.name(kText, "text", "list-header");
        section_ = n.name(kText, "text", "section");
        s_ = n.name(kText, "text", "s");
        c_ = n.name(kText, "text", "c");
        tab_ = n.name(kText, "text", "tab");
        lineBreak_ = n.name(kText, "text", "line-break");
        note_ = n.name(kText, "text", "note");
        level_ = n.name(kText, "text", "outline-level");
        styleName_ = n.name(kText, "text", "style-name");
        startValue_ = n.name(kText, "text", "start-value");
        listLevel_ = n.name(kText, "text", "level");
        trackedChanges_ = n.name(kText, "text", "tracked-changes");
        table_ = n.name(kTable, "table", "table");
        row_ = n.name(kTable, "table", "table-row");
        cell_ = n.name(kTable, "table", "table-cell");
        frame_ = n.name(kDrawing, "draw", "frame");
        object_ = n.name(kDrawing, "draw", "object");
        textBox_ = n.name(kDrawing, "draw", "text-box");
        drawA_ = n.name(kDrawing, "draw", "a");
        drawPrefix_ = n.name(kDrawing, "draw", "");
        annotation_ = n.name(kOffice, "office", "annotation");
        body_ = n.name(kOffice, "office", "body");
        officeText_ = n.name(kOffice, "office", "text");
        automatic_ = n.name(kOffice, "office", "automatic-styles");
        styleAttr_ = n.name(kStyle, "style", "name");
        href_ = n.name(kXlink, "xlink", "href");
        listStyles(content.child(automatic_.c_str()));
        const Namespaces stylesNames(styles);
        const std::string stylesOffice = stylesNames.name(kOffice, "office", "styles");
        listStyles(styles.child(stylesOffice.c_str()));
    }

    // Only office:body/office:text is walked; model_ is moved out, so each reader reads once.
    DocumentModel read(const pugi::xml_node& content) {
        blocks(content.child(body_.c_str()).child(officeText_.c_str()), 0, "");
        return std::move(model_);
    }

private:
    struct ListStyle {
        std::vector<bool> bullet;  // by level, from 1
    };

    // Whether each level of each named list style shows a bullet (or a number).
    void listStyles(const pugi::xml_node& parent) {
        for (const pugi::xml_node style : parent.children()) {
            if (localName(style) != "list-style") {
                continue;
            }
            // Styles are matched by local name; operator[] creates the entry even for a style with
            // no usable level.
            std::vector<bool>& bullets = listBullets_[style.attribute(styleAttr_.c_str()).value()];
            for (const pugi::xml_node level : style.children()) {
                const int at = numberOf(level.attribute(listLevel_.c_str()).value(), 0);
                // Levels outside 1..10 are skipped. The vector grows with gaps filled as bullets:
                // a style defining only level 3, as a number, gives {true, true, false}.
                if (at < 1 || at > 10) {
                    continue;
                }
                bullets.resize(std::max<std::size_t>(bullets.size(), static_cast<std::size_t>(at)),
                               true);
                bullets[static_cast<std::size_t>(at - 1)] =
                    localName(level) == "list-level-style-bullet";
            }
        }
    }

    // An unknown style, or a level past those defined, shows a bullet.
    bool bulletAt(const std::string& style, int level) const {
        const auto found = listBullets_.find(style);
        if (found == listBullets_.end() || level < 1 ||
            static_cast<std::size_t>(level) > found->second.size()) {
            return true;
        }
        return found->second[static_cast<std::size_t>(level - 1)];
    }

    bool is(const pugi::xml_node& node, const std::string& name) const {
        // Compares against the node's full prefixed name, as resolved in the constructor.
        return name == node.name();
    }

    void note(const char* kind, const char* text, std::size_t column) {
        // The note takes paragraph_, the number of the last paragraph started; a frame outside any
        // paragraph gets the preceding paragraph's number.
        model_.notes.push_back({kind, paragraph_, column, text});
    }

    // The text's blocks; in a list (level from 1) each item's first paragraph takes `marker`.
    void blocks(const pugi::xml_node& parent, int level, const std::string& listStyle) {
        for (const pugi::xml_node child : parent.children()) {
            // Paragraphs and headings at this depth get no marker. Lists go one level deeper and
            // inherit the style. Sections and index or table-of-content wrappers are walked
            // through by local name, and any other element is skipped.
            if (is(child, p_) || is(child, h_)) {
                paragraph(child, std::string());
            } else if (is(child, list_)) {
                list(child, level + 1, listStyle);
            } else if (is(child, table_)) {
                table(child);
            } else if (is(child, section_) || localName(child) == "index-body" ||
                       localName(child) == "table-of-content" ||
                       localName(child) == "table-header-rows" ||
                       localName(child) == "table-rows") {
                blocks(child, level, listStyle);
            } else if (is(child, frame_)) {
                frame(child, 1);  // anchored to the page, outside any paragraph
            }
        }
    }

    void list(const pugi::xml_node& list, int level, std::string style) {
        // A list's own style-name overrides the inherited one.
        if (const pugi::xml_attribute named = list.attribute(styleName_.c_str())) {
            style = named.value();
        }
        // Bullet or number is decided once per list, from its style and level.
        const bool bullet = bulletAt(style, level);
        int counter = 0;
        for (const pugi::xml_node item : list.children()) {
            const bool header = is(item, listHeader_);
            if (!header && !is(item, listItem_)) {
                continue;
            }
            if (const pugi::xml_attribute start = item.attribute(startValue_.c_str())) {
                // start-value resets the count: "5" sets counter to 4, and the ++ below makes this
                // item 5. Header items also advance the count.
                counter = numberOf(start.value(), 1) - 1;
            }
            ++counter;
            // Two spaces of indent for each level below the first: at level 3, four spaces, then
            // the bullet or "3. ". A header item gets only the indent.
            std::string marker(static_cast<std::size_t>(2 * (level - 1)), ' ');
            if (!header) {
                marker += bullet ? std::string(kBullet) : std::to_string(counter) + ". ";
            }
            bool first = true;
            for (const pugi::xml_node child : item.children()) {
                if (is(child, p_) || is(child, h_)) {
                    // The item's later paragraphs go under its text, without a marker.
                    paragraph(child,
                              first ? marker : std::string(marker.size() > 0 ? 2 * level : 0, ' '));
                    first = false;
                } else if (is(child, list_)) {
                    this->list(child, level + 1, style);
                }
            }
        }
    }

    void paragraph(const pugi::xml_node& p, const std::string& marker) {
        ++paragraph_;
        DocumentBlock block;
        block.paragraph = paragraph_;
        // A heading inside a list item with a marker is read as a plain paragraph; a missing
        // outline-level counts as 1.
        if (is(p, h_) && marker.empty()) {
            block.heading = std::max(1, numberOf(p.attribute(level_.c_str()).value(), 1));
        }
        LineBuilder lines;
        // `space` also carries across spans, and a line break sets it again, so white space at the
        // start of a line is dropped too.
        bool space = true;  // leading white space in a paragraph is no text
        inlineContent(p, lines, space);
        block.lines = lines.take();
        // The marker goes on the first line only, after the columns were counted, so columns still
        // refer to the paragraph's own text. LineBuilder always holds at least one line.
        block.lines.front().text.insert(0, marker);
        model_.blocks.push_back(std::move(block));
    }

    // A row a line, its cells joined by " | "; a cell's paragraphs joined by a space.
    void table(const pugi::xml_node& tbl) {
        for (const pugi::xml_node row : tbl.children()) {
            if (is(row, row_)) {
                tableRow(row);
            } else if (localName(row) == "table-header-rows" || localName(row) == "table-rows") {
                for (const pugi::xml_node inner : row.children(row_.c_str())) {
                    tableRow(inner);
                }
            }
        }
    }

    void tableRow(const pugi::xml_node& row) {
        DocumentBlock block;
        // Cell paragraphs advance paragraph_, so the row takes the number of its first cell
        // paragraph; a row whose cells hold none shares its number with the next paragraph.
        block.paragraph = paragraph_ + 1;
        std::string line;
        bool first = true;
        for (const pugi::xml_node cell : row.children(cell_.c_str())) {
            if (!first) {
                line += " | ";
            }
            first = false;
            // Each cell is read into model_.blocks and then cut back, so its notes stay while its
            // blocks become text. A table nested in a cell is flattened into that cell the same
            // way.
            const std::size_t from = model_.blocks.size();
            blocks(cell, 0, "");
            std::string text;
            for (std::size_t at = from; at < model_.blocks.size(); ++at) {
                for (const DocumentLine& l : model_.blocks[at].lines) {
                    if (!l.text.empty()) {
                        // Empty lines are skipped: cell lines "a", "", "b" give "a b".
                        text += text.empty() ? "" : " ";
                        text += l.text;
                    }
                }
            }
            model_.blocks.resize(from);
            line += text;
        }
        block.lines.push_back({line, 1});
        model_.blocks.push_back(std::move(block));
    }

    // Text with its white space collapsed, as OpenDocument reads it.
    void text(const char* value, LineBuilder& out, bool& space) {
        // Runs of white space become one space, and the `space` flag carries across text nodes, so
        // "a " followed by " b" in the next node gives "a b".
        std::string collapsed;
        for (const char* c = value; *c != '\0'; ++c) {
            if (isSpace(*c)) {
                if (!space) {
                    collapsed += ' ';
                }
                space = true;
            } else {
                collapsed += *c;
                space = false;
            }
        }
        out.text(collapsed);
    }

    void formulaObject(const std::string& href, std::size_t column, LineBuilder& out, bool& space) {
        std::string folder = href;
        // "./Object 1" becomes "Object 1/content.xml". An empty path, or any path holding "..", is
        // refused.
        if (folder.compare(0, 2, "./") == 0) {
            folder.erase(0, 2);
        }
        std::string bytes;
        pugi::xml_document object;
        if (folder.empty() || folder.find("..") != std::string::npos ||
            package_.read(folder + "/" + kContent, bytes) != Package::kRead ||
            !parseXml(bytes, object)) {
            note("object", "an embedded object is left out.", column);
            return;
        }
        const pugi::xml_node root = object.document_element();
        // A root other than math is a chart when any node beneath it has the local name chart.
        if (localName(root) != "math") {
            const bool chart =
                root.find_node([](const pugi::xml_node& n) { return localName(n) == "chart"; });
            if (chart) {
                note("chart", "a chart is left out.", column);
            } else {
                note("object", "an embedded object is left out.", column);
            }
            return;
        }
        std::vector<std::string> lacking;
        out.text(mathmlText(root, lacking));
        // Set after the formula so that white space following it is kept as one space.
        space = false;
        for (const std::string& what : lacking) {
            model_.notes.push_back(
                {"formula", paragraph_, column,
                 fillIn("the formula holds %s, which has no calculator text.", {what})});
        }
    }

    // A frame: a formula or chart object, a text box, or a picture.
    void frame(const pugi::xml_node& frame, std::size_t column, LineBuilder* out = nullptr,
               bool* space = nullptr) {
        // An object outside a paragraph is still read, into a discarded LineBuilder, so only its
        // notes remain. A text box is checked before the picture case, and everything else counts
        // as a picture.
        if (const pugi::xml_node object = frame.child(object_.c_str())) {
            if (out != nullptr) {
                formulaObject(object.attribute(href_.c_str()).value(), column, *out, *space);
            } else {
                LineBuilder ignored;
                bool s = true;
                formulaObject(object.attribute(href_.c_str()).value(), column, ignored, s);
            }
        } else if (frame.child(textBox_.c_str())) {
            note("text box", "a text box is left out, with its text.", column);
        } else {
            note("picture", "a picture is left out.", column);
        }
    }

    void inlineContent(const pugi::xml_node& parent, LineBuilder& out, bool& space) {
        for (const pugi::xml_node child : parent.children()) {
            // The column is taken before the child is read, so a note points where the left-out
            // part stood.
            const std::size_t column = out.column();
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                text(child.value(), out, space);
            } else if (child.type() != pugi::node_element) {
                continue;
            } else if (is(child, s_)) {
                // text:c is clamped to 1..kMaxSpaces, and a missing count gives 1; clearing
                // `space` keeps the white space that follows.
                const int count = std::min(
                    kMaxSpaces, std::max(1, numberOf(child.attribute(c_.c_str()).value(), 1)));
                out.text(std::string(static_cast<std::size_t>(count), ' '));
                space = false;
            } else if (is(child, tab_)) {
                // A tab becomes a single space.
                out.text(" ");
                space = false;
            } else if (is(child, lineBreak_)) {
                out.lineBreak();
                space = true;
            } else if (is(child, frame_)) {
                frame(child, column, &out, &space);
            } else if (is(child, annotation_)) {
                note("comment", "a comment is left out.", column);
            } else if (is(child, note_)) {
                note("footnote", "a footnote mark is left out, with its note.", column);
            } else if (is(child, drawA_)) {
                inlineContent(child, out, space);
            } else if (std::string_view(child.name()).compare(0, drawPrefix_.size(), drawPrefix_) ==
                       0) {
                note("picture", "a picture is left out.", column);  // a shape drawn in place
            } else if (is(child, trackedChanges_)) {
                // Tracked changes are skipped together with everything they hold.
                continue;
            } else {
                inlineContent(child, out, space);  // a span, a link, a field's shown value...
            }
        }
    }

    Package& package_;
    Namespaces names_;
    std::string h_, p_, list_, listItem_, listHeader_, section_, s_, c_, tab_, lineBreak_, note_,
        level_, styleName_, startValue_, listLevel_, trackedChanges_, table_, row_, cell_, frame_,
        object_, textBox_, drawA_, drawPrefix_, annotation_, body_, officeText_, automatic_,
        styleAttr_, href_;
    std::unordered_map<std::string, std::vector<bool>> listBullets_;
    DocumentModel model_;
    int paragraph_ = 0;
};

// Whether the manifest says content.xml is encrypted.
bool encryptedContent(const pugi::xml_document& manifest) {
    // file-entry is matched by local name, and its path attribute by a name ending in "full-path"
    // under any prefix. The first entry for content.xml decides, by whether it has an
    // encryption-data child.
    for (const pugi::xml_node entry : manifest.document_element().children()) {
        if (localName(entry) != "file-entry") {
            continue;
        }
        for (const pugi::xml_attribute attribute : entry.attributes()) {
            const std::string_view name = attribute.name();
            if (name.size() >= 9 && name.substr(name.size() - 9) == "full-path" &&
                std::string_view(attribute.value()) == kContent) {
                return entry.find_child(
                    [](const pugi::xml_node& n) { return localName(n) == "encryption-data"; });
            }
        }
    }
    return false;
}

}  // namespace

DocumentReading readOpenDocument(Package& package) {
    std::string bytes;
    constexpr char kManifest[] = "META-INF/manifest.xml";
    // The manifest is optional, but once present it must read and parse.
    if (package.has(kManifest)) {
        pugi::xml_document manifest;
        const Package::Status status = package.read(kManifest, bytes);
        if (status != Package::kRead || !parseXml(bytes, manifest)) {
            return refusedPart(status, kManifest, kWhat);
        }
        if (encryptedContent(manifest)) {
            return refusedPart(Package::kEncrypted, kContent, kWhat);
        }
    }
    pugi::xml_document content;
    // content.xml is required; styles.xml below is optional, and without it only the automatic
    // list styles count.
    Package::Status status = package.read(kContent, bytes);
    if (status != Package::kRead || !parseXml(bytes, content)) {
        return refusedPart(status, kContent, kWhat);
    }
    pugi::xml_document styles;
    if (package.has(kStyles)) {
        status = package.read(kStyles, bytes);
        if (status != Package::kRead || !parseXml(bytes, styles)) {
            return refusedPart(status, kStyles, kWhat);
        }
    }
    // The last part's bytes are dropped; the reader works from the parsed trees.
    bytes = std::string();
    DocumentReading reading;
    // `content` and `styles` stay alive through read(), which walks nodes held in them.
    OdfReader reader(package, content.document_element(), styles.document_element());
    reading.model = reader.read(content.document_element());
    return reading;
}

}  // namespace pelmox::office
