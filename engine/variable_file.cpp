#include "engine/variable_file.h"

#include <algorithm>
#include <utility>

#include "engine/account_text.h"
#include "engine/byte_order.h"
#include "engine/notefolio_text.h"

namespace pelmox {

namespace {

constexpr std::uint8_t kFormatMark[2] = {0x01, 0x00};
constexpr std::string_view kVoyage200Signature = "**V200**";

std::string number(std::size_t value) {
    return std::to_string(value);
}

void putName(std::uint8_t* at, std::string_view name) {
    std::fill_n(at, kVariableNameSize, 0);
    std::copy_n(name.begin(), std::min(name.size(), kVariableNameSize), at);
}

// The header up to the entry count: signature, format mark, default folder and comment.
void putHeader(std::uint8_t* file, const FileHead& head, std::string_view folder) {
    std::fill_n(file, kEntryCountOffset, 0);
    std::copy_n(head.signature.begin(), std::min(head.signature.size(), kSignatureSize),
                file + kSignatureOffset);
    std::copy(std::begin(kFormatMark), std::end(kFormatMark), file + kFormatMarkOffset);
    putName(file + kDefaultFolderOffset, folder);
    std::copy_n(head.comment.begin(), std::min(head.comment.size(), kCommentCopyLimit),
                file + kCommentOffset);
}

void putEntry(std::uint8_t* entry, std::size_t block, std::string_view name, std::uint8_t type,
              std::uint8_t attribute, unsigned folderSize) {
    putLE32(entry + kEntryBlockOffset, static_cast<std::uint32_t>(block));
    putName(entry + kEntryNameOffset, name);
    entry[kEntryTypeOffset] = type;
    entry[kEntryAttributeOffset] = attribute;
    putLE16(entry + kEntryFolderSizeOffset, folderSize);
}

void putTableEnd(std::uint8_t* at, std::size_t fileSize) {
    putLE32(at, static_cast<std::uint32_t>(fileSize));
    std::copy(std::begin(kTableEndMark), std::end(kTableEndMark), at + 4);
}

// The block's framing around contents already in place at block + kBlockLeadSize +
// kSizeFieldSize: the lead, the size field and the checksum. Returns the block's end.
std::uint8_t* frameBlock(std::uint8_t* block, std::size_t contentsSize) {
    std::fill_n(block, kBlockLeadSize, 0);
    std::uint8_t* const size = block + kBlockLeadSize;
    putBE16(size, static_cast<unsigned>(contentsSize));
    std::uint8_t* const checksum = size + kSizeFieldSize + contentsSize;
    putLE16(checksum, blockChecksum(size, kSizeFieldSize + contentsSize));
    return checksum + kChecksumSize;
}

}  // namespace

// ---------------------------------------------------------------- Writing

FileHead fileHead(Model model, std::string_view label) {
    return {modelFacts(model).signature, std::string(label)};
}

std::uint16_t blockChecksum(const std::uint8_t* bytes, std::size_t size) {
    // Sixteen sums of every sixteenth byte, each wrapping at 16 bits like the checksum itself,
    // added up at the end: the same sum, in a loop the compiler vectorises.
    constexpr std::size_t kLanes = 16;
    std::uint16_t lanes[kLanes] = {};
    std::size_t at = 0;
    for (; size - at >= kLanes; at += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            lanes[lane] = static_cast<std::uint16_t>(lanes[lane] + bytes[at + lane]);
        }
    }
    std::uint16_t sum = 0;
    for (; at < size; ++at) {
        sum = static_cast<std::uint16_t>(sum + bytes[at]);
    }
    for (const std::uint16_t lane : lanes) {
        sum = static_cast<std::uint16_t>(sum + lane);
    }
    return sum;
}

std::size_t finishSingleFile(const FileHead& head, const Variable& variable, std::uint8_t* file,
                             std::size_t contentsSize) {
    const std::size_t size = contentsSize + kSingleFileOverhead;
    putHeader(file, head, variable.folder);
    putLE16(file + kEntryCountOffset, 1);
    putEntry(file + kEntryTableOffset, kDataStartOffset, variable.name, variable.type,
             variable.attribute, 0);
    putTableEnd(file + kFileLengthOffset, size);
    frameBlock(file + kDataStartOffset, contentsSize);
    return size;
}

