// Helpers shared by the tests: scratch directories, whole-file byte comparison, a string sink
// for the account and a fixed local time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_sink.h"

namespace pelmox::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("pelmox-test-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

    // The names of the files in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path_)) {
            result.push_back(entry.path().filename().u8string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    fs::path path_;
};

inline void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Compares two byte strings whole and names the first offset at which they differ.
inline ::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    auto byteAt = [](std::string_view s, std::size_t i) {
        if (i >= s.size()) {
            return std::string("end");
        }
        std::ostringstream out;
        out << "0x" << std::hex << (static_cast<unsigned>(static_cast<unsigned char>(s[i])));
        return out.str();
    };
    std::ostringstream why;
    why << "first difference at offset " << at << " (0x" << std::hex << at << std::dec
        << "): expected " << byteAt(expected, at) << ", got " << byteAt(actual, at) << "; lengths "
        << expected.size() << " and " << actual.size();
    return ::testing::AssertionFailure() << why.str();
}

// The account as one string.
class StringSink : public TextSink {
public:
    void AppendText(std::string_view utf8) override { text.append(utf8); }
    std::string text;
};

// 2026-12-13 14:05:09, local time.
inline std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

}  // namespace pelmox::test
