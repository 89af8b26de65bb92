// Reading a NoteFolio file back into a text in the input layout: the way from the calculator
// to the computer.
#pragma once

#include <filesystem>

#include "engine/conversion.h"

namespace pelmox {

// Reads the NoteFolio file at inFile back into a text beside it, named like it with the
// extension .txt, appending the account to outBox, and returns a ResultCode. ofn holds the
// text's path from the moment it is known (after a name clash, the time-stamped one). A file
// whose header is not a NoteFolio file's is refused with kNotNoteFolio; one that is but does
// not hold together, with kDamagedNoteFolio. Nothing is written unless the whole text is.
int readBack(const std::filesystem::path& inFile, TextSink& outBox, std::filesystem::path& ofn,
             const LocalClock& clock = readLocalTime);

}  // namespace pelmox
