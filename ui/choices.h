// The choices the window remembers between runs (the calculator a file is written for, whether
// the notes go into the folder their first line names, how the text is read, whether a
// character the calculator lacks gets a stand-in, whether big notes become several documents
// and what kind of document the notes become), and the batch run's options that override them for
// one run.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

// How a calculator file is read back, as the window offers it.
struct ReadBackChoice {
    bool toMarkdown;
    const char* label;
};

// In the window's order; the first is the default, the text the window always wrote.
inline constexpr ReadBackChoice kReadBackChoices[] = {
    {false, "Text"},
    {true, "Markdown"},
};

// The name a group of several files takes until the user gives another.
inline constexpr char kDefaultGroupName[] = "notes";

struct RememberedChoices {
    Model model = Model::kVoyage200;
    bool keepFolder = false;
    EncodingChoice encoding = EncodingChoice::kAuto;
    bool replaceMissing = false;
    bool split = false;
    VariableKind kind = VariableKind::kNoteFolio;
    // The Choices dialog's: set once and then forgotten, so they are out of the window's way.
    bool replace = false;  // a new document takes the plain name of an older one
    bool group = false;    // several files become one group file
    QString groupName = QString::fromLatin1(kDefaultGroupName);
    bool toMarkdown = false;     // a calculator file is read back as Markdown
    std::vector<Model> alsoFor;  // written for these calculators too, in the table's order

    bool operator==(const RememberedChoices& other) const;
    bool operator!=(const RememberedChoices& other) const { return !(*this == other); }
};

// What the Choices dialog holds that differs from the defaults, in one line for beside its
// button ("Windows-1252, stand-ins, group \"kurs\""); "As they come" when nothing does.
QString choicesSummary(const RememberedChoices& choices);

// The calculator's label as the window shows it for what the notes become: the extension of
// that kind of document ("TI-89 / TI-89 Titanium (.89t)" for a Text Editor document).
QString modelLabel(Model model, VariableKind kind);

// Every calculator a run writes for: the one chosen, then the others asked for, each once.
std::vector<Model> modelsOfRun(Model chosen, const std::vector<Model>& alsoFor);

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

// The batch run's command line: the files, and the options pelmox-cli takes, anywhere before
// "--" (--model, --encoding, --input, --kind and --group with a value after "=" or as the next
// argument; --keep-folder, --replace-missing, --split, --replace, --to-text, --to-markdown).
// An option overrides the remembered choice for this run only; a flag only turns a choice on.
// An argument that is no option the program takes, or whose value is unknown, is an error,
// unless a file of that name is there (it converted before, and still does).
struct BatchArguments {
    QStringList arguments;  // the program itself, then the files
    QStringList files;
    std::vector<Model> models;  // as named, each once; empty for the window's
    std::optional<EncodingChoice> encoding;
    std::optional<InputKind> input;
    std::optional<VariableKind> kind;
    bool keepFolder = false;
    bool replaceMissing = false;
    bool split = false;
    bool replace = false;
    bool toText = false;
    bool toMarkdown = false;
    std::optional<QString> group;
    QString error;  // for the user: what was wrong and the valid values
};
BatchArguments takeBatchOptions(const QStringList& arguments);

}  // namespace pelmox
