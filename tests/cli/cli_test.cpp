// Runs the built pelmox-cli as a user would and checks what it prints, writes and returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#else
#include <sys/wait.h>
#endif

namespace pelmox {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::SameBytes;
using test::writeBytes;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string quoted(const fs::path& p) {
    return "\"" + p.u8string() + "\"";
}

class CliTest : public ::testing::Test {
protected:
    CliRun cli(const std::string& args) {
        const fs::path errFile = dir / "stderr.log";
        std::string command = quoted(PELMOX_CLI) + " " + args + " 2>" + quoted(errFile);
#ifdef _WIN32
        // _popen runs `cmd.exe /c`, which strips the first and the last quote of the line; the
        // account's CRs survive only a binary pipe.
        command = "\"" + command + "\"";
        const char* const mode = "rb";
#else
        const char* const mode = "r";
#endif
        CliRun run{};
        std::FILE* pipe = popen(command.c_str(), mode);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, n);
        }
        const int raw = pclose(pipe);
#ifdef _WIN32
        run.status = raw;
#else
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
        run.err = readBytes(errFile);
        fs::remove(errFile);
        return run;
    }

    fs::path copyOf(const char* fixture, const std::string& name) {
        const fs::path to = dir / name;
        fs::copy_file(fs::path(PELMOX_TEST_DATA) / fixture, to);
        return to;
    }

    test::ScratchDir dir;
};

TEST_F(CliTest, ConvertsEveryFileAndPrintsTheAccount) {
    const fs::path a = copyOf("shopping.txt", "a.txt");
    const fs::path b = dir / "b.txt";
    writeBytes(b, "x\\y\n=\ncard\n");
    const CliRun run = cli(quoted(a) + " " + quoted(b));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out.rfind("Opening " + a.u8string() + " ... \r\nFolder: notes\tFilename: lists\n" +
                          "Converting " + a.u8string() + " => ",
                      0),
        0u)
        << run.out;
    const std::string done =
        "File checksum: 0x6f6 (1782)\r\nConversion process completed successfully.\r\n";
    EXPECT_NE(run.out.find(done + "Opening " + b.u8string() + " ... \r\n"), std::string::npos);

    // The file is the fixture's but for the time in its comment label.
    std::string written = readBytes(dir / "notes.lists.v2y");
    const std::string expected = readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
    ASSERT_EQ(written.size(), expected.size());
    written.replace(0x12, 21, expected, 0x12, 21);
    EXPECT_TRUE(SameBytes(expected, written));
    EXPECT_TRUE(fs::exists(dir / "x.y.v2y"));
}

TEST_F(CliTest, ExitStatusIsTheFirstFailure) {
    const fs::path empty = dir / "empty.txt";
    writeBytes(empty, "");
    const fs::path good = copyOf("shopping.txt", "good.txt");
    const CliRun run = cli(quoted(dir / "missing.txt") + " " + quoted(empty) + " " + quoted(good));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("Failed to open " + (dir / "missing.txt").u8string() +
                           "\r\nConversion process failed!!!\r\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("File appears to be empty.\r\nConversion process failed!!!\r\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "notes.lists.v2y"));
}

TEST_F(CliTest, UsageErrorsAndInformation) {
    for (const std::string args : {"", "--frobnicate"}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 64) << args;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("Usage: pelmox-cli FILE..."), run.err.find("Usage")) << run.err;
        EXPECT_NE(run.err.find("Usage"), std::string::npos);
    }
    const CliRun help = cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pelmox-cli FILE...", 0), 0u);
    const CliRun version = cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pelmox-cli ", 0), 0u);
}

TEST_F(CliTest, ExamplesConvertCleanly) {
    for (const auto& entry : fs::directory_iterator(PELMOX_EXAMPLES)) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        const fs::path copy = dir.path() / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        const CliRun run = cli(quoted(copy));
        EXPECT_EQ(run.status, 0) << entry.path() << "\n" << run.out;
    }
}

}  // namespace
}  // namespace pelmox
