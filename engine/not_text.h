// Files that are no text at all: a picture, a PDF, an office document, a program. Read as a
// text, such a file would reach the calculator as Windows-1252 garbage, or stop at a byte that
// looks like broken UTF-8 with advice that cannot help; the switch refuses it first, saying what
// it looks like.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/outcome.h"
#include "engine/request.h"
#include "engine/text_sink.h"

namespace pelmox {

struct NotText {
    bool refused = false;
    std::string looksLike;          // for result 13's text: "it starts like a PNG picture"
    std::string advice;             // one more account line (with its CR LF), or nothing
    Choice choice = Choice::kNone;  // or the choice that would help, in the front end's words
    bool document = false;          // a Word or OpenDocument document by its name and first bytes
};

// Looks at a file's first bytes (head, as many as the first block holds) and its name: the
// signature of a common binary format, or zero bytes on several lines. A file read as UTF-16 (by
// its byte-order mark or by the request) is never refused for its zero bytes.
NotText notText(const std::uint8_t* head, std::size_t size, const ConversionRequest& request);

// Result 13 for it: the account's text, what it looks like and the advice, and the answer's
// error.
void refuseNotText(TextSink& outBox, const NotText& found, const std::filesystem::path& input);

}  // namespace pelmox
