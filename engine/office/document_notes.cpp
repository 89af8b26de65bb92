/*
 * Decides from a document's first bytes and its package entries whether it is an OpenDocument text
 * or a Word document, and refuses anything else with a reason and, sometimes, advice.
 * documentNotes turns a readable document's model into layout text: a name line, then comment
 * lines, then cards that each start with "=" at a heading. Each layout line is paired with a
 * LinePlace holding the paragraph and column it came from. convertDocument feeds that text to
 * convertText as UTF-8 layout input, together with the warnings gathered along the way.
 * readDocuments registers convertDocument as the document road.
 */
#include "engine/office/document_notes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/account_text.h"
#include "engine/document_road.h"
#include "engine/name_from_file.h"
#include "engine/not_text.h"
#include "engine/office/office_package.h"
#include "engine/text_encoding.h"
#include "engine/text_road.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

// fillIn fills the two %s in order: the input's file name, then the "main\name" line made from it.
constexpr char kNamedAfterFileText[] =
    "The notes are named after the file %s: %s (the first paragraph is no folder\\name line).\r\n";
constexpr char kLeadingEqualsText[] =
    "a line that starts with = would start a card, so a space goes before it.";
constexpr char kNoHeadingText[] =
    "the document holds no heading, and headings start cards: it is one card, titled by its "
    "first line.";
constexpr char kLineEnd[] = "\r\n";
constexpr char kWord[] = "a Word document (.docx)";
// The first bytes that tell a ZIP archive from the container Word keeps an encrypted document in.
constexpr std::size_t kHeadSize = 4096;
// Checked before the wider kOpenDocument prefix, so a text document matches here, and any other
// OpenDocument type falls through to the second check.
constexpr std::string_view kOpenDocumentText = "application/vnd.oasis.opendocument.text";
constexpr std::string_view kOpenDocument = "application/vnd.oasis.opendocument.";

// The model stays empty; an empty `advice` means no advice line follows.
office::DocumentReading refused(std::string looksLike, std::string advice = {}) {
    office::DocumentReading reading;
    reading.refused = true;
    reading.looksLike = std::move(looksLike);
    reading.advice = std::move(advice);
    return reading;
}

// compare(0, n, start) never throws at position 0, and it is nonzero when `bytes` is shorter than
// `start`, so a short head never matches.
bool startsWith(std::string_view bytes, std::string_view start) {
    return bytes.compare(0, start.size(), start) == 0;
}

// The name Word's encrypted package has in its container, in UTF-16.
bool holdsEncryptedPackage(std::string_view head) {
    // Builds the UTF-16LE form (each ASCII byte followed by a zero byte) and searches only the
    // head, so the name counts only if it lies within the first kHeadSize bytes.
    constexpr std::string_view kName = "EncryptedPackage";
    std::string wide;
    for (const char c : kName) {
        wide += c;
        wide += '\0';
    }
    return head.find(wide) != std::string_view::npos;
}

// Trailing spaces and tabs are trimmed, then the line must hold a backslash and no other space or
// tab: "main\notes  " passes, "my notes\x" fails.
bool isNameLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line.find('\\') != std::string_view::npos &&
           line.find_first_of(" \t") == std::string_view::npos;
}

// The layout text, built line by line with the paragraph each line was made from.
class LayoutWriter {
public:
    explicit LayoutWriter(DocumentNotes& notes) : notes_(notes) {}

    // Each layout line gets exactly one place, so places[i] belongs to the i-th line; the
    // LineReader relies on this pairing.
    void line(std::string_view text, LinePlace place) {
        notes_.layout.append(text);
        notes_.layout.append(kLineEnd);
        notes_.places.push_back(place);
    }

    void startCard(int paragraph) {
        // Blank lines still waiting from the previous card are dropped, not written.
        pending_.clear();  // empty paragraphs between cards are spacing, not card text
        line("=", {paragraph, 1});
        inCards_ = true;
    }

