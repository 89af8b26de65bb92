// Small documents for the tests, written from their parts with minizip's zip API: each part
// deflated, or stored as ODF's mimetype must be.
#pragma once

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pelmox::test {

struct ZipPart {
    std::string name;
    std::string bytes;
    bool stored = false;
};

// Writes the parts, in order, as the ZIP archive `path`; false where minizip fails.
inline bool writeZip(const std::filesystem::path& path, const std::vector<ZipPart>& parts) {
    zipFile zip = zipOpen64(path.u8string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool written = true;
    for (const ZipPart& part : parts) {
        zip_fileinfo info{};
        written = written &&
                  zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, part.stored ? 0 : Z_DEFLATED,
                                        part.stored ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
                  zipWriteInFileInZip(zip, part.bytes.data(),
                                      static_cast<unsigned>(part.bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

// The bytes of that archive, written at `scratch` (a path of plain letters) and read back.
inline std::string zipBytes(const std::filesystem::path& scratch,
                            const std::vector<ZipPart>& parts) {
    std::string bytes;
    if (writeZip(scratch, parts)) {
        std::FILE* file = std::fopen(scratch.u8string().c_str(), "rb");
        if (file != nullptr) {
            char piece[4096];
            for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) != 0;) {
                bytes.append(piece, n);
            }
            std::fclose(file);
        }
    }
    std::filesystem::remove(scratch);
    return bytes;
}

}  // namespace pelmox::test
