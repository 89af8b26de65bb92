// Word (.docx) and OpenDocument (.odt) documents as notes: the package is identified and
// refused before any of its XML is parsed when it is no such document, then read by its
// reader into paragraphs, and those become the card layout's text, with the paragraph each
// line was made from as its place, which the one card loop reads as it reads a layout file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/byte_source.h"
#include "engine/line_source.h"
#include "engine/office/document_model.h"
#include "engine/request.h"
#include "engine/text_sink.h"
#include "engine/warnings.h"

namespace pelmox {

// A document's notes as the card layout's text.
struct DocumentNotes {
    std::string layout;             // the name line, comments and cards, each line ended
    std::vector<LinePlace> places;  // the paragraph (and column) each line was made from
    Warnings warnings;              // what was left out or read otherwise
    // "main\name" when the first paragraph names no folder and variable and the notes take
    // the file's name; empty when it names them.
    std::string namedAfterFile;
};

// Reads the document that `input` holds from its first byte, or says why it is refused.
office::DocumentReading readDocument(ByteSource& input, const ConversionRequest& request);

// The layout text of a document's paragraphs. Headings start cards; text before the first
// is comments; a document without a heading is one card titled by its first line.
DocumentNotes documentNotes(const office::DocumentModel& document,
                            const std::filesystem::path& input);

// The document road: converts the document that `input` holds (from its first byte) as
// convertText converts a layout text; a document that cannot be read is refused with result 13,
// nothing written.
int convertDocument(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
                    std::filesystem::path& ofn);

// Hands the document road to the switch: a front end that links this library calls it once.
void readDocuments();

}  // namespace pelmox
