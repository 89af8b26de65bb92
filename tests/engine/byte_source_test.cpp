// The two byte sources (a file read in blocks, bytes in memory) give the same bytes for the same
// input, however the reads cut it, and a conversion from memory answers as one from the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/byte_source.h"
#include "engine/conversion.h"
#include "engine/input_file.h"
#include "engine/line_source.h"
#include "test_support.h"

namespace pelmox {
namespace {

// Bytes that show where a read went wrong: each position's byte differs from its neighbours'
// for a long way, and zero bytes and CR LF stand among them.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at) {
        bytes[at] = static_cast<char>((at * 7 + at / 251) & 0xFF);
    }
    return bytes;
}

// Reads the whole source in reads of `each` bytes; every read but the last must fill.
std::string readAll(ByteSource& source, std::size_t each, std::string& fault) {
    std::string all;
    std::vector<std::uint8_t> chunk(each);
    for (;;) {
        const std::size_t got = source.read(chunk.data(), each);
        all.append(reinterpret_cast<const char*>(chunk.data()), got);
        if (got < each) {
            if (source.read(chunk.data(), each) != 0) {
                fault = "a read after a short one found more";
            }
            return all;
        }
    }
}

TEST(ByteSourceTest, FileAndMemoryGiveTheSameBytesInAnyCut) {
    constexpr std::size_t kBlock = 96 * 1024;  // the line source's block
    const struct {
        const char* what;
        std::size_t size;
    } inputs[] = {
        {"empty", 0},          {"one byte", 1},
        {"short", 1000},       {"one block less one", kBlock - 1},
        {"one block", kBlock}, {"three blocks and a bit", 3 * kBlock + 5},
    };
    const std::size_t cuts[] = {1, 7, 4096, kBlock, kBlock + 3};
    test::ScratchDir dir;
    for (const auto& input : inputs) {
        const std::string bytes = patterned(input.size);
        const fs::path path = dir / (std::string(input.what) + ".bin");
        test::writeBytes(path, bytes);
        for (const std::size_t each : cuts) {
            if (each == 1 && input.size > kBlock) {
                continue;  // a byte at a time adds nothing over 7 there, and is slow
            }
            InputFile file(path);
            ASSERT_TRUE(file.is_open()) << input.what;
            MemorySource memory(bytes);
            for (ByteSource* source :
                 {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
                const std::string trace = std::string(input.what) + ", reads of " +
                                          std::to_string(each) +
                                          (source == &file ? ", file" : ", memory");
                std::uint64_t size = 1234;
                EXPECT_TRUE(source->size(size)) << trace;
                EXPECT_EQ(size, input.size) << trace;
                std::string fault;
                EXPECT_TRUE(test::SameBytes(bytes, readAll(*source, each, fault))) << trace;
                EXPECT_EQ(fault, "") << trace;
                // Back to a byte in the middle and to the start: the rest from there.
                for (const std::size_t at : {input.size / 2, std::size_t{0}}) {
                    ASSERT_TRUE(source->seek(at)) << trace;
                    EXPECT_TRUE(test::SameBytes(bytes.substr(at), readAll(*source, each, fault)))
                        << trace << ", from " << at;
                }
            }
        }
    }
}

TEST(ByteSourceTest, MemoryRefusesToSeekPastItsEnd) {
    const std::string bytes = "abc";
    MemorySource memory(bytes);
    EXPECT_TRUE(memory.seek(3));
    EXPECT_FALSE(memory.seek(4));
    std::uint8_t b[4] = {};
    EXPECT_EQ(memory.read(b, 4), 0u);  // still at the end, where the refused seek left it
}

#ifndef _WIN32
// A read error ends the input as its end does, and the file keeps why: a directory opens for
// reading on Linux, and reading it fails.
TEST(ByteSourceTest, AReadErrorEndsTheInputAndIsKept) {
    test::ScratchDir dir;
    InputFile folder(dir.path());
    ASSERT_TRUE(folder.is_open());
    EXPECT_FALSE(folder.error());
    std::uint8_t b[16];
    EXPECT_EQ(folder.read(b, sizeof b), 0u);
    EXPECT_EQ(folder.error(), std::error_code(EISDIR, std::generic_category()));

    InputFile missing(dir / "missing.txt");
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.error(), std::error_code(ENOENT, std::generic_category()));
    std::uint64_t size = 0;
    EXPECT_EQ(missing.read(b, sizeof b), 0u);
    EXPECT_FALSE(missing.seek(0));
    EXPECT_FALSE(missing.size(size));
}
#endif

