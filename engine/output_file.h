// Writing a finished file so that a failure loses nothing and nothing is replaced: the bytes go
// to a temporary file beside the target, which takes the target's name only once it is
// complete and closed, and only when no other file has that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace pelmox {

// Where the bytes wait for their name. An unnamed temporary (Linux's O_TMPFILE) is no entry in
// the directory until the whole file is linked under its name: one change of the directory
// instead of two. Where the system or the file system has none, it is a named one after all.
enum class Temporary { kNamed, kUnnamed };

class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file in the target's directory, unnamed where asked and possible,
    // else under a name that no file has (created exclusively, so an existing file is never
    // opened); false when it cannot be created.
    bool create(Temporary temporary = Temporary::kNamed);
    // Writes straight to the file, unbuffered: one call writes the whole of a finished file.
    bool write(const std::uint8_t* data, std::size_t size);
    // Closes a named temporary file now, so that many may wait for their names without
    // holding a descriptor each; an unnamed one stays open, as its name needs it. False when
    // the close fails.
    bool close();
    // Closes the temporary file and gives it the target's name: a link of the unnamed file,
    // which never replaces a name; for a named one, a rename that refuses a taken name where
    // the system has one, else a claim of the name through the same exclusive create and then
    // the rename. A file or directory already there is never replaced. False when any of this
    // fails; the target is then untouched, and taken() tells whether another file had its
    // name, so that the caller may commit under another one.
    bool commit();
    bool taken() const { return taken_; }
    // Gives a named temporary the target's name in one rename that replaces the file there, as
    // the user asked: the name is never without a whole file. False when the temporary is an
    // unnamed one or the rename fails (the target is then untouched).
    bool replaceOlder();
    bool replaced() const { return replaced_; }
    // Names another target for the next commit, in the same directory.
    void retarget(std::filesystem::path target);
    // Why the last step failed, as the system said it; empty when it did not say.
    const std::error_code& error() const { return error_; }

private:
    bool fail(std::error_code why);
    bool createNamed();
    bool linkUnnamed();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool closed_ = false;
    bool unnamed_ = false;  // an O_TMPFILE file: no temp_, and fd_ open until it is linked
    bool committed_ = false;
    bool taken_ = false;
    bool replaced_ = false;
    std::error_code error_;
};

}  // namespace pelmox
