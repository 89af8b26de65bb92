// Why a file could not be opened, created or written, as the system says it: the account
// names the cause, not only the failure.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace pelmox {

// "Reason: " and the system's words for why, as one account line ("Reason: Permission
// denied\r\n"); nothing when the system gave no reason.
std::string reasonLine(const std::error_code& why);

// What the C library said of the call that just failed; empty when it set no error.
std::error_code lastError();

// True for a regular file (after following links). Otherwise why says what the path is
// instead, where the system has words for it: missing, a directory, unreachable. A pipe or a
// device leaves it empty.
bool isRegularFile(const std::filesystem::path& path, std::error_code& why);

}  // namespace pelmox
