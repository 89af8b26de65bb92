// A NoteFolio file written out as a text in the input layout, so that converting the text
// again gives the same variable: the name line, one comment line, then each card as a "=" line
// followed by its lines. The text is UTF-8 and starts with the byte-order mark, so that every
// editor, and Pelmox itself, reads it as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/notefolio_data.h"

namespace pelmox {

// How the host ends the lines of a text file.
#ifdef _WIN32
inline constexpr char kHostLineEnd[] = "\r\n";
#else
inline constexpr char kHostLineEnd[] = "\n";
#endif

struct NoteFolioText {
    std::string text;
    std::string folder;  // as UTF-8
    std::string name;    // as UTF-8
    int cards = 0;
    int lines = 0;                    // of the text
    std::vector<std::string> titles;  // the first line of each card, as UTF-8
    // Each place where converting the text again would not give the same variable, as a
    // sentence without a line end.
    std::vector<std::string> losses;
};

// Calculator bytes (a name, a line) as UTF-8 text, through the calculator's character table.
std::string calculatorText(std::string_view bytes);

// Where the names of a NoteFolio file do not come back through its name line, as sentences.
std::vector<std::string> nameLineLosses(const NoteFolioFile& file);

// The text of a NoteFolio file read from sourceName (the file name the comment line gives).
NoteFolioText noteFolioText(const NoteFolioFile& file, std::string_view sourceName,
                            std::string_view lineEnd = kHostLineEnd);

}  // namespace pelmox