// The line source reads the same lines from either source, also where a line crosses the
// boundary between two of its blocks.
TEST(ByteSourceTest, LinesAcrossBlocksReadTheSameFromFileAndMemory) {
    std::string text;
    for (int line = 0; text.size() < 3 * 96 * 1024; ++line) {
        text += std::string(static_cast<std::size_t>(line % 997), 'a' + line % 26) + "\n";
    }
    test::ScratchDir dir;
    test::writeBytes(dir / "lines.txt", text);
    InputFile file(dir / "lines.txt");
    MemorySource memory(text);
    LineReader fromFile(file);
    LineReader fromMemory(memory);
    std::vector<std::uint8_t> a(1100), b(1100);
    std::string read;
    for (;;) {
        const std::size_t n = fromFile.read(a.data(), a.size());
        ASSERT_EQ(fromMemory.read(b.data(), b.size()), n);
        ASSERT_EQ(std::string(a.begin(), a.begin() + n), std::string(b.begin(), b.begin() + n));
        ASSERT_EQ(fromFile.line(), fromMemory.line());
        read.append(reinterpret_cast<const char*>(a.data()), n);
        if (n == 0) {
            break;
        }
    }
    EXPECT_TRUE(test::SameBytes(text, read));
}

// The page hands doConv the file's bytes: the same result, account and file as from the file
// itself, in both directions, and for a Markdown input that is read twice.
TEST(ByteSourceTest, AConversionFromMemoryAnswersAsOneFromTheFile) {
    const std::string bigDamaged = [] {
        std::string file = test::readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y");
        file.resize(70000, 'x');  // past the longest NoteFolio file: its size is asked for
        return file;
    }();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"shopping.txt", test::readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.txt")},
        {"shopping.v2y", test::readBytes(fs::path(PELMOX_TEST_DATA) / "shopping.v2y")},
        {"big.v2y", bigDamaged},
        {"notes.md", "# Physics\n\n## Motion\n\nv = s / t\n"},
        {"utf16.txt", "\xFF\xFEx\0\\\0y\0\n\0=\0\n\0a\0\n\0"s},
        {"empty.txt", ""},
        {"picture.txt", "\x89PNG\r\n\x1A\n"s},
    };
    for (const auto& c : cases) {
        test::ScratchDir fromFile;
        test::ScratchDir fromMemory;
        test::writeBytes(fromFile / c.name, c.bytes);
        const ConversionRequest onDisk(fromFile / c.name, {}, test::fixedTime);
        const ConversionRequest inMemory(fromMemory / c.name, {}, test::fixedTime);
        test::StringSink fileAccount;
        test::StringSink memoryAccount;
        fs::path fileOfn;
        fs::path memoryOfn;
        MemorySource bytes(c.bytes);
        const int fileResult = doConv(onDisk, fileAccount, fileOfn);
        const int memoryResult = doConv(inMemory, bytes, memoryAccount, memoryOfn);
        EXPECT_EQ(memoryResult, fileResult) << c.name;
        std::string expected = fileAccount.text;
        for (std::size_t at;
             (at = expected.find(fromFile.path().u8string())) != std::string::npos;) {
            expected.replace(at, fromFile.path().u8string().size(), fromMemory.path().u8string());
        }
        EXPECT_EQ(memoryAccount.text, expected) << c.name;
        EXPECT_EQ(memoryOfn.filename(), fileOfn.filename()) << c.name;
        if (fileResult == kConverted) {
            EXPECT_TRUE(test::SameBytes(test::readBytes(fileOfn), test::readBytes(memoryOfn)))
                << c.name;
        }
    }
}

}  // namespace
}  // namespace pelmox
