#include "engine/file_patterns.h"

#include <algorithm>
#include <string>

namespace pelmox {

namespace fs = std::filesystem;

namespace {

char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

class NoFileMatches : public std::error_category {
public:
    const char* name() const noexcept override { return "pelmox.pattern"; }
    std::string message(int) const override { return "No file matches this name"; }
};

}  // namespace

bool hasWildcard(const fs::path& path) {
    return path.filename().u8string().find_first_of("*?") != std::string::npos;
}

bool wildcardMatches(std::string_view pattern, std::string_view name) {
    // The usual one-star backtrack: a mismatch after a star retries with the star taking one
    // more character of the name.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            ++n;
            while (n < name.size() && isContinuation(name[n])) {
                ++n;
            }
        } else if (p < pattern.size() && foldCase(pattern[p]) == foldCase(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
            while (n < name.size() && isContinuation(name[n])) {
                n = ++resumeAt;
            }
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<fs::path> expandWildcards(const std::vector<fs::path>& arguments) {
    std::vector<fs::path> files;
    for (const fs::path& argument : arguments) {
        if (!hasWildcard(argument)) {
            files.push_back(argument);
            continue;
        }
        const std::string pattern = argument.filename().u8string();
        const fs::path folder = argument.parent_path();
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            const std::string name = it->path().filename().u8string();
            if (it->is_regular_file(kind) && wildcardMatches(pattern, name)) {
                names.push_back(name);
            }
        }
        if (names.empty()) {
            files.push_back(argument);
            continue;
        }
        // Name order as a Windows listing shows it: letters in either case together.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const auto folded = [](const std::string& s) {
                std::string f = s;
                std::transform(f.begin(), f.end(), f.begin(), foldCase);
                return f;
            };
            const std::string fa = folded(a);
            const std::string fb = folded(b);
            return fa != fb ? fa < fb : a < b;
        });
        for (const std::string& name : names) {
            files.push_back(folder.empty() ? fs::u8path(name) : folder / fs::u8path(name));
        }
    }
    return files;
}

std::error_code noFileMatches() {
    static const NoFileMatches category;
    return {1, category};
}

}  // namespace pelmox
