// The package of a Word or OpenDocument document: a ZIP archive, read with minizip straight
// from the run's byte source. Parts are read whole into memory, and only so much of them all:
// what expands past kMaxExpandedXml is refused unread (a ZIP bomb).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/byte_source.h"

namespace pelmox::office {

// What the parts read from one package may expand to, all together.
inline constexpr std::uint64_t kMaxExpandedXml = 64ull << 20;

class Package {
public:
    enum Status {
        kRead,
        kNoZip,      // not a ZIP archive, or one whose directory cannot be read
        kMissing,    // no such part
        kEncrypted,  // the part is encrypted in the archive
        kTooLarge,   // reading it would pass kMaxExpandedXml
        kDamaged,    // its compressed bytes do not expand
    };

    // Opens the archive that `input` holds from its first byte; `input` must outlive the package.
    explicit Package(ByteSource& input);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return zip_ != nullptr; }

    // Whether the archive holds a part of that name.
    bool has(const std::string& name);

    // Reads the part `name` whole into `bytes`; what it holds counts against the bound.
    Status read(const std::string& name, std::string& bytes);

    struct Stream;  // where minizip's reads are in the byte source

private:
    std::unique_ptr<Stream> stream_;
    void* zip_ = nullptr;
    std::uint64_t expanded_ = 0;
};

}  // namespace pelmox::office