std::vector<std::uint8_t> writeVariableFile(const FileHead& head,
                                            const std::vector<Variable>& variables) {
    if (variables.size() == 1) {
        const Variable& variable = variables.front();
        std::vector<std::uint8_t> file(variable.contents.size() + kSingleFileOverhead);
        std::copy(variable.contents.begin(), variable.contents.end(),
                  file.begin() + kContentsStartOffset);
        finishSingleFile(head, variable, file.data(), variable.contents.size());
        return file;
    }
    // The folders in the order of their first variable, each with its variables.
    std::vector<std::vector<const Variable*>> folders;
    for (const Variable& variable : variables) {
        auto same = [&](const std::vector<const Variable*>& folder) {
            return folder.front()->folder == variable.folder;
        };
        const auto folder = std::find_if(folders.begin(), folders.end(), same);
        if (folder == folders.end()) {
            folders.push_back({&variable});
        } else {
            folder->push_back(&variable);
        }
    }
    const std::size_t entries = variables.size() + folders.size();
    const std::size_t tableEnd = kEntryTableOffset + kEntrySize * entries;
    std::size_t size = tableEnd + kTableEndSize;
    for (const Variable& variable : variables) {
        size += kBlockOverhead + variable.contents.size();
    }

    std::vector<std::uint8_t> file(size);
    putHeader(file.data(), head, variables.empty() ? kDefaultFolder : variables.front().folder);
    putLE16(&file[kEntryCountOffset], static_cast<unsigned>(entries));
    std::uint8_t* entry = &file[kEntryTableOffset];
    std::uint8_t* block = &file[tableEnd + kTableEndSize];
    for (const auto& folder : folders) {
        putEntry(entry, static_cast<std::size_t>(block - file.data()), folder.front()->folder,
                 kFolderType, 0, static_cast<unsigned>(folder.size()));
        entry += kEntrySize;
        for (const Variable* variable : folder) {
            putEntry(entry, static_cast<std::size_t>(block - file.data()), variable->name,
                     variable->type, variable->attribute, 0);
            entry += kEntrySize;
            std::copy(variable->contents.begin(), variable->contents.end(),
                      block + kBlockLeadSize + kSizeFieldSize);
            block = frameBlock(block, variable->contents.size());
        }
    }
    putTableEnd(entry, size);
    return file;
}

// ---------------------------------------------------------------- Identifying

namespace {

// Every signature link programs write, the calculators it stands for, and the fixed bytes that
// follow it: 0x01 0x00 in the 68k calculators' format, 0x1A, 0x0A or 0x0C, 0x00 in the others'.
struct LinkSignature {
    std::string_view signature;
    const char* calculators;
    bool m68k;
};
constexpr LinkSignature kLinkSignatures[] = {
    {"**TI89**", "TI-89", true},      {"**TI92P*", "TI-92 Plus, Voyage 200", true},
    {"**V200**", "Voyage 200", true}, {"**TI92**", "TI-92", true},
    {"**TI73**", "TI-73", false},     {"**TI82**", "TI-82", false},
    {"**TI83**", "TI-83", false},     {"**TI83F*", "TI-83 Plus, TI-84 Plus", false},
    {"**TI85**", "TI-85", false},     {"**TI86**", "TI-86", false},
};

const LinkSignature* linkSignature(std::string_view signature) {
    for (const LinkSignature& known : kLinkSignatures) {
        if (signature == known.signature) {
            return &known;
        }
    }
    return nullptr;
}

}  // namespace

const char* variableKind(std::uint8_t type) {
    switch (type) {
        case 0x00:
            return "an expression";
        case 0x04:
            return "a list";
        case 0x06:
            return "a matrix";
        case 0x0A:
            return "a data variable";
        case 0x0B:
            return "a text";
        case 0x0C:
            return "a string";
        case 0x0D:
            return "a graph database";
        case 0x0E:
            return "a figure";
        case 0x10:
            return "a picture";
        case 0x12:
            return "a program";
        case 0x13:
            return "a function";
        case 0x14:
            return "a macro";
        case 0x1D:
            return "a backup";
        case 0x21:
            return "an assembly program";
        default:
            return nullptr;
    }
}

