/*
 * Turns input bytes into the UTF-8 text the account shows, and builds small pieces of account
 * text. Windows-1252 bytes are converted one at a time: a table covers 0x80 to 0x9F, and higher
 * bytes are their own code points. ASCII input is copied as it is in either encoding, and UTF-8
 * input goes through shownUtf8. Title prefixes, hexadecimal digits, escaped bytes and filled-in
 * messages are built here as well.
 */
#include "engine/account_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pelmox {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page matches Latin-1.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

namespace {

void appendCp1252(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else if (b < 0xA0) {
            appendUtf8(out, kHighControls[b - 0x80]);
        } else {
            // Bytes 0xA0 to 0xFF keep their value as the code point, so 0xE9 becomes U+00E9, which
            // is two UTF-8 bytes.
            appendUtf8(out, b);
        }
    }
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a lower bound, because each non-ASCII byte grows to two or three UTF-8 bytes.
    out.reserve(bytes.size());
    appendCp1252(out, bytes);
    return out;
}

std::string shownText(std::string_view bytes, Encoding encoding) {
    std::string out;
    appendShown(out, bytes, encoding);
    return out;
}

void appendShown(std::string& out, std::string_view bytes, Encoding encoding) {
    // This is checked first so that plain ASCII text skips both converters.
    if (isAscii(bytes)) {
        out += bytes;  // the same in both encodings
    } else if (encoding == Encoding::kUtf8) {
        out += shownUtf8(bytes);
    } else {
        appendCp1252(out, bytes);
    }
}

std::string_view upToZero(std::string_view bytes) {
    // With no zero byte, find gives npos and the whole view is kept.
    return bytes.substr(0, bytes.find('\0'));
}

void appendTitlePrefix(std::string& out, int card) {
    char digits[16];
    std::size_t n = 0;
    unsigned value = static_cast<unsigned>(card);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Card 7 gives "  7: ", while card 1234 gives "1234: " with no padding.
    if (n < 3) {
        out.append(3 - n, ' ');
    }
    while (n > 0) {
        out += digits[--n];
    }
    out += ": ";
}

std::string titlePrefix(int card) {
    std::string prefix;
    appendTitlePrefix(prefix, card);
    return prefix;
}

std::string hexDigits(std::uint32_t value, std::size_t minDigits, bool upper) {
    const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
        // Each new digit is inserted at the front, so the most significant digit ends up first.
        out.insert(out.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0 || out.size() < minDigits);
    return out;
}

std::string shownBytes(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            shown += c;
        } else {
            shown += "\\x" + hexDigits(b, 2, true);
        }
    }
    return shown;
}

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::size_t end = i + 1;  // past the placeholder's width digits
        while (pattern[i] == '%' && end < pattern.size() &&
               std::isdigit(static_cast<unsigned char>(pattern[end]))) {
            ++end;
        }
        const bool placeholder =
            pattern[i] == '%' && end < pattern.size() &&
            std::string_view("sdxX").find(pattern[end]) != std::string_view::npos;
        // Once the values run out, any remaining placeholders are copied literally.
        if (placeholder && value != values.end()) {
            out += *value++;
            // Setting i to end, followed by the loop's ++i, skips the conversion letter, so "%04X"
            // filled with "1F" becomes "1F".
            i = end;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace pelmox
