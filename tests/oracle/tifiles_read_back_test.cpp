// Files that link software writes, made here by libtifiles, are read back like Pelmox's own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/notefolio_text.h"
#include "engine/read_back.h"
#include "test_support.h"
#include "tifiles_write.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::SameBytes;
using test::writeBytes;
using namespace std::string_literals;

constexpr std::size_t kVariableData = 0x56;  // the round trip holds from here to the end

// The text a host writes: its own line ends.
std::string hostLines(const std::string& lfText) {
    std::string text;
    for (const char c : lfText) {
        text += c == '\n' ? std::string(kHostLineEnd) : std::string(1, c);
    }
    return text;
}

// Files that libtifiles writes, for each model, read back with their folder and cards.
TEST(ReadBackOracleTest, ReadsFilesThatLibtifilesWrites) {
    test::ScratchDir dir;
    const std::string data = "\x00\x1C\x00\x00\x00\x02"s + "Milk\rEggs\r\0Call\r"s +
                             "\x00\x00"
                             "FLIO"
                             "\x00\xF8"s;
    const struct {
        CalcModel model;
        const char* name;
        const char* signature;
    } kModels[] = {{CALC_TI89, "notes.89y", "**TI89**"},
                   {CALC_TI92P, "notes.9xy", "**TI92P*"},
                   {CALC_V200, "notes.v2y", "**TI92P*"}};
    for (const auto& m : kModels) {
        const fs::path path = dir / m.name;
        ASSERT_TRUE(test::writeWithTifiles(path, m.model, "notes", "lists", data)) << m.name;
        test::StringSink log;
        fs::path text;
        ASSERT_EQ(readBack(path, log, text, test::fixedTime), kConverted) << m.name << log.text;
        EXPECT_NE(log.text.find("Signature "s + m.signature + ", folder notes, variable lists"),
                  std::string::npos)
            << log.text;
        EXPECT_TRUE(
            SameBytes("\xEF\xBB\xBF" + hostLines("notes\\lists\nRead back by Pelmox from "s +
                                                 m.name + "\n=\nMilk\nEggs\n=\nCall\n"),
                      readBytes(text)))
            << m.name;
        // Converted again for the model, the variable is the one libtifiles wrote.
        const fs::path again = dir / (std::string(m.name) + ".again");
        fs::create_directories(again);
        writeBytes(again / "in.txt", readBytes(text));
        test::StringSink log2;
        std::ostringstream names;
        fs::path written;
        ConversionOptions options;
        options.model = m.model == CALC_TI89    ? Model::kTi89
                        : m.model == CALC_TI92P ? Model::kTi92Plus
                                                : Model::kVoyage200;
        ASSERT_EQ(doConv(again / "in.txt", log2, written, test::fixedTime, names, options),
                  kConverted);
        EXPECT_EQ(written.filename().u8string(),
                  "notes.lists" + fs::path(m.name).extension().u8string());
        EXPECT_TRUE(SameBytes(readBytes(path).substr(kVariableData),
                              readBytes(written).substr(kVariableData)))
            << m.name;
    }
}

}  // namespace
}  // namespace pelmox
