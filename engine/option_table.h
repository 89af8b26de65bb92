// Every option a run takes, in one table: its name, whether it takes a value, how the value is
// spelled (option_names.h) and its help. pelmox-cli parses its arguments over it and prints its
// help from it, and the window's batch run parses over it too, so that an option exists alike
// in every front end that has it. Plain strings in and data out: no front end's types here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request.h"

namespace pelmox {

enum class OptionId {
    kModel,
    kKind,
    kGroup,
    kSplit,
    kEncoding,
    kInput,
    kKeepFolder,
    kReplaceMissing,
    kReplace,
    kToText,
    kToMarkdown,
    kHelp,
    kVersion,
};

// One line of an option's help: what is typed ("--kind text") and what it does, in words that
// the help wraps to fit its width.
struct OptionHelp {
    std::string label;
    std::string text;
};

struct OptionEntry {
    OptionId id;
    std::string_view name;   // "--model"
    std::string_view alias;  // "-h", or empty
    bool takesValue;         // given as "--name=value" or as "--name value"
    std::vector<OptionHelp> help;
};

// The table, in the order the help lists it.
const std::vector<OptionEntry>& optionTable();

// The entry of an option.
const OptionEntry& optionEntry(OptionId id);

// Every calculator in the order of kModels, for --model=all.
std::vector<Model> allModels();

// What went wrong with an argument list. A front end words each its own way; the CLI's words
// are usageProblem's.
enum class ArgumentError {
    kNone,
    kUnknownOption,     // "--frobnicate"
    kNeedsValue,        // "--model" with nothing after it, or "--model="
    kUnknownValue,      // a value the option's spellings do not name
    kGroupNeedsName,    // "--group="
    kGroupAndReadBack,  // --group with --to-text or --to-markdown
    kNoFile,            // options only
};

// An argument list, parsed: what the run is asked for, or the first thing wrong with it.
struct ParsedArguments {
    ConversionOptions options;         // options.model is models.front()
    std::vector<Model> models;         // one run per calculator, at least one, none twice
    std::vector<std::string> files;    // the arguments that name files or folders, in order
    std::vector<std::size_t> fileAt;   // the index of each in the argument list
    std::optional<std::string> group;  // --group's name, as given
    bool toText = false;
    bool toMarkdown = false;
    bool help = false;     // -h or --help came before anything wrong: nothing else counts
    bool version = false;  // likewise --version

    ArgumentError error = ArgumentError::kNone;
    std::string option;  // the option at fault, as the table names it (or as given when unknown)
    std::string value;   // the value that names nothing
    std::string valid;   // the option's valid values, for kNeedsValue and kUnknownValue

    bool ok() const { return error == ArgumentError::kNone; }
};

// Parses arguments (without the program's name) as pelmox-cli takes them: options anywhere, a
// value after "=" or as the next argument, "--" before arguments that are files whatever they
// start with, "-" alone a file. Stops at the first error, and at -h, --help or --version.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The calculators a --model value names: one spelling, a list separated by commas
// ("ti89,v200"), or "all". Each calculator once, in the order named. Empty when any part names
// none; `unknown` then holds that part.
std::vector<Model> modelsNamed(std::string_view spelled, std::string& unknown);

// pelmox-cli's line for an error, without its "pelmox-cli: " and line end; empty for kNoFile,
// where the usage alone is printed.
std::string usageProblem(const ParsedArguments& parsed);

// The help, every line at most `width` columns: the usage lines, what the program does, each
// option of the table, and the closing notes.
std::string helpText(std::size_t width = 80);

}  // namespace pelmox
