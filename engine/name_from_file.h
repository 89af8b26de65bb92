// The variable name that notes without a name line take from their file's name.
#pragma once

#include <filesystem>
#include <string>

namespace pelmox {

// A name the calculator takes, made from the file's stem: its letters (a letter with a
// diacritic loses it: Ü is u, ß is ss), digits and underscores in lower case, from the first
// letter on, at most 8 of them. "01-Mechanik.md" is mechanik, "Übungsblatt 3.docx" ubungsbl.
// A stem without any letter gives "notes".
std::string nameFromFile(const std::filesystem::path& file);

}  // namespace pelmox
