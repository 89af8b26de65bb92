#include "engine/output_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// Another program takes the chosen name, and the one after it, while the output is written:
// the commit passes over both and says so, as the choice before it does.
TEST(OutputNameTest, NameTakenWhileWritingIsPassedOver) {
    test::ScratchDir dir;
    test::StringSink account;
    OutputName name(dir / "x.y.v2y", test::fixedTime());
    fs::path ofn = name.avoidClash(account);
    EXPECT_EQ(ofn, dir / "x.y.v2y");
    EXPECT_EQ(account.text, "");

    OutputFile out(ofn);
    ASSERT_TRUE(out.create());
    const std::string bytes = "mine";
    ASSERT_TRUE(out.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    writeBytes(dir / "x.y.v2y", "theirs");
    writeBytes(dir / "x.y.20261213140509.v2y", "theirs too");
    ASSERT_TRUE(commitUnder(name, out, ofn, account));

    EXPECT_EQ(ofn, dir / "x.y.20261213140509-2.v2y");
    EXPECT_EQ(account.text, "Output file " + (dir / "x.y.v2y").u8string() + " already exists!\r\n" +
                                "Output file " + (dir / "x.y.20261213140509.v2y").u8string() +
                                " already exists!\r\n" + "Saving output in " + ofn.u8string() +
                                " ... \r\n");
    EXPECT_EQ(readBytes(ofn), "mine");
    EXPECT_EQ(readBytes(dir / "x.y.v2y"), "theirs");
    EXPECT_EQ(readBytes(dir / "x.y.20261213140509.v2y"), "theirs too");
    EXPECT_EQ(dir.names().size(), 3u);
}

// A name without an extension gets the time stamp and the counter at its end.
TEST(OutputNameTest, CounterFollowsTheTimeStamp) {
    test::ScratchDir dir;
    test::NullSink account;
    for (const char* name : {"notes", "notes.20261213140509", "notes.20261213140509-2"}) {
        writeBytes(dir / name, "taken");
    }
    OutputName name(dir / "notes", test::fixedTime());
    EXPECT_EQ(name.avoidClash(account), dir / "notes.20261213140509-3");
}

// The names Windows cannot hold, and what each becomes; every other name stays as it is.
TEST(WindowsFileNameTest, DeviceNamesAndReservedCharactersBecomeUnderscores) {
    struct Case {
        const char* wanted;
        const char* name;
        const char* why;  // empty for a name kept
    };
    const Case cases[] = {
        {"con.liste.89y", "con_.liste.89y", "Windows keeps the name con for a device"},
        {"NUL.x.v2y", "NUL_.x.v2y", "Windows keeps the name NUL for a device"},
        {"Aux.liste.89y", "Aux_.liste.89y", "Windows keeps the name Aux for a device"},
        {"prn.a.9xy", "prn_.a.9xy", "Windows keeps the name prn for a device"},
        {"com1.x.89t", "com1_.x.89t", "Windows keeps the name com1 for a device"},
        {"LPT9.x.89g", "LPT9_.x.89g", "Windows keeps the name LPT9 for a device"},
        {"con", "con_", "Windows keeps the name con for a device"},
        {"a:b.x.89y", "a_b.x.89y", "a Windows file name cannot hold :"},
        {"a<b>c.\"d\"|e?*.v2y", "a_b_c._d__e__.v2y", "a Windows file name cannot hold <>\"|?*"},
        {"tab\there.x.v2y", "tab_here.x.v2y", "a Windows file name cannot hold control characters"},
        {"nul:.x.v2y", "nul_.x.v2y", "a Windows file name cannot hold :"},
        {"con .x.v2y", "con _.x.v2y", "Windows keeps the name con for a device"},
        {"aux.a:b.v2y", "aux_.a_b.v2y",
         "Windows keeps the name aux for a device; a Windows file name cannot hold :"},
        // Kept: a device name only before the first dot, and only the names Windows keeps.
        {"main.con.89y", "main.con.89y", ""},
        {"console.x.89y", "console.x.89y", ""},
        {"com0.x.89y", "com0.x.89y", ""},
        {"com10.x.89y", "com10.x.89y", ""},
        {"lpt.x.89y", "lpt.x.89y", ""},
        {"sch\xC3\xBCler.\xC3\xA9t\xC3\xA9.v2y", "sch\xC3\xBCler.\xC3\xA9t\xC3\xA9.v2y", ""},
    };
    for (const Case& c : cases) {
        const WindowsName windows = windowsFileName(c.wanted);
        EXPECT_EQ(windows.name, c.name) << c.wanted;
        EXPECT_EQ(windows.why, c.why) << c.wanted;
    }
}

// Off, the name stays as wanted, with no warning; on, a change is a warning of the account and
// of the answer.
TEST(WindowsFileNameTest, HostNameWarnsOnlyOfAChange) {
    struct AnswerSink : test::StringSink {
        void AddProblem(const Problem& problem) override { problems.push_back(problem); }
        std::vector<Problem> problems;
    };
    for (const bool windowsNames : {false, true}) {
        AnswerSink account;
        EXPECT_EQ(hostFileName("con.liste.89y", windowsNames, account, "in.txt"),
                  windowsNames ? "con_.liste.89y" : "con.liste.89y");
        EXPECT_EQ(hostFileName("main.liste.89y", windowsNames, account), "main.liste.89y");
        if (!windowsNames) {
            EXPECT_EQ(account.text, "");
            EXPECT_TRUE(account.problems.empty());
            continue;
        }
        EXPECT_EQ(account.text,
                  "Warning: the file con.liste.89y is written as con_.liste.89y: Windows keeps "
                  "the name con for a device.\r\n");
        ASSERT_EQ(account.problems.size(), 1U);
        EXPECT_EQ(account.problems[0].severity, Problem::kWarning);
        EXPECT_EQ(account.problems[0].place.source, fs::path("in.txt"));
        EXPECT_EQ(account.problems[0].text,
                  "the file con.liste.89y is written as con_.liste.89y: Windows keeps the name "
                  "con for a device.");
    }
}

}  // namespace
}  // namespace pelmox
