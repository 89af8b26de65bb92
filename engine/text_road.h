// The way from the computer to the calculator: a card text file converted into a NoteFolio
// file beside it. The switch (conversion.h) has opened the input and found it no calculator
// file; this road reads it through to the end.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/byte_source.h"
#include "engine/card_text.h"
#include "engine/line_source.h"
#include "engine/request.h"
#include "engine/result.h"
#include "engine/split.h"
#include "engine/text_sink.h"
#include "engine/variable_file.h"

namespace pelmox {

// The text road's work in memory: the encoding decision, the name line, the label, the cards
// and their listing, and the finished file's bytes, with the account all of this gives. No file
// is opened, named or written here.
struct TextFile {
    int result = kConverted;  // for kConverted, cards.file holds the finished file
    std::string folder;       // the names as the host spells them
    std::string name;
    bool folderGiven = false;  // the name line named the folder (otherwise it is "main")
    std::tm time{};            // of the label, read once from the request's clock
    CardText cards;
    std::size_t size = 0;  // of the finished file
    // Notes split over several variables (a request with split, past one variable's limits):
    // the finished files are here instead of in cards.file.
    std::vector<SplitPart> parts;
    // What the file says of itself beside its variables: the signature and the label.
    FileHead head;
    // The one variable's folder, name and type (calculator bytes), and for a Text Editor
    // document its contents; a NoteFolio document's contents are finished in place in
    // cards.file, around the card text.
    Variable variable;
    // For a Text Editor document, the finished file; a NoteFolio file is finished in place in
    // cards.file.
    std::vector<std::uint8_t> textVariable;

    const std::uint8_t* bytes() const {
        return textVariable.empty() ? cards.file.data() : textVariable.data();
    }

    // The one variable with its contents, for a file that holds it among others.
    Variable document() const;
};

// The extension of the file a conversion writes for the request's model and kind.
const char* variableExtension(const ConversionOptions& options);

// Hears the names (as the host spells them) once they pass their checks, before the label:
// where the account names the output file.
using NamesPassed = std::function<void(const std::string& folder, const std::string& name)>;

// Builds the file from the text that `reader` reads (not read from yet). The warnings noted
// where the text was made (from Markdown notes) are listed with the card loop's own.
TextFile buildTextFile(const ConversionRequest& request, LineReader& reader, TextSink& outBox,
                       const NamesPassed& namesPassed, const Warnings& noted = Warnings());

// Converts the text that `reader` reads from `input` (not read from yet) into the NoteFolio
// file for the request's model, appending the account to outBox and the names line to its
// names channel, and returns a ResultCode. ofn as doConv fills it in.
int convertText(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                TextSink& outBox, std::filesystem::path& ofn, const Warnings& noted = Warnings());

// Appends the first num lines of the open input, read from its start, between two rules, each
// shown as the input's encoding reads it.
void showHead(LineReader& fp, int num, TextSink& outBox,
              Encoding encoding = Encoding::kWindows1252);

}  // namespace pelmox
