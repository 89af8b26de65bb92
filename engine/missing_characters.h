// All the characters of a UTF-8 input that the calculator lacks, so that one run shows
// everything that must change, not only the first place.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/card_text.h"

namespace pelmox {

struct MissingCharacters {
    std::vector<InputFault> listed;  // the first ones, in the order of the file
    int more = 0;                    // how many come after them
};

// Reads the input from its start again and finds each character that a conversion would have
// to write but that has no calculator byte: in the name line and in the card lines (comments
// and separator lines never reach the calculator), each line up to its first zero byte. Lists
// at most `limit` of them and counts the rest. The input must be valid UTF-8.
MissingCharacters missingCharacters(LineReader& in, std::size_t limit);

}  // namespace pelmox
