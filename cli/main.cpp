// pelmox-cli: converts card text files to NoteFolio documents without a window.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/choice_words.h"
#include "engine/conversion.h"
#include "engine/group_road.h"
#include "engine/model_facts.h"
#include "engine/office/document_notes.h"
#include "engine/option_names.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE

constexpr char kUsageHead[] =
    "Usage: pelmox-cli [--model MODEL] [--encoding ENCODING] [--keep-folder]\n"
    "                  [--replace-missing] FILE...\n"
    "       pelmox-cli --split [--model MODEL] [--encoding ENCODING] [--keep-folder] FILE...\n"
    "       pelmox-cli --input KIND [OPTION]... FILE...\n"
    "       pelmox-cli [OPTION]... --kind=text FILE...\n"
    "       pelmox-cli [OPTION]... [--kind=text] --group=NAME FILE...\n"
    "       pelmox-cli --to-text FILE...\n"
    "       pelmox-cli --help | --version\n"
    "Converts each card text, Markdown, Word or OpenDocument FILE into a NoteFolio document\n"
    "beside it, and\n";
constexpr char kUsageNaming[] =
    "No file is ever replaced: a name that is taken gets the time stamp of the run, and\n"
    "then a counter (-2, -3, ...) after it.\n"
    "  --to-text          read every FILE back, and refuse one that holds no notes\n";
constexpr char kUsageKind[] =
    "  --kind notefolio   a NoteFolio document (the default)\n"
    "  --kind text        a document of the calculator's own Text Editor:\n";
constexpr char kUsageOptions[] =
    "                     variable each; when a FILE fails or two name one variable,\n"
    "                     nothing is written\n"
    "  --encoding auto    UTF-16 when the file starts with a UTF-16 byte-order mark, UTF-8\n"
    "                     when it starts with the UTF-8 one or holds a UTF-8 character beyond\n"
    "                     ASCII, else Windows-1252 (the default)\n"
    "  --encoding utf-8 | --encoding windows-1252 | --encoding utf-16   read every file so\n"
    "                     (UTF-16 without a byte-order mark is read as little-endian)\n"
    "  --input auto       a .md or .markdown FILE as Markdown notes, a .docx or .odt as a\n"
    "                     document, any other as cards (the default)\n"
    "  --input text       every FILE as cards: a name line, comments, and a card at each\n"
    "                     line that starts with =\n"
    "  --input markdown   every FILE as Markdown notes: a card at each heading, the text\n"
    "                     before the first heading as comments, markup left out\n"
    "  --input document   every FILE as a Word (.docx) or OpenDocument (.odt) document: a\n"
    "                     card at each heading, as Markdown\n"
    "  --keep-folder      store the document in the name line's FOLDER on the calculator\n"
    "                     (without it, in main)\n"
    "  --replace-missing  give a character the calculator lacks a stand-in (EUR for the\n"
    "                     euro sign, 1/2 for one half, ? where there is none), with a\n"
    "                     warning, instead of refusing the file\n";
constexpr char kUsageTail[] =
    "  -h, --help         print this and exit\n"
    "Values may be given in any case, and after \"=\" as well (--model=ti89); the\n"
    "calculator also as people write it (TI-89, ti89t, titanium, voyage-200, 92+).\n"
    "Exit status: 0 when every file converted, otherwise the result code of the first\n"
    "file that failed (1 to 13), or 64 for a usage error.\n";

