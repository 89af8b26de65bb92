// A folder given as input: its notes files, by extension in any case, in name order, without
// its subfolders; a folder without notes stays itself.
#include "engine/notes_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace pelmox {
namespace {

namespace fs = std::filesystem;

TEST(NotesFolder, NotesFilesInNameOrder) {
    test::ScratchDir dir;
    fs::create_directories(dir / "sub.txt");  // a folder, whatever its name says
    for (const char* name :
         {"b.txt", "a.markdown", "C.MD", "notes.docx.bak", "readme", "x.v2y", "z.Txt", ".txt"}) {
        test::writeBytes(dir / name, "x");
    }
    std::error_code ec;
    const std::vector<fs::path> notes = notesInFolder(dir.path(), ec);
    EXPECT_FALSE(ec);
    // ".txt" alone is a name without an extension.
    EXPECT_EQ(notes, (std::vector<fs::path>{dir / "C.MD", dir / "a.markdown", dir / "b.txt",
                                            dir / "z.Txt"}));

    EXPECT_TRUE(notesInFolder(dir / "missing", ec).empty());
    EXPECT_TRUE(ec);
}

TEST(NotesFolder, FoldersOpenedAmongFiles) {
    test::ScratchDir dir;
    fs::create_directories(dir / "topics");
    fs::create_directories(dir / "empty");
    test::writeBytes(dir / "topics" / "2.md", "x");
    test::writeBytes(dir / "topics" / "1.txt", "x");
    const std::vector<fs::path> inputs = {dir / "a.txt", dir / "topics", dir / "empty",
                                          dir / "missing"};
    EXPECT_EQ(withFoldersOpened(inputs),
              (std::vector<fs::path>{dir / "a.txt", dir / "topics" / "1.txt",
                                     dir / "topics" / "2.md", dir / "empty", dir / "missing"}));
}

}  // namespace
}  // namespace pelmox