    // A card or comment line. One that starts with = would start a card: a space goes before
    // it. Blank lines wait until a line follows in the same card.
    void text(std::string text, LinePlace place) {
        // Before the first card the line is a comment: it still gets the space, but no warning.
        if (!text.empty() && text[0] == '=') {
            if (inCards_) {
                notes_.warnings.note(Warnings::kLeadingEquals, place.line, place.column,
                                     kLeadingEqualsText);
            }
            text.insert(0, 1, ' ');
        }
        // all_of is true for an empty string, so empty lines wait too. Waiting lines are written
        // only when a non-blank line follows, so blank lines at the end of a card, or at the end
        // of the document, never appear. Before the first card nothing waits.
        if (inCards_ && std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; })) {
            pending_.push_back({std::move(text), place});
            return;
        }
        for (const Pending& blank : pending_) {
            line(blank.text, blank.place);
        }
        pending_.clear();
        line(text, place);
    }

private:
    struct Pending {
        std::string text;
        LinePlace place;
    };
    DocumentNotes& notes_;
    std::vector<Pending> pending_;
    bool inCards_ = false;
};

// A block with no lines, or with only lines of spaces, counts as blank.
bool blank(const office::DocumentBlock& block) {
    return std::all_of(block.lines.begin(), block.lines.end(),
                       [](const office::DocumentLine& line) {
                           return line.text.find_first_not_of(' ') == std::string::npos;
                       });
}

}  // namespace

office::DocumentReading readDocument(ByteSource& input, const ConversionRequest& request) {
    // The buffer starts at kHeadSize and is shrunk to the bytes actually read, so a short file
    // gives a short head.
    std::string head(kHeadSize, '\0');
    if (!input.seek(0)) {
        return refused("it cannot be read from its start");
    }
    head.resize(input.read(reinterpret_cast<std::uint8_t*>(head.data()), head.size()));
    // Rewinds so the package reads the archive from its first byte.
    input.seek(0);
    // These are the ZIP local file header signature and the end-of-central-directory signature
    // that an empty archive starts with.
    if (!startsWith(head, "PK\x03\x04") && !startsWith(head, std::string_view("PK\x05\x06", 4))) {
        // The encryption check and notText run only for input that is no ZIP, to name what the
        // file is.
        if (holdsEncryptedPackage(head)) {
            return refused(std::string("it is ") + kWord + " locked with a password",
                           "Save it without a password and convert that file.\r\n");
        }
        const NotText other =
            notText(reinterpret_cast<const std::uint8_t*>(head.data()), head.size(), request);
        if (other.refused) {
            return refused(other.looksLike, other.advice);
        }
        return refused("it is no Word or OpenDocument document (no ZIP archive)");
    }
    office::Package package(input);
    if (!package.isOpen()) {
        return refused("it starts like a ZIP archive, but its directory cannot be read");
    }
    std::string bytes;
    // mimetype is tried before [Content_Types].xml, so a package holding both is read as
    // OpenDocument when its mimetype says text.
    if (package.has("mimetype")) {
        const office::Package::Status status = package.read("mimetype", bytes);
        if (status != office::Package::kRead) {
            return office::refusedPart(status, "mimetype", "an OpenDocument file");
        }
        if (startsWith(bytes, kOpenDocumentText)) {
            return office::readOpenDocument(package);
        }
        if (startsWith(bytes, kOpenDocument)) {
            // The quoted mimetype is cut to its first 80 bytes.
            return refused(fillIn("it is an OpenDocument file, but no text (%s)",
                                  {bytes.substr(0, std::min<std::size_t>(bytes.size(), 80))}));
        }
    }
    constexpr char kContentTypes[] = "[Content_Types].xml";
    if (package.has(kContentTypes)) {
        const office::Package::Status status = package.read(kContentTypes, bytes);
        if (status != office::Package::kRead) {
            return office::refusedPart(status, kContentTypes, "an Office document");
        }
        // A plain substring search over the unparsed content types: the main part types of a Word
        // document or template, or any type that starts with "application/vnd.ms-word.".
        if (bytes.find("wordprocessingml.document.main") != std::string::npos ||
            bytes.find("wordprocessingml.template.main") != std::string::npos ||
            bytes.find("application/vnd.ms-word.") != std::string::npos) {
            return office::readWord(package);
        }
        return refused("it is an Office document, but no Word document");
    }
    return refused("it is a ZIP archive that holds no Word or OpenDocument document");
}

