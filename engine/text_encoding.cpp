#include "engine/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/ti_charset.h"

namespace pelmox {

namespace {

constexpr std::size_t kScanBlockSize = 64 * 1024;

constexpr bool isContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// What a scan of the whole input found.
struct Utf8Scan {
    bool startsWithMark = false;
    bool multiByte = false;  // at least one well-formed multi-byte sequence
    bool invalid = false;    // a byte that is no part of one; where the first is:
    int invalidLine = 0;
    std::size_t invalidColumn = 0;
    std::uint8_t invalidByte = 0;
};

// Skips ASCII bytes from `at`, sixteen at a time while none of them has its high bit set.
std::size_t skipAscii(const std::uint8_t* bytes, std::size_t at, std::size_t end) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (end - at >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, bytes + at, sizeof a);
        std::memcpy(&b, bytes + at + 8, sizeof b);
        if (((a | b) & kHighBits) != 0) {
            break;
        }
        at += 16;
    }
    while (at < end && bytes[at] < 0x80) {
        ++at;
    }
    return at;
}

int linesIn(const std::uint8_t* bytes, std::size_t size) {
    return static_cast<int>(std::count(bytes, bytes + size, '\n'));
}

// Where the text stands after bytes[from, to) of valid UTF-8, of which all before `from` has
// been counted: lines ended, and characters since the last line end.
struct TextPlace {
    int lines = 0;
    std::size_t column = 0;  // characters on the current line so far
};
void advance(TextPlace& place, const std::uint8_t* bytes, std::size_t from, std::size_t to) {
    std::size_t lineStart = to;
    while (lineStart > from && bytes[lineStart - 1] != '\n') {
        --lineStart;
    }
    if (lineStart > from) {
        place.lines += linesIn(bytes + from, lineStart - from);
        place.column = 0;
    }
    place.column +=
        static_cast<std::size_t>(std::count_if(bytes + lineStart, bytes + to, [](std::uint8_t b) {
            return (b & 0xC0) != 0x80;  // a character's first byte
        }));
}

// The two-byte sequences (Latin-1, Greek, most of what notes hold beyond ASCII) decoded
// here, in the loops, without a call; decodeUtf8 takes the rest. A lead byte of C2 to DF and
// one continuation byte are always a valid character of U+0080 to U+07FF.
inline bool isTwoByteCharacter(const std::uint8_t* bytes, std::size_t size) {
    return size >= 2 && bytes[0] >= 0xC2 && bytes[0] <= 0xDF && (bytes[1] & 0xC0) == 0x80;
}
inline char32_t twoByteCharacter(const std::uint8_t* bytes) {
    return static_cast<char32_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F));
}

// Scans bytes[at, end) of a block, of which `last` says whether the input ends with it. Stops
// at the end, at a fault (invalid is set), or, when more input follows, at a sequence that the
// block cuts off, which the caller carries into the next block.
std::size_t scanBlock(const std::uint8_t* block, std::size_t at, std::size_t end, bool last,
                      Utf8Scan& scan, bool& invalid) {
    while ((at = skipAscii(block, at, end)) < end) {
        const std::uint8_t b = block[at];
        if (isTwoByteCharacter(block + at, end - at)) {
            scan.multiByte = true;
            at += 2;
            continue;
        }
        char32_t c;
        const std::size_t n = decodeUtf8(&block[at], end - at, c);
        if (n == 0) {
            // A sequence cut by the end of the block is whole in the next one, if any.
            const std::size_t left = end - at;
            const std::size_t expected = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (!last && b >= 0xC2 && b <= 0xF4 && left < expected &&
                std::all_of(block + at + 1, block + end, isContinuation)) {
                return at;
            }
            invalid = true;
            return at;
        }
        scan.multiByte = true;
        at += n;
    }
    return at;
}

// Scans a block as scanBlock does, but goes on past faults: the first is noted at `place` (the
// text's place at `from`), the others are passed over while the scan still looks for a
// multi-byte sequence. True when nothing that follows can change the decision.
bool scanOn(const std::uint8_t* block, std::size_t from, std::size_t& at, std::size_t end,
            bool last, Utf8Scan& scan, const TextPlace& place) {
    for (;;) {
        bool invalid = false;
        at = scanBlock(block, at, end, last, scan, invalid);
        if (!invalid) {
            return scan.invalid && scan.multiByte;
        }
        if (!scan.invalid) {
            TextPlace here = place;
            advance(here, block, from, at);
            scan.invalid = true;
            scan.invalidLine = 1 + here.lines;
            scan.invalidColumn = here.column + 1;
            scan.invalidByte = block[at];
        }
        if (scan.multiByte) {
            return true;
        }
        ++at;
    }
}

