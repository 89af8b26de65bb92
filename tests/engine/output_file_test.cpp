#include "engine/output_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

using test::readBytes;
using test::SameBytes;
using test::ScratchDir;

bool write(OutputFile& out, const std::string& bytes) {
    return out.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(OutputFileTest, CommitTakesAFreeNameAndLeavesNoTemporary) {
    ScratchDir dir;
    {
        OutputFile out(dir / "a.v2y");
        ASSERT_TRUE(out.create());
        ASSERT_TRUE(write(out, "new "));
        ASSERT_TRUE(write(out, "bytes"));
        EXPECT_EQ(dir.names().size(), 1u);  // only the temporary, until the commit
        ASSERT_TRUE(out.commit());
    }
    EXPECT_TRUE(SameBytes("new bytes", readBytes(dir / "a.v2y")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.v2y"});
}

// A file that takes the name while the output is written keeps it: the commit says the name
// is taken, and the output commits under another.
TEST(OutputFileTest, CommitNeverReplacesAFileAndMayTakeAnotherName) {
    ScratchDir dir;
    {
        OutputFile out(dir / "a.v2y");
        ASSERT_TRUE(out.create());
        ASSERT_TRUE(write(out, "new"));
        test::writeBytes(dir / "a.v2y", "old");
        EXPECT_FALSE(out.commit());
        EXPECT_TRUE(out.taken());
        EXPECT_EQ(out.error(), std::errc::file_exists);
        EXPECT_TRUE(SameBytes("old", readBytes(dir / "a.v2y")));
        out.retarget(dir / "b.v2y");
        ASSERT_TRUE(out.commit());
        EXPECT_FALSE(out.taken());
    }
    EXPECT_TRUE(SameBytes("old", readBytes(dir / "a.v2y")));
    EXPECT_TRUE(SameBytes("new", readBytes(dir / "b.v2y")));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.v2y", "b.v2y"}));
}

TEST(OutputFileTest, AnUncommittedFileLeavesNothing) {
    ScratchDir dir;
    {
        OutputFile out(dir / "a.v2y");
        ASSERT_TRUE(out.create());
        ASSERT_TRUE(write(out, "half"));
    }
    EXPECT_TRUE(dir.names().empty());
}

// Each temporary is created only where no file has its name, so files written beside the same
// target at once never share one.
TEST(OutputFileTest, TemporariesForOneTargetNeverCollide) {
    ScratchDir dir;
    std::vector<std::unique_ptr<OutputFile>> outs;
    for (int i = 0; i < 40; ++i) {
        outs.push_back(std::make_unique<OutputFile>(dir / "a.v2y"));
        ASSERT_TRUE(outs.back()->create()) << i;
        ASSERT_TRUE(write(*outs.back(), std::to_string(i)));
    }
    EXPECT_EQ(dir.names().size(), outs.size());
    ASSERT_TRUE(outs[7]->commit());
    outs.clear();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.v2y"});
    EXPECT_EQ(readBytes(dir / "a.v2y"), "7");
}

TEST(OutputFileTest, CreateFailsWhereNoFileCanBe) {
    ScratchDir dir;
    OutputFile out(dir / "missing" / "a.v2y");
    EXPECT_FALSE(out.create());
    EXPECT_EQ(out.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(out.commit());
    EXPECT_FALSE(out.taken());
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

#ifdef __linux__
// An unnamed temporary is no entry of the directory until its commit links it under the target;
// the link never replaces a file, and a file that never took a name leaves nothing.
TEST(OutputFileTest, AnUnnamedTemporaryTakesOnlyAFreeName) {
    ScratchDir dir;
    {
        OutputFile out(dir / "a.v2y");
        ASSERT_TRUE(out.create(Temporary::kUnnamed));
        ASSERT_TRUE(write(out, "new"));
        EXPECT_TRUE(out.close());  // stays open: the link needs it
        EXPECT_EQ(dir.names(), std::vector<std::string>{});
        test::writeBytes(dir / "a.v2y", "old");
        EXPECT_FALSE(out.commit());
        EXPECT_TRUE(out.taken());
        EXPECT_EQ(out.error(), std::errc::file_exists);
        out.retarget(dir / "b.v2y");
        ASSERT_TRUE(out.commit());
    }
    EXPECT_TRUE(SameBytes("old", readBytes(dir / "a.v2y")));
    EXPECT_TRUE(SameBytes("new", readBytes(dir / "b.v2y")));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.v2y", "b.v2y"}));
    {
        OutputFile out(dir / "c.v2y");
        ASSERT_TRUE(out.create(Temporary::kUnnamed));
        ASSERT_TRUE(write(out, "half"));
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.v2y", "b.v2y"}));
}
#endif

// Where no file can be, an unnamed temporary fails as a named one does, for the same reason.
TEST(OutputFileTest, AnUnnamedTemporaryFailsWhereNoFileCanBe) {
    ScratchDir dir;
    OutputFile out(dir / "missing" / "a.v2y");
    EXPECT_FALSE(out.create(Temporary::kUnnamed));
    EXPECT_EQ(out.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pelmox
