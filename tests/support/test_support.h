// What the GoogleTest suites add to the shared helpers: whole-file byte comparison that names
// the first offset at which two files differ, and the fixture of a scratch directory in which a
// test converts its inputs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/read_back.h"
#include "fixtures.h"
#include "helpers.h"

namespace pelmox::test {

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

// A scratch directory made for each test, the account and the names lines of its runs, and the
// paths of the last run's input and output.
// Reads `file`, named fileName in a folder of its own, back at fixedTime and checks that it is
// refused whole: result `code`, exactly expectedAccount, ofn untouched, nothing written.
inline void expectRefusedWhole(const std::string& file, const std::string& fileName, int code,
                               const std::string& expectedAccount, const std::string& what) {
    ScratchDir here;
    writeBytes(here / fileName, file);
    StringSink account;
    std::filesystem::path text = "untouched";
    EXPECT_EQ(readBack(here / fileName, account, text, fixedTime), code) << what;
    EXPECT_EQ(account.text, expectedAccount) << what;
    EXPECT_EQ(text, "untouched") << what;
    EXPECT_EQ(here.names(), std::vector<std::string>{fileName}) << what;
}

class ScratchFixture : public ::testing::Test {
protected:
    // Writes the input file dir/fileName.
    void writeInput(const std::string& bytes, const std::string& fileName = "in.txt") {
        input = dir / fileName;
        writeBytes(input, bytes);
    }

    // A run's result, once checked that the run left its input as it was.
    int inputKept(const std::string& bytes, int result) {
        EXPECT_TRUE(SameBytes(bytes, readBytes(input))) << "the input was changed";
        return result;
    }

    // Converts bytes as dir/in.txt at fixedTime, each run on its own: an empty account and
    // names, nothing else in the directory, and ofn "untouched" until the run sets it.
    int convertAfresh(const std::string& bytes, const ConversionOptions& options) {
        account.text.clear();
        names.clear();
        for (const std::string& file : dir.names()) {
            std::filesystem::remove(dir / file);
        }
        input = dir / "in.txt";
        writeBytes(input, bytes);
        ofn = "untouched";
        return doConv(input, account, ofn, fixedTime, names, options);
    }

    // The account's first lines for converting the input into dir/outName.
    std::string converting(const std::string& outName) const {
        return "Converting " + input.u8string() + " => " + (dir / outName).u8string() + "\r\n" +
               kAccountRule;
    }

    ScratchDir dir;
    StringSink account;
    std::string names;  // the "Folder:" lines
    std::filesystem::path input;
    std::filesystem::path ofn = "untouched";
};

}  // namespace pelmox::test

// The names every suite uses unqualified.
namespace pelmox {
namespace fs = std::filesystem;
using test::readBytes;
using test::SameBytes;
using test::writeBytes;
using namespace std::string_literals;
}  // namespace pelmox
