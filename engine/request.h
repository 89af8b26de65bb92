// One request for a run, in either direction: the input, the calculator and the reading the
// user chose, and the clock. The switch and both roads take it whole, so that an option added
// here reaches every road without another parameter.
#pragma once

#include <filesystem>
#include <utility>

#include "engine/model_facts.h"
#include "engine/result.h"
#include "engine/text_encoding.h"

namespace pelmox {

// Whether output files are named by Windows' rules (windowsFileName in output_name.h): always in
// the Windows build, where a name against them cannot be written at all; elsewhere only when asked,
// so that the rule is tested on every host.
#ifdef _WIN32
inline constexpr bool kWindowsFileNames = true;
#else
inline constexpr bool kWindowsFileNames = false;
#endif

// How an input is read: as the card layout, as Markdown notes, as a Word or OpenDocument
// document, or by the file's extension and first bytes (.md and .markdown are Markdown; a
// .docx or .odt that starts like a ZIP archive is a document).
enum class InputKind { kAuto, kLayout, kMarkdown, kDocument };

// What the notes become on the calculator: a NoteFolio document, or a document of the
// calculator's built-in Text Editor (a TEXT variable).
enum class VariableKind { kNoteFolio, kText };

// What a conversion may be asked for beyond the input: the calculator the file is for, how the
// input's text is read, and whether the file's folder field holds the name line's folder
// (otherwise "main"). The defaults write the Voyage 200 file that the window writes.
struct ConversionOptions {
    Model model = Model::kVoyage200;
    EncodingChoice encoding = EncodingChoice::kAuto;
    bool keepFolder = false;
    InputKind inputKind = InputKind::kAuto;
    bool replaceMissing =
        false;           // a character the calculator lacks gets a stand-in, with a warning
    bool split = false;  // notes past one variable's limits become several variables
    VariableKind kind = VariableKind::kNoteFolio;
    bool windowsNames = kWindowsFileNames;  // output files named by Windows' rules
    // The new file takes its plain name even where an older file has it, replacing that file in
    // one rename; without it no file is ever replaced.
    bool replace = false;
};

struct ConversionRequest : ConversionOptions {
    explicit ConversionRequest(std::filesystem::path in, const ConversionOptions& options = {},
                               LocalClock localClock = readLocalTime)
        : ConversionOptions(options), input(std::move(in)), clock(std::move(localClock)) {}

    std::filesystem::path input;
    LocalClock clock;
    bool toText = false;  // read back only, and refuse whatever is no NoteFolio file
    // A file read back becomes Markdown notes (NAME.md) instead of a text in the card layout
    // (NAME.txt).
    bool toMarkdown = false;
};

}  // namespace pelmox
