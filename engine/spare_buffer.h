// Buffers kept from one conversion to the next on the same thread. Allocated and released
// with every conversion, the line source's block and the card text's buffer together pass the
// C library's trim threshold, and each conversion would give their memory back to the system
// and fault it in again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace pelmox {

// A buffer of at least `size` bytes, the spare one when there is one.
inline std::vector<std::uint8_t> takeSpare(std::vector<std::uint8_t>& spare, std::size_t size) {
    std::vector<std::uint8_t> buffer = std::move(spare);
    spare.clear();
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    return buffer;
}

// Keeps a buffer that is done with as the spare, unless the spare is larger.
inline void keepSpare(std::vector<std::uint8_t>& spare, std::vector<std::uint8_t>& buffer) {
    if (spare.capacity() < buffer.capacity()) {
        spare = std::move(buffer);
    }
}

}  // namespace pelmox
