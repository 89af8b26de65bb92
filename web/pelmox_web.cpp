// The engine for the web page: one call converts (or reads back) one file that the page hands
// over as bytes, in emscripten's in-memory file system, and answers with what pelmox-cli would
// print and write for it. Nothing else of the page lives here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/conversion.h"

namespace {

namespace fs = std::filesystem;

// Each call gets this folder afresh, so no earlier output clashes with the new one's name.
const fs::path kWorkFolder = "/pelmox";

// The account as pelmox-cli prints it: CR LF becomes LF, a lone CR stays, and the names line
// comes in between where the converter sends it.
class AccountText : public pelmox::TextSink {
public:
    void AppendText(std::string_view utf8) override {
        pelmox::withLfLineEnds(utf8, [this](std::string_view piece) { text.append(piece); });
    }
    void AppendNames(std::string_view line) override { text.append(line); }
    std::string text;
};

pelmox::Model modelNamed(const std::string& name) {
    if (name == "ti92plus") {
        return pelmox::Model::kTi92Plus;
    }
    return name == "ti89" ? pelmox::Model::kTi89 : pelmox::Model::kVoyage200;
}

pelmox::EncodingChoice encodingNamed(const std::string& name) {
    if (name == "utf-8") {
        return pelmox::EncodingChoice::kUtf8;
    }
    return name == "windows-1252" ? pelmox::EncodingChoice::kWindows1252
                                  : pelmox::EncodingChoice::kAuto;
}

// Converts the file named fileName with the given bytes, the model and encoding spelled as
// pelmox-cli spells them. Answers {result, account, name, bytes}: the result code, the account
// from the "Opening" line to the closing text, and the output's file name and bytes (empty
// after a failure).
emscripten::val convert(const std::string& fileName, const std::string& bytes,
                        const std::string& model, const std::string& encoding) {
    std::error_code ec;
    fs::remove_all(kWorkFolder, ec);
    fs::create_directory(kWorkFolder, ec);
    fs::current_path(kWorkFolder, ec);
    const fs::path inFile = fs::u8path(fileName).filename();
    {
        std::ofstream out(inFile, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    AccountText account;
    account.AppendText(pelmox::kOpeningPrefix + inFile.u8string() + pelmox::kOpeningSuffix);
    fs::path ofn;
    pelmox::ConversionOptions options;
    options.model = modelNamed(model);
    options.encoding = encodingNamed(encoding);
    const int result = pelmox::doConv(pelmox::ConversionRequest(inFile, options), account, ofn);
    account.AppendText(pelmox::closingText(result));
    account.AppendText("\n");

    std::string output;
    if (result == pelmox::kConverted) {
        std::ifstream in(ofn, std::ios::binary);
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::current_path("/", ec);
    fs::remove_all(kWorkFolder, ec);

    emscripten::val answer = emscripten::val::object();
    answer.set("result", result);
    answer.set("account", account.text);
    answer.set("name", result == pelmox::kConverted ? ofn.filename().u8string() : std::string());
    answer.set("bytes", emscripten::val::global("Uint8Array")
                            .new_(emscripten::typed_memory_view(output.size(), output.data())));
    return answer;
}

}  // namespace

EMSCRIPTEN_BINDINGS(pelmox) {
    emscripten::function("convert", &convert);
}
