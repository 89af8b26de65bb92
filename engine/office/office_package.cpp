#include "engine/office/office_package.h"

#include <unzip.h>

#include <algorithm>
#include <vector>

namespace pelmox::office {

// minizip reads through callbacks; these read the run's byte source, which keeps no position
// that minizip could ask for, so the stream keeps it.
struct Package::Stream {
    ByteSource* input = nullptr;
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    bool failed = false;
};

namespace {

// The part of a local header's flags that says the entry is encrypted.
constexpr uLong kEncryptedFlag = 1;
constexpr std::size_t kReadPiece = 64 * 1024;

voidpf ZCALLBACK openStream(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ZCALLBACK readStream(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& s = *static_cast<Package::Stream*>(stream);
    if (!s.input->seek(s.at)) {
        s.failed = true;
        return 0;
    }
    const std::size_t n = s.input->read(static_cast<std::uint8_t*>(buffer), size);
    s.at += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK writeStream(voidpf, voidpf, const void*, uLong) {
    return 0;  // the package is only read
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream) {
    return static_cast<Package::Stream*>(stream)->at;
}

long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& s = *static_cast<Package::Stream*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = s.at;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = s.size;
            break;
        default:
            break;
    }
    if (offset > s.size || base > s.size - offset) {
        return -1;
    }
    s.at = base + offset;
    return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK streamError(voidpf, voidpf stream) {
    return static_cast<Package::Stream*>(stream)->failed ? 1 : 0;
}

}  // namespace

Package::Package(ByteSource& input) : stream_(std::make_unique<Stream>()) {
    stream_->input = &input;
    if (!input.size(stream_->size)) {
        return;
    }
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openStream;
    functions.zread_file = readStream;
    functions.zwrite_file = writeStream;
    functions.ztell64_file = tellStream;
    functions.zseek64_file = seekStream;
    functions.zclose_file = closeStream;
    functions.zerror_file = streamError;
    functions.opaque = stream_.get();
    zip_ = unzOpen2_64("", &functions);
}

Package::~Package() {
    if (zip_ != nullptr) {
        unzClose(zip_);
    }
}

bool Package::has(const std::string& name) {
    return zip_ != nullptr && unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK;
}

Package::Status Package::read(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (zip_ == nullptr) {
        return kNoZip;
    }
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) {
        return kMissing;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return kDamaged;
    }
    if ((info.flag & kEncryptedFlag) != 0) {
        return kEncrypted;
    }
    // The size the directory gives is refused before anything is expanded; the bytes expanded
    // are counted all the same, since that size may lie.
    if (info.uncompressed_size > kMaxExpandedXml - expanded_) {
        return kTooLarge;
    }
    if (unzOpenCurrentFile(zip_) != UNZ_OK) {
        return kDamaged;
    }
    bytes.reserve(static_cast<std::size_t>(info.uncompressed_size));
    std::vector<char> piece(kReadPiece);
    Status status = kRead;
    for (;;) {
        const int n = unzReadCurrentFile(zip_, piece.data(), static_cast<unsigned>(piece.size()));
        if (n < 0) {
            status = kDamaged;
            break;
        }
        if (n == 0) {
            break;
        }
        expanded_ += static_cast<std::uint64_t>(n);
        if (expanded_ > kMaxExpandedXml) {
            status = kTooLarge;
            break;
        }
        bytes.append(piece.data(), static_cast<std::size_t>(n));
    }
    // Closing checks the expanded bytes against the archive's CRC.
    if (unzCloseCurrentFile(zip_) != UNZ_OK && status == kRead) {
        status = kDamaged;
    }
    if (status != kRead) {
        bytes.clear();
    }
    return status;
}

}  // namespace pelmox::office
