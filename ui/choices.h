// The choices the window remembers between runs (the calculator a file is written for, and
// whether the notes go into the folder their first line names), and the batch run's options
// that override them for one run.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "engine/notefolio_format.h"

namespace pelmox {

// One calculator as the window offers it and the command line names it.
struct ModelChoice {
    Model model;
    const char* option;  // the value of --model=, as pelmox-cli takes it
    const char* label;   // the window's text, with the file's extension
};

// In the window's order; the first is the default.
inline constexpr ModelChoice kModelChoices[] = {
    {Model::kVoyage200, "v200", "Voyage 200 (.v2y)"},
    {Model::kTi92Plus, "ti92plus", "TI-92 Plus (.9xy)"},
    {Model::kTi89, "ti89", "TI-89 / TI-89 Titanium (.89y)"},
};

// The model an option value names, in any case ("TI89" as "ti89"); none for anything else.
std::optional<Model> modelNamed(const QString& value);
const ModelChoice& modelChoice(Model model);

struct RememberedChoices {
    Model model = Model::kVoyage200;
    bool keepFolder = false;
};

// From Qt's settings, in the platform's usual place; the defaults where nothing (or nothing
// known) is stored.
RememberedChoices loadChoices();
void saveChoices(const RememberedChoices& choices);

// Keeps the choices in this INI file instead (the tests' scratch settings: on Windows the
// usual place is the registry, which no folder of theirs can stand in for); empty for the
// usual place again.
void keepChoicesIn(const QString& iniFile);

// The command line with the batch run's leading options taken out: "--model=ti89" or
// "--model ti89", each for a known model, before the file. What follows the file, an unknown
// model and any other argument stay as they were, so every file name still converts as it
// did, and the program's own name stays first.
struct BatchArguments {
    QStringList arguments;
    std::optional<Model> model;  // the last model named
};
BatchArguments takeBatchOptions(const QStringList& arguments);

}  // namespace pelmox
