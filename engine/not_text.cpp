#include "engine/not_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "engine/account_text.h"
#include "engine/byte_order.h"

namespace pelmox {

namespace {

constexpr char kSaveAsPlainText[] =
    "Save it as plain text (.txt) in its word processor and convert that file.\r\n";
constexpr char kSaveWithMark[] =
    "Save it again as UTF-8, or as UTF-16 with a byte-order mark, and convert that file.\r\n";

// A file is refused for its zero bytes when at least this many lines of its first block hold one,
// and they are at least a quarter of the lines there: a text may hold a stray zero byte or two,
// a picture or a program holds them everywhere.
constexpr int kZeroLines = 3;
constexpr int kZeroLineShare = 4;

// UTF-16 without a byte-order mark is told by its first bytes: this many at most.
constexpr std::size_t kUtf16Look = 4096;

bool startsWith(const std::uint8_t* head, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0;
}

bool holds(const std::uint8_t* head, std::size_t size, std::string_view text) {
    return std::search(head, head + size, text.begin(), text.end()) != head + size;
}

std::string lowerExtension(const std::filesystem::path& input) {
    std::string extension = input.extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

struct Kind {
    const char* looksLike;
    bool document;          // a word processor's: it can be saved as plain text
    bool readable = false;  // a Word or OpenDocument document, which the document road reads
};

// What a ZIP archive holds, as its first entry (an OpenDocument file's "mimetype"), its entries'
// folders (an Office Open XML file's) or, failing both, its name tell.
Kind zipKind(const std::uint8_t* head, std::size_t size, const std::string& extension) {
    constexpr std::size_t kNameLengthOffset = 26;
    constexpr std::size_t kExtraLengthOffset = 28;
    constexpr std::size_t kNameOffset = 30;
    if (size >= kNameOffset) {
        const std::size_t nameLength = le16(head + kNameLengthOffset);
        const std::size_t extraLength = le16(head + kExtraLengthOffset);
        const std::size_t data = kNameOffset + nameLength + extraLength;
        const std::string_view name(reinterpret_cast<const char*>(head) + kNameOffset,
                                    std::min(nameLength, size - kNameOffset));
        if (name == "mimetype" && data <= size) {
            const std::string_view type(reinterpret_cast<const char*>(head) + data,
                                        std::min<std::size_t>(size - data, 64));
            constexpr std::string_view kOpenDocument = "application/vnd.oasis.opendocument.";
            if (type.substr(0, kOpenDocument.size()) == kOpenDocument) {
                const std::string_view rest = type.substr(kOpenDocument.size());
                if (rest.substr(0, 4) == "text") {
                    return {"an OpenDocument text (.odt)", true, true};
                }
                if (rest.substr(0, 11) == "spreadsheet") {
                    return {"an OpenDocument spreadsheet (.ods)", false};
                }
                if (rest.substr(0, 12) == "presentation") {
                    return {"an OpenDocument presentation (.odp)", false};
                }
            }
            if (type.substr(0, 20) == "application/epub+zip") {
                return {"an EPUB e-book", false};
            }
        }
    }
    if (holds(head, size, "word/")) {
        return {"a Word document (.docx)", true, true};
    }
    if (holds(head, size, "xl/")) {
        return {"an Excel workbook (.xlsx)", false};
    }
    if (holds(head, size, "ppt/")) {
        return {"a PowerPoint presentation (.pptx)", false};
    }
    if (extension == ".docx") {
        return {"a Word document (.docx)", true, true};
    }
    if (extension == ".odt") {
        return {"an OpenDocument text (.odt)", true, true};
    }
    return {"a ZIP archive", false};
}

// The formats a student's file may be instead of notes, by their first bytes.
Kind binaryKind(const std::uint8_t* head, std::size_t size, const std::string& extension) {
    using namespace std::string_view_literals;
    if (startsWith(head, size, "\x89PNG\r\n\x1A\n"sv)) {
        return {"a PNG picture", false};
    }
    if (startsWith(head, size, "\xFF\xD8\xFF"sv)) {
        return {"a JPEG picture", false};
    }
    // "GIF89a" alone on the first line is a name line; a picture goes on with its size.
    if ((startsWith(head, size, "GIF87a"sv) || startsWith(head, size, "GIF89a"sv)) && size > 6 &&
        head[6] != '\n' && head[6] != '\r') {
        return {"a GIF picture", false};
    }
    if (startsWith(head, size, "%PDF-"sv)) {
        return {"a PDF document", false};
    }
    if (startsWith(head, size, "PK\x03\x04"sv) || startsWith(head, size, "PK\x05\x06"sv)) {
        return zipKind(head, size, extension);
    }
    if (startsWith(head, size, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) {
        if (extension == ".doc") {
            return {"a Word 97-2003 document (.doc)", true};
        }
        if (extension == ".docx") {  // Word keeps a document with a password in this container
            return {"an older Microsoft Office document (.doc, .xls, .ppt)", false, true};
        }
        return {"an older Microsoft Office document (.doc, .xls, .ppt)", false};
    }
    if (startsWith(head, size, "{\\rtf"sv)) {
        return {"an RTF document (.rtf)", true};
    }
    return {nullptr, false};
}

// Whether the head reads as UTF-16 text without a byte-order mark: a zero byte in most characters'
// upper half (Latin text), hardly any in their lower half. 0 when not; 1 little-endian; 2 big.
int utf16WithoutMark(const std::uint8_t* head, std::size_t size) {
    const std::size_t pairs = std::min(size, kUtf16Look) / 2;
    std::size_t zeroFirst = 0;
    std::size_t zeroSecond = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroFirst += head[2 * i] == 0;
        zeroSecond += head[2 * i + 1] == 0;
    }
    if (pairs < 2) {
        return 0;
    }
    if (zeroSecond * 2 >= pairs && zeroFirst * 16 <= pairs) {
        return 1;
    }
    if (zeroFirst * 2 >= pairs && zeroSecond * 16 <= pairs) {
        return 2;
    }
    return 0;
}

}  // namespace

NotText notText(const std::uint8_t* head, std::size_t size, const ConversionRequest& request) {
    NotText found;
    const std::string extension = lowerExtension(request.input);
    const Kind kind = binaryKind(head, size, extension);
    if (kind.looksLike != nullptr) {
        found.refused = true;
        found.looksLike = std::string("it starts like ") + kind.looksLike;
        found.advice = kind.document ? kSaveAsPlainText : "";
        found.document = kind.readable;
        return found;
    }
    if (utf16Reading(head, size, EncodingChoice::kAuto).utf16 ||
        request.encoding == EncodingChoice::kUtf16) {
        return found;  // its zero bytes are the upper halves of its characters
    }
    if (std::memchr(head, 0, size) == nullptr) {
        return found;  // nearly every text: no line to count
    }
    int lines = 0;
    int zeroLines = 0;
    for (std::size_t at = 0; at < size; ++lines) {
        const auto* lineFeed =
            static_cast<const std::uint8_t*>(std::memchr(head + at, '\n', size - at));
        const std::size_t end = lineFeed != nullptr ? lineFeed - head + 1 : size;
        zeroLines += std::memchr(head + at, 0, end - at) != nullptr;
        at = end;
    }
    if (zeroLines < kZeroLines || zeroLines * kZeroLineShare < lines) {
        return found;
    }
    found.refused = true;
    switch (utf16WithoutMark(head, size)) {
        case 1:
            found.looksLike = "it looks like UTF-16 text without a byte-order mark";
            found.choice = Choice::kUtf16;
            break;
        case 2:
            found.looksLike = "it looks like big-endian UTF-16 text without a byte-order mark";
            found.advice = kSaveWithMark;
            break;
        default:
            found.looksLike = fillIn("%d of its first %d lines hold zero bytes",
                                     {std::to_string(zeroLines), std::to_string(lines)});
            break;
    }
    return found;
}

void refuseNotText(TextSink& outBox, const NotText& found, const std::filesystem::path& input) {
    const std::string text = fillIn(resultTexts(kNotText).account, {found.looksLike});
    outBox.AppendText(text);
    outBox.AppendText(found.advice);
    outBox.AppendText(adviceLine(outBox, found.choice));
    Problem failure = failureProblem(kNotText, text, {}, found.choice);
    failure.remedy = asOneLine(found.advice);
    failure.place.source = input;
    outBox.AddProblem(failure);
}

}  // namespace pelmox
