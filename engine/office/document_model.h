// What the document readers make of a Word or OpenDocument document: its paragraphs in order,
// each a block of lines with its number in the document, the headings marked, and the parts
// left out or read otherwise with their places. The notes are made from this, whichever
// reader read the document.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/office/office_package.h"

namespace pelmox::office {

// One line of a block: its text (UTF-8) and the column in its paragraph where it starts.
struct DocumentLine {
    std::string text;
    std::size_t column = 1;
};

// A paragraph, or a table's row, as lines.
struct DocumentBlock {
    int paragraph = 0;  // its number in the document, from 1
    int heading = 0;    // its outline level, from 1; 0 for a paragraph that is no heading
    std::vector<DocumentLine> lines;
};

// A place of a part left out or read otherwise: `kind` tells the kinds apart, `text` says what
// became of it ("a picture is left out.").
struct DocumentNote {
    std::string kind;
    int paragraph = 0;
    std::size_t column = 1;
    std::string text;
};

struct DocumentModel {
    std::vector<DocumentBlock> blocks;
    std::vector<DocumentNote> notes;  // in document order
};

// What a reader answers: the model, or why the document is refused (for result 13: "it is
// ...", and one more account line of advice, or none).
struct DocumentReading {
    bool refused = false;
    std::string looksLike;
    std::string advice;
    DocumentModel model;
};

// The lines of one paragraph as a reader walks it: text goes on the current line, a line break
// starts another, and each line keeps the column it starts on.
class LineBuilder {
public:
    LineBuilder() : lines_(1) {}

    void text(std::string_view utf8);
    void lineBreak();
    // The column the next character goes to, in the paragraph (from 1).
    std::size_t column() const { return column_; }
    // Text seen on the current line.
    bool lineEmpty() const { return lines_.back().text.empty(); }
    std::vector<DocumentLine> take() { return std::move(lines_); }

private:
    std::vector<DocumentLine> lines_;
    std::size_t column_ = 1;
};

// The prefixes a part's root element gives the namespaces, so that elements are found by their
// namespace whatever prefix a writer chose.
class Namespaces {
public:
    explicit Namespaces(const pugi::xml_node& root);
    // The element name with the prefix of `uri`, or with `usual` where the root declares none.
    std::string name(std::string_view uri, std::string_view usual, std::string_view local) const;

private:
    std::unordered_map<std::string, std::string> prefixes_;  // by URI
};

// A node's name after its prefix.
std::string_view localName(const pugi::xml_node& node);

// Parses a part's bytes; false where they are no well-formed XML.
bool parseXml(const std::string& bytes, pugi::xml_document& document);

// Why a part could not be read, as result 13 says it; `what` names the document ("a Word
// document (.docx)").
DocumentReading refusedPart(Package::Status status, const std::string& part,
                            const std::string& what);

// The readers, over an open package whose kind they were chosen for.
DocumentReading readWord(Package& package);
DocumentReading readOpenDocument(Package& package);

}  // namespace pelmox::office
