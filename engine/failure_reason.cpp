#include "engine/failure_reason.h"

#include <cerrno>

namespace pelmox {

namespace fs = std::filesystem;

std::string reasonLine(const std::error_code& why) {
    if (!why) {
        return {};
    }
    // Where the host's own code has a portable meaning, its portable words: Windows then says
    // "No such file or directory" as POSIX hosts do, not a sentence of its own.
    const std::error_condition condition = why.default_error_condition();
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
