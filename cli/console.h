// Where pelmox-cli's text goes. The account is UTF-8; a Windows console reads bytes in its own
// code page (437 or 850 in cmd), so there the text goes as UTF-16 through the console's
// wide-character output, which shows it right whatever the code page. A pipe or a file gets
// the UTF-8 bytes, as on every other system.
#pragma once

#include <cstdio>
#include <string_view>

namespace pelmox {

// Writes UTF-8 text to stdout or stderr: to a Windows console as UTF-16, otherwise the bytes.
void writeOut(std::FILE* stream, std::string_view utf8);

// Whether the stream is a Windows console (false elsewhere).
bool isConsole(std::FILE* stream);

}  // namespace pelmox
