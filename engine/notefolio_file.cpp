#include "engine/notefolio_file.h"

#include <algorithm>
#include <string_view>

#include "engine/account_text.h"

namespace pelmox {

namespace {

// Signatures a NoteFolio file is read with: the two that Pelmox writes, and the Voyage 200's
// own, which some link programs write.
constexpr std::string_view kVoyage200Signature = "**V200**";

bool knownSignature(std::string_view signature) {
    for (const Model model : {Model::kVoyage200, Model::kTi92Plus, Model::kTi89}) {
        if (signature == modelFile(model).signature) {
            return true;
        }
    }
    return signature == kVoyage200Signature;
}

// The header fields that say what a file is, each compared with the bytes Pelmox writes there.
struct IdentifyingField {
    std::size_t offset;
    std::size_t size;
    NoteFolioFault fault;
};
constexpr IdentifyingField kIdentifyingFields[] = {
    {kFormatMarkOffset, 2, NoteFolioFault::kFixedBytes},
    {kVariableCountOffset, 2, NoteFolioFault::kVariableCount},
    {kDataOffsetOffset, 4, NoteFolioFault::kDataOffset},
    {kVariableTypeOffset, 1, NoteFolioFault::kVariableType},
    {kDataMarkOffset, 2, NoteFolioFault::kFixedBytes},
    {kDataStartOffset, 2, NoteFolioFault::kFixedBytes},
};

std::uint32_t le(const std::uint8_t* at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | at[i];
    }
    return value;
}

std::uint32_t be32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

std::string hexByte(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[value >> 4 & 0xF], kDigits[value & 0xF]};
}

// A number as the account writes hexadecimal values: 0x, then lower-case digits.
std::string hexNumber(std::uint32_t value) {
    return "0x" + hexDigits(value);
}

std::string number(std::size_t value) {
    return std::to_string(value);
}

// The signature as it can be shown: printable ASCII as it is, every other byte in hex.
std::string shownSignature(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        shown += b >= 0x20 && b < 0x7F ? std::string(1, c) : "\\x" + hexByte(b).substr(2);
    }
    return shown;
}

// The first identifying field that the bytes present contradict.
NoteFolioFault firstIdentifyingFault(const std::uint8_t* bytes, std::size_t size,
                                     const Header& expected, const IdentifyingField** field) {
    const std::size_t signature = std::min(size, kSignatureSize);
    if (size < kSignatureSize ||
        !knownSignature({reinterpret_cast<const char*>(bytes), signature})) {
        return NoteFolioFault::kSignature;
    }
    for (const IdentifyingField& f : kIdentifyingFields) {
        for (std::size_t i = f.offset; i < f.offset + f.size && i < size; ++i) {
            if (bytes[i] != expected[i]) {
                *field = &f;
                return f.fault;
            }
        }
    }
    return NoteFolioFault::kNone;
}

NoteFolioReading fault(NoteFolioFault what, std::string reason) {
    NoteFolioReading reading;
    reading.fault = what;
    reading.reason = std::move(reason);
    return reading;
}

// A header field read as text: its bytes up to the first zero.
std::string field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), 0);
    return {begin, end};
}

}  // namespace

bool saysNoteFolio(const std::uint8_t* bytes, std::size_t size) {
    const IdentifyingField* field = nullptr;
    return firstIdentifyingFault(bytes, size, prepareHeader(), &field) == NoteFolioFault::kNone;
}

