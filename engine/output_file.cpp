#include "engine/output_file.h"

#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace pelmox {

namespace fs = std::filesystem;

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    if (out_.is_open()) {
        out_.close();
    }
    if (!temp_.empty() && !committed_) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
    }
}

bool OutputFile::create() {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = target_;
        candidate += "." + std::to_string(random() % 1000000) + ".part";
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) {
            continue;
        }
        out_.open(candidate, std::ios::binary | std::ios::trunc);
        if (!out_.is_open()) {
            return false;
        }
        temp_ = std::move(candidate);
        return true;
    }
    return false;
}

bool OutputFile::write(const std::uint8_t* data, std::size_t size) {
    out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out_);
}

bool OutputFile::commit() {
    out_.flush();
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written || out_.fail()) {
        return false;
    }
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace pelmox
