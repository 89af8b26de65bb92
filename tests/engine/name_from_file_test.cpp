#include "engine/name_from_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pelmox {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* file;  // UTF-8
    const char* name;
};

class NameFromFileTest : public ::testing::TestWithParam<NameCase> {};

// The name is one the calculator takes: a letter first, then letters, digits and _, at most
// 8 of them, in lower case; letters lose their diacritics, everything else goes.
TEST_P(NameFromFileTest, IsANameTheCalculatorTakes) {
    EXPECT_EQ(nameFromFile(fs::u8path(GetParam().file)), GetParam().name) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameFromFileTest,
    ::testing::Values(NameCase{"01-Mechanik.md", "mechanik"},
                      NameCase{"\xC3\x9C"
                               "bungsblatt 3.docx",
                               "ubungsbl"},
                      NameCase{"Physik.md", "physik"}, NameCase{"notes", "notes"},
                      NameCase{"x_1-b.txt", "x_1b"}, NameCase{"_2a.md", "a"},
                      NameCase{"2024.md", "notes"}, NameCase{"---.md", "notes"},
                      // Letters that are two, and a letter with a combining mark after it.
                      NameCase{"\xC3\x86r\xC3\xB8 Stra\xC3\x9F"
                               "e.md",
                               "aerostra"},
                      NameCase{"e\xCC\x81t\xC3\xA9.md", "ete"},
                      NameCase{"\xC5\x81\xC3\xB3\x64\xC5\xBA.odt", "lodz"},
                      // Greek, the euro sign and an emoji are no Latin letters.
                      NameCase{"\xCE\xB8\xE2\x82\xAC"
                               "k\xF0\x9F\x98\x80.md",
                               "k"},
                      NameCase{"abcdefghijk.md", "abcdefgh"}, NameCase{"dir/Sub.md", "sub"},
                      NameCase{"a.b.md", "ab"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace pelmox
