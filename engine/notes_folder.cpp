/*
 * Lists the notes files in a folder and puts them in place of folder inputs. isNotesFileName
 * lowers the ASCII letters of a path's extension and looks it up in kNotesExtensions.
 * notesInFolder walks one level of a folder, keeps regular files whose names pass that test, and
 * sorts them by file name. withFoldersOpened swaps each folder input for that list, and keeps the
 * input itself when the list comes back empty.
 */
#include "engine/notes_folder.h"

#include <algorithm>
#include <string>

namespace pelmox {

namespace fs = std::filesystem;

bool isNotesFileName(const fs::path& file) {
    std::string extension = file.extension().u8string();
    for (char& c : extension) {
        // Only ASCII A to Z are lowered, so ".TXT" matches ".txt" while other letters keep their
        // case.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::find(std::begin(kNotesExtensions), std::end(kNotesExtensions), extension) !=
           std::end(kNotesExtensions);
}

std::vector<fs::path> notesInFolder(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::path> notes;
    fs::directory_iterator entries(folder, ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
        // An entry whose kind cannot be read counts as no regular file and is left out, without
        // stopping the walk.
        std::error_code ignored;
        // A link to a file counts as the file, as it would given by name; anything that is no
        // regular file (a subfolder, a FIFO) is left out.
        if (isNotesFileName(entries->path()) && entries->is_regular_file(ignored)) {
            notes.push_back(entries->path());
        }
    }
    // A failure partway through drops what was found, so the caller gets the whole listing or
    // nothing.
    if (ec) {
        return {};
    }
    // Names compare by their native code units, so "B.txt" sorts before "a.txt".
    std::sort(notes.begin(), notes.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() < b.filename().native();
    });
    return notes;
}

std::vector<fs::path> withFoldersOpened(const std::vector<fs::path>& inputs) {
    std::vector<fs::path> opened;
    for (const fs::path& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            const std::vector<fs::path> notes = notesInFolder(input, ec);
            if (!notes.empty()) {
                opened.insert(opened.end(), notes.begin(), notes.end());
                continue;
            }
        }
        opened.push_back(input);
    }
    return opened;
}

}  // namespace pelmox
