/*
 * Holds the one table of options and everything built on it. optionTable builds the entries once.
 * parseArguments walks an argument list, matches each option against the entries in table order,
 * and hands its value to apply. apply checks the value through the spellings of option_names.h
 * and, where it names nothing, records the first error in ParsedArguments for usageProblem to
 * word. helpText prints the same entries' help lines through optionLines and wrapped, each text
 * starting at column 21, so parsing and help list the same options.
 */
#include "engine/option_table.h"

#include <algorithm>
#include <iterator>

#include "engine/model_facts.h"
#include "engine/notes_folder.h"
#include "engine/option_names.h"

namespace pelmox {

namespace {

// The help's two columns: an option's label from column 2, what it does from column 21.
constexpr std::size_t kLabelIndent = 2;
// A label that, with its indent and one space after it, would pass this column pushes its text to
// the next line (see optionLines).
constexpr std::size_t kTextColumn = 21;

// The extensions of one kind for every model, ".v2t, .9xt, .89t" (with `last` before the
// last one: ", " or " or ").
std::string extensions(FileKind kind, const char* last) {
    std::string list;
    // Indexing lets the first item go without a separator and the last get `last`: for three
    // models with extensions a, b and c, and last " or ", the result is ".a, .b or .c"; a single
    // model gives ".a" alone.
    for (std::size_t at = 0; at < std::size(kModels); ++at) {
        list += std::string(at == 0                        ? ""
                            : at + 1 == std::size(kModels) ? last
                                                           : ", ") +
                "." + extensionOf(kModels[at], kind);
    }
    return list;
}

std::vector<OptionHelp> modelHelp() {
    std::vector<OptionHelp> help;
    for (const Model model : kModels) {
        const ModelFacts& facts = modelFacts(model);
        // The default marker comes from comparing with a default-built ConversionOptions, so the
        // help follows the model that type starts with.
        help.push_back({std::string("--model ") + facts.option,
                        std::string("for a ") + facts.fullName + ": FOLDER.NAME." +
                            facts.noteFolioExtension +
                            (model == ConversionOptions().model ? " (the default)" : "")});
    }
    help.push_back({"--model A,B",
                    "one file for each calculator named (--model=ti89,v200), each "
                    "as that calculator alone would get it; --model=all for every "
                    "one"});
    return help;
}

std::vector<OptionEntry> makeTable() {
    // The first model's NoteFolio extension, used to spell the example names in --split's help.
    const std::string first = std::string(".") + modelFacts(kModels[0]).noteFolioExtension;
    // The entries' order is the help's order and also the order in which parseArguments tries
    // them; a flag matches only its exact name or alias, and a value option only its name alone or
    // followed at once by '=', so no two entries match one argument.
    return {
        {OptionId::kModel, "--model", "", true, modelHelp()},
        {OptionId::kKind,
         "--kind",
         "",
         true,
         {{"--kind notefolio", "a NoteFolio document (the default)"},
          {"--kind text", "a document of the calculator's own Text Editor: FOLDER.NAME" +
                              extensions(FileKind::kTextEditor, " or ") +
                              "; each later card starts a page"}}},
        {OptionId::kGroup,
         "--group",
         "",
         true,
         {{"--group=NAME", "one group file NAME" + extensions(FileKind::kGroup, " or ") +
                               " of every FILE, one variable each; when a FILE fails or two "
                               "name one variable, nothing is written"}}},
        {OptionId::kSplit,
         "--split",
         "",
         false,
         {{"--split", "notes past one document's limits (" + std::to_string(kMaxCardText) +
                          " bytes of card text, " + std::to_string(kMaxCardsPerVariable) +
                          " cards) become several documents of whole cards, NAME1, NAME2, ...: "
                          "FOLDER.NAME1" +
                          first + ", FOLDER.NAME2" + first + ", ... (NAME cut to fit " +
                          std::to_string(kMaxNameLength) +
                          " characters with its number, and a _ before the number when NAME "
                          "ends in a digit: jahr25_1)"}}},
        {OptionId::kEncoding,
         "--encoding",
         "",
         true,
         {{"--encoding auto",
           "UTF-16 when the file starts with a UTF-16 byte-order mark, UTF-8 "
           "when it starts with the UTF-8 one or holds a UTF-8 character "
           "beyond ASCII, else Windows-1252 (the default)"},
          {"--encoding utf-8", "read every file as UTF-8"},
          {"--encoding windows-1252", "read every file as Windows-1252"},
          {"--encoding utf-16",
           "read every file as UTF-16 (without a byte-order mark, as "
           "little-endian)"}}},
        {OptionId::kInput,
         "--input",
         "",
         true,
         {{"--input auto",
           "a .md or .markdown FILE as Markdown notes, a .docx or .odt FILE as a "
           "document, any other as cards (the default)"},
          {"--input text",
           "every FILE as cards: a name line, comments, and a card at each line "
           "that starts with ="},
          {"--input markdown",
           "every FILE as Markdown notes: a card at each heading, the text "
           "before the first heading as comments, markup left out"},
          {"--input document",
           "every FILE as a Word (.docx) or OpenDocument (.odt) document: a card "
           "at each heading, as in Markdown notes"}}},
        {OptionId::kKeepFolder,
         "--keep-folder",
         "",
         false,
         {{"--keep-folder",
           "store the document in the name line's FOLDER on the calculator "
           "(without it, in main)"}}},
        {OptionId::kReplaceMissing,
         "--replace-missing",
         "",
         false,
         {{"--replace-missing",
           "give a character the calculator lacks a stand-in (EUR for the "
           "euro sign, 1/2 for one half, ? where there is none), with a "
           "warning, instead of refusing the file"}}},
        {OptionId::kReplace,
         "--replace",
         "",
         false,
         {{"--replace",
           "a new document takes its plain name even where an older file has it, "
           "which it replaces in one step; the account says so"}}},
        {OptionId::kToText,
         "--to-text",
         "",
         false,
         {{"--to-text", "read every FILE back, and refuse one that holds no notes"}}},
        {OptionId::kToMarkdown,
         "--to-markdown",
         "",
         false,
         {{"--to-markdown", "read every FILE back as Markdown notes, NAME.md beside it"}}},
        {OptionId::kHelp, "--help", "-h", false, {{"-h, --help", "print this and exit"}}},
        {OptionId::kVersion, "--version", "", false, {{"--version", "print the version and exit"}}},
    };
}

// Words wrapped to `width`, the first line from `first` (which holds what goes before it), each
// further one indented to `indent`.
std::string wrapped(std::string first, std::string_view text, std::size_t indent,
                    std::size_t width) {
    std::string out;
    std::string line = std::move(first);
    bool lineHasWord = false;
    std::size_t at = 0;
    // Words are split at single spaces; two spaces in a row give an empty word, which is skipped,
    // so runs of spaces collapse to one.
    while (at < text.size()) {
        // When no space is left, find gives npos and min makes the word run to the text's end;
        // `at` then passes the size and the loop ends.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) {
            continue;
        }
        // A line breaks only once it holds a word, so a word wider than the width goes on a line
        // of its own, and the first word always joins `first`. With width 80, a line of 76
        // characters and the word "limits" (76 + 1 + 6 = 83) breaks there, and "limits" starts the
        // next line after `indent` spaces.
        if (lineHasWord && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) {
            line += ' ';
        }
        line += word;
        lineHasWord = true;
    }
    // The last line is always ended too; an empty text gives `first` with a line end.
    return out + line + "\n";
}

// An option's help line: its label, then its text from the text column, or from the next line
// when the label reaches it.
std::string optionLines(const OptionHelp& help, std::size_t width) {
    std::string label = std::string(kLabelIndent, ' ') + help.label;
    // The text needs at least one space after the label, so a label that reaches column 21 with it
    // stands alone: "  --encoding windows-1252" is 25 characters, and its text starts on the next
    // line at column 21.
    if (label.size() + 1 > kTextColumn) {
        return label + "\n" + wrapped(std::string(kTextColumn, ' '), help.text, kTextColumn, width);
    }
    // Otherwise the label is padded to the column, as with "  --model A,B" (13 characters, then 8
    // spaces).
    label.resize(kTextColumn, ' ');
    return wrapped(label, help.text, kTextColumn, width);
}

// Sets the option's value from what the user spelled, or says what is wrong.
template <typename T>
bool take(ParsedArguments& parsed, const std::string& spelled, const std::optional<T>& named,
          std::string valid, T& value) {
    // On success only `value` changes; on failure it keeps what it held, and `parsed` gets the
    // error, the spelling as given and the valid values.
    if (named) {
        value = *named;
        return true;
    }
    // An empty spelling, from "--encoding=" or a value option last in the list, counts as a
    // missing value rather than an unknown one.
    parsed.error = spelled.empty() ? ArgumentError::kNeedsValue : ArgumentError::kUnknownValue;
    parsed.value = spelled;
    parsed.valid = std::move(valid);
    return false;
}

// Takes a value option's value, `arguments[at]` being the option: "--name=value" or "--name"
// and the next argument (at then moves past it). False when the argument is not `name`.
bool valueOf(const std::vector<std::string>& arguments, std::size_t& at, std::string_view name,
             std::string& value) {
    const std::string_view arg = arguments[at];
    if (arg == name) {
        // The next argument is taken whatever it starts with, so "--model --help" makes "--help"
        // the model value; ++at makes the caller's loop skip it. Given last, the option gets an
        // empty value, which take reports as a missing one.
        value = at + 1 < arguments.size() ? arguments[++at] : std::string();
        return true;
    }
    // The name must be followed at once by '=', so "--modelx" is no match, while "--model="
    // matches with an empty value.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

// Applies one option of the table; false when its value is wrong (parsed says how).
bool apply(ParsedArguments& parsed, OptionId id, const std::string& value) {
    ConversionOptions& options = parsed.options;
    switch (id) {
        case OptionId::kModel: {
            std::string unknown;
            // A later --model replaces both the list and options.model, which stays the list's
            // first calculator.
            std::vector<Model> models = modelsNamed(value, unknown);
            if (models.empty()) {
                // A list is judged part by part: the part that names nothing is the one shown.
                const std::optional<Model> none;
                // Only a list names its failing part: for "ti89,foo" the error shows "foo". A
                // trailing comma leaves an empty part and an empty `unknown`, so "ti89," is shown
                // whole; an empty value shows as nothing and so becomes kNeedsValue through take.
                const bool list = value.find(',') != std::string::npos && !unknown.empty();
                // `none` is always empty, so take only records the error here.
                return take(parsed, list ? unknown : value, none, validModels(), options.model);
            }
            parsed.models = std::move(models);
            options.model = parsed.models.front();
            return true;
        }
        case OptionId::kEncoding:
            return take(parsed, value, encodingNamed(value), validEncodings(), options.encoding);
        case OptionId::kInput:
            return take(parsed, value, inputKindNamed(value), validInputKinds(), options.inputKind);
        case OptionId::kKind:
            return take(parsed, value, kindNamed(value), validKinds(), options.kind);
        case OptionId::kGroup:
            // --group checks its own value instead of going through take: an empty name has its
            // own error, with no list of valid values. A later --group replaces an earlier one.
            if (value.empty()) {
                parsed.error = ArgumentError::kGroupNeedsName;
                return false;
            }
            parsed.group = value;
            return true;
        case OptionId::kSplit:
            // Flags only switch on; given twice, they do no more than once.
            options.split = true;
            return true;
        case OptionId::kKeepFolder:
            options.keepFolder = true;
            return true;
        case OptionId::kReplaceMissing:
            options.replaceMissing = true;
            return true;
        case OptionId::kReplace:
            options.replace = true;
            return true;
        case OptionId::kToText:
            parsed.toText = true;
            return true;
        case OptionId::kToMarkdown:
            parsed.toMarkdown = true;
            return true;
        case OptionId::kHelp:
            parsed.help = true;
            return true;
        case OptionId::kVersion:
            parsed.version = true;
            return true;
    }
    return true;
}

}  // namespace

const std::vector<OptionEntry>& optionTable() {
    // Built on the first call and kept for the rest of the run; C++ makes that first build happen
    // once even when threads call at the same time.
    static const std::vector<OptionEntry> table = makeTable();
    return table;
}

const OptionEntry& optionEntry(OptionId id) {
    for (const OptionEntry& entry : optionTable()) {
        if (entry.id == id) {
            return entry;
        }
    }
    // An id with no entry gets the table's first entry.
    return optionTable().front();
}

std::vector<Model> allModels() {
    return {std::begin(kModels), std::end(kModels)};
}

std::vector<Model> modelsNamed(std::string_view spelled, std::string& unknown) {
    std::vector<Model> models;
    std::size_t at = 0;
    // Splits at commas; each part, including an empty one from a leading, trailing or doubled
    // comma, must name something, or the whole value names nothing.
    while (true) {
        const std::size_t end = std::min(spelled.find(',', at), spelled.size());
        const std::string_view part = spelled.substr(at, end - at);
        std::vector<Model> named;
        if (const std::optional<Model> model = modelNamed(part)) {
            named.push_back(*model);
        } else if (part.size() == 3 && (part[0] | 0x20) == 'a' && (part[1] | 0x20) == 'l' &&
                   (part[2] | 0x20) == 'l') {
            named = allModels();
        } else {
            // Only the first part that names nothing is kept in `unknown`.
            unknown = std::string(part);
            return {};
        }
        for (const Model model : named) {
            // Each calculator is kept at its first mention: "ti89,all" gives ti89 first, then the
            // other models in the order of kModels.
            if (std::find(models.begin(), models.end(), model) == models.end()) {
                models.push_back(model);
            }
        }
        if (end == spelled.size()) {
            return models;
        }
        at = end + 1;
    }
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    // Without --model the run still has one calculator, the default, so models is never empty.
    parsed.models = {parsed.options.model};
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view arg = arguments[at];
        // An argument shorter than two characters, or not starting with '-', is a file, so "-"
        // alone is one; after "--" every argument is.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.files.push_back(arguments[at]);
            // fileAt holds the index in `arguments`, which stays right even when valueOf has moved
            // `at` past a value.
            parsed.fileAt.push_back(at);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionEntry* found = nullptr;
        std::string value;
        // Value options are tried through valueOf, which may also move `at`; flags must match
        // their name or alias exactly, so "--split=x" is an unknown option.
        for (const OptionEntry& entry : optionTable()) {
            if (entry.takesValue
                    ? valueOf(arguments, at, entry.name, value)
                    : arg == entry.name || (!entry.alias.empty() && arg == entry.alias)) {
                found = &entry;
                break;
            }
        }
        if (!found) {
            parsed.error = ArgumentError::kUnknownOption;
            // An unknown option is named as given, "=value" and all.
            parsed.option = std::string(arg);
            return parsed;
        }
        if (!apply(parsed, found->id, value)) {
            // The option at fault is named as the table has it, without any "=value".
            parsed.option = std::string(found->name);
            return parsed;
        }
        // Help and version end the parse at once: later arguments are not read, and no file is
        // needed.
        if (parsed.help || parsed.version) {
            return parsed;
        }
    }
    // These checks run only after the whole list, so a missing file is reported only when every
    // option was right.
    if (parsed.files.empty()) {
        parsed.error = ArgumentError::kNoFile;
    } else if (parsed.group && (parsed.toText || parsed.toMarkdown)) {
        parsed.error = ArgumentError::kGroupAndReadBack;
        // With both read-back options given, --to-text is the one named.
        parsed.option = parsed.toText ? "--to-text" : "--to-markdown";
    }
    return parsed;
}

