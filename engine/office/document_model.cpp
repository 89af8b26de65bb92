/*
 * Helpers for reading office documents as XML. LineBuilder appends text to its last line and
 * counts columns, and a break starts a new line that records the column reached. Namespaces maps
 * each namespace URI declared on the root element to its prefix, so that qualified names come out
 * with the prefix the file itself uses. localName drops a node's prefix, parseXml loads a buffer
 * and keeps whitespace-only text, and refusedPart turns a package status into a refused reading
 * with a sentence about the file.
 */
#include "engine/office/document_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/account_text.h"

namespace pelmox::office {

namespace {

constexpr char kXmlnsPrefix[] = "xmlns:";

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "é!" is three bytes but two
// characters.
std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

}  // namespace

void LineBuilder::text(std::string_view utf8) {
    // A tab is a space on the calculator; a line end inside text is no line of its own.
    std::string& line = lines_.back().text;
    // Only the newly appended bytes are replaced, so earlier text on the line stays as it was.
    // Each replaced byte is one character, so the column count still holds.
    const std::size_t from = line.size();
    line.append(utf8);
    std::replace_if(
        line.begin() + static_cast<std::ptrdiff_t>(from), line.end(),
        [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    column_ += characterCount(utf8);
}

void LineBuilder::lineBreak() {
    // The new line starts empty and keeps the column reached so far.
    lines_.push_back({std::string(), column_});
}

Namespaces::Namespaces(const pugi::xml_node& root) {
    constexpr std::size_t kPrefixLength = sizeof kXmlnsPrefix - 1;
    for (const pugi::xml_attribute attribute : root.attributes()) {
        // Only declarations on the root are seen. emplace keeps the first prefix when two prefixes
        // bind the same URI.
        if (std::strncmp(attribute.name(), kXmlnsPrefix, kPrefixLength) == 0) {
            prefixes_.emplace(attribute.value(), attribute.name() + kPrefixLength);
        }
    }
}

std::string Namespaces::name(std::string_view uri, std::string_view usual,
                             std::string_view local) const {
    const auto found = prefixes_.find(std::string(uri));
    // Falls back to the usual prefix when the root never declares the URI; either way the result
    // is prefix, colon, local name.
    std::string name = found != prefixes_.end() ? found->second : std::string(usual);
    name += ':';
    name += local;
    return name;
}

std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    // Splits at the first colon: "w:p" gives "p", and a name without a colon comes back whole.
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool parseXml(const std::string& bytes, pugi::xml_document& document) {
    // Whitespace between elements is text in a paragraph (a Word run of one space, an
    // OpenDocument space between two spans).
    return document
               .load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata)
               .status == pugi::status_ok;
}

DocumentReading refusedPart(Package::Status status, const std::string& part,
                            const std::string& what) {
    DocumentReading reading;
    reading.refused = true;
    switch (status) {
        case Package::kRead:
            reading.looksLike =
                fillIn("it is %s whose part %s is no well-formed XML", {what, part});
            break;
        // A missing part and a file that is no ZIP give the same sentence.
        case Package::kMissing:
        case Package::kNoZip:
            reading.looksLike = fillIn("it is %s without its part %s", {what, part});
            break;
        case Package::kEncrypted:
            reading.looksLike = fillIn("it is %s locked with a password", {what});
            // Only the password case gets advice.
            reading.advice = "Save it without a password and convert that file.\r\n";
            break;
        case Package::kTooLarge:
            // Shifting the byte limit right by 20 gives whole MiB and drops any remainder.
            reading.looksLike = fillIn("it is %s whose XML expands past %d MiB, so it is not read",
                                       {what, std::to_string(kMaxExpandedXml >> 20)});
            break;
        case Package::kDamaged:
            reading.looksLike = fillIn("it is %s whose part %s is damaged", {what, part});
            break;
    }
    return reading;
}

}  // namespace pelmox::office