const char* signatureCalculators(std::string_view signature) {
    const LinkSignature* known = linkSignature(signature);
    return known != nullptr ? known->calculators : nullptr;
}

bool readableSignature(std::string_view signature) {
    for (const Model model : kModels) {
        if (signature == modelFacts(model).signature) {
            return true;
        }
    }
    return signature == kVoyage200Signature;
}

bool isCalculatorFile(const std::uint8_t* bytes, std::size_t size) {
    if (size < kSignatureSize) {
        return false;
    }
    const LinkSignature* known =
        linkSignature({reinterpret_cast<const char*>(bytes), kSignatureSize});
    if (known == nullptr) {
        return false;
    }
    const std::uint8_t* fixed = bytes + kSignatureSize;
    const std::size_t present = size - kSignatureSize;
    if (known->m68k) {
        return (present < 1 || fixed[0] == kFormatMark[0]) &&
               (present < 2 || fixed[1] == kFormatMark[1]);
    }
    return (present < 1 || fixed[0] == 0x1A) &&
           (present < 2 || fixed[1] == 0x0A || fixed[1] == 0x0C) &&
           (present < 3 || fixed[2] == 0x00);
}

bool saysGroup(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kFirstOffsetEnd = kEntryTableOffset + kEntryNameOffset;
    if (size < kFirstOffsetEnd) {
        return false;
    }
    return readableSignature({reinterpret_cast<const char*>(bytes), kSignatureSize}) &&
           std::equal(std::begin(kFormatMark), std::end(kFormatMark), bytes + kFormatMarkOffset) &&
           le16(bytes + kEntryCountOffset) >= 2 &&
           le32(bytes + kEntryTableOffset) >= kDataStartOffset + kEntrySize;
}

std::string nameField(const std::uint8_t* at) {
    return {at, std::find(at, at + kVariableNameSize, 0)};
}

// ---------------------------------------------------------------- Reading a group

namespace {

FileCheck failed(FileFault what, std::string reason) {
    return {what, std::move(reason)};
}

VariableFileReading refused(FileFault what, std::string reason) {
    VariableFileReading reading;
    reading.check = failed(what, std::move(reason));
    return reading;
}

std::string both(unsigned value) {
    return fillIn("%x (%d)", {hexNumber(value), number(value)});
}

}  // namespace

