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
    "Usage: pelmox-cli FILE...\n"
    "       pelmox-cli --help | --version\n"
    "Converts each card text FILE into a NoteFolio document (.v2y) beside it.\n"
    "Exit status: 0 when every file converted, otherwise the result code of the first\n"
    "file that failed (1 to 8), or 64 for a usage error.\n";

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
};

int run(const std::vector<std::filesystem::path>& args) {
    std::vector<std::filesystem::path> files;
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
        const int result = pelmox::doConv(input, out, ofn);
        out.AppendText(pelmox::closingText(result));
        out.AppendText("\n");
        std::fflush(stdout);
        if (status == pelmox::kConverted) {
            status = result;
        }
    }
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