NoteFolioReading parseNoteFolio(const std::vector<std::uint8_t>& bytes, std::size_t fileSize) {
    const Header expected = prepareHeader();
    const IdentifyingField* at = nullptr;
    const std::size_t size = bytes.size();
    // A field of a file cut short: the bytes it has, the missing ones taken as zero.
    auto fieldValue = [&](const IdentifyingField& f) {
        std::uint8_t value[4] = {};
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(f.offset, size)),
                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(f.offset + f.size, size)),
                  value);
        return le(value, f.size);
    };
    switch (firstIdentifyingFault(bytes.data(), size, expected, &at)) {
        case NoteFolioFault::kNone:
            break;
        case NoteFolioFault::kSignature:
            return fault(NoteFolioFault::kSignature,
                         fillIn("its signature is \"%s\", not \"**TI89**\", \"**TI92P*\" or "
                                "\"**V200**\"",
                                {shownSignature({reinterpret_cast<const char*>(bytes.data()),
                                                 std::min(size, kSignatureSize)})}));
        case NoteFolioFault::kVariableCount:
            return fault(at->fault,
                         fillIn("it holds %d variables, not one", {number(fieldValue(*at))}));
        case NoteFolioFault::kDataOffset:
            return fault(at->fault,
                         fillIn("its variable's data starts at %x, not at %x",
                                {hexNumber(fieldValue(*at)), hexNumber(kDataStartOffset)}));
        case NoteFolioFault::kVariableType:
            return fault(at->fault, fillIn("its variable has the type %x, not %x (NoteFolio)",
                                           {hexByte(bytes[at->offset]),
                                            hexByte(expected[kVariableTypeOffset])}));
        default:
            for (std::size_t i = at->offset;; ++i) {
                if (bytes[i] != expected[i]) {
                    return fault(NoteFolioFault::kFixedBytes,
                                 fillIn("its header byte at %x is %x, not %x",
                                        {hexByte(static_cast<unsigned>(i)), hexByte(bytes[i]),
                                         hexByte(expected[i])}));
                }
            }
    }
    if (fileSize > kMaxNoteFolioFile) {
        return fault(NoteFolioFault::kTooLong,
                     fillIn("it has %d bytes, more than the %d of the longest NoteFolio file",
                            {number(fileSize), number(kMaxNoteFolioFile)}));
    }
    if (size < kFileOverhead) {
        return fault(NoteFolioFault::kTruncated,
                     fillIn("it ends after %d bytes, before the %d of the shortest NoteFolio file",
                            {number(size), number(kFileOverhead)}));
    }
    const std::uint32_t length = le(&bytes[kFileLengthOffset], 4);
    if (length != size) {
        return fault(NoteFolioFault::kFileLength,
                     fillIn("its file length field says %d bytes, but the file has %d",
                            {number(length), number(size)}));
    }
    const std::uint32_t variableSize = be32(&bytes[kVariableSizeOffset]);
    const std::size_t contents = size - kFileOverhead + kContentsOverhead;
    if (variableSize != contents) {
        return fault(NoteFolioFault::kVariableSize,
                     fillIn("its variable size field says %d bytes, but the file holds %d",
                            {number(variableSize), number(contents)}));
    }
    for (std::size_t i = kContentsStartOffset; i < kCardCountOffset; ++i) {
        if (bytes[i] != expected[i]) {
            return fault(
                NoteFolioFault::kContentsStart,
                fillIn("its byte at %x is %x, not %x", {hexByte(static_cast<unsigned>(i)),
                                                        hexByte(bytes[i]), hexByte(expected[i])}));
        }
    }
    const std::size_t trailer = size - kTrailerSize - kChecksumSize;
    if (!std::equal(kTrailer.begin(), kTrailer.end(), bytes.begin() + trailer)) {
        return fault(NoteFolioFault::kTrailer,
                     "it does not end in the NoteFolio trailer (zero, zero, \"FLIO\", zero, "
                     "0xF8) and a checksum");
    }
    const unsigned stored = le(&bytes[size - kChecksumSize], kChecksumSize);
    const unsigned computed = fileChecksum(bytes);
    if (stored != computed) {
        auto both = [](unsigned value) {
            return fillIn("%x (%d)", {hexNumber(value), number(value)});
        };
        return fault(NoteFolioFault::kChecksum,
                     fillIn("its stored checksum is %s, but its bytes add up to %s",
                            {both(stored), both(computed)}));
    }

    NoteFolioReading reading;
    NoteFolioFile& file = reading.file;
    file.signature.assign(bytes.begin(), bytes.begin() + kSignatureSize);
    file.folder = field(bytes, kDefaultFolderOffset, kVariableNameSize);
    file.name = field(bytes, kVariableNameOffset, kVariableNameSize);
    file.cardCount = bytes[kCardCountOffset];
    file.cardText.assign(bytes.begin() + kHeaderSize,
                         bytes.begin() + static_cast<std::ptrdiff_t>(trailer));
    file.checksum = static_cast<std::uint16_t>(stored);
    return reading;
}

}  // namespace pelmox
