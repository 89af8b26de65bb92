// The way from the calculator to the computer: a NoteFolio file read back into a text in the
// input layout, and every other file refused with what it is.
#pragma once

#include <filesystem>

#include "engine/byte_source.h"
#include "engine/request.h"
#include "engine/result.h"
#include "engine/text_sink.h"

namespace pelmox {

// Reads the NoteFolio file at the request's input back into a text beside it, named like it
// with the extension .txt, appending the account to outBox, and returns a ResultCode. ofn
// holds the text's path from the moment it is known (after a name clash, the time-stamped
// one). A file whose header is not a NoteFolio file's, or whose "other"-type tag is not
// NoteFolio's, is refused with kNotNoteFolio; one that is but does not hold together, with
// kDamagedNoteFolio. Nothing is written unless the whole text is.
int readBack(const ConversionRequest& request, TextSink& outBox, std::filesystem::path& ofn);

// The same for the request's input, opened already (a regular file, or bytes in memory) and
// read from its start. A Text Editor document is read back as a NoteFolio file is, each page a
// card. A group file gives one text for each NoteFolio or Text Editor document in it, named with
// the group's name in front, and names every other variable as skipped; one whose table or any of
// those documents does not hold together is refused with kDamagedNoteFolio, and nothing is
// written.
int readBack(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
             std::filesystem::path& ofn);

// The same for an input path and the clock.
int readBack(const std::filesystem::path& inFile, TextSink& outBox, std::filesystem::path& ofn,
             const LocalClock& clock = readLocalTime);

}  // namespace pelmox
