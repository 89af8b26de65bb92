// Several files written all or nothing: staged before any takes its name, named without
// replacing a file, and taken back together when one cannot be named.
#include "engine/output_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::SameBytes;
using test::ScratchDir;
using test::writeBytes;

bool stage(OutputSet& set, const fs::path& wanted, const std::string& bytes) {
    return set.stage(wanted, test::fixedTime(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     bytes.size());
}

TEST(OutputSetTest, NoFileTakesItsNameBeforeAllAreStaged) {
    ScratchDir dir;
    test::StringSink account;
    {
        OutputSet set;
        ASSERT_TRUE(stage(set, dir / "a.txt", "first"));
        ASSERT_TRUE(stage(set, dir / "b.txt", "second"));
        // Only the two temporaries, neither under a name of the set.
        const std::vector<std::string> staged = dir.names();
        EXPECT_EQ(staged.size(), 2u);
        for (const std::string& name : staged) {
            EXPECT_NE(name, "a.txt");
            EXPECT_NE(name, "b.txt");
        }
        ASSERT_TRUE(set.name(0, account, "one\r\n"));
        ASSERT_TRUE(set.name(1, account, "two\r\n"));
        EXPECT_EQ(set.path(1), dir / "b.txt");
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(SameBytes("first", readBytes(dir / "a.txt")));
    EXPECT_TRUE(SameBytes("second", readBytes(dir / "b.txt")));
    EXPECT_EQ(account.text, "one\r\ntwo\r\n");
}

// A name that is taken stays as it is; the file takes the time-stamped one, and the account
// says so before the line that settles it.
TEST(OutputSetTest, ANameNeverReplacesAFile) {
    ScratchDir dir;
    test::writeBytes(dir / "a.txt", "mine");
    test::StringSink account;
    {
        OutputSet set;
        ASSERT_TRUE(stage(set, dir / "a.txt", "new"));
        ASSERT_TRUE(set.name(0, account, "settled\r\n"));
        EXPECT_EQ(set.path(0), dir / "a.20261213140509.txt");
    }
    EXPECT_TRUE(SameBytes("mine", readBytes(dir / "a.txt")));
    EXPECT_TRUE(SameBytes("new", readBytes(dir / "a.20261213140509.txt")));
    EXPECT_EQ(account.text, "Output file " + (dir / "a.txt").u8string() +
                                " already exists!\r\nSaving output in " +
                                (dir / "a.20261213140509.txt").u8string() + " ... \r\nsettled\r\n");
}

// When a file cannot take any name (its directory went away with its temporary), the files
// named before it are taken back and no temporary stays.
TEST(OutputSetTest, AFailureTakesBackEveryFileNamedBefore) {
    ScratchDir dir;
    fs::create_directory(dir / "gone");
    test::StringSink account;
    {
        OutputSet set;
        ASSERT_TRUE(stage(set, dir / "a.txt", "first"));
        ASSERT_TRUE(stage(set, dir / "gone" / "b.txt", "second"));
        ASSERT_TRUE(stage(set, dir / "c.txt", "third"));
        fs::remove_all(dir / "gone");
        ASSERT_TRUE(set.name(0, account, {}));
        EXPECT_TRUE(fs::exists(dir / "a.txt"));
        EXPECT_FALSE(set.name(1, account, {}));
        EXPECT_EQ(set.error(), std::errc::no_such_file_or_directory);
        EXPECT_FALSE(fs::exists(dir / "a.txt"));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// A file that cannot be staged fails before any file has a name, and leaves nothing.
TEST(OutputSetTest, AStageThatFailsLeavesNothing) {
    ScratchDir dir;
    test::StringSink account;
    {
        OutputSet set;
        ASSERT_TRUE(stage(set, dir / "a.txt", "first"));
        EXPECT_FALSE(stage(set, dir / "missing" / "b.txt", "second"));
        EXPECT_TRUE(set.failedCreating());
        EXPECT_EQ(set.error(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(set.failedPath(account), dir / "missing" / "b.txt");
    }
    EXPECT_EQ(account.text, "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// Asked to replace, a file takes its plain name over the older file there in one rename, and
// says so; what is no file (a folder) is passed over as without the choice.
TEST(OutputSetTest, ReplacesOlderFilesWhenAsked) {
    ScratchDir dir;
    writeBytes(dir / "a.txt", "older a");
    fs::create_directory(dir / "b.txt");
    test::StringSink account;
    {
        OutputSet set(true);
        ASSERT_TRUE(stage(set, dir / "a.txt", "first"));
        ASSERT_TRUE(stage(set, dir / "b.txt", "second"));
        ASSERT_TRUE(stage(set, dir / "c.txt", "third"));
        ASSERT_TRUE(set.name(0, account, {}));
        ASSERT_TRUE(set.name(1, account, {}));
        ASSERT_TRUE(set.name(2, account, {}));
        EXPECT_TRUE(set.replaced(0));
        EXPECT_FALSE(set.replaced(1));
        EXPECT_FALSE(set.replaced(2));
    }
    EXPECT_TRUE(SameBytes("first", readBytes(dir / "a.txt")));
    EXPECT_TRUE(SameBytes("second", readBytes(dir / "b.20261213140509.txt")));
    EXPECT_TRUE(SameBytes("third", readBytes(dir / "c.txt")));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"a.txt", "b.20261213140509.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(account.text, "Replaced " + (dir / "a.txt").u8string() + ".\r\nOutput file " +
                                (dir / "b.txt").u8string() +
                                " already exists!\r\nSaving output in " +
                                (dir / "b.20261213140509.txt").u8string() + " ... \r\n");
}

// A set that fails after replacing a file gives the name back to the older file.
TEST(OutputSetTest, AFailureGivesAReplacedNameBack) {
    ScratchDir dir;
    writeBytes(dir / "a.txt", "older a");
    fs::create_directory(dir / "gone");
    test::StringSink account;
    {
        OutputSet set(true);
        ASSERT_TRUE(stage(set, dir / "a.txt", "first"));
        ASSERT_TRUE(stage(set, dir / "gone" / "b.txt", "second"));
        fs::remove_all(dir / "gone");
        ASSERT_TRUE(set.name(0, account, {}));
        EXPECT_TRUE(SameBytes("first", readBytes(dir / "a.txt")));
        EXPECT_FALSE(set.name(1, account, {}));
    }
    EXPECT_TRUE(SameBytes("older a", readBytes(dir / "a.txt")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace pelmox
