// Several files of one run written all or nothing (the parts of split notes, the texts of a
// group read back): every file is staged whole as an exclusive temporary beside its target
// before any takes its name; then each takes its name in turn, or the first free one after it,
// never replacing a file; when one cannot, every file named before it is taken back.
// Where the user asked to replace older files, each file takes its wanted name over the file
// there; a taken-back file then gives the name back to the older file, kept meanwhile under a
// second link where the file system has links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/output_file.h"
#include "engine/output_name.h"
#include "engine/text_sink.h"

namespace pelmox {

class OutputSet {
public:
    explicit OutputSet(bool replace = false) : replace_(replace) {}
    ~OutputSet();  // every temporary that took no name goes, and every older file's spare link
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Stages the file for `wanted` (its time-stamped names from `time`): the whole of `data`
    // written to a temporary file beside it, and closed. False when it cannot be created or
    // written: nothing of the set has a name yet, and failedPath and creating say the rest.
    bool stage(const std::filesystem::path& wanted, const std::tm& time, const std::uint8_t* data,
               std::size_t size);
    // After a failed stage: the name the file would have had, past the names that are taken
    // (the account says which), and whether it failed being created rather than written.
    const std::filesystem::path& failedPath(TextSink& outBox);
    bool failedCreating() const { return failedCreating_; }

    std::size_t size() const { return files_.size(); }
    // The file's name: the wanted one until it is named, then the one it took.
    const std::filesystem::path& path(std::size_t at) const { return files_[at].path; }
    // Why the last stage or name that failed did.
    const std::error_code& error() const { return error_; }

    // Names the staged file `at` as commitNamed does, with `settled` in the account once its
    // name is known. False when it cannot be named: every file named before it is taken back.
    bool name(std::size_t at, TextSink& outBox, std::string_view settled);
    // Whether the named file `at` took the place of an older one.
    bool replaced(std::size_t at) const { return files_[at].out->replaced(); }

private:
    struct Staged {
        OutputName name;
        std::unique_ptr<OutputFile> out;
        std::filesystem::path path;
        std::filesystem::path older;  // a second link to the file it replaces, while the set may
                                      // still be taken back
        bool named = false;
    };
    void takeBack();

    std::vector<Staged> files_;
    bool replace_ = false;
    bool failedCreating_ = false;
    std::error_code error_;
};

}  // namespace pelmox
