// A folder given as input: it stands for the notes files directly in it, in name order, so
// that a class's topic files convert (or make one group) with one argument.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace pelmox {

// The extensions of the notes files a folder stands for, with the dot, in lower case; one
// list, which a reader of another kind of notes joins.
inline constexpr std::string_view kNotesExtensions[] = {".txt", ".md", ".markdown"};

// Whether a file's name ends in one of them, in any case.
bool isNotesFileName(const std::filesystem::path& file);

// The notes files directly in `folder` (not in its subfolders), in the order of their names.
// Empty, with ec set, when the folder cannot be read.
std::vector<std::filesystem::path> notesInFolder(const std::filesystem::path& folder,
                                                 std::error_code& ec);

// The inputs with each folder among them replaced by its notes files. A folder that holds none,
// or cannot be read, stays as given, so that its run says why.
std::vector<std::filesystem::path> withFoldersOpened(
    const std::vector<std::filesystem::path>& inputs);

}  // namespace pelmox