VariableFileReading readVariableFile(const std::vector<std::uint8_t>& bytes) {
    const std::size_t size = bytes.size();
    const std::string_view signature(reinterpret_cast<const char*>(bytes.data()),
                                     std::min(size, kSignatureSize));
    if (!readableSignature(signature)) {
        return refused(FileFault::kSignature,
                       fillIn("its signature is \"%s\", not \"**TI89**\", \"**TI92P*\" or "
                              "\"**V200**\"",
                              {shownBytes(signature)}));
    }
    for (std::size_t i = 0; i < sizeof kFormatMark && kFormatMarkOffset + i < size; ++i) {
        if (bytes[kFormatMarkOffset + i] != kFormatMark[i]) {
            return refused(
                FileFault::kFixedBytes,
                fillIn("its header byte at %x is %x, not %x",
                       {hexNumber(static_cast<std::uint32_t>(kFormatMarkOffset + i)),
                        hexNumber(bytes[kFormatMarkOffset + i]), hexNumber(kFormatMark[i])}));
        }
    }
    if (size > kMaxGroupFile) {
        return refused(FileFault::kTooLong,
                       fillIn("it has %d bytes, more than the %d of the longest calculator file",
                              {number(size), number(kMaxGroupFile)}));
    }
    if (size < kEntryTableOffset) {
        return refused(
            FileFault::kTruncated,
            fillIn("it ends after %d bytes, before its table of variables", {number(size)}));
    }
    const std::size_t entries = le16(&bytes[kEntryCountOffset]);
    const std::size_t tableEnd = kEntryTableOffset + kEntrySize * entries;
    if (size < tableEnd + kTableEndSize) {
        return refused(FileFault::kTruncated,
                       fillIn("it ends after %d bytes, before the end of its table of %d entries",
                              {number(size), number(entries)}));
    }
    if (!std::equal(std::begin(kTableEndMark), std::end(kTableEndMark),
                    bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd + 4))) {
        return refused(FileFault::kCount,
                       fillIn("its header counts %d entries, but its table does not end after "
                              "them",
                              {number(entries)}));
    }
    const std::uint32_t end = le32(&bytes[tableEnd]);
    if (end != size) {
        return refused(FileFault::kEndOffset,
                       fillIn("its table says the file has %d bytes, but it has %d",
                              {number(end), number(size)}));
    }

    VariableFileReading reading;
    reading.signature.assign(signature);
    std::string folder = nameField(&bytes[kDefaultFolderOffset]);
    bool inFolder = false;  // a folder entry came, and its variables follow it
    std::string folderEntry;
    std::size_t folderLeft = 0;
    std::size_t folderSize = 0;
    std::size_t expected = tableEnd + kTableEndSize;  // where the next data block must start
    auto folderCountFault = [&](std::size_t found) {
        return refused(FileFault::kCount,
                       fillIn("its folder entry %s counts %d variables, but %d follow it",
                              {calculatorText(folderEntry), number(folderSize), number(found)}));
    };
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = &bytes[kEntryTableOffset + kEntrySize * i];
        const std::uint32_t offset = le32(entry + kEntryBlockOffset);
        const std::string name = nameField(entry + kEntryNameOffset);
        const std::uint8_t type = entry[kEntryTypeOffset];
        const std::string entryName =
            fillIn("entry %d (%s)", {number(i + 1), calculatorText(name)});
        if (type == kFolderType) {
            if (folderLeft > 0) {
                return folderCountFault(folderSize - folderLeft);
            }
            if (offset != expected) {
                return refused(FileFault::kOutside,
                               fillIn("its %s points to %x, not to the data of its first "
                                      "variable at %x",
                                      {entryName, hexNumber(offset), hexNumber(expected)}));
            }
            folder = folderEntry = name;
            inFolder = true;
            folderLeft = folderSize = le16(entry + kEntryFolderSizeOffset);
            continue;
        }
        if (inFolder) {
            if (folderLeft == 0) {
                return folderCountFault(folderSize + 1);
            }
            --folderLeft;
        }
        // The block ends where the next variable's starts, or, after the last, at the end
        // offset; a folder entry between them points there too, which its own check sees.
        const std::uint8_t* after = entry + kEntrySize;
        for (std::size_t j = i + 1; j < entries && after[kEntryTypeOffset] == kFolderType; ++j) {
            after += kEntrySize;
        }
        const std::uint32_t next = le32(after + kEntryBlockOffset);
        if (offset >= size || next > size || next < offset + kBlockOverhead) {
            return refused(FileFault::kOutside,
                           fillIn("its %s points to %x, outside the file's %d bytes or its "
                                  "data",
                                  {entryName, hexNumber(offset), number(size)}));
        }
        if (offset != expected) {
            return refused(FileFault::kOutside,
                           fillIn("its %s points to %x, not to the data after the previous "
                                  "variable's at %x",
                                  {entryName, hexNumber(offset), hexNumber(expected)}));
        }
        const std::uint8_t* block = &bytes[offset];
        if (std::any_of(block, block + kBlockLeadSize, [](std::uint8_t b) { return b != 0; })) {
            return refused(
                FileFault::kBlockStart,
                fillIn("the data of its %s does not start with four zero bytes", {entryName}));
        }
        const std::uint8_t* sizeField = block + kBlockLeadSize;
        const std::size_t contentsSize = next - offset - kBlockOverhead;
        if (be16(sizeField) != contentsSize) {
            return refused(FileFault::kDataSize,
                           fillIn("the size field of its %s says %d bytes, but its data holds %d",
                                  {entryName, number(be16(sizeField)), number(contentsSize)}));
        }
        const unsigned stored = le16(sizeField + kSizeFieldSize + contentsSize);
        const unsigned computed = blockChecksum(sizeField, kSizeFieldSize + contentsSize);
        if (stored != computed) {
            return refused(FileFault::kChecksum,
                           fillIn("the stored checksum of its %s is %s, but its bytes add up to %s",
                                  {entryName, both(stored), both(computed)}));
        }
        ReadVariable variable;
        variable.folder = folder;
        variable.name = name;
        variable.type = type;
        variable.attribute = entry[kEntryAttributeOffset];
        variable.contentsOffset = offset + kBlockLeadSize + kSizeFieldSize;
        variable.contents.assign(sizeField + kSizeFieldSize,
                                 sizeField + kSizeFieldSize + contentsSize);
        variable.checksum = static_cast<std::uint16_t>(stored);
        reading.variables.push_back(std::move(variable));
        expected = next;
    }
    if (folderLeft > 0) {
        return folderCountFault(folderSize - folderLeft);
    }
    if (expected != size) {
        return refused(
            FileFault::kOutside,
            fillIn("its last %d bytes belong to no entry of its table", {number(size - expected)}));
    }
    return reading;
}

