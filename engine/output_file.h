// Writing a finished file so that a failure loses nothing: the bytes go to a temporary file
// beside the target, which is renamed into place only once it is complete and closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace pelmox {

class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file in the target's directory, under a name that no file has
    // (created exclusively, so an existing file is never opened); false when it cannot be
    // created.
    bool create();
    // Writes straight to the file, unbuffered: one call writes the whole of a finished file.
    bool write(const std::uint8_t* data, std::size_t size);
    // Closes the temporary file and renames it to the target, replacing a file already there.
    // False when any of this fails; the target is then untouched.
    bool commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* out_ = nullptr;
    bool committed_ = false;
};

}  // namespace pelmox