std::string usageProblem(const ParsedArguments& parsed) {
    switch (parsed.error) {
        case ArgumentError::kNone:
        case ArgumentError::kNoFile:
            break;
        case ArgumentError::kUnknownOption:
            return "unknown option " + parsed.option;
        case ArgumentError::kNeedsValue:
            return parsed.option + " needs a value; valid values: " + parsed.valid;
        case ArgumentError::kUnknownValue:
            return "unknown value \"" + parsed.value + "\" for " + parsed.option +
                   "; valid values: " + parsed.valid;
        case ArgumentError::kGroupNeedsName:
            return "--group needs a name";
        case ArgumentError::kGroupAndReadBack:
            return "--group writes a group file, and " + parsed.option +
                   " reads files back: choose one";
    }
    return {};
}

std::string helpText(std::size_t width) {
    // The first two lines are the usage that scripts have matched since the first release.
    std::string help =
        "Usage: pelmox-cli [--model MODEL] [--encoding ENCODING] [--keep-folder]\n"
        "                  [--replace-missing] FILE...\n"
        "       pelmox-cli [OPTION]... FILE...\n"
        "       pelmox-cli [OPTION]... --group=NAME FILE...\n"
        "       pelmox-cli --to-text FILE...\n"
        "       pelmox-cli --help | --version\n";
    // The usage lines above are printed as they stand; from here on each paragraph goes through
    // wrapped with no indent, and each list of extensions ends with ", " rather than " or ".
    help += wrapped("",
                    "Converts each card text, Markdown, Word or OpenDocument FILE into a NoteFolio "
                    "document beside it, and "
                    "reads each NoteFolio document (" +
                        extensions(FileKind::kNoteFolio, ", ") + "), Text Editor document (" +
                        extensions(FileKind::kTextEditor, ", ") + ") or group file (" +
                        extensions(FileKind::kGroup, ", ") + ") back into .txt texts beside it.",
                    0, width);
    // The notes extensions joined with ", ", the first without a separator.
    std::string notes;
    for (const std::string_view extension : kNotesExtensions) {
        notes += (notes.empty() ? "" : ", ") + std::string(extension);
    }
    help += wrapped("",
                    "A FILE to convert that is a folder stands for the notes files in it (" +
                        notes + "), in the order of their names, not those in its subfolders.",
                    0, width);
    help += wrapped("",
                    "No file is ever replaced unless --replace asks: a name that is taken "
                    "gets the time stamp of the run, and then a counter (-2, -3, ...) after "
                    "it.",
                    0, width);
    // The option lines follow the table's order, each entry with all its help lines, so a new
    // entry's help shows up here without changing this function.
    for (const OptionEntry& entry : optionTable()) {
        for (const OptionHelp& line : entry.help) {
            help += optionLines(line, width);
        }
    }
    help += wrapped("",
                    "Values may be given in any case, and after \"=\" as well "
                    "(--model=ti89); the calculator also as people write it (TI-89, ti89t, "
                    "titanium, voyage-200, 92+).",
                    0, width);
    help += wrapped("",
                    "Exit status: 0 when every file converted, otherwise the result code of "
                    "the first file that failed (1 to 13), or 64 for a usage error.",
                    0, width);
    return help;
}

}  // namespace pelmox
