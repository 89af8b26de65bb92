#include "engine/output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "engine/failure_reason.h"

#if defined(__linux__)
#include <fcntl.h>  // AT_FDCWD
#endif

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;

// A number that differs between processes that may write beside the same target, drawn once
// per process: seeding a random source for every name costs more than writing a small file.
unsigned long processTag() {
    static const unsigned long tag = [] {
        auto value =
            static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            value ^= static_cast<unsigned long>(std::random_device()());
        } catch (const std::exception&) {
            // No random source: the clock alone tells processes apart well enough, and a name
            // that is taken all the same is skipped.
        }
        return value % 1000000007;
    }();
    return tag;
}

// Opens a file for writing in binary mode only when no file of that name exists.
std::FILE* createExclusive(const fs::path& path) {
#ifdef _WIN32
    // "x" (create exclusively) is not known to every C runtime on Windows; there the name is
    // tested first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) {
        errno = EEXIST;
        return nullptr;
    }
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

}  // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    if (out_ != nullptr) {
        std::fclose(out_);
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

bool OutputFile::create() {
    // The first name is the same for every file a process writes beside one target, so that a
    // run of conversions reuses it (a new name for each file costs the file system a new
    // entry); a file written beside the same target at once moves on to a name of its own.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path candidate = target_;
        candidate += "." + std::to_string(processTag());
        if (attempt > 0) {
            candidate += "-" + std::to_string(++counter);
        }
        candidate += ".part";
        errno = 0;
        out_ = createExclusive(candidate);
        if (out_ != nullptr) {
            std::setvbuf(out_, nullptr, _IONBF, 0);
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
    return out_ != nullptr && (std::fwrite(data, 1, size, out_) == size || fail(lastError()));
}

void OutputFile::retarget(fs::path target) {
    target_ = std::move(target);
}

bool OutputFile::commit() {
    taken_ = false;
    if (out_ != nullptr) {
        errno = 0;
        closed_ = std::fclose(out_) == 0;
        out_ = nullptr;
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
    std::FILE* claim = createExclusive(target_);
    if (claim == nullptr) {
        taken_ = errno == EEXIST;
        return fail(lastError());
    }
    std::fclose(claim);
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
