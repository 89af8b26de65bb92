// Markdown notes: a .md file (or any file read as Markdown by choice) becomes, in memory, the
// text of the card layout, which the one card loop then reads as it reads a layout file. Every
// heading starts a card whose first line is the heading's text; the text before the first
// heading is comments; markup that only styles is left out; each line of the layout text keeps
// the place in the Markdown file it was made from, so that the account names the user's lines.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_source.h"
#include "engine/line_source.h"
#include "engine/request.h"
#include "engine/text_sink.h"
#include "engine/warnings.h"

namespace pelmox {

// Whether the request reads its input as Markdown notes: when asked to, or, left to the input,
// for the extensions .md and .markdown in any case.
bool readsAsMarkdown(const ConversionRequest& request);

// Markdown notes as the card layout's text.
struct MarkdownNotes {
    std::string layout;             // the name line, comments and cards, each line ended
    std::vector<LinePlace> places;  // where each line of `layout` was made from
    Warnings warnings;              // what reaches the calculator otherwise than the notes say
    // "main\name" when the notes' first line names no folder and variable and the notes take
    // a name made from the input file's name (nameFromFile); empty when the line names them.
    std::string namedAfterFile;
};

// The layout text of Markdown notes, in the notes' encoding (UTF-8 without a byte-order mark,
// or Windows-1252, whose bytes reach the calculator as a layout file's do). Front matter
// between two --- lines at the top is kept as comments. A first line (after the front matter)
// that holds a backslash and no blank is the layout's name line, `folder\name`, and is kept;
// otherwise the notes are named main\ and a name made from the input's file name. Tables
// become a line per row, wiki links their label; pictures, embeds and link addresses are left
// out with a warning; notes without a heading are one card titled by their first line.
MarkdownNotes markdownNotes(std::string_view markdown, const std::filesystem::path& input,
                            Encoding encoding = Encoding::kUtf8);

// The text road's step that takes the layout text of Markdown notes: the request for the
// layout, its reader, and the warnings the Markdown gave; returns a ResultCode.
using LayoutRoad =
    std::function<int(const ConversionRequest& request, LineReader& layout, const Warnings& noted)>;

// Reads the Markdown notes that `reader` reads from `input` (not read from yet) and hands their
// layout text to `road`, with the account lines Markdown notes add around it.
int throughMarkdown(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                    TextSink& outBox, const LayoutRoad& road);

// Converts the Markdown notes that `reader` reads from `input` (not read from yet) as
// convertText converts a layout text, with the same account, results and limits.
int convertMarkdown(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                    TextSink& outBox, std::filesystem::path& ofn);

}  // namespace pelmox
