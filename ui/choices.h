// The choices the window remembers between runs (the calculator a file is written for, whether
// the notes go into the folder their first line names, how the text is read, whether a
// character the calculator lacks gets a stand-in, whether big notes become several documents
// and what kind of document the notes become), and the batch run's options that override them for
// one run.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "engine/model_facts.h"
#include "engine/request.h"

namespace pelmox {

// One calculator as the window offers it; the command line names it as the engine's table
// spells it (engine/option_names.h).
struct ModelChoice {
    Model model;
    const char* label;  // the window's text, with the file's extension
};

// In the window's order; the first is the default.
inline constexpr ModelChoice kModelChoices[] = {
    {Model::kVoyage200, "Voyage 200 (.v2y)"},
    {Model::kTi92Plus, "TI-92 Plus (.9xy)"},
    {Model::kTi89, "TI-89 / TI-89 Titanium (.89y)"},
};

// The model a value names, spelled any way the engine takes it ("TI-89", "ti89t", "92+", ...);
// none for anything else.
std::optional<Model> modelNamed(const QString& value);
const ModelChoice& modelChoice(Model model);

// One reading of the input as the window offers it.
struct EncodingChoiceLabel {
    EncodingChoice encoding;
    const char* label;
};

// In the window's order; the first is the default, which decides from the file as the window
// always has.
inline constexpr EncodingChoiceLabel kEncodingChoices[] = {
    {EncodingChoice::kAuto, "Decide from the file"},
    {EncodingChoice::kUtf8, "UTF-8"},
    {EncodingChoice::kWindows1252, "Windows-1252"},
    {EncodingChoice::kUtf16, "UTF-16"},
};

// What the notes become, as the window offers it.
struct KindChoice {
    VariableKind kind;
    const char* label;
};

// In the window's order; the first is the default, the document the window always wrote.
inline constexpr KindChoice kKindChoices[] = {
    {VariableKind::kNoteFolio, "NoteFolio document"},
    {VariableKind::kText, "Text Editor document"},
};

struct RememberedChoices {
    Model model = Model::kVoyage200;
    bool keepFolder = false;
    EncodingChoice encoding = EncodingChoice::kAuto;
    bool replaceMissing = false;
    bool split = false;
    VariableKind kind = VariableKind::kNoteFolio;
};

// From Qt's settings, in the platform's usual place; the defaults where nothing (or nothing
// known) is stored.
RememberedChoices loadChoices();
void saveChoices(const RememberedChoices& choices);

// The folder of the file last chosen in the file dialog, as a full path; empty the first time.
QString lastFolder();
void rememberFolder(const QString& folder);

// Keeps the choices in this INI file instead (the tests' scratch settings: on Windows the
// usual place is the registry, which no folder of theirs can stand in for); empty for the
// usual place again.
void keepChoicesIn(const QString& iniFile);

// The command line with the batch run's leading options taken out: "--model=ti89" or
// "--model ti89" before the file. What follows the file and any other argument stay as they
// were, so every file name still converts as it did, and the program's own name stays first.
// A --model whose value names no calculator is an error, not a file, unless a file of that
// name is there (it converted before, and still does).
struct BatchArguments {
    QStringList arguments;
    std::optional<Model> model;  // the last model named
    QString error;               // for the user: what was wrong and the valid values
};
BatchArguments takeBatchOptions(const QStringList& arguments);

}  // namespace pelmox
