// The round trip as a property: random card bytes become a NoteFolio file, which is read back
// into text, which is converted again. The second variable equals the first from its size to
// its checksum exactly when the account of the reading names no loss.
//
// Input: byte 0 picks the model (bits 0-1), the text's line ends (bit 2: CR LF, else LF) and
// whether byte 1 stands in the card-count byte (bit 3); the card text starts at byte 2.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/card_text.h"
#include "engine/conversion.h"
#include "engine/notefolio_data.h"
#include "engine/notefolio_text.h"
#include "engine/read_back.h"
#include "fuzz/invariant.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;
using pelmox::test::readBytes;

// A directory of its own for the whole run, removed when the run exits.
const fs::path& root() {
    static const pelmox::test::ScratchDir dir("pelmox-roundtrip-");
    return dir.path();
}

constexpr std::size_t kVariableData = 0x56;
// The heading as a line of its own: a listed title never holds a CR or an LF, so card text
// that spells the heading cannot pass for it.
constexpr char kLossHeading[] = "\r\nConverting this text again would not give the same file:\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const pelmox::Model model = static_cast<pelmox::Model>((data[0] & 3) % 3);
    const bool crlf = (data[0] & 4) != 0;
    const std::vector<std::uint8_t> cardText(data + 2,
                                             data + 2 + std::min(size - 2, pelmox::kMaxCardText));
    const int cards = cardText.empty()
                          ? 0
                          : static_cast<int>(std::count(cardText.begin(), cardText.end(), 0)) + 1;
    const int count = (data[0] & 8) != 0 ? data[1] : cards;

    const fs::path work = root() / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    const pelmox::Variable variable{
        pelmox::kDefaultFolder, "fuzz", pelmox::kNoteFolioType, 0,
        pelmox::noteFolioContents(cardText.data(), cardText.size(), count)};
    const std::vector<std::uint8_t> first =
        pelmox::writeVariableFile(pelmox::fileHead(model, "pelmox:20261213000000"), {variable});
    const fs::path calculator =
        work / (std::string("in.") + pelmox::modelFacts(model).noteFolioExtension);
    const std::string firstBytes(first.begin(), first.end());
    pelmox::test::writeBytes(calculator, firstBytes);

    // Read back through doConv, as the window does. It writes the host's line ends; a text
    // with the other line ends is written straight from the text layout.
    pelmox::test::StringSink account;
    fs::path text;
    EXPECT(pelmox::doConv(calculator, account, text, pelmox::test::fixedTime) ==
           pelmox::kConverted);
    EXPECT(text == work / "in.txt");
    const pelmox::NoteFolioReading reading = pelmox::parseNoteFolio(first, first.size());
    EXPECT(reading.fault == pelmox::NoteFolioFault::kNone);
    const std::string_view lineEnd = crlf ? "\r\n" : "\n";
    const pelmox::NoteFolioText layout = pelmox::noteFolioText(reading.file, "in.v2y", lineEnd);
    if (lineEnd == pelmox::kHostLineEnd) {
        // The account names a loss exactly when the layout has one.
        EXPECT((account.text.find(kLossHeading) != std::string::npos) != layout.losses.empty());
    } else {
        pelmox::test::writeBytes(text, layout.text);
    }

    fs::path again;
    pelmox::ConversionOptions options;
    options.model = model;
    std::string names;
    const int result =
        pelmox::doConv(text, account, again, pelmox::test::fixedTime, names, options);
    // Only a loss can make the text longer than the card text may be.
    EXPECT(result == pelmox::kConverted ||
           (result == pelmox::kTextTooLong && !layout.losses.empty()));
    if (result != pelmox::kConverted) {
        return 0;
    }
    const std::string second = readBytes(again);
    const bool same =
        second.size() == firstBytes.size() &&
        second.compare(kVariableData, std::string::npos, firstBytes, kVariableData) == 0;
    EXPECT(same == layout.losses.empty());
    EXPECT(second.compare(pelmox::kVariableNameOffset, 8, firstBytes, pelmox::kVariableNameOffset,
                          8) == 0);
    return 0;
}
