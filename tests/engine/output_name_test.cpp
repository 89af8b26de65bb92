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

}  // namespace
}  // namespace pelmox
