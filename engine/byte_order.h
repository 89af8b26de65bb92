// Numbers in calculator files, byte by byte: the headers and tables hold them least significant
// byte first, the variables' data most significant first. Shifts, so that the host's own byte
// order never shows. Every number the engine writes into a file goes through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmox {

inline void putLE16(std::uint8_t* at, unsigned value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putLE32(std::uint8_t* at, std::uint32_t value) {
    putLE16(at, value & 0xFFFF);
    putLE16(at + 2, value >> 16);
}

inline void putBE16(std::uint8_t* at, unsigned value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// The four bytes of a 32-bit value, most significant first.
inline std::array<std::uint8_t, 4> convLBE(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline void putBE32(std::uint8_t* at, std::uint32_t value) {
    const std::array<std::uint8_t, 4> bytes = convLBE(value);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        at[i] = bytes[i];
    }
}

inline unsigned le16(const std::uint8_t* at) {
    return at[0] | unsigned{at[1]} << 8;
}

inline std::uint32_t le32(const std::uint8_t* at) {
    return le16(at) | std::uint32_t{le16(at + 2)} << 16;
}

inline unsigned be16(const std::uint8_t* at) {
    return unsigned{at[0]} << 8 | at[1];
}

inline std::uint32_t be32(const std::uint8_t* at) {
    return std::uint32_t{be16(at)} << 16 | be16(at + 2);
}

}  // namespace pelmox