// The help: the models, their extensions and a document's limits come from the engine's table
// of model facts, so that the help names what the program writes.
std::string usage() {
    using pelmox::FileKind;
    using pelmox::Model;
    using pelmox::modelFacts;
    // The extensions of one kind, for every model: ".v2t, .9xt" and `last` ".89t".
    auto extensions = [](FileKind kind, const char* last) {
        std::string list;
        for (const Model model : pelmox::kModels) {
            const bool final = model == pelmox::kModels[std::size(pelmox::kModels) - 1];
            list += std::string(list.empty() ? ""
                                : final      ? last
                                             : ", ") +
                    "." + pelmox::extensionOf(model, kind);
        }
        return list;
    };
    std::string models;
    for (const Model model : pelmox::kModels) {
        const pelmox::ModelFacts& facts = modelFacts(model);
        std::string option = std::string("  --model ") + facts.option;
        option.resize(21, ' ');
        models += option + "for a " + facts.fullName + ": FOLDER.NAME." + facts.noteFolioExtension +
                  (model == pelmox::ConversionOptions().model ? " (the default)\n" : "\n");
    }
    const std::string noteFolio = extensions(FileKind::kNoteFolio, ", ");
    const std::string text = extensions(FileKind::kTextEditor, ", ");
    const std::string first = std::string(".") + modelFacts(pelmox::kModels[0]).noteFolioExtension;
    return std::string(kUsageHead) + "reads each NoteFolio document (" + noteFolio +
           "), Text Editor document (" + text.substr(0, text.find(' ')) + "\n" +
           text.substr(text.find(' ') + 1) + ") or group file (" +
           extensions(FileKind::kGroup, ", ") + ") back into .txt texts beside it.\n" +
           kUsageNaming + models + kUsageKind + "                     FOLDER.NAME" +
           extensions(FileKind::kTextEditor, " or ") + "; each later card starts a page\n" +
           "  --group=NAME       one group file NAME" + extensions(FileKind::kGroup, " or ") +
           " of every FILE, one\n" + kUsageOptions +
           "  --split            notes past one document's limits (" +
           std::to_string(pelmox::kMaxCardText) + " bytes of card text, " +
           std::to_string(pelmox::kMaxCardsPerVariable) + "\n" +
           "                     cards) become several documents of whole cards, NAME1, NAME2, "
           "...:\n" +
           "                     FOLDER.NAME1" + first + ", FOLDER.NAME2" + first +
           ", ... (NAME cut to fit " + std::to_string(pelmox::kMaxNameLength) + "\n" +
           "                     characters with its number)\n" + kUsageTail;
}

void print(std::FILE* stream, std::string_view text) {
    if (!text.empty()) {  // an empty view may hold no pointer, which fwrite must not get
        std::fwrite(text.data(), 1, text.size(), stream);
    }
}

// Standard output, with the host's line ends. The account ends most lines in CR LF, for the
// window; here every CR LF becomes LF, which standard output in text mode writes as the host
// ends lines (CR LF on Windows). A bare LF stays; a lone CR is the input's own byte and stays.
class StdoutSink : public pelmox::TextSink {
public:
    void AppendText(std::string_view utf8) override {
        pelmox::withLfLineEnds(utf8, [](std::string_view piece) { print(stdout, piece); });
    }
    // The names line goes to standard output with the account, into its buffer: a run over
    // many files writes in large pieces; on a terminal each line still shows at once.
    void AppendNames(std::string_view line) override { print(stdout, line); }
    std::string ChoiceWords(pelmox::Choice choice, std::string_view reading) const override {
        return pelmox::cliChoiceWords(choice, reading);
    }
};

void usageError(std::string_view problem) {
    print(stderr, "pelmox-cli: ");
    print(stderr, problem);
    print(stderr, "\n");
    print(stderr, usage());
}

// An option that takes a value, given as "--option=value" or as "--option value".
class ValueOption {
public:
    explicit ValueOption(std::string_view option) : option_(option) {}

    // True when args[at] is the option; at then moves past its value, which value holds.
    // A missing value leaves value empty.
    bool matches(const std::vector<std::string>& args, std::size_t& at, std::string& value) const {
        const std::string_view arg = args[at];
        if (arg == option_) {
            value = at + 1 < args.size() ? args[++at] : std::string();
            return true;
        }
        if (arg.size() > option_.size() && arg.substr(0, option_.size()) == option_ &&
            arg[option_.size()] == '=') {
            value = std::string(arg.substr(option_.size() + 1));
            return true;
        }
        return false;
    }

private:
    std::string_view option_;
};

