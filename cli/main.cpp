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
#include "cli/console.h"
#include "engine/conversion.h"
#include "engine/file_patterns.h"
#include "engine/group_road.h"
#include "engine/notes_folder.h"
#include "engine/office/document_notes.h"
#include "engine/option_table.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE

void print(std::FILE* stream, std::string_view text) {
    pelmox::writeOut(stream, text);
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

std::string usage() {
    return pelmox::helpText();
}

void usageError(std::string_view problem) {
    if (!problem.empty()) {
        print(stderr, "pelmox-cli: ");
        print(stderr, problem);
        print(stderr, "\n");
    }
    print(stderr, usage());
}

// Whether a run read a calculator file back rather than converting notes: its files are texts.
bool readBack(const pelmox::Outcome& answer) {
    for (const pelmox::WrittenFile& file : answer.files) {
        if (file.kind != pelmox::WrittenFile::kNoteFolio &&
            file.kind != pelmox::WrittenFile::kTextEditor &&
            file.kind != pelmox::WrittenFile::kGroup) {
            return true;
        }
    }
    return false;
}

int run(const std::vector<std::filesystem::path>& paths) {
    pelmox::readDocuments();
    std::vector<std::string> args;
    for (const std::filesystem::path& path : paths) {
        args.push_back(path.u8string());
    }
    const pelmox::ParsedArguments parsed = pelmox::parseArguments(args);
    if (parsed.help) {
        print(stdout, usage());
        return 0;
    }
    if (parsed.version) {
        print(stdout, "pelmox-cli " PELMOX_VERSION "\n");
        return 0;
    }
    if (!parsed.ok()) {
        usageError(pelmox::usageProblem(parsed));
        return kUsageError;
    }
    // Each file as the platform spelled it, not as its UTF-8 copy.
    std::vector<std::filesystem::path> files;
    for (const std::size_t at : parsed.fileAt) {
        files.push_back(paths[at]);
    }
    if (pelmox::kExpandsWildcards) {
        files = pelmox::expandWildcards(files);
    }
    // A folder of notes stands for its notes files; read back, a folder is no calculator file.
    if (!parsed.toText && !parsed.toMarkdown) {
        files = pelmox::withFoldersOpened(files);
    }

    StdoutSink out;
    pelmox::ConversionOptions options = parsed.options;
    if (parsed.group) {
        // One group file for each calculator; the first that fails ends the run.
        int status = pelmox::kConverted;
        for (const pelmox::Model model : parsed.models) {
            options.model = model;
            std::filesystem::path ofn;
            pelmox::Outcome answer;
            pelmox::convertGroup(
                pelmox::GroupRequest(files, std::filesystem::u8path(*parsed.group), options), out,
                ofn, answer);
            out.AppendText(pelmox::closingText(answer.result));
            out.AppendText("\n");
            if (!answer.succeeded()) {
                status = answer.result;
                break;
            }
        }
        std::fflush(stdout);
        return status;
    }
    int status = pelmox::kConverted;
    for (const std::filesystem::path& input : files) {
        // A file once for each calculator. A calculator file read back, and a file that
        // fails, are not tried again for the next one: the same account would follow.
        for (const pelmox::Model model : parsed.models) {
            options.model = model;
            out.AppendText(pelmox::kOpeningPrefix + input.u8string() + pelmox::kOpeningSuffix);
            std::filesystem::path ofn;
            pelmox::ConversionRequest request(input, options);
            // --to-markdown reads back only, as --to-text does.
            request.toText = parsed.toText || parsed.toMarkdown;
            request.toMarkdown = parsed.toMarkdown;
            pelmox::Outcome answer;
            pelmox::doConv(request, out, ofn, answer);
            out.AppendText(pelmox::closingText(answer.result));
            out.AppendText("\n");
            // The first failure's result is the exit status.
            if (status == pelmox::kConverted) {
                status = answer.result;
            }
            if (!answer.succeeded() || parsed.toText || parsed.toMarkdown || readBack(answer)) {
                break;
            }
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
