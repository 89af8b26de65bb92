// File arguments with wildcards. A POSIX shell expands * and ? before the program starts; a
// Windows shell hands them on as typed, and each program expands them itself.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace pelmox {

#ifdef _WIN32
inline constexpr bool kExpandsWildcards = true;
#else
inline constexpr bool kExpandsWildcards = false;
#endif

// Whether the path's file name holds * or ?. Only the last part is a pattern, as in cmd.
bool hasWildcard(const std::filesystem::path& path);

// Whether a file name matches a pattern, both UTF-8: * stands for any run of characters, ? for
// one character, and letters match in either case, as Windows compares names.
bool wildcardMatches(std::string_view pattern, std::string_view name);

// Each argument as it is, or, where its file name is a pattern, the regular files of its
// folder that match, in name order, each spelled with the folder as the argument spells it. A
// pattern that matches nothing stays: opening it says no file matches (noFileMatches).
std::vector<std::filesystem::path> expandWildcards(
    const std::vector<std::filesystem::path>& arguments);

// The reason a pattern that matched nothing gives when it is opened.
std::error_code noFileMatches();

}  // namespace pelmox
