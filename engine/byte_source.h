// Where a run's input bytes come from: an open file read in blocks (input_file.h) or bytes
// already in memory (the page's file, the layout made from Markdown notes). Only what the line
// source and the read-back need: a read that fills what it is asked for unless the input ends,
// a move back to a byte, and the whole input's size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelmox {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to n bytes into dst and returns how many: fewer than n only at the input's end,
    // where a read error ends the input too (the file source keeps why).
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;

    // The next read begins `offset` bytes from the first; false where it cannot.
    virtual bool seek(std::uint64_t offset) = 0;

    // How many bytes the whole input holds; false where that is not known.
    virtual bool size(std::uint64_t& bytes) const = 0;

    // Done reading: a file lets go of its handle before the output is written beside it.
    virtual void close() {}
};

// Bytes in memory, which must outlive the source's use; never copied.
class MemorySource : public ByteSource {
public:
    MemorySource() = default;
    MemorySource(const void* bytes, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(bytes)), size_(size) {}
    explicit MemorySource(std::string_view bytes) : MemorySource(bytes.data(), bytes.size()) {}

    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        const std::size_t take = std::min(n, size_ - at_);
        if (take != 0) {
            std::memcpy(dst, bytes_ + at_, take);
        }
        at_ += take;
        return take;
    }
    bool seek(std::uint64_t offset) override {
        if (offset > size_) {
            return false;
        }
        at_ = static_cast<std::size_t>(offset);
        return true;
    }
    bool size(std::uint64_t& bytes) const override {
        bytes = size_;
        return true;
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

}  // namespace pelmox