DocumentNotes documentNotes(const office::DocumentModel& document, const fs::path& input) {
    DocumentNotes notes;
    notes.warnings.placesAre("Paragraph");
    LayoutWriter layout(notes);
    const auto& blocks = document.blocks;
    // Leading blank blocks are skipped to find the name line. If it is found, it becomes the first
    // layout line and reading resumes after it. If not, `at` returns to the first block so that no
    // paragraph is lost, and the name comes from the file, placed at paragraph 1.
    auto at = std::find_if_not(blocks.begin(), blocks.end(), blank);
    if (at != blocks.end() && at->heading == 0 && at->lines.size() == 1 &&
        isNameLine(at->lines.front().text)) {
        layout.line(at->lines.front().text, {at->paragraph, 1});
        ++at;
    } else {
        at = blocks.begin();
        notes.namedAfterFile = "main\\" + nameFromFile(input);
        layout.line(notes.namedAfterFile, {1, 1});
    }
    // Headings are looked for only from `at` on, after any name line.
    const bool headings = std::any_of(
        at, blocks.end(), [](const office::DocumentBlock& block) { return block.heading != 0; });
    bool titled = false;
    for (; at != blocks.end(); ++at) {
        const office::DocumentBlock& block = *at;
        // With no heading anywhere, the first non-blank block starts the single card and draws the
        // "no heading" warning; blocks before it are comments. With headings, every heading starts
        // a card, and blocks before the first one are comments.
        if (block.heading != 0 || (!headings && !titled && !blank(block))) {
            if (block.heading == 0) {
                notes.warnings.notePart("no heading", block.paragraph, 1, kNoHeadingText);
            }
            titled = true;
            layout.startCard(block.paragraph);
        }
        for (const office::DocumentLine& line : block.lines) {
            layout.text(line.text, {block.paragraph, line.column});
        }
    }
    // The reader's notes come after the warnings raised while the layout was built.
    for (const office::DocumentNote& note : document.notes) {
        notes.warnings.notePart(note.kind, note.paragraph, note.column, note.text);
    }
    return notes;
}

int convertDocument(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
                    fs::path& ofn) {
    office::DocumentReading reading = readDocument(input, request);
    if (reading.refused) {
        input.close();
        NotText found;
        found.refused = true;
        found.looksLike = std::move(reading.looksLike);
        found.advice = std::move(reading.advice);
        refuseNotText(outBox, found, request.input);
        return kNotText;
    }
    const DocumentNotes notes = documentNotes(reading.model, request.input);
    // The model is released before the conversion, because `notes` holds its own copies of all the
    // text.
    reading.model = office::DocumentModel();
    // The account line appears only when the name was made from the file.
    if (!notes.namedAfterFile.empty()) {
        outBox.AppendText(
            fillIn(kNamedAfterFileText, {request.input.filename().u8string(), notes.namedAfterFile}));
    }
    MemorySource layout(notes.layout);
    LineReader cards(layout);
    // Attaching the places makes the warnings point at document paragraphs rather than layout
    // lines.
    cards.placeLines(&notes.places);
    ConversionRequest layoutRequest = request;
    // The layout text is always UTF-8, whatever encoding the request asked for.
    layoutRequest.encoding = EncodingChoice::kUtf8;
    layoutRequest.inputKind = InputKind::kLayout;
    return convertText(layoutRequest, cards, input, outBox, ofn, notes.warnings);
}

void readDocuments() {
    useDocumentRoad(&convertDocument);
}

}  // namespace pelmox
