// Wildcards in file arguments, expanded as a Windows program expands them.
#include "engine/file_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/failure_reason.h"
#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;

// Together the rows show that case is ignored, that the pattern must cover the whole name
// ("deutsch.txt.bak" fails), that '*' may match nothing, as with ".txt" and "", and that '?' takes
// exactly one character.
TEST(FilePatternsTest, WildcardMatchesAsWindowsDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.txt", "deutsch.txt", true},
        {"*.txt", "DEUTSCH.TXT", true},
        {"*.txt", "deutsch.txt.bak", false},
        {"*.txt", ".txt", true},
        {"d*.md", "deutsch.md", true},
        {"d*.md", "adeutsch.md", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "\xC3\xBC.txt", true},  // ? is one character, also of two UTF-8 bytes
        {"?.txt", "ab.txt", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*", "anything", true},
        {"**", "", true},
        {"?", "", false},
        {"sch*ler.txt", "sch\xC3\xBCler.txt", true},
    };
    for (const Case& c : cases) {
        // Streaming the pattern and the name makes a failing row say which one it was.
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(FilePatternsTest, ExpandsInNameOrderAndKeepsWhatMatchesNothing) {
    test::ScratchDir dir;
    for (const char* name : {"b.txt", "A.txt", "c.md", "a2.txt", "\xC3\xBC.txt"}) {
        test::writeBytes(dir / name, "x");
    }
    fs::create_directory(dir / "folder.txt");  // only files are matched
    // Results follow argument order: the .txt files, then "c.md" as given, then "*.odt" unchanged
    // because nothing matches it, then "c.md" again from "?.md", with duplicates kept. Within one
    // pattern, A.txt comes before a2.txt and b.txt, so sorting ignores case, and the two-byte ü
    // comes last.
    const std::vector<fs::path> files =
        expandWildcards({dir / "*.txt", dir / "c.md", dir / "*.odt", dir / "?.md"});
    EXPECT_EQ(files, (std::vector<fs::path>{dir / "A.txt", dir / "a2.txt", dir / "b.txt",
                                            dir / "\xC3\xBC.txt", dir / "c.md", dir / "*.odt",
                                            dir / "c.md"}));
}

// In the current folder, a name comes back as the user typed it, with no "./" before it.
TEST(FilePatternsTest, ExpandsInTheCurrentFolderWithoutAPrefix) {
    test::ScratchDir dir;
    test::writeBytes(dir / "one.txt", "x");
    // The working folder is process-wide, so it is put back before the check, leaving later tests
    // in the folder where they began.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const std::vector<fs::path> files = expandWildcards({"*.txt"});
    fs::current_path(previous);
    EXPECT_EQ(files, (std::vector<fs::path>{"one.txt"}));
}

TEST(FilePatternsTest, NoMatchIsTheReasonAnOpeningGives) {
    EXPECT_EQ(reasonLine(noFileMatches()), "Reason: No file matches this name\r\n");
    std::error_code why;
    EXPECT_FALSE(isRegularFile("no such *.txt", why));
    // The no-match reason is expected exactly when kExpandsWildcards is true.
    EXPECT_EQ(why == noFileMatches(), kExpandsWildcards);
}

}  // namespace
}  // namespace pelmox