// Sets value from spelled, or says which values the option takes.
template <typename T>
bool chosen(std::string_view option, const std::string& spelled, const std::optional<T>& named,
            const std::string& valid, T& value) {
    if (named) {
        value = *named;
        return true;
    }
    usageError((spelled.empty() ? std::string(option) + " needs a value"
                                : "unknown value \"" + spelled + "\" for " + std::string(option)) +
               "; valid values: " + valid);
    return false;
}

int run(const std::vector<std::filesystem::path>& paths) {
    pelmox::readDocuments();
    std::vector<std::string> args;
    for (const std::filesystem::path& path : paths) {
        args.push_back(path.u8string());
    }
    std::vector<std::filesystem::path> files;
    pelmox::ConversionOptions options;
    bool toText = false;
    bool optionsEnded = false;
    const ValueOption model("--model");
    const ValueOption encoding("--encoding");
    const ValueOption input("--input");
    const ValueOption kind("--kind");
    const ValueOption group("--group");
    std::optional<std::filesystem::path> groupName;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        std::string value;
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(paths[at]);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            print(stdout, usage());
            return 0;
        } else if (arg == "--version") {
            print(stdout, "pelmox-cli " PELMOX_VERSION "\n");
            return 0;
        } else if (arg == "--to-text") {
            toText = true;
        } else if (arg == "--keep-folder") {
            options.keepFolder = true;
        } else if (arg == "--replace-missing") {
            options.replaceMissing = true;
        } else if (arg == "--split") {
            options.split = true;
        } else if (model.matches(args, at, value)) {
            if (!chosen("--model", value, pelmox::modelNamed(value), pelmox::validModels(),
                        options.model)) {
                return kUsageError;
            }
        } else if (encoding.matches(args, at, value)) {
            if (!chosen("--encoding", value, pelmox::encodingNamed(value), pelmox::validEncodings(),
                        options.encoding)) {
                return kUsageError;
            }
        } else if (input.matches(args, at, value)) {
            if (!chosen("--input", value, pelmox::inputKindNamed(value), pelmox::validInputKinds(),
                        options.inputKind)) {
                return kUsageError;
            }
        } else if (kind.matches(args, at, value)) {
            if (!chosen("--kind", value, pelmox::kindNamed(value), pelmox::validKinds(),
                        options.kind)) {
                return kUsageError;
            }
        } else if (group.matches(args, at, value)) {
            if (value.empty()) {
                usageError("--group needs a name");
                return kUsageError;
            }
            groupName = std::filesystem::u8path(value);
        } else {
            usageError("unknown option " + std::string(arg));
            return kUsageError;
        }
    }
    if (files.empty()) {
        print(stderr, usage());
        return kUsageError;
    }

    if (groupName && toText) {
        usageError("--group writes a group file, and --to-text reads files back: choose one");
        return kUsageError;
    }

    StdoutSink out;
    if (groupName) {
        std::filesystem::path ofn;
        pelmox::Outcome answer;
        pelmox::convertGroup(pelmox::GroupRequest(files, *groupName, options), out, ofn, answer);
        out.AppendText(pelmox::closingText(answer.result));
        out.AppendText("\n");
        std::fflush(stdout);
        return answer.result;
    }
    int status = pelmox::kConverted;
    for (const std::filesystem::path& input : files) {
        out.AppendText(pelmox::kOpeningPrefix + input.u8string() + pelmox::kOpeningSuffix);
        std::filesystem::path ofn;
        pelmox::ConversionRequest request(input, options);
        request.toText = toText;
        pelmox::Outcome answer;
        pelmox::doConv(request, out, ofn, answer);
        out.AppendText(pelmox::closingText(answer.result));
        out.AppendText("\n");
        // The first failure's result is the exit status.
        if (status == pelmox::kConverted) {
            status = answer.result;
        }
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

// Paths come in as the platform spells them: bytes on POSIX, UTF-16 on Windows.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return run({argv + 1, argv + argc});
}
#else
int main(int argc, char** argv) {
    return run({argv + 1, argv + argc});
}
#endif
