// Helpers shared by the tests, the fuzzer and the benchmarks: scratch directories, whole-file
// reads and writes, sinks for the account and a fixed local time. Nothing here needs
// GoogleTest; test_support.h adds what does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/choice_words.h"
#include "engine/text_sink.h"

namespace pelmox::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix = "pelmox-test-") {
        std::random_device seed;
        path_ = fs::temp_directory_path() / (std::string(prefix) + std::to_string(seed()));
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

// The account as one string, its advice in pelmox-cli's words (or the words given).
class StringSink : public TextSink {
public:
    using Words = std::string (*)(Choice, std::string_view);
    explicit StringSink(Words words = cliChoiceWords) : words_(words) {}
    void AppendText(std::string_view utf8) override { text.append(utf8); }
    std::string ChoiceWords(Choice choice, std::string_view reading) const override {
        return words_(choice, reading);
    }
    void useWords(Words words) { words_ = words; }
    std::string text;

private:
    Words words_;
};

// An account that nobody reads.
class NullSink : public TextSink {
public:
    void AppendText(std::string_view) override {}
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
