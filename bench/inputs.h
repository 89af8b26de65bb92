// The inputs every figure group shares, written once per run into a scratch directory that is
// removed when the run ends, and the choice of figures to run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/notefolio_data.h"

namespace pelmox::bench {

namespace fs = std::filesystem;

const fs::path& scratch();
void writeFile(const fs::path& path, const std::string& bytes);

// The largest input a document holds: a comment preamble, then cards of ten 58-character
// lines, the last one filled so that the card text is exactly the most a document holds.
const fs::path& largestInput();
inline constexpr std::size_t kLargestOutputSize = kMaxCardText + kFileOverhead;

// 10 MB of comment lines after the name line: every line is listed, and the run ends with
// result 5 (no cards).
const fs::path& tenMegabyteComments();

// About 1 MiB of course notes in UTF-8 (Greek letters, degrees, accents, arrows among the
// ASCII), in many cards of a dozen lines each: far past one variable, so --split makes many
// parts of it.
const fs::path& megabyteNotes();

// 1,000 small texts in scratch()/small.
const std::vector<std::string>& smallInputs();

// Every input above written into `dir`, under the same names (big.txt, comments.txt, kurs.txt
// and small/n0000.txt ...), for a comparison of two builds over them (bench/write_inputs.cpp).
void writeInputs(const fs::path& dir);

void removeMatching(const fs::path& dir, const std::string& extension);

// Whether the figure or group `name` was asked for (everything when `only` is empty).
bool wanted(const std::vector<std::string>& only, const std::string& name);

}  // namespace pelmox::bench
