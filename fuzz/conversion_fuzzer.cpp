// Feeds arbitrary bytes to the converter as an input file and checks what it leaves behind:
// a known result code; on success exactly one new file whose fields, trailer and checksum
// agree with each other and with the account (or, for split notes, one such file for each
// part, which together hold the whole card text); on failure no new file; the input
// untouched; an account that is valid UTF-8. The input's length picks the model, the encoding
// choice, whether stand-ins are asked for and the split, so that every input is tried under
// each as the fuzzer grows and shrinks it. Every input is converted twice: as a layout file and
// as Markdown notes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/notefolio_data.h"
#include "engine/text_encoding.h"
#include "fuzz/invariant.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;
using pelmox::test::readBytes;

// A directory of its own for the whole run, removed when the run exits; each input is
// converted in root/work, so that a file written anywhere else in root shows up too.
const fs::path& root() {
    static const pelmox::test::ScratchDir dir("pelmox-fuzz-");
    return dir.path();
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

unsigned byteAt(const std::string& s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool validUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        const std::size_t n = pelmox::decodeUtf8(p + at, text.size() - at, c);
        if (n == 0) {
            return false;
        }
        at += n;
    }
    return true;
}

// Whether the engine refused the text as not valid UTF-8 or UTF-16. It does so before it reads
// the first line, so its own line opens the account: "Line N, column M: the text is not valid
// UTF-...". The account opens with no line of the input's, while a card title or a comment
// may hold those words anywhere after that.
bool refusedAsInvalidText(const std::string& text) {
    std::size_t at = 0;
    auto skip = [&](const std::string& what) {
        if (text.compare(at, what.size(), what) != 0) {
            return false;
        }
        at += what.size();
        return true;
    };
    auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at > from;
    };
    return skip("Line ") && digits() && skip(", column ") && digits() &&
           skip(": the text is not valid UTF-");
}

// Checks one written file: its fields, trailer and checksum agree with each other and with
// the text length and card count it should hold.
void checkFile(const std::string& file, const fs::path& path, pelmox::Model model,
               unsigned long textBytes, int cards, const pelmox::test::StringSink& account) {
    EXPECT(file.size() == textBytes + pelmox::kFileOverhead);
    const pelmox::ModelFacts& facts = pelmox::modelFacts(model);
    EXPECT(file.compare(0, 8, facts.signature) == 0);
    EXPECT(path.extension() == std::string(".") + facts.noteFolioExtension);
    const unsigned long length = byteAt(file, 0x4C) | byteAt(file, 0x4D) << 8 |
                                 byteAt(file, 0x4E) << 16 | byteAt(file, 0x4F) << 24;
    EXPECT(length == file.size());
    const unsigned long variableSize = byteAt(file, 0x54) << 24 | byteAt(file, 0x55) << 16 |
                                       byteAt(file, 0x56) << 8 | byteAt(file, 0x57);
    EXPECT(variableSize == textBytes + pelmox::kContentsOverhead);
    EXPECT(variableSize <= 0xFFFF);
    EXPECT(byteAt(file, pelmox::kCardCountOffset) == static_cast<unsigned>(cards) % 256);
    const std::size_t trailer = file.size() - pelmox::kTrailerSize - pelmox::kChecksumSize;
    EXPECT(std::equal(pelmox::kTrailer.begin(), pelmox::kTrailer.end(),
                      reinterpret_cast<const std::uint8_t*>(file.data()) + trailer));
    unsigned sum = 0;
    for (std::size_t i = pelmox::kVariableSizeOffset; i < file.size() - 2; ++i) {
        sum = (sum + byteAt(file, i)) & 0xFFFF;
    }
    EXPECT((byteAt(file, file.size() - 2) | byteAt(file, file.size() - 1) << 8) == sum);
}

// How many places the warning about cards longer than one document counts: its first and the
// "(and N more)". Warning lines open account lines, which no input line does.
unsigned long cutsWarned(const std::string& text) {
    for (std::size_t at = 0; (at = text.find("\nWarning: Line ", at)) != std::string::npos; ++at) {
        const std::size_t end = text.find('\n', at + 1);
        if (text.substr(at, end - at).find(": a card is longer than one document holds") ==
            std::string::npos) {
            continue;
        }
        unsigned long more = 0;
        int line = 0;
        unsigned long column = 0;
        std::sscanf(text.c_str() + at, "\nWarning: Line %d, column %lu (and %lu more)", &line,
                    &column, &more);
        return 1 + more;
    }
    return 0;
}

constexpr pelmox::Model kModels[] = {pelmox::Model::kVoyage200, pelmox::Model::kTi92Plus,
                                     pelmox::Model::kTi89};
constexpr pelmox::EncodingChoice kEncodings[] = {
    pelmox::EncodingChoice::kAuto, pelmox::EncodingChoice::kUtf8,
    pelmox::EncodingChoice::kWindows1252, pelmox::EncodingChoice::kUtf16};

