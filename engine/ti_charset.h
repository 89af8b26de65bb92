// The character set of the TI-89, TI-92 Plus and Voyage 200: which Unicode character each
// calculator byte stands for, and back.
#pragma once

#include <cstdint>
#include <string>

namespace pelmox {

// The Unicode character that calculator byte stands for (U+0000 for byte 0).
char32_t tiCharacter(std::uint8_t byte);

// The calculator byte that stands for c, from the table alone (the reverse direction, derived
// from it); -1 when none.
int tiByteFor(char32_t c);

// As tiByteFor, plus the input aliases (‘ ’ → ', “ ” → ", – — → -, no-break space → space,
// and » → 0x16, ® → 0xB2 which keep the input format's meaning); -1 when none.
// The control characters U+0001 to U+001F and U+007F stand for the byte of the same value, as
// those bytes do in a Windows-1252 file.
int tiByteForInput(char32_t c);

}  // namespace pelmox
