// NoteFolio files read back as Markdown notes: the notes' bytes, the round trip that converting
// them again gives the same file, and each place where it cannot.
#include "engine/notefolio_markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/read_back.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_check.h"

namespace pelmox {
namespace {

using namespace std::string_literals;

NoteFolioFile fileOf(const std::string& cards, int count) {
    NoteFolioFile file;
    file.signature = "**TI92P*";
    file.folder = "main";
    file.name = "notes";
    file.cardCount = static_cast<std::uint8_t>(count);
    file.cardText.assign(cards.begin(), cards.end());
    return file;
}

// Markup escaped, bullets back as Markdown's, a blank line before each later heading; code
// after a blank line kept as it is.
TEST(NoteFolioMarkdownTest, WritesEachCardAsAHeadingAndItsLines) {
    const NoteFolioText notes = noteFolioMarkdown(
        fileOf("Motion *1*\r\xB7 v_0 = 2\r  \xB7 [a](b) | c\r- d\r---\r\r    x*y\r\0"
               "\rsecond\r"s,
               2),
        "\n");
    EXPECT_TRUE(
        SameBytes("main\\notes\n"
                  "# Motion \\*1\\*\n"
                  "- v\\_0 = 2\n"
                  "  - \\[a\\](b) \\| c\n"
                  "\\- d\n"
                  "\\---\n"
                  "\n"
                  "    x*y\n"
                  "\n"
                  "#\n"
                  "second\n",
                  notes.text));
    EXPECT_EQ(notes.cards, 2);
    EXPECT_EQ(notes.titles, (std::vector<std::string>{"Motion *1*", ""}));
    EXPECT_EQ(notes.losses, std::vector<std::string>{});
}

struct LossCase {
    const char* label;
    std::string cards;
    int count;
    std::string loss;
};

class MarkdownLossTest : public ::testing::TestWithParam<LossCase> {};

// What Markdown cannot say is named, with the card, its line and the line of the notes.
TEST_P(MarkdownLossTest, NamesWhatWouldNotComeBack) {
    const LossCase& c = GetParam();
    EXPECT_EQ(noteFolioMarkdown(fileOf(c.cards, c.count), "\n").losses,
              std::vector<std::string>{c.loss});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownLossTest,
    ::testing::Values(
        LossCase{"TrailingBlanks", "T\rx  \r", 1,
                 "Card 1, line 2 (line 3 of the notes): it ends in blanks (a title also starts "
                 "with them), which Markdown leaves out"},
        LossCase{"TitleStartingWithBlanks", " T\r", 1,
                 "Card 1, line 1 (line 2 of the notes): it ends in blanks (a title also starts "
                 "with them), which Markdown leaves out"},
        LossCase{"LastLineBlank", "T\rx\r\r", 1,
                 "Card 1, line 3 (line 4 of the notes): the card ends in a blank line, which "
                 "Markdown reads as the space before the next heading"},
        LossCase{"NoLineEnd", "T\rx", 1,
                 "Card 1, line 2 (line 3 of the notes): the card ends without a line end; the "
                 "notes give this line one, which comes back as a carriage return"},
        LossCase{"LeadingEquals", "T\r=x\r", 1,
                 "Card 1, line 2 (line 3 of the notes): it starts with \"=\", which would start "
                 "a new card; it comes back with a space before it"},
        LossCase{"CountByte", "T\r", 2,
                 "the card count byte says 2, but the file holds 1 cards; converting again "
                 "stores 1"}),
    [](const auto& info) { return std::string(info.param.label); });

// Notes converted, read back as Markdown, and converted again give the same file, for every
// calculator and both kinds of document.
struct RoundTrip {
    Model model;
    VariableKind kind;
};

class MarkdownRoundTripTest : public ::testing::TestWithParam<RoundTrip> {
protected:
    std::string convertAt(const fs::path& at, const std::string& bytes) {
        writeBytes(at, bytes);
        test::StringSink log;
        fs::path written;
        ConversionOptions options;
        options.model = GetParam().model;
        options.kind = GetParam().kind;
        EXPECT_EQ(doConv(ConversionRequest(at, options, test::fixedTime), log, written), kConverted)
            << log.text;
        if (GetParam().kind == VariableKind::kNoteFolio) {
            EXPECT_TRUE(test::ReadsBackWithTifiles(written, GetParam().model));
        }
        return readBytes(written);
    }

    void expectRoundTrip(const std::string& what, const std::string& text) {
        fs::create_directories(dir / what / "again");
        const std::string first = convertAt(dir / what / "in.txt", text);
        const fs::path file = dir / what / "first.v2y";
        writeBytes(file, first);
        ConversionRequest request(file, {}, test::fixedTime);
        request.toText = true;
        request.toMarkdown = true;
        test::StringSink log;
        fs::path notes;
        ASSERT_EQ(doConv(request, log, notes), kConverted) << what << log.text;
        EXPECT_EQ(notes, dir / what / "first.md");
        EXPECT_EQ(log.text.find("would not give"), std::string::npos) << what << log.text;
        const std::string again = convertAt(dir / what / "again" / "in.md", readBytes(notes));
        EXPECT_TRUE(SameBytes(first, again)) << what << "\n" << readBytes(notes);
    }

    test::ScratchDir dir;
};

TEST_P(MarkdownRoundTripTest, ConvertingTheNotesAgainGivesTheSameFile) {
    expectRoundTrip("shopping", readBytes(PELMOX_TEST_DATA "/shopping.txt"));
    expectRoundTrip("formulas", readBytes(PELMOX_EXAMPLES "/formulas.txt"));
    expectRoundTrip("mechanik", readBytes(PELMOX_EXAMPLES "/mechanik-utf8.txt"));
    expectRoundTrip("windows-1252", "a\\b\r\n=\r\n\xBB x \xAE \x80 \xE9\r\n=\r\n\x9A\r\n");
    expectRoundTrip("markup",
                    "x\\y\n= Title with # and *stars* [[w]]\n- dash\n+ plus\n> quote\n---\n"
                    "* star\na | b\n|---|\n<b>html</b>\n```\n[link](x) ![pic](y) ![[embed]]\n"
                    "x_1 and 2*3*4 and `code`\nback\\slash\\\n&amp; stays\n  two blanks\n"
                    "    indented on\n\n    code after a blank *x*\n\xC2\xB7 bullet\n"
                    "  \xC2\xB7 nested\n1. one\n-\n~~~\n# hash\n\t tab\nlast\n=\n=\nafter an "
                    "empty title\n");
}

INSTANTIATE_TEST_SUITE_P(EveryModelAndKind, MarkdownRoundTripTest,
                         ::testing::Values(RoundTrip{Model::kVoyage200, VariableKind::kNoteFolio},
                                           RoundTrip{Model::kTi92Plus, VariableKind::kNoteFolio},
                                           RoundTrip{Model::kTi89, VariableKind::kNoteFolio},
                                           RoundTrip{Model::kVoyage200, VariableKind::kText},
                                           RoundTrip{Model::kTi89, VariableKind::kText}));

}  // namespace
}  // namespace pelmox
