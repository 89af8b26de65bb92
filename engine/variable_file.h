// The 68k calculators' variable file (.v2y, .89t, .9xg, ...), single or group, in one place:
// its header, its table of entries, the folder entries, the data blocks and their checksums;
// the writer that makes a file of variables, the reader that checks a file and takes its
// variables out, and the identification of what a file is. A single file is the group of one:
// its one entry has no folder entry before it, its folder is the header's default folder.
// What a variable's contents mean is its data kind's (notefolio_data.h, text_editor_data.h).
// docs/formats/variable-file.md describes the layout this code follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_facts.h"

namespace pelmox {

// ---------------------------------------------------------------- Layout

// The header. Numbers are little-endian unless a field says otherwise.
inline constexpr std::size_t kSignatureOffset = 0x00;  // 8 bytes, see ModelFacts
inline constexpr std::size_t kSignatureSize = 8;
inline constexpr std::size_t kFormatMarkOffset = 0x08;     // 2 bytes: 01 00
inline constexpr std::size_t kDefaultFolderOffset = 0x0A;  // 8 bytes, zero-padded
inline constexpr std::size_t kCommentOffset = 0x12;        // 40 bytes, zero-padded
inline constexpr std::size_t kEntryCountOffset = 0x3A;     // 2 bytes: variables and folders
inline constexpr std::size_t kEntryTableOffset = 0x3C;     // the first entry
inline constexpr std::size_t kCommentCopyLimit = 25;
inline constexpr std::size_t kCommentFieldSize = 40;
inline constexpr std::size_t kFolderSize = 8;
inline constexpr std::size_t kVariableNameSize = 8;

// An entry of the table.
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kEntryBlockOffset = 0;        // 4 bytes: its data block's offset
inline constexpr std::size_t kEntryNameOffset = 4;         // 8 bytes, zero-padded
inline constexpr std::size_t kEntryTypeOffset = 12;        // 1 byte
inline constexpr std::size_t kEntryAttributeOffset = 13;   // 1 byte
inline constexpr std::size_t kEntryFolderSizeOffset = 14;  // 2 bytes: a folder's variables

// After the table: the offset of the file's end, then the fixed A5 5A.
inline constexpr std::size_t kTableEndSize = 4 + 2;
inline constexpr std::uint8_t kTableEndMark[2] = {0xA5, 0x5A};

// A data block: four zero bytes, the size of the contents (2 bytes, big-endian), the contents,
// and the checksum (2 bytes, little-endian): the sum of the size field's and the contents'
// bytes.
inline constexpr std::size_t kBlockLeadSize = 4;
inline constexpr std::size_t kSizeFieldSize = 2;
inline constexpr std::size_t kChecksumSize = 2;
inline constexpr std::size_t kBlockOverhead = kBlockLeadSize + kSizeFieldSize + kChecksumSize;
// The most contents the size field counts.
inline constexpr std::size_t kMaxContents = 0xFFFF;

inline constexpr std::uint8_t kFolderType = 0x1F;
// The folder a variable goes to when the notes name none.
inline constexpr char kDefaultFolder[] = "main";

// The single file's fields, as its one entry, the table's end and its one block put them.
inline constexpr std::size_t kVariableCountOffset = kEntryCountOffset;
inline constexpr std::size_t kDataOffsetOffset = kEntryTableOffset + kEntryBlockOffset;
inline constexpr std::size_t kVariableNameOffset = kEntryTableOffset + kEntryNameOffset;
inline constexpr std::size_t kVariableTypeOffset = kEntryTableOffset + kEntryTypeOffset;
inline constexpr std::size_t kAttributeOffset = kEntryTableOffset + kEntryAttributeOffset;
inline constexpr std::size_t kFileLengthOffset = kEntryTableOffset + kEntrySize;  // end offset
inline constexpr std::size_t kDataMarkOffset = kFileLengthOffset + 4;             // A5 5A
inline constexpr std::size_t kDataStartOffset = kDataMarkOffset + 2;  // the block begins
// The block's last two lead bytes and its size field, read as one big-endian number.
inline constexpr std::size_t kVariableSizeOffset = kDataStartOffset + 2;
inline constexpr std::size_t kContentsStartOffset = kDataStartOffset + kBlockLeadSize + 2;
// Everything a single file holds beside its variable's contents.
inline constexpr std::size_t kSingleFileOverhead = kContentsStartOffset + kChecksumSize;

static_assert(kCommentOffset + kCommentFieldSize == kEntryCountOffset);
static_assert(kDefaultFolderOffset + kFolderSize == kCommentOffset);
static_assert(kVariableNameOffset == 0x40 && kVariableTypeOffset == 0x48);
static_assert(kFileLengthOffset == 0x4C && kDataMarkOffset == 0x50);
static_assert(kDataStartOffset == 0x52 && kVariableSizeOffset == 0x54);
static_assert(kContentsStartOffset == 0x58 && kSingleFileOverhead == 90);

// A file longer than this is no calculator's: the largest of them holds 4 MiB in all.
inline constexpr std::size_t kMaxGroupFile = std::size_t{8} << 20;

// ---------------------------------------------------------------- Writing

// What a file says of itself beside its variables.
struct FileHead {
    std::string signature;  // 8 bytes
    std::string comment;    // at most kCommentCopyLimit bytes are kept
};

// The head of a file for the model, its comment the label.
FileHead fileHead(Model model, std::string_view label = {});

// One variable: where it goes on the calculator, what it is, and its contents (what its size
// field counts).
struct Variable {
    std::string folder;  // calculator bytes, at most 8
    std::string name;    // calculator bytes, at most 8
    std::uint8_t type = 0;
    std::uint8_t attribute = 0;
    std::vector<std::uint8_t> contents;
};

// The file holding the variables. Folders come in the order of their first variable, each
// with its variables in the order given, as link software groups them. One variable gives the
// single file, its folder the default folder; for several, the default folder is the first
// variable's. Every variable's contents must be at most kMaxContents bytes.
std::vector<std::uint8_t> writeVariableFile(const FileHead& head,
                                            const std::vector<Variable>& variables);

// The single file finished in place around its variable's contents: `file` holds them
// (contentsSize bytes) at kContentsStartOffset and has room for the checksum after them; the
// header, the table and the block's framing go around them and nothing is moved. `variable`
// gives the folder, the name and the type (its contents are not read). Returns the file's
// length.
std::size_t finishSingleFile(const FileHead& head, const Variable& variable, std::uint8_t* file,
                             std::size_t contentsSize);

// The checksum of a data block: the 16-bit sum of the bytes.
std::uint16_t blockChecksum(const std::uint8_t* bytes, std::size_t size);

// ---------------------------------------------------------------- Identifying

// What the 68k calculators' type byte says a variable is ("a program", "a text", ...), for the
// types a file can hold; null for any other.
const char* variableKind(std::uint8_t type);

// The calculators a link program's signature stands for ("TI-92 Plus, Voyage 200"); nullptr for
// any other eight bytes.
const char* signatureCalculators(std::string_view signature);

// Whether the signature is one a 68k variable file is read with: the two Pelmox writes and the
// Voyage 200's own, which some link programs write.
bool readableSignature(std::string_view signature);

// Whether bytes, the first `size` bytes of a file, start the way a calculator file does: a link
// program's signature ("**TI89**", "**TI83F*", ...) and the fixed bytes its format puts after
// it, as far as the file has them. No text starts so.
bool isCalculatorFile(const std::uint8_t* bytes, std::size_t size);

// Whether bytes, the first `size` bytes of a file, start the way a group of several variables
// does: a 68k calculator's signature and format mark, an entry count of two or more, and a
// first entry that points past a table of two. A single file, even one whose count is wrong,
// does not.
bool saysGroup(const std::uint8_t* bytes, std::size_t size);

// ---------------------------------------------------------------- Reading

// What a check found wrong. Both readers run their checks in the order listed for them.
enum class FileFault {
    kNone,
    // Of either reader, and the file is no 68k variable file at all:
    kSignature,   // not "**TI89**", "**TI92P*" or "**V200**"
    kFixedBytes,  // a fixed byte of the header (or, single, of the table's end) is wrong
    // The single file's identification: not one variable, or not of the type asked for.
    kVariableCount,
    kDataOffset,
    kVariableType,
    // Damage, of either reader:
    kTooLong,
    kTruncated,
    // The single file's frame:
    kFileLength,    // the end offset disagrees with the file's size
    kVariableSize,  // the size field disagrees with the file length
    // The group reader's table and blocks:
    kCount,       // the entry count or a folder's count disagrees with the table
    kEndOffset,   // the table's end offset disagrees with the file's size
    kOutside,     // an entry points outside the file, or elsewhere than its data block
    kBlockStart,  // a data block does not start with four zero bytes
    kDataSize,    // a variable's size field disagrees with its block
    kChecksum,    // a stored checksum disagrees with its block's bytes
};

// Whether the file is a 68k variable file at all (perhaps a damaged one).
constexpr bool isVariableFile(FileFault fault) {
    return fault == FileFault::kNone || fault >= FileFault::kTooLong;
}

struct FileCheck {
    FileFault fault = FileFault::kNone;
    std::string reason;  // one sentence (UTF-8, no line end) for a fault
    explicit operator bool() const { return fault != FileFault::kNone; }
};

// A variable read from a file, with the offset of its contents in that file: a data kind's
// reader reports its own faults at offsets of the file that was read.
struct ReadVariable : Variable {
    std::size_t contentsOffset = 0;
    std::uint16_t checksum = 0;  // as stored
};

struct VariableFileReading {
    FileCheck check;
    std::string signature;  // the 8 bytes at offset 0x00
    std::vector<ReadVariable> variables;
};

// Checks a whole file, single or group, and takes every variable out of it, folder entries
// applied. Its reasons name entries by number and name ("entry 2 (notes)").
VariableFileReading readVariableFile(const std::vector<std::uint8_t>& bytes);

// The single file, checked in the words of its one variable's header fields, in three steps
// between which the data kind runs its own: identification (signature, fixed bytes, one
// variable whose block starts at 0x52, of the type `type`), then the frame (sizes and lengths:
// `fileSize` is the file's size on disk where bytes hold only its first `longest` + 1), then,
// after the data kind has judged the contents, the checksum. `what` names the data kind in the
// frame's reasons ("NoteFolio"), with the shortest and longest file it makes.
FileCheck identifySingleFile(const std::uint8_t* bytes, std::size_t size, std::uint8_t type,
                             const char* typeName);
struct SingleFileBounds {
    const char* what;
    std::size_t shortest;
    std::size_t longest;
};
FileCheck checkSingleFrame(const std::vector<std::uint8_t>& bytes, std::size_t fileSize,
                           const SingleFileBounds& bounds);
FileCheck checkSingleChecksum(const std::vector<std::uint8_t>& bytes);

// The type byte of a single file whose header says it holds one variable (signature, format
// mark, count and block offset agree); -1 for any other file.
int singleFileType(const std::uint8_t* bytes, std::size_t size);

// A single file's variable: folder (the default folder), name, type and contents, with the
// contents' offset, from a file that checkSingleFrame passed.
ReadVariable singleFileVariable(const std::vector<std::uint8_t>& bytes);

// A name field: its bytes up to the first zero.
std::string nameField(const std::uint8_t* at);

}  // namespace pelmox
