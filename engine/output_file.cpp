#include "engine/output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "engine/failure_reason.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Linux gives a file no name until it is linked, through /proc/self/fd, in the directory it was
// made for.
#if defined(__linux__) && defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
#define PELMOX_UNNAMED_TEMPORARY 1
#endif

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;

// A mark that differs between processes that may write beside the same target, drawn once
// per process: the clock and the process's number, which no two processes share at once (a
// name that is taken all the same is skipped). Nothing here may throw: the page is built
// without exceptions.
const std::string& processTag() {
    static const std::string tag = [] {
        auto value =
            static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
        value ^= static_cast<unsigned long>(::_getpid()) << 8;
#else
        value ^= static_cast<unsigned long>(::getpid()) << 8;
#endif
        return "." + std::to_string(value % 1000000007);
    }();
    return tag;
}

// Opens a file for writing only when no file of that name exists: -1 with errno when it
// cannot.
int createExclusive(const fs::path& path) {
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

int closeFile(int fd) {
#ifdef _WIN32
    return ::_close(fd);
#else
    return ::close(fd);
#endif
}

// Writes all of the bytes, in as many calls as the system needs.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
        const int part =
            ::_write(fd, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
#else
        const ssize_t part = ::write(fd, data, size);
#endif
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            if (part == 0) {
                errno = EIO;
            }
            return false;
        }
        data += part;
        size -= static_cast<std::size_t>(part);
    }
    return true;
}

#ifdef PELMOX_UNNAMED_TEMPORARY
// Whether an unnamed file can take a name here: through its descriptor's entry in /proc, which
// a container or a chroot may lack. Looked at once per process.
bool canLinkUnnamed() {
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

// The path of the descriptor's entry in /proc, which linkat follows to the file itself.
std::string descriptorPath(int fd) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return path;
}
#endif

}  // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        closeFile(fd_);
    }
    if (!temp_.empty() && !committed_) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
    }
}

bool OutputFile::fail(std::error_code why) {
    error_ = why;
    return false;
}

bool OutputFile::create(Temporary temporary) {
#ifdef PELMOX_UNNAMED_TEMPORARY
    if (temporary == Temporary::kUnnamed && canLinkUnnamed()) {
        const fs::path directory =
            target_.has_parent_path() ? target_.parent_path() : fs::path(".");
        fd_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            unnamed_ = true;
            return true;
        }
        // A file system without unnamed files, or a directory that refuses any file: the named
        // temporary follows, and where it fails too, it says why as it always has.
    }
#else
    (void)temporary;
#endif
    return createNamed();
}

bool OutputFile::createNamed() {
    // The first name is the same for every file a process writes beside one target, so that a
    // run of conversions reuses it (a new name for each file costs the file system a new
    // entry); a file written beside the same target at once moves on to a name of its own.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path candidate = target_;
        candidate += processTag();
        if (attempt > 0) {
            candidate += "-" + std::to_string(++counter);
        }
        candidate += ".part";
        errno = 0;
        fd_ = createExclusive(candidate);
        if (fd_ >= 0) {
            temp_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return fail(lastError());  // the directory refuses it, or the name cannot be a file's
        }
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

bool OutputFile::write(const std::uint8_t* data, std::size_t size) {
    errno = 0;
    return fd_ >= 0 && (writeAll(fd_, data, size) || fail(lastError()));
}

void OutputFile::retarget(fs::path target) {
    target_ = std::move(target);
}

bool OutputFile::close() {
    if (unnamed_ || fd_ < 0) {
        return fd_ >= 0 || closed_;
    }
    errno = 0;
    closed_ = closeFile(fd_) == 0;
    fd_ = -1;
    return closed_ || fail(lastError());
}

bool OutputFile::linkUnnamed() {
#ifdef PELMOX_UNNAMED_TEMPORARY
    // The link names the whole file at once and, like the exclusive create, never replaces a
    // name that is taken (not even by a dangling link).
    errno = 0;
    if (::linkat(AT_FDCWD, descriptorPath(fd_).c_str(), AT_FDCWD, target_.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
        taken_ = errno == EEXIST;
        return fail(lastError());  // still open: it may take another name
    }
    errno = 0;
    const bool closed = closeFile(fd_) == 0;
    fd_ = -1;
    if (!closed) {
        // The system may say only now that the bytes did not all reach the file: it goes.
        const std::error_code why = lastError();
        std::error_code ignored;
        fs::remove(target_, ignored);
        return fail(why);
    }
    committed_ = true;
    return true;
#else
    return false;
#endif
}

bool OutputFile::replaceOlder() {
    if (unnamed_) {
        return false;  // a link never replaces: the caller stages a named temporary instead
    }
    if (fd_ >= 0) {
        errno = 0;
        closed_ = closeFile(fd_) == 0;
        fd_ = -1;
        if (!closed_) {
            return fail(lastError());
        }
    }
    if (!closed_) {
        return false;
    }
    // rename(2), and MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows: the target names
    // the older file until the moment it names the new one.
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        return fail(ec);
    }
    committed_ = true;
    replaced_ = true;
    return true;
}

bool OutputFile::commit() {
    taken_ = false;
    if (unnamed_) {
        return fd_ >= 0 && linkUnnamed();
    }
    if (fd_ >= 0) {
        errno = 0;
        closed_ = closeFile(fd_) == 0;
        fd_ = -1;
        if (!closed_) {
            return fail(lastError());
        }
    }
    if (!closed_) {
        return false;  // never created, or its close failed
    }
#if defined(__linux__) && defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    // One step where the file system can do it: the rename itself refuses a name that is taken.
    errno = 0;
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
        committed_ = true;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        taken_ = errno == EEXIST;
        return fail(lastError());
    }
    // This file system cannot refuse in the rename: claim the name first, as below.
#endif
    // The empty file that claims the name is ours alone, so the rename replaces nothing else.
    errno = 0;
    const int claim = createExclusive(target_);
    if (claim < 0) {
        taken_ = errno == EEXIST;
        return fail(lastError());
    }
    closeFile(claim);
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(target_, ignored);
        return fail(ec);
    }
    committed_ = true;
    return true;
}

}  // namespace pelmox