// ---------------------------------------------------------------- Reading a single file

namespace {

// The header fields that say what a single file is, in the order they are checked, each with
// the bytes it must hold (the type's is the caller's).
struct IdentifyingField {
    std::size_t offset;
    std::size_t size;
    FileFault fault;
    std::uint8_t expected[4];
};
constexpr std::uint8_t kTypeSlot = 0;  // stands for the type asked for
constexpr IdentifyingField kIdentifyingFields[] = {
    {kFormatMarkOffset, 2, FileFault::kFixedBytes, {kFormatMark[0], kFormatMark[1]}},
    {kVariableCountOffset, 2, FileFault::kVariableCount, {1, 0}},
    {kDataOffsetOffset, 4, FileFault::kDataOffset, {kDataStartOffset, 0, 0, 0}},
    {kVariableTypeOffset, 1, FileFault::kVariableType, {kTypeSlot}},
    {kDataMarkOffset, 2, FileFault::kFixedBytes, {kTableEndMark[0], kTableEndMark[1]}},
    {kDataStartOffset, 2, FileFault::kFixedBytes, {0, 0}},
};
static_assert(kDataStartOffset < 0x100);

// The field's value in a file cut short: the bytes it has, the missing ones taken as zero.
std::uint32_t presentValue(const std::uint8_t* bytes, std::size_t size, const IdentifyingField& f) {
    std::uint8_t value[4] = {};
    for (std::size_t i = 0; i < f.size && f.offset + i < size; ++i) {
        value[i] = bytes[f.offset + i];
    }
    return le32(value);
}

}  // namespace

int singleFileType(const std::uint8_t* bytes, std::size_t size) {
    if (size <= kVariableTypeOffset ||
        !readableSignature({reinterpret_cast<const char*>(bytes), kSignatureSize})) {
        return -1;
    }
    for (const IdentifyingField& f : kIdentifyingFields) {
        if (f.fault == FileFault::kVariableType) {
            return bytes[kVariableTypeOffset];
        }
        if (!std::equal(f.expected, f.expected + f.size, bytes + f.offset)) {
            return -1;
        }
    }
    return -1;
}

