// Files that link software writes, made here by libtifiles, are read back like Pelmox's own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/conversion.h"
#include "engine/notefolio_text.h"
#include "engine/read_back.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_write.h"

namespace pelmox {
namespace {

constexpr std::size_t kVariableData = 0x56;  // the round trip holds from here to the end

using test::hostLines;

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
        std::string names;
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

// Variables of other kinds, as libtifiles writes them, are refused in both directions with
// what they are, and nothing is written beside them.
TEST(ReadBackOracleTest, RefusesOtherVariablesThatLibtifilesWrites) {
    const struct {
        const char* name;
        CalcModel model;
        std::uint8_t type;
        std::string data;
        const char* reason;
    } kFiles[] = {
        {"words.89s", CALC_TI89, 0x0C, "\x00\x05\x00hi\x00\x2D"s,
         "its variable is a string (type 0x0C), not a NoteFolio document (type 0x1C)"},
        {"run.9xp", CALC_TI92P, 0x12, "\x00\x04\x00\x00\x00\xDC"s,
         "its variable is a program (type 0x12), not a NoteFolio document (type 0x1C)"},
        {"packed.89y", CALC_TI89, 0x1C, "\x00\x0A\x00\x00\x00\x01\x02\x03\x00ppg\x00\xF8"s,
         "its variable is of the calculator's \"other\" type with the tag \"ppg\", not "
         "\"FLIO\""},
    };
    for (const auto& f : kFiles) {
        for (const bool toText : {true, false}) {
            test::ScratchDir dir;
            const fs::path path = dir / f.name;
            ASSERT_TRUE(test::writeWithTifiles(path, f.model, "main", "var", f.data, f.type))
                << f.name;
            test::StringSink log;
            std::string names;
            fs::path ofn;
            const int result = toText ? readBack(path, log, ofn, test::fixedTime)
                                      : doConv(path, log, ofn, test::fixedTime, names);
            EXPECT_EQ(result, kNotNoteFolio) << f.name;
            EXPECT_EQ(log.text, "Not a NoteFolio file: "s + f.reason + ".\r\n") << f.name;
            EXPECT_EQ(names, "") << f.name;
            EXPECT_EQ(dir.names(), std::vector<std::string>{f.name}) << f.name;
        }
    }
}

}  // namespace
}  // namespace pelmox
