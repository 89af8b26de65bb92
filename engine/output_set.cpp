#include "engine/output_set.h"

#include <utility>

namespace pelmox {

namespace fs = std::filesystem;

OutputSet::~OutputSet() = default;

bool OutputSet::stage(const fs::path& wanted, const std::tm& time, const std::uint8_t* data,
                      std::size_t size) {
    Staged& file = files_.emplace_back(
        Staged{OutputName(wanted, time), std::make_unique<OutputFile>(wanted), wanted});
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
    if (!commitNamed(file.name, *file.out, file.path, outBox, settled)) {
        error_ = file.out->error();
        takeBack();
        return false;
    }
    file.named = true;
    return true;
}

void OutputSet::takeBack() {
    // Each was made by this run under a name that no file had: removing it restores the
    // directory as it was.
    for (Staged& file : files_) {
        if (file.named) {
            std::error_code ignored;
            fs::remove(file.path, ignored);
            file.named = false;
        }
    }
}

}  // namespace pelmox
