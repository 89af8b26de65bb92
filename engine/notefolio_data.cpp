#include "engine/notefolio_data.h"

#include <algorithm>
#include <utility>

#include "engine/account_text.h"

namespace pelmox {

// ---------------------------------------------------------------- Writing

std::size_t finishNoteFolioContents(std::uint8_t* contents, std::size_t textLength, int cardCount) {
    std::fill_n(contents, kCardCountAt, 0);
    contents[kCardCountAt] = static_cast<std::uint8_t>(cardCount);  // low 8 bits
    std::copy(kTrailer.begin(), kTrailer.end(), contents + kCardTextAt + textLength);
    return textLength + kContentsOverhead;
}

std::vector<std::uint8_t> noteFolioContents(const std::uint8_t* cardText, std::size_t length,
                                            int cardCount) {
    std::vector<std::uint8_t> contents(length + kContentsOverhead);
    std::copy_n(cardText, length, contents.begin() + kCardTextAt);
    finishNoteFolioContents(contents.data(), length, cardCount);
    return contents;
}

std::size_t finishNoteFolioFile(const FileHead& head, const Variable& variable, std::uint8_t* file,
                                std::size_t textLength, int cardCount) {
    const std::size_t contents =
        finishNoteFolioContents(file + kContentsStartOffset, textLength, cardCount);
    return finishSingleFile(head, variable, file, contents);
}

// ---------------------------------------------------------------- Reading

namespace {

// NoteFolio's own tag among the "other"-type variables.
constexpr char kNoteFolioTag[] = "FLIO";

// The type tag "other"-type contents end in: a zero byte, one to four bytes of tag, a zero
// byte and 0xF8. Empty when the contents do not end so.
std::string_view typeTag(const std::uint8_t* contents, std::size_t size) {
    constexpr std::size_t kMaxTag = 4;
    if (size < 4 || contents[size - 1] != 0xF8 || contents[size - 2] != 0) {
        return {};
    }
    const std::size_t end = size - 2;  // the zero after the tag
    std::size_t begin = end;
    // The zero before the tag may be the contents' first byte, no earlier one.
    while (begin > 1 && end - begin < kMaxTag && contents[begin - 1] != 0) {
        --begin;
    }
    if (begin == end || contents[begin - 1] != 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(contents + begin), end - begin};
}

NoteFolioReading refused(NoteFolioFault what, std::string reason) {
    NoteFolioReading reading;
    reading.fault = what;
    reading.reason = std::move(reason);
    return reading;
}

NoteFolioReading otherTag(std::string_view tag) {
    return refused(NoteFolioFault::kOtherTag,
                   fillIn("its variable is of the calculator's \"other\" type with the tag "
                          "\"%s\", not \"%s\"",
                          {shownBytes(tag), kNoteFolioTag}));
}

bool isOtherTag(std::string_view tag) {
    return !tag.empty() && tag != kNoteFolioTag;
}

// The checks of contents at least kContentsOverhead long that lie at `offset` in their file.
NoteFolioReading checkContents(const std::uint8_t* contents, std::size_t size, std::size_t offset) {
    for (std::size_t i = 0; i < kCardCountAt; ++i) {
        if (contents[i] != 0) {
            return refused(NoteFolioFault::kContentsStart,
                           fillIn("its byte at %x is %x, not %x",
                                  {hexByte(static_cast<std::uint32_t>(offset + i)),
                                   hexByte(contents[i]), hexByte(0)}));
        }
    }
    if (!std::equal(kTrailer.begin(), kTrailer.end(), contents + size - kTrailerSize)) {
        return refused(NoteFolioFault::kTrailer,
                       "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, "
                       "0xF8) and a checksum");
    }
    NoteFolioReading reading;
    reading.file.cardCount = contents[kCardCountAt];
    reading.file.cardText.assign(contents + kCardTextAt, contents + size - kTrailerSize);
    return reading;
}

NoteFolioFault faultOf(FileFault fault) {
    switch (fault) {
        case FileFault::kSignature:
            return NoteFolioFault::kSignature;
        case FileFault::kFixedBytes:
            return NoteFolioFault::kFixedBytes;
        case FileFault::kVariableCount:
            return NoteFolioFault::kVariableCount;
        case FileFault::kDataOffset:
            return NoteFolioFault::kDataOffset;
        case FileFault::kVariableType:
            return NoteFolioFault::kVariableType;
        case FileFault::kTooLong:
            return NoteFolioFault::kTooLong;
        case FileFault::kTruncated:
            return NoteFolioFault::kTruncated;
        case FileFault::kFileLength:
            return NoteFolioFault::kFileLength;
        case FileFault::kVariableSize:
            return NoteFolioFault::kVariableSize;
        case FileFault::kChecksum:
            return NoteFolioFault::kChecksum;
        default:
            return NoteFolioFault::kNone;
    }
}

NoteFolioReading refused(const FileCheck& check) {
    return refused(faultOf(check.fault), check.reason);
}

}  // namespace

NoteFolioReading readNoteFolioData(const ReadVariable& variable, const std::string& signature) {
    const std::uint8_t* const contents = variable.contents.data();
    const std::size_t size = variable.contents.size();
    if (const std::string_view tag = typeTag(contents, size); isOtherTag(tag)) {
        return otherTag(tag);
    }
    if (size < kContentsOverhead) {
        return refused(NoteFolioFault::kTruncated,
                       fillIn("its data at %x holds %d bytes, fewer than the %d of the shortest "
                              "NoteFolio document",
                              {hexNumber(static_cast<std::uint32_t>(variable.contentsOffset)),
                               std::to_string(size), std::to_string(kContentsOverhead)}));
    }
    NoteFolioReading reading = checkContents(contents, size, variable.contentsOffset);
    reading.file.signature = signature;
    reading.file.folder = variable.folder;
    reading.file.name = variable.name;
    reading.file.checksum = variable.checksum;
    return reading;
}

bool saysNoteFolio(const std::uint8_t* bytes, std::size_t size) {
    return !identifySingleFile(bytes, size, kNoteFolioType, "NoteFolio");
}

NoteFolioReading parseNoteFolio(const std::vector<std::uint8_t>& bytes, std::size_t fileSize) {
    const std::size_t size = bytes.size();
    // Identified before it is judged: the header, then (where the whole file is at hand) the
    // tag its contents end in.
    if (const FileCheck identity =
            identifySingleFile(bytes.data(), size, kNoteFolioType, "NoteFolio")) {
        return refused(identity);
    }
    if (fileSize == size && size >= kSingleFileOverhead) {
        const std::string_view tag =
            typeTag(bytes.data() + kContentsStartOffset, size - kSingleFileOverhead);
        if (isOtherTag(tag)) {
            return otherTag(tag);
        }
    }
    if (const FileCheck frame =
            checkSingleFrame(bytes, fileSize, {"NoteFolio", kFileOverhead, kMaxNoteFolioFile})) {
        return refused(frame);
    }
    const ReadVariable variable = singleFileVariable(bytes);
    NoteFolioReading reading =
        checkContents(variable.contents.data(), variable.contents.size(), kContentsStartOffset);
    if (reading.fault != NoteFolioFault::kNone) {
        return reading;
    }
    if (const FileCheck checksum = checkSingleChecksum(bytes)) {
        return refused(checksum);
    }
    reading.file.signature.assign(bytes.begin(), bytes.begin() + kSignatureSize);
    reading.file.folder = variable.folder;
    reading.file.name = variable.name;
    reading.file.checksum = variable.checksum;
    return reading;
}

}  // namespace pelmox