FileCheck identifySingleFile(const std::uint8_t* bytes, std::size_t size, std::uint8_t type,
                             const char* typeName) {
    const std::string_view signature(reinterpret_cast<const char*>(bytes),
                                     std::min(size, kSignatureSize));
    if (size < kSignatureSize || !readableSignature(signature)) {
        const LinkSignature* known = linkSignature(signature);
        return failed(FileFault::kSignature,
                      fillIn(known != nullptr ? "its signature is \"%s\" (%s), not "
                                                "\"**TI89**\", \"**TI92P*\" or \"**V200**\""
                                              : "its signature is \"%s\", not \"**TI89**\", "
                                                "\"**TI92P*\" or \"**V200**\"",
                             {shownBytes(signature), known != nullptr ? known->calculators : ""}));
    }
    for (const IdentifyingField& f : kIdentifyingFields) {
        for (std::size_t i = 0; i < f.size && f.offset + i < size; ++i) {
            const std::uint8_t expected =
                f.fault == FileFault::kVariableType ? type : f.expected[i];
            const std::uint8_t found = bytes[f.offset + i];
            if (found == expected) {
                continue;
            }
            switch (f.fault) {
                case FileFault::kVariableCount:
                    return failed(f.fault, fillIn("it holds %d variables, not one",
                                                  {number(presentValue(bytes, size, f))}));
                case FileFault::kDataOffset:
                    return failed(f.fault, fillIn("its variable's data starts at %x, not at %x",
                                                  {hexNumber(presentValue(bytes, size, f)),
                                                   hexNumber(kDataStartOffset)}));
                case FileFault::kVariableType: {
                    const char* kind = variableKind(found);
                    return failed(
                        f.fault,
                        kind != nullptr
                            ? fillIn("its variable is %s (type %x), not a %s document (type %x)",
                                     {kind, hexByte(found), typeName, hexByte(type)})
                            : fillIn("its variable has the type %x, not %x (%s)",
                                     {hexByte(found), hexByte(type), typeName}));
                }
                default:
                    return failed(FileFault::kFixedBytes,
                                  fillIn("its header byte at %x is %x, not %x",
                                         {hexByte(static_cast<std::uint32_t>(f.offset + i)),
                                          hexByte(found), hexByte(expected)}));
            }
        }
    }
    return {};
}

FileCheck checkSingleFrame(const std::vector<std::uint8_t>& bytes, std::size_t fileSize,
                           const SingleFileBounds& bounds) {
    const std::size_t size = bytes.size();
    if (fileSize > bounds.longest) {
        return failed(FileFault::kTooLong,
                      fillIn("it has %d bytes, more than the %d of the longest %s file",
                             {number(fileSize), number(bounds.longest), bounds.what}));
    }
    if (size < bounds.shortest) {
        return failed(FileFault::kTruncated,
                      fillIn("it ends after %d bytes, before the %d of the shortest %s file",
                             {number(size), number(bounds.shortest), bounds.what}));
    }
    const std::uint32_t length = le32(&bytes[kFileLengthOffset]);
    if (length != size) {
        return failed(FileFault::kFileLength,
                      fillIn("its file length field says %d bytes, but the file has %d",
                             {number(length), number(size)}));
    }
    // The block's last two lead bytes, which are zero, and the size field, as one number.
    const std::uint32_t variableSize = be32(&bytes[kVariableSizeOffset]);
    const std::size_t contents = size - kSingleFileOverhead;
    if (variableSize != contents) {
        return failed(FileFault::kVariableSize,
                      fillIn("its variable size field says %d bytes, but the file holds %d",
                             {number(variableSize), number(contents)}));
    }
    return {};
}

FileCheck checkSingleChecksum(const std::vector<std::uint8_t>& bytes) {
    const std::size_t end = bytes.size() - kChecksumSize;
    const unsigned stored = le16(&bytes[end]);
    const unsigned computed = blockChecksum(&bytes[kContentsStartOffset - kSizeFieldSize],
                                            end - (kContentsStartOffset - kSizeFieldSize));
    if (stored != computed) {
        return failed(FileFault::kChecksum,
                      fillIn("its stored checksum is %s, but its bytes add up to %s",
                             {both(stored), both(computed)}));
    }
    return {};
}

ReadVariable singleFileVariable(const std::vector<std::uint8_t>& bytes) {
    ReadVariable variable;
    variable.folder = nameField(&bytes[kDefaultFolderOffset]);
    variable.name = nameField(&bytes[kVariableNameOffset]);
    variable.type = bytes[kVariableTypeOffset];
    variable.attribute = bytes[kAttributeOffset];
    variable.contentsOffset = kContentsStartOffset;
    const std::size_t end = bytes.size() - kChecksumSize;
    variable.contents.assign(bytes.begin() + kContentsStartOffset,
                             bytes.begin() + static_cast<std::ptrdiff_t>(end));
    variable.checksum = static_cast<std::uint16_t>(le16(&bytes[end]));
    return variable;
}

}  // namespace pelmox
