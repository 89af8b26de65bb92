// The input file, read through the system's own calls without a buffer of their own: the line
// reader's block is the only copy, and a file that fits in it is read in one call.
#pragma once

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/byte_source.h"
#include "engine/failure_reason.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmox {

class InputFile : public ByteSource {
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
    // Why it did not open, or why a read failed, as the system said it.
    const std::error_code& error() const {
        return error_;
    }
    void close() override {
        if (fd_ >= 0) {
#ifdef _WIN32
            ::_close(fd_);
#else
            ::close(fd_);
#endif
            fd_ = -1;
        }
    }

    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        std::size_t got = 0;
        // Until the count or the end: a read may return less than it was asked for.
        while (got < n) {
            const long part = readSome(dst + got, n - got);
            if (part <= 0) {
                break;
            }
            got += static_cast<std::size_t>(part);
        }
        return got;
    }
    bool seek(std::uint64_t offset) override {
#ifdef _WIN32
        return fd_ >= 0 && ::_lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) >= 0;
#else
        return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
    }
    bool size(std::uint64_t& bytes) const override {
#ifdef _WIN32
        struct _stat64 status;
        if (fd_ < 0 || ::_fstat64(fd_, &status) != 0) {
            return false;
        }
#else
        struct stat status;
        if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
            return false;
        }
#endif
        bytes = static_cast<std::uint64_t>(status.st_size);
        return true;
    }

private:
    // One read of at most n bytes; 0 at the end, less on an error (which ends the input the
    // same way, and is kept).
    long readSome(std::uint8_t* dst, std::size_t n) {
        if (fd_ < 0) {
            return -1;
        }
        for (;;) {
            errno = 0;
#ifdef _WIN32
            const int part =
                ::_read(fd_, dst, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
#else
            const ssize_t part = ::read(fd_, dst, n);
#endif
            if (part >= 0) {
                return static_cast<long>(part);
            }
            if (errno != EINTR) {
                error_ = lastError();
                return -1;
            }
        }
    }

    int fd_ = -1;
    std::error_code error_;
};

}  // namespace pelmox