// Converts the bytes as the input file fileName, whose extension says how it is read.
int convertAs(const std::uint8_t* data, std::size_t size, const std::string& fileName) {
    const fs::path work = root() / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path input = work / fileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pelmox::test::writeBytes(input, bytes);

    pelmox::test::StringSink account;
    std::string printed;
    fs::path ofn;
    pelmox::ConversionOptions options{kModels[size % 3], kEncodings[size / 3 % 4]};
    options.replaceMissing = size / 12 % 2 == 1;  // half the inputs ask for stand-ins
    options.split = size / 24 % 2 == 1;
    const int result =
        pelmox::doConv(input, account, ofn, pelmox::test::fixedTime, printed, options);

    EXPECT(result >= 0 && result < pelmox::kResultCodeCount && result != pelmox::kOpenFailed);
    EXPECT(readBytes(input) == bytes);
    // A calculator file is read back into a text instead (the round-trip fuzzer holds that way
    // to its properties) or refused: it leaves one text or nothing.
    if (pelmox::isCalculatorFile(data, size)) {
        EXPECT(result == pelmox::kConverted || result == pelmox::kDamagedNoteFolio ||
               result == pelmox::kNotNoteFolio);
        EXPECT(namesIn(work).size() == (result == pelmox::kConverted ? 2u : 1u));
        return 0;
    }
    EXPECT(result != pelmox::kNotNoteFolio && result != pelmox::kDamagedNoteFolio);
    EXPECT(namesIn(root()) == std::vector<std::string>{"work"});
    EXPECT(validUtf8(account.text));
    // Only a file read as UTF-8 can hold what the calculator lacks; one that is not valid
    // UTF-8 or UTF-16 is refused before its first line.
    const bool invalidUtf8 =
        result == pelmox::kNoCalculatorCharacter && refusedAsInvalidText(account.text);
    EXPECT(options.encoding != pelmox::EncodingChoice::kWindows1252 ||
           result != pelmox::kNoCalculatorCharacter);
    // With stand-ins, only a text that is no UTF-8 or UTF-16 stops there.
    EXPECT(!options.replaceMissing || result != pelmox::kNoCalculatorCharacter || invalidUtf8);
    // Every name line that names something is reported, whatever comes of it; a first line
    // that starts a card names nothing, and a file that is no text has no name line.
    EXPECT(printed.empty() ==
           (result == pelmox::kEmptyFile || result == pelmox::kBlankNameLine ||
            result == pelmox::kNoNameLine || result == pelmox::kNotText || invalidUtf8));
    // A file read as UTF-16 by choice is never refused for its zero bytes.
    EXPECT(result != pelmox::kNotText || options.encoding != pelmox::EncodingChoice::kUtf16 ||
           account.text.find("Not a text file: it starts like ") == 0);
    const std::vector<std::string> names = namesIn(work);
    if (result != pelmox::kConverted) {
        EXPECT(names == std::vector<std::string>{fileName});
        return 0;
    }

    unsigned long textBytes = 0;
    int cards = 0;
    // The totals line is the last one that starts so; a listed line may look like it too.
    const auto totals = account.text.rfind("=\r\nGot of ");
    EXPECT(totals != std::string::npos);
    EXPECT(std::sscanf(account.text.c_str() + totals,
                       "=\r\nGot of %lu bytes of text data in %d cards.", &textBytes, &cards) == 2);
    EXPECT(ofn.parent_path() == work);
    const auto split = account.text.find(".\r\nSplit into ", totals);
    if (split == std::string::npos) {
        EXPECT(names.size() == 2);
        checkFile(readBytes(ofn), ofn, options.model, textBytes, cards, account);
        return 0;
    }

    // Split notes: every part is a good file of at most 255 whole cards; joined with a zero
    // between two, they give the whole card text, with one zero more where a card was cut.
    EXPECT(options.split);
    int parts = 0;
    EXPECT(std::sscanf(account.text.c_str() + split, ".\r\nSplit into %d documents", &parts) == 1);
    EXPECT(parts >= 2 && names.size() == static_cast<std::size_t>(parts) + 1);
    EXPECT(fs::exists(ofn));
    unsigned long joined = 0;
    int pieces = 0;
    for (const std::string& name : names) {
        if (name == fileName) {
            continue;
        }
        const std::string file = readBytes(work / name);
        EXPECT(file.size() >= pelmox::kFileOverhead);
        const std::size_t partBytes = file.size() - pelmox::kFileOverhead;
        // A card holds no zero byte: the zeros of a part's text are those between its cards.
        const int partCards =
            1 + static_cast<int>(std::count(file.begin() + pelmox::kHeaderSize,
                                            file.begin() + pelmox::kHeaderSize + partBytes, '\0'));
        EXPECT(partBytes <= pelmox::kMaxCardText && partCards <= 255);
        checkFile(file, work / name, options.model, partBytes, partCards, account);
        joined += partBytes + (joined == 0 ? 0 : 1);
        pieces += partCards;
    }
    const unsigned long cuts = cutsWarned(account.text);
    EXPECT(joined == textBytes + cuts);
    EXPECT(pieces == cards + static_cast<int>(cuts));
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    convertAs(data, size, "in.txt");
    return convertAs(data, size, "in.md");
}
