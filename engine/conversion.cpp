#include "engine/conversion.h"

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "engine/account_text.h"
#include "engine/card_text.h"
#include "engine/document_road.h"
#include "engine/failure_reason.h"
#include "engine/input_file.h"
#include "engine/markdown_notes.h"
#include "engine/not_text.h"
#include "engine/notefolio_data.h"
#include "engine/read_back.h"
#include "engine/text_road.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

// Result 2, with the system's reason on a line of its own where it gave one.
int refuseToOpen(TextSink& outBox, const fs::path& input, const std::error_code& why) {
    return refuseWith(outBox, kOpenFailed, input.u8string(), reasonLine(why), input);
}

// The account goes on to the caller's sink, the names line to a string of the caller's.
class NamesApart : public TextSink {
public:
    NamesApart(TextSink& account, std::string& names) : account_(account), names_(names) {}
    void AppendText(std::string_view utf8) override { account_.AppendText(utf8); }
    void AppendNames(std::string_view line) override { names_.append(line); }
    std::string ChoiceWords(Choice choice, std::string_view reading) const override {
        return account_.ChoiceWords(choice, reading);
    }

private:
    TextSink& account_;
    std::string& names_;
};

int convertBytes(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
                 fs::path& ofn);

// The run itself; its answer goes to outBox piece by piece.
int convert(const ConversionRequest& request, TextSink& outBox, fs::path& ofn) {
    if (request.toText) {
        return readBack(request, outBox, ofn);
    }
    // Opened for reading only, and only a regular file: a directory, a FIFO or a device is
    // refused before it is opened, since opening a FIFO waits for a writer that may never come.
    std::error_code why;
    if (!isRegularFile(request.input, why)) {
        return refuseToOpen(outBox, request.input, why);
    }
    InputFile input(request.input);
    if (!input.is_open()) {
        return refuseToOpen(outBox, request.input, input.error());
    }
    return convertBytes(request, input, outBox, ofn);
}

// The same for bytes the caller holds.
int convertBytes(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
                 fs::path& ofn) {
    if (request.toText) {
        return readBack(request, input, outBox, ofn);
    }
    LineReader reader(input);
    // A calculator file goes the other way: a NoteFolio file is read back into a text, any other
    // is refused with what it is. Its first bytes tell, and the reader holds them already.
    const std::uint8_t* head = nullptr;
    std::size_t headSize = 0;
    reader.head(head, headSize);
    if (isCalculatorFile(head, headSize)) {
        // Read back from the same open input, from its start.
        errno = 0;
        if (!input.seek(0)) {
            return refuseToOpen(outBox, request.input, lastError());
        }
        return readBack(request, input, outBox, ofn);
    }
    // A picture, a PDF or an office document is no text: refused with what it looks like
    // before any of it is read as lines. A Word or OpenDocument document goes its own road
    // where the program reads documents.
    const NotText notTextFile = notText(head, headSize, request);
    const DocumentRoad documents = documentRoad();
    if (documents != nullptr && (request.inputKind == InputKind::kDocument ||
                                 (request.inputKind == InputKind::kAuto && notTextFile.document))) {
        errno = 0;
        if (!input.seek(0)) {
            return refuseToOpen(outBox, request.input, lastError());
        }
        return documents(request, input, outBox, ofn);
    }
    if (notTextFile.refused) {
        input.close();
        refuseNotText(outBox, notTextFile, request.input);
        return kNotText;
    }
    if (readsAsMarkdown(request)) {
        return convertMarkdown(request, reader, input, outBox, ofn);
    }
    return convertText(request, reader, input, outBox, ofn);
}

}  // namespace

int doConv(const ConversionRequest& request, TextSink& outBox, fs::path& ofn, Outcome& answer) {
    answer = Outcome();
    AnswerKeeper keeper(outBox, answer);
    ProblemsOf named(keeper, request.input);
    answer.result = convert(request, named, ofn);
    return answer.result;
}

int doConv(const ConversionRequest& request, TextSink& outBox, fs::path& ofn) {
    Outcome answer;
    return doConv(request, outBox, ofn, answer);
}

int doConv(const ConversionRequest& request, ByteSource& input, TextSink& outBox, fs::path& ofn,
           Outcome& answer) {
    answer = Outcome();
    AnswerKeeper keeper(outBox, answer);
    ProblemsOf named(keeper, request.input);
    answer.result = convertBytes(request, input, named, ofn);
    return answer.result;
}

int doConv(const ConversionRequest& request, ByteSource& input, TextSink& outBox, fs::path& ofn) {
    Outcome answer;
    return doConv(request, input, outBox, ofn, answer);
}

int doConv(const fs::path& inFile, TextSink& outBox, fs::path& ofn, const LocalClock& clock,
           const ConversionOptions& options) {
    return doConv(ConversionRequest(inFile, options, clock), outBox, ofn);
}

int doConv(const fs::path& inFile, TextSink& outBox, fs::path& ofn, const LocalClock& clock,
           std::string& names, const ConversionOptions& options) {
    NamesApart sink(outBox, names);
    return doConv(ConversionRequest(inFile, options, clock), sink, ofn);
}

}  // namespace pelmox
