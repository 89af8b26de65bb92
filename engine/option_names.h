// The words a user types for a choice, in every front end: the calculator (--model), the
// encoding (--encoding), how a text is read (--input) and what the notes become (--kind).
// One table each, so that pelmox-cli, the window's batch run and the page take the same
// spellings and list the same valid values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/request.h"

namespace pelmox {

// The calculator a spelling names: the canonical values v200, ti92plus and ti89, and the ways
// people write them ("TI-89", "ti89t", "titanium", "voyage-200", "92+", ...). Case, hyphens,
// underscores, dots and blanks do not count. None for anything else.
std::optional<Model> modelNamed(std::string_view spelled);

// The canonical value of a model: "v200", "ti92plus" or "ti89".
const char* modelOption(Model model);

// The canonical values, for an error that lists what is valid: "v200, ti92plus, ti89".
std::string validModels();

// The encoding a spelling names: auto, utf-8, windows-1252, utf-16 (and utf8, utf16, cp1252),
// in any case. None for anything else.
std::optional<EncodingChoice> encodingNamed(std::string_view spelled);

// The canonical value of an encoding choice: "auto", "utf-8", "windows-1252" or "utf-16".
const char* encodingOption(EncodingChoice encoding);

// "auto, utf-8, windows-1252, utf-16".
std::string validEncodings();

// How an input is read: auto (by its extension), text (the card layout), markdown or document
// (and layout, md), in any case. None for anything else.
std::optional<InputKind> inputKindNamed(std::string_view spelled);

// The canonical value of an input kind: "auto", "text", "markdown" or "document".
const char* inputKindOption(InputKind kind);

// "auto, text, markdown, document".
std::string validInputKinds();

// What the notes become: notefolio or text (also "text-editor"), in any case. None for anything
// else.
std::optional<VariableKind> kindNamed(std::string_view spelled);

// The canonical value of a kind: "notefolio" or "text".
const char* kindOption(VariableKind kind);

// "notefolio, text".
std::string validKinds();

}  // namespace pelmox
