#include "engine/output_set.h"

#include <string>
#include <system_error>
#include <utility>

namespace pelmox {

namespace fs = std::filesystem;

OutputSet::~OutputSet() {
    // The set stands: the older files it replaced go for good.
    for (Staged& file : files_) {
        if (!file.older.empty()) {
            std::error_code ignored;
            fs::remove(file.older, ignored);
        }
    }
}

bool OutputSet::stage(const fs::path& wanted, const std::tm& time, const std::uint8_t* data,
                      std::size_t size) {
    Staged& file = files_.emplace_back(
        Staged{OutputName(wanted, time), std::make_unique<OutputFile>(wanted), wanted, {}, false});
    OutputFile& out = *file.out;
    // A set may hold more files than a process may have open at once: each waits under a
    // temporary name of its own, closed.
    failedCreating_ = !out.create(Temporary::kNamed);
    if (failedCreating_ || !out.write(data, size) || !out.close()) {
        error_ = out.error();
        return false;
    }
    return true;
}

const fs::path& OutputSet::failedPath(TextSink& outBox) {
    Staged& file = files_.back();
    file.path = file.name.avoidClash(outBox);
    return file.path;
}

bool OutputSet::name(std::size_t at, TextSink& outBox, std::string_view settled) {
    Staged& file = files_[at];
    std::error_code ec;
    if (replace_ && fs::is_regular_file(fs::symlink_status(file.path, ec))) {
        // Kept under a second name until the whole set has its names. Where the file system
        // has no links, it is replaced all the same, as asked, and cannot be given back.
        fs::path older = file.path;
        older += ".older";
        for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path candidate = older;
            candidate += "-" + std::to_string(attempt) + ".part";
            fs::create_hard_link(file.path, candidate, ec);
            if (!ec) {
                file.older = candidate;
                break;
            }
            if (ec != std::errc::file_exists) {
                break;
            }
        }
    }
    if (!commitNamed(file.name, *file.out, file.path, outBox, settled, replace_)) {
        error_ = file.out->error();
        takeBack();
        return false;
    }
    file.named = true;
    return true;
}

void OutputSet::takeBack() {
    // Each was made by this run under a name that no file had, or took the place of an older
    // file still linked beside it: removing it, or giving the name back, restores the directory
    // as it was.
    for (Staged& file : files_) {
        std::error_code ignored;
        if (file.named) {
            if (!file.older.empty() && file.out->replaced()) {
                // One rename gives the name back to the older file.
                fs::rename(file.older, file.path, ignored);
                file.older.clear();
            } else {
                fs::remove(file.path, ignored);
            }
            file.named = false;
        }
        if (!file.older.empty()) {
            fs::remove(file.older, ignored);
            file.older.clear();
        }
    }
}

}  // namespace pelmox
