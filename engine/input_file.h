// The input file, read through the system's own calls without a buffer of their own: the line
// reader's block is the only copy, and a file that fits in it is read in one call.
#pragma once

#include <cerrno>
#include <filesystem>
#include <streambuf>
#include <system_error>

#include "engine/failure_reason.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pelmox {

class InputFile : public std::streambuf {
public:
    explicit InputFile(const std::filesystem::path& path) {
        errno = 0;
#ifdef _WIN32
        fd_ = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
        error_ = lastError();
    }
    ~InputFile() override {
        close();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const {
        return fd_ >= 0;
    }
    // Why it did not open, as the system said it.
    const std::error_code& error() const {
        return error_;
    }
    void close() {
        if (fd_ >= 0) {
#ifdef _WIN32
            ::_close(fd_);
#else
            ::close(fd_);
#endif
            fd_ = -1;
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
        // Until the count or the end: a read may return less than it was asked for.
        while (n > 0) {
            const std::streamsize part = readSome(s, n);
            if (part <= 0) {
                break;
            }
            s += part;
            got += part;
            n -= part;
        }
        return got;
    }
    int_type underflow() override {
        if (readSome(&ahead_, 1) != 1) {
            return traits_type::eof();
        }
        setg(&ahead_, &ahead_, &ahead_ + 1);
        return traits_type::to_int_type(ahead_);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        setg(nullptr, nullptr, nullptr);
#ifdef _WIN32
        const bool moved = fd_ >= 0 && ::_lseeki64(fd_, static_cast<long long>(pos), SEEK_SET) >= 0;
#else
        const bool moved = fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) >= 0;
#endif
        return moved ? pos : pos_type(off_type(-1));
    }

private:
    char* gbump1() {
        char* at = gptr();
        gbump(1);
        return at;
    }
    // One read of at most n bytes; 0 at the end, less on an error (which ends the input the
    // same way).
    std::streamsize readSome(char* s, std::streamsize n) {
        if (fd_ < 0) {
            return -1;
        }
        for (;;) {
#ifdef _WIN32
            const int part = ::_read(fd_, s, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
#else
            const ssize_t part = ::read(fd_, s, static_cast<std::size_t>(n));
#endif
            if (part >= 0 || errno != EINTR) {
                return static_cast<std::streamsize>(part);
            }
        }
    }

    int fd_ = -1;
    std::error_code error_;
    char ahead_ = 0;
};

}  // namespace pelmox