bool startsWithMark(const std::uint8_t* bytes, std::size_t size) {
    return size >= 3 && std::equal(kByteOrderMark, kByteOrderMark + 3, bytes);
}

Utf8Scan scanUtf8(ByteSource& in) {
    Utf8Scan scan;
    std::vector<std::uint8_t> block(kScanBlockSize);
    std::size_t held = 0;  // the start of a sequence that the previous block cut off
    TextPlace place;       // of the text before the block
    bool first = true;
    for (;;) {
        const std::size_t got = in.read(block.data() + held, kScanBlockSize - held);
        const std::size_t end = held + got;
        const bool last = got == 0;
        std::size_t at = 0;
        if (first && startsWithMark(block.data(), end)) {
            scan.startsWithMark = true;
            at = 3;
        }
        const std::size_t from = at;
        first = false;
        if (scanOn(block.data(), from, at, end, last, scan, place) || last) {
            return scan;
        }
        if (!scan.invalid) {
            advance(place, block.data(), from, at);
        }
        held = end - at;
        std::memmove(block.data(), block.data() + at, held);
    }
}

InputEncoding encodingOf(const Utf8Scan& scan, EncodingChoice choice) {
    InputEncoding decided;
    if (choice == EncodingChoice::kAuto && !scan.startsWithMark && !scan.multiByte) {
        return decided;
    }
    decided.encoding = Encoding::kUtf8;
    decided.skipped = scan.startsWithMark ? sizeof kByteOrderMark : 0;
    if (scan.invalid) {
        decided.fault = InputEncoding::kInvalidUtf8;
        decided.invalidLine = scan.invalidLine;
        decided.invalidColumn = scan.invalidColumn;
        decided.invalidUnit = scan.invalidByte;
    }
    return decided;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t decodeUtf8(const std::uint8_t* bytes, std::size_t size, char32_t& c) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t b = bytes[0];
    std::size_t n;
    char32_t value;
    char32_t least;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, value = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, value = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, value = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (size < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (!isContinuation(bytes[i])) {
            return 0;
        }
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    c = value;
    return n;
}

InputEncoding decideEncoding(ByteSource& in, EncodingChoice choice) {
    if (choice == EncodingChoice::kWindows1252) {
        return {};
    }
    return encodingOf(scanUtf8(in), choice);
}

InputEncoding decideEncoding(const std::uint8_t* bytes, std::size_t size, EncodingChoice choice) {
    if (choice == EncodingChoice::kWindows1252) {
        return {};
    }
    Utf8Scan scan;
    std::size_t at = 0;
    if (startsWithMark(bytes, size)) {
        scan.startsWithMark = true;
        at = 3;
    }
    scanOn(bytes, at, at, size, true, scan, {});
    return encodingOf(scan, choice);
}

Utf16Reading utf16Reading(const std::uint8_t* head, std::size_t size, EncodingChoice choice) {
    Utf16Reading reading;
    const bool little = size >= 2 && head[0] == 0xFF && head[1] == 0xFE;
    const bool big = size >= 2 && head[0] == 0xFE && head[1] == 0xFF;
    if (choice == EncodingChoice::kUtf16 || (choice == EncodingChoice::kAuto && (little || big))) {
        reading.utf16 = true;
        reading.bigEndian = big;
        reading.skipped = little || big ? 2 : 0;
    }
    return reading;
}

InputEncoding utf16ToUtf8(const std::uint8_t* bytes, std::size_t size, bool bigEndian,
                          std::string& utf8) {
    InputEncoding decided;
    decided.encoding = Encoding::kUtf8;
    const std::size_t units = size / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const std::uint8_t a = bytes[2 * i];
        const std::uint8_t b = bytes[2 * i + 1];
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // A text with no LF at all ends its lines at CR, as the line source reads it.
    std::uint32_t lineEnd = '\r';
    for (std::size_t i = 0; i < units; ++i) {
        if (unit(i) == '\n') {
            lineEnd = '\n';
            break;
        }
    }
    utf8.reserve(utf8.size() + size);
    int line = 1;
    std::size_t column = 1;
    auto fail = [&](InputEncoding::Fault fault, std::uint32_t what) {
        decided.fault = fault;
        decided.invalidLine = line;
        decided.invalidColumn = column;
        decided.invalidUnit = what;
        return decided;
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return fail(InputEncoding::kUnpairedSurrogate, c);
        }
        appendUtf8(utf8, c);
        if (c == lineEnd) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    if (size % 2 != 0) {
        return fail(InputEncoding::kOddUtf16, bytes[size - 1]);
    }
    return decided;
}

namespace {

// The one loop of both conversions: without `written`, a character the calculator lacks is a
// fault; with it, its stand-in is written.
CalculatorText toCalculatorBytes(const std::uint8_t* text, std::size_t size, std::uint8_t* out,
                                 std::size_t firstColumn, const StandInWritten* written) {
    CalculatorText result;
    // Counted here rather than in result, which lives in the caller's memory: every byte
    // stored through `out` could change it, so the count would be reloaded after each.
    std::size_t stored = 0;
    std::size_t column = firstColumn;
    std::size_t at = 0;
    bool afterPower = false;  // the last character written was a superscript's ^ stand-in
    while (at < size) {
        // Most text is ASCII, each byte its own calculator byte: a run of it is copied, eight
        // bytes at a time, and its last byte handed back when a combining mark (which starts
        // with 0xCC or 0xCD) follows, to be composed with it below.
        const std::size_t runStart = at;
        std::uint64_t eight;
        while (at + 8 <= size) {
            std::memcpy(&eight, text + at, 8);
            if ((eight & 0x8080808080808080u) != 0) {
                break;
            }
            std::memcpy(out + stored, &eight, 8);
            stored += 8;
            at += 8;
        }
        while (at < size && text[at] < 0x80) {
            out[stored++] = text[at++];
        }
        if (at > runStart) {
            afterPower = false;
            column += at - runStart;
            if (at == size) {
                break;
            }
            if (text[at] == 0xCC || text[at] == 0xCD) {
                --at;
                --stored;
                --column;
            }
        }
        char32_t c = text[at];
        std::size_t n = 1;
        if (isTwoByteCharacter(text + at, size - at)) {
            c = twoByteCharacter(text + at);
            n = 2;
        } else if (c >= 0x80 && (n = decodeUtf8(text + at, size - at, c)) == 0) {
            result.size = stored;
            result.fault = {CharacterFault::kInvalidUtf8, column, text[at]};  // the byte
            return result;
        }
        at += n;
        int byte = c < 0x80 ? static_cast<int>(c) : tiByteForInput(c);
        if (c < 0x80 && at < size && (text[at] == 0xCC || text[at] == 0xCD)) {
            // A letter and a combining mark (é as e and U+0301, x̄ as x and a macron) that
            // compose a letter the calculator has are that one byte; the mark keeps its
            // column, as every character does.
            char32_t mark;
            const std::size_t m = decodeUtf8(text + at, size - at, mark);
            const int pair = m != 0 ? tiByteForPair(c, mark) : -1;
            if (pair >= 0) {
                byte = pair;
                at += m;
                ++column;
            }
        }
        if (byte < 0 && written != nullptr) {
            std::string_view standIn = tiStandIn(c);
            const bool power = standIn.size() > 1 && standIn[0] == '^';
            if (power && afterPower) {
                standIn.remove_prefix(1);  // x⁴⁵ is x^45: a run of them is one power
            }
            afterPower = power;
            (*written)(column, c, standIn);
            for (const char b : standIn) {
                out[stored++] = static_cast<std::uint8_t>(b);
            }
            ++column;
            continue;
        }
        afterPower = false;
        if (byte < 0) {
            result.size = stored;
            result.fault = {CharacterFault::kNoCalculatorCharacter, column, c};
            return result;
        }
        out[stored++] = static_cast<std::uint8_t>(byte);
        ++column;
    }
    result.size = stored;
    return result;
}

}  // namespace

CalculatorText utf8ToCalculator(const std::uint8_t* text, std::size_t size, std::uint8_t* out,
                                std::size_t firstColumn) {
    return toCalculatorBytes(text, size, out, firstColumn, nullptr);
}

CalculatorText utf8ToCalculatorWithStandIns(const std::uint8_t* text, std::size_t size,
                                            std::uint8_t* out, std::size_t firstColumn,
                                            const StandInWritten& written) {
    return toCalculatorBytes(text, size, out, firstColumn, &written);
}

std::string shownUtf8(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t c;
        const std::size_t n = decodeUtf8(p + at, bytes.size() - at, c);
        if (n == 0) {
            appendUtf8(shown, U'\uFFFD');
            ++at;
        } else {
            shown.append(bytes.data() + at, n);
            at += n;
        }
    }
    return shown;
}

}  // namespace pelmox
