// The input file, read through the C library without a buffer of its own: the line reader's
// block is the only copy, and a file that fits in it is read in one call.
#pragma once

#include <cstdio>
#include <filesystem>
#include <streambuf>
#include <system_error>

#include "engine/failure_reason.h"

namespace pelmox {

class InputFile : public std::streambuf {
public:
    explicit InputFile(const std::filesystem::path& path) {
#ifdef _WIN32
        file_ = _wfopen(path.c_str(), L"rb");
#else
        file_ = std::fopen(path.c_str(), "rb");
#endif
        error_ = lastError();
        if (file_ != nullptr) {
            std::setvbuf(file_, nullptr, _IONBF, 0);
        }
    }
    ~InputFile() override {
        close();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const {
        return file_ != nullptr;
    }
    // Why it did not open, as the system said it.
    const std::error_code& error() const {
        return error_;
    }
    void close() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        std::streamsize got = 0;
        if (gptr() < egptr() && n > 0) {  // the byte underflow() read ahead
            *s++ = *gbump1();
            ++got;
            --n;
        }
        if (file_ == nullptr || n <= 0) {
            return got;
        }
        return got +
               static_cast<std::streamsize>(std::fread(s, 1, static_cast<std::size_t>(n), file_));
    }
    int_type underflow() override {
        if (file_ == nullptr || std::fread(&ahead_, 1, 1, file_) != 1) {
            return traits_type::eof();
        }
        setg(&ahead_, &ahead_, &ahead_ + 1);
        return traits_type::to_int_type(ahead_);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        setg(nullptr, nullptr, nullptr);
        if (file_ == nullptr || std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) {
            return pos_type(off_type(-1));
        }
        return pos;
    }

private:
    char* gbump1() {
        char* at = gptr();
        gbump(1);
        return at;
    }

    std::FILE* file_ = nullptr;
    std::error_code error_;
    char ahead_ = 0;
};

}  // namespace pelmox
