// The calculators Pelmox writes for, and the facts every part of the program takes from one
// place: each model's name, the signature its files carry, the extension of each kind of file,
// and the limits of a document. The command line's help, the window and the page show these;
// the variable file and the data kinds write and check them.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelmox {

// The calculators a file is written for. They share the variable format and differ in the
// file's extension and signature only.
enum class Model { kVoyage200, kTi92Plus, kTi89 };

inline constexpr Model kModels[] = {Model::kVoyage200, Model::kTi92Plus, Model::kTi89};

// What a file holds: a NoteFolio document, a Text Editor document, or a group of variables.
enum class FileKind { kNoteFolio, kTextEditor, kGroup };

struct ModelFacts {
    const char* option;     // its value of --model
    const char* name;       // "Voyage 200", as a warning or a choice names it
    const char* fullName;   // with the calculators that share it: "TI-89 or TI-89 Titanium"
    const char* signature;  // the 8 bytes at offset 0x00 of its files
    const char* noteFolioExtension;  // without the dot
    const char* textEditorExtension;
    const char* groupExtension;
};

const ModelFacts& modelFacts(Model model);

// The extension (without the dot) of a file of the kind for the model.
const char* extensionOf(Model model, FileKind kind);

// The model a file name's extension is for (".v2y", ".89T", ...), and the kind of file it names;
// false when it is none of them.
bool modelOfExtension(std::string_view extension, Model& model, FileKind& kind);

// ---------------------------------------------------------------- Limits

// The most card text one NoteFolio document holds: its two-byte size counts 12 bytes more.
inline constexpr std::size_t kMaxCardText = 65523;
// The most cards one NoteFolio document holds: its card-count byte counts no more.
inline constexpr int kMaxCardsPerVariable = 255;
// The most bytes of lines one Text Editor document holds: its two-byte size counts 4 more.
inline constexpr std::size_t kMaxTextLines = 65531;
// Longest folder or variable name the calculator takes, in calculator characters.
inline constexpr std::size_t kMaxNameLength = 8;

}  // namespace pelmox
