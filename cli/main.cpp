// pelmox-cli: converts card text files to NoteFolio documents without a window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE

constexpr char kUsage[] =
    "Usage: pelmox-cli [--model=MODEL] [--encoding=ENCODING] FILE...\n"
    "       pelmox-cli --to-text FILE...\n"
    "       pelmox-cli --help | --version\n"
    "Converts each card text FILE into a NoteFolio document beside it, and reads each\n"
    "NoteFolio document (.v2y, .9xy, .89y) back into a text beside it (FILE with .txt).\n"
    "  --to-text          read every FILE back, and refuse one that is no NoteFolio file\n"
    "  --model=v200       for a Voyage 200: FOLDER.NAME.v2y (the default)\n"
    "  --model=ti92plus   for a TI-92 Plus: FOLDER.NAME.9xy\n"
    "  --model=ti89       for a TI-89 or TI-89 Titanium: FOLDER.NAME.89y\n"
    "  --encoding=auto    UTF-8 when the file starts with a byte-order mark or is valid\n"
    "                     UTF-8 with a character beyond ASCII, else Windows-1252 (the default)\n"
    "  --encoding=utf-8 | --encoding=windows-1252   read every file so\n"
    "Exit status: 0 when every file converted, otherwise the result code of the first\n"
    "file that failed (1 to 11), or 64 for a usage error.\n";

template <typename T>
struct Choice {
    std::string_view name;
    T value;
};

constexpr Choice<pelmox::Model> kModels[] = {
    {"v200", pelmox::Model::kVoyage200},
    {"ti92plus", pelmox::Model::kTi92Plus},
    {"ti89", pelmox::Model::kTi89},
};

constexpr Choice<pelmox::EncodingChoice> kEncodings[] = {
    {"auto", pelmox::EncodingChoice::kAuto},
    {"utf-8", pelmox::EncodingChoice::kUtf8},
    {"windows-1252", pelmox::EncodingChoice::kWindows1252},
};

// The value of "--option=value" when arg is that option and value one of choices.
template <typename T, std::size_t N>
bool chosen(std::string_view arg, std::string_view option, const Choice<T> (&choices)[N],
            T& value) {
    if (arg.substr(0, option.size()) != option) {
        return false;
    }
    for (const Choice<T>& choice : choices) {
        if (arg.substr(option.size()) == choice.name) {
            value = choice.value;
            return true;
        }
    }
    return false;
}

void print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Standard output, with the host's line ends. The account ends most lines in CR LF, for the
// window; here every CR LF becomes LF, which standard output in text mode writes as the host
// ends lines (CR LF on Windows). A bare LF stays; a lone CR is the input's own byte and stays.
class StdoutSink : public pelmox::TextSink {
public:
    void AppendText(std::string_view utf8) override {
        std::size_t from = 0;
        for (std::size_t crlf; (crlf = utf8.find("\r\n", from)) != std::string_view::npos;
             from = crlf + 2) {
            print(stdout, utf8.substr(from, crlf - from));
            print(stdout, "\n");
        }
        print(stdout, utf8.substr(from));
    }
    // The names line goes to standard output with the account, into its buffer: a run over
    // many files writes in large pieces; on a terminal each line still shows at once.
    void AppendNames(std::string_view line) override { print(stdout, line); }
};

int run(const std::vector<std::filesystem::path>& args) {
    std::vector<std::filesystem::path> files;
    pelmox::ConversionOptions options;
    bool toText = false;
    bool optionsEnded = false;
    for (const std::filesystem::path& path : args) {
        const std::string spelled = path.u8string();
        const std::string_view arg = spelled;
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            print(stdout, kUsage);
            return 0;
        } else if (!optionsEnded && arg == "--version") {
            print(stdout, "pelmox-cli " PELMOX_VERSION "\n");
            return 0;
        } else if (!optionsEnded && arg == "--to-text") {
            toText = true;
        } else if (!optionsEnded && (chosen(arg, "--model=", kModels, options.model) ||
                                     chosen(arg, "--encoding=", kEncodings, options.encoding))) {
            continue;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            print(stderr, "pelmox-cli: unknown option ");
            print(stderr, arg);
            print(stderr, "\n");
            print(stderr, kUsage);
            return kUsageError;
        } else {
            files.push_back(path);
        }
    }
    if (files.empty()) {
        print(stderr, kUsage);
        return kUsageError;
    }

    StdoutSink out;
    int status = pelmox::kConverted;
    for (const std::filesystem::path& input : files) {
        out.AppendText(pelmox::kOpeningPrefix + input.u8string() + pelmox::kOpeningSuffix);
        std::filesystem::path ofn;
        pelmox::ConversionRequest request(input, options);
        request.toText = toText;
        const int result = pelmox::doConv(request, out, ofn);
        out.AppendText(pelmox::closingText(result));
        out.AppendText("\n");
        if (status == pelmox::kConverted) {
            status = result;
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
