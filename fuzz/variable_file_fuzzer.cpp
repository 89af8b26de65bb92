// The readers of group files and Text Editor documents against any bytes: what the group reader
// takes apart lies inside the file and gives the same variables when written again; a Text
// Editor document's pages give back its lines when the reading names no loss; and reading the
// bytes back as a file writes nothing unless it succeeds.
//
// Input: the bytes of a calculator file, as a group file or a single file holds them.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/notefolio_data.h"
#include "engine/read_back.h"
#include "engine/text_editor_data.h"
#include "engine/variable_file.h"
#include "fuzz/invariant.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
    static const pelmox::test::ScratchDir dir("pelmox-variable-file-");
    return dir.path();
}

bool sameVariable(const pelmox::Variable& a, const pelmox::Variable& b) {
    return a.folder == b.folder && a.name == b.name && a.type == b.type && a.contents == b.contents;
}

// The variables in the order the writer puts them: each folder, in the order of its first
// variable, with its variables.
std::vector<pelmox::Variable> byFolder(const std::vector<pelmox::Variable>& variables) {
    std::vector<pelmox::Variable> ordered;
    std::vector<std::string> folders;
    for (const auto& v : variables) {
        if (std::find(folders.begin(), folders.end(), v.folder) == folders.end()) {
            folders.push_back(v.folder);
        }
    }
    for (const std::string& folder : folders) {
        for (const auto& v : variables) {
            if (v.folder == folder) {
                ordered.push_back(v);
            }
        }
    }
    return ordered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pelmox::test::StringSink account;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const pelmox::VariableFileReading reading = pelmox::readVariableFile(bytes);
    EXPECT(static_cast<bool>(reading.check) != reading.check.reason.empty());
    if (!reading.check) {
        std::size_t held = 0;
        for (const auto& v : reading.variables) {
            // The contents lie where the reading says, past their size field.
            EXPECT(v.contents.size() <= pelmox::kMaxContents &&
                   v.contentsOffset + v.contents.size() <= size &&
                   std::equal(v.contents.begin(), v.contents.end(), data + v.contentsOffset) &&
                   (data[v.contentsOffset - 2] << 8 | data[v.contentsOffset - 1]) ==
                       static_cast<int>(v.contents.size()));
            held += v.contents.size() + pelmox::kBlockOverhead;
            if (v.type == pelmox::kNoteFolioType) {
                // A fault of the NoteFolio data lies inside the variable's contents.
                const pelmox::NoteFolioReading note =
                    pelmox::readNoteFolioData(v, reading.signature);
                EXPECT((note.fault == pelmox::NoteFolioFault::kNone) == note.reason.empty());
            }
            if (v.type == pelmox::kTextType) {
                const pelmox::TextDataReading text = pelmox::parseTextData(v.contents);
                if (text.fault == pelmox::TextDataFault::kNone) {
                    const pelmox::TextCards cards = pelmox::cardsOfTextLines(text.lines, 1);
                    const std::vector<std::uint8_t> again =
                        pelmox::textLinesOfCards(cards.cardText.data(), cards.cardText.size());
                    EXPECT(!cards.losses.empty() || again == text.lines);
                }
            }
        }
        EXPECT(held <= size);
        // Written again, the group gives the same variables, each folder's together.
        if (!reading.variables.empty()) {
            const std::vector<pelmox::Variable> variables(reading.variables.begin(),
                                                          reading.variables.end());
            const std::vector<std::uint8_t> written =
                pelmox::writeVariableFile(pelmox::fileHead(pelmox::Model::kVoyage200), variables);
            const pelmox::VariableFileReading again = pelmox::readVariableFile(written);
            EXPECT(!again.check);
            const auto expected = byFolder(variables);
            EXPECT(again.variables.size() == expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT(sameVariable(again.variables[i], expected[i]));
            }
        }
    }

    // Read back as a file: a refusal leaves the input alone in its folder.
    const fs::path work = root() / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path input = work / "in.v2g";
    pelmox::test::writeBytes(input, {reinterpret_cast<const char*>(data), size});
    fs::path text;
    const int result = pelmox::readBack(input, account, text, pelmox::test::fixedTime);
    EXPECT(result >= pelmox::kConverted && result < pelmox::kResultCodeCount);
    if (result != pelmox::kConverted) {
        EXPECT(std::distance(fs::directory_iterator(work), fs::directory_iterator()) == 1);
    }
    fs::remove_all(work);
    return 0;
}
