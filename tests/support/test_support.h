// What the GoogleTest suites add to the shared helpers: whole-file byte comparison that names
// the first offset at which two files differ.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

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

}  // namespace pelmox::test
