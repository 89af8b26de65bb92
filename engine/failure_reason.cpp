#include "engine/failure_reason.h"

#include <cerrno>

#include "engine/file_patterns.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

// The portable meaning of a failure's code, where it has one.
std::error_condition portableMeaning(const std::error_code& why) {
#ifdef _WIN32
    // Windows' codes for what befalls a file, which not every C++ library maps itself.
    if (why.category() == std::system_category()) {
        switch (why.value()) {
            case 2:  // ERROR_FILE_NOT_FOUND
            case 3:  // ERROR_PATH_NOT_FOUND
                return std::errc::no_such_file_or_directory;
            case 5:  // ERROR_ACCESS_DENIED
                return std::errc::permission_denied;
            case 80:   // ERROR_FILE_EXISTS
            case 183:  // ERROR_ALREADY_EXISTS
                return std::errc::file_exists;
            case 112:  // ERROR_DISK_FULL
                return std::errc::no_space_on_device;
            default:
                break;
        }
    }
#endif
    return why.default_error_condition();
}

}  // namespace

std::string reasonLine(const std::error_code& why) {
    if (!why) {
        return {};
    }
    // Where the host's own code has a portable meaning, its portable words: Windows then says
    // "No such file or directory" as POSIX hosts do, not a sentence of its own.
    const std::error_condition condition = portableMeaning(why);
    std::string text =
        condition.category() == std::generic_category() ? condition.message() : why.message();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? std::string() : "Reason: " + text + "\r\n";
}

std::error_code lastError() {
    return errno == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

bool isRegularFile(const fs::path& path, std::error_code& why) {
    why.clear();
    // Where the program expands wildcards itself, a pattern still here matched nothing: no
    // Windows file name holds * or ?.
    if (kExpandsWildcards && hasWildcard(path)) {
        why = noFileMatches();
        return false;
    }
    const fs::file_status status = fs::status(path, why);
    if (fs::is_regular_file(status)) {
        why.clear();
        return true;
    }
    if (fs::is_directory(status)) {
        why = std::make_error_code(std::errc::is_a_directory);
    }
    return false;
}

}  // namespace pelmox
