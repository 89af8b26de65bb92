/*
 * Tests the document road that turns Word (.docx) and OpenDocument (.odt) packages into card
 * files. Each package is built in memory from XML strings, zipped into the scratch folder and
 * passed through doConv. The written file and the account text are then compared with expected
 * values. DocumentTest installs convertDocument as the road in SetUp and removes it in TearDown,
 * so every test here runs with that road in place. The successful cases cover headings, lists,
 * tables, left-out objects, documents without headings and folder naming; the refused cases expect
 * kNotText, a fixed account text and no output.
 */
#include "engine/office/document_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/document_road.h"
#include "fixtures.h"
#include "test_support.h"
#include "tifiles_check.h"
#include "zip_write.h"

namespace pelmox {
namespace {

using namespace std::string_literals;
using test::ZipPart;

// The rule line that the expected accounts expect before the card titles and the totals; it is a
// reference to the shared test constant.
const std::string& kRule = test::kAccountRule;

// The parts of a Word document around its body, spelled out: the package's relationships, the
// main part's (styles and numbering), a German Word's styles and a numbering of bullets (level
// 0) and numbers (level 1).
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// Declares only the main document part's content type, which is enough for the package to be read
// as a Word document.
const std::string kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
    "PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
// The package relationship rId1 leads from the root to word/document.xml, the part read as the
// body.
const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
// Links styles.xml and numbering.xml to the main part, so that paragraph style ids and list numIds
// in the body can be resolved.
const std::string kDocumentRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/numbering\" Target=\"numbering.xml\"/></Relationships>";
// Heading1 and berschrift1 share the name "heading 1"; berschrift2 is named "Heading 2" with other
// case; Kapitel is based on berschrift2; Gliederung has outline level 0 in its style; Titel is
// named "Title". The first case expects every one of these except Titel to start a card.
const std::string kStyles =
    "<w:styles " + kW +
    ">"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"berschrift1\"><w:name w:val=\"heading 1\"/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"berschrift2\"><w:name w:val=\"Heading 2\"/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Kapitel\"><w:name w:val=\"Kapitel\"/>"
    "<w:basedOn w:val=\"berschrift2\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Gliederung\"><w:name w:val=\"Gliederung\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Titel\"><w:name w:val=\"Title\"/></w:style>"
    "</w:styles>";
// numId 3 maps to abstractNum 7: level 0 is a bullet and level 1 is decimal from 1. In the second
// case the level-1 numbers restart at 1 after each level-0 item ("  1. b", "  2. c", then "  1.
// e").
const std::string kNumbering =
    "<w:numbering " + kW +
    "><w:abstractNum w:abstractNumId=\"7\">"
    "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/></w:lvl>"
    "</w:abstractNum><w:num w:numId=\"3\"><w:abstractNumId w:val=\"7\"/></w:num></w:numbering>";

// Wraps the text in one run with xml:space="preserve", so leading and trailing spaces reach the
// reader; properties go inside pPr, and the default gives an empty pPr.
std::string paragraph(const std::string& text, const std::string& properties = {}) {
    return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r></w:p>";
}

std::string styled(const std::string& style, const std::string& text) {
    return paragraph(text, "<w:pStyle w:val=\"" + style + "\"/>");
}

// Every item uses numId 3, so level 0 or 1 picks a bullet or a number from kNumbering.
std::string item(int level, const std::string& text) {
    return paragraph(text, "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
                               "\"/><w:numId w:val=\"3\"/></w:numPr>");
}

// The order of the parts matters: index 3 is word/document.xml, which refusedCases overwrites for
// the oversized case.
std::vector<ZipPart> word(const std::string& body) {
    return {{"[Content_Types].xml", kContentTypes},
            {"_rels/.rels", kRels},
            {"word/_rels/document.xml.rels", kDocumentRels},
            {"word/document.xml", "<?xml version=\"1.0\"?><w:document " + kW + "><w:body>" + body +
                                      "</w:body></w:document>"},
            {"word/styles.xml", kStyles},
            {"word/numbering.xml", kNumbering}};
}

// Declared on the content root so that the text:, table:, draw: and xlink: names used by the cases
// resolve.
const std::string kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// The mimetype part comes first, and content.xml puts the given list styles in automatic-styles
// and the text in office:text.
std::vector<ZipPart> openDocument(const std::string& styles, const std::string& text,
                                  std::vector<ZipPart> more = {}) {
    std::vector<ZipPart> parts = {
        {"mimetype", "application/vnd.oasis.opendocument.text", true},
        {"content.xml", "<?xml version=\"1.0\"?><office:document-content " + kOdfNamespaces +
                            "><office:automatic-styles>" + styles +
                            "</office:automatic-styles><office:body><office:text>" + text +
                            "</office:text></office:body></office:document-content>"}};
    // Extra parts, such as an embedded formula's content.xml or a manifest, follow the two fixed
    // parts.
    parts.insert(parts.end(), more.begin(), more.end());
    return parts;
}

class DocumentTest : public test::ScratchFixture {
protected:
    // Installed for each test and cleared again in TearDown.
    void SetUp() override { useDocumentRoad(&convertDocument); }
    // The other tests see the engine as the page does, without documents.
    void TearDown() override { useDocumentRoad(nullptr); }

    // Zips the parts to scratch.zip inside the fixture folder and converts the resulting bytes.
    int convert(const std::vector<ZipPart>& parts, const std::string& fileName,
                const ConversionOptions& options = {}) {
        return convertBytes(test::zipBytes(dir / "scratch.zip", parts), fileName, options);
    }

    int convertBytes(const std::string& bytes, const std::string& fileName,
                     const ConversionOptions& options = {}) {
        // The input must exist under fileName, because its extension is part of what the road is
        // given.
        writeInput(bytes, fileName);
        const int result = inputKept(
            bytes, doConv(ConversionRequest(input, options, test::fixedTime), account, ofn));
        // Only a converted result has an output to read back; refused inputs write nothing.
        if (result == kConverted) {
            EXPECT_TRUE(test::ReadsBackWithTifiles(ofn, options.model));
        }
        return result;
    }
};

// The account line expected when the first paragraph is no folder\name line: the notes go to
// folder main, named after the file. For example, Physik.docx gives main\physik and the output
// main.physik.v2y.
std::string named(const std::string& file, const std::string& name) {
    return "The notes are named after the file " + file + ": main\\" + name +
           " (the first paragraph is no folder\\name line).\r\n";
}

// The closing account lines. The byte count equals the length of the card text: the first case's
// text, with its four NUL separators, adds up to 65 bytes over 5 cards.
std::string totals(int bytes, int cards) {
    return kRule + "Got of " + std::to_string(bytes) + " bytes of text data in " +
           std::to_string(cards) + " cards.\r\n";
}

struct DocumentCase {
    const char* label;
    const char* fileName;
    std::vector<ZipPart> parts;
    std::string output;  // the file written
    std::string name;    // its variable
    int cards;
    // Built with the s suffix, so the NUL byte placed before each heading after the first stays in
    // the string instead of ending it.
    std::string text;     // its card text, calculator bytes
    // The part before '|' must match the account up to "Converting ". The part after '|' must
    // match what follows the label line, up to the last "File checksum: ".
    std::string account;  // from the names line after the file to the totals, label left out
    // Lets gtest print a case by its label.
    friend std::ostream& operator<<(std::ostream& os, const DocumentCase& c) {
        return os << c.label;
    }
};

class DocumentCaseTest : public DocumentTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(DocumentCaseTest, GivesTheCardsOfItsHeadings) {
    const DocumentCase& c = GetParam();
    // On failure the whole account is printed, since it holds the reason for the refusal.
    ASSERT_EQ(convert(c.parts, c.fileName), kConverted) << account.text;
    EXPECT_EQ(ofn, dir / c.output);
    EXPECT_TRUE(SameBytes(test::expectedFile(c.name, c.cards, c.text), readBytes(ofn)));
    // The label line and everything from "Converting " up to it are left out of the comparison.
    // The checksum tail is cut off after it, so neither is fixed in the expected text.
    const std::string label = "Inserting label: " + test::kFixedLabel + "\r\n";
    const std::size_t at = account.text.find(label);
    ASSERT_NE(at, std::string::npos) << account.text;
    const std::string before = account.text.substr(0, at);
    std::string after = account.text.substr(at + label.size());
    after = after.substr(0, after.rfind("File checksum: "));
    // When the account has no "Converting ", find gives npos and substr keeps the whole prefix. An
    // empty prefix before '|' therefore requires the account to start with "Converting ".
    EXPECT_EQ(before.substr(0, before.find("Converting ")),
              c.account.substr(0, c.account.find('|')));
    EXPECT_EQ(after, c.account.substr(c.account.find('|') + 1));
}

// Cases in order: style-name headings in two languages, where a direct outline level 9 stops
// berschrift1 from making a heading; lists, tabs, breaks, tracked insertions kept and deletions
// dropped, and table cells joined by " | "; left-out objects, where repeats of one kind are merged
// at their first position; a document without headings becoming one card; a first paragraph
// physik\optik naming the output; and OpenDocument, where runs of spaces collapse, text:s adds
// spaces and an embedded MathML formula is read as "m+1".
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentCaseTest,
    ::testing::Values(
        DocumentCase{
            "HeadingsByStyleNameInTwoLanguages", "Physik.docx",
            word(paragraph("Notes for class 10") + styled("Heading1", "Mechanik") +
                 paragraph("v = s/t") + styled("berschrift1", "Optik") +
                 styled("Kapitel", "Linsen") + paragraph("Outline", "<w:outlineLvl w:val=\"2\"/>") +
                 styled("Gliederung", "Wellen") + styled("Titel", "no heading") +
                 paragraph("Text", "<w:pStyle w:val=\"berschrift1\"/><w:outlineLvl w:val=\"9\"/>")),
            "main.physik.v2y", "physik", 5,
            "Mechanik\rv = s/t\r\0Optik\r\0Linsen\r\0Outline\r\0Wellen\rno heading\rText\r"s,
            named("Physik.docx", "physik") + "|File Comments:\n    Notes for class 10\r\n" + kRule +
                "Card title lines:\r\n  1: Mechanik\r\n  2: Optik\r\n  3: Linsen\r\n"
                "  4: Outline\r\n  5: Wellen\r\n" +
                totals(65, 5)},
        DocumentCase{
            "ListsTablesBreaksAndTrackedChanges", "Listen.docx",
            word(styled("Heading1", "L") + item(0, "a") + item(1, "b") + item(1, "c") +
                 item(0, "d") + item(1, "e") +
                 "<w:p><w:r><w:t>x</w:t><w:tab/><w:t>y</w:t><w:br/><w:t>z</w:t></w:r>"
                 "<w:ins><w:r><w:t>+kept</w:t></w:r></w:ins><w:del><w:r><w:delText>"
                 "gone</w:delText></w:r></w:del></w:p>"
                 "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p><w:p><w:r>"
                 "<w:t>2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>3</w:t></w:r>"
                 "</w:p></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc><w:tc><w:p><w:r><w:t>4"
                 "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"),
            "main.listen.v2y", "listen", 1,
            "L\r\xB7 a\r  1. b\r  2. c\r\xB7 d\r  1. e\rx y\rz+kept\r1 2 | 3\r | 4\r"s,
            named("Listen.docx", "listen") + "|" + kRule + "Card title lines:\r\n  1: L\r\n" + totals(55, 1)},
        DocumentCase{
            "LeftOutPartsNamedOnceEach", "Teile.docx",
            word(styled("Heading1", "T") +
                 "<w:p><w:r><w:t>ab</w:t><w:drawing><pic/></w:drawing></w:r><w:r><w:drawing>"
                 "<c:chart xmlns:c=\"c\"/></w:drawing><w:commentReference w:id=\"1\"/></w:r></w:p>"
                 "<w:p><w:r><w:drawing><pic/></w:drawing><w:t>c</w:t><w:footnoteReference "
                 "w:id=\"2\"/><w:drawing><pic/></w:drawing></w:r></w:p>"),
            "main.teile.v2y", "teile", 1, "T\rab\rc\r",
            named("Teile.docx", "teile") + "|" + kRule + "Card title lines:\r\n  1: T\r\n" +
                "Warning: Paragraph 2, column 3 (and 2 more): a picture is left out.\r\n"
                "Warning: Paragraph 2, column 3: a chart is left out.\r\n"
                "Warning: Paragraph 2, column 3: a comment is left out.\r\n"
                "Warning: Paragraph 3, column 2: a footnote mark is left out, with its note.\r\n" +
                totals(7, 1)},
        DocumentCase{"NoHeadingIsOneCardTitledByItsFirstLine", "Ohne.docx",
                     word(paragraph("") + paragraph("Erste Zeile") + paragraph("zweite")),
                     "main.ohne.v2y", "ohne", 1, "Erste Zeile\rzweite\r",
                     named("Ohne.docx", "ohne") + "|File Comments:\n    \r\n" + kRule +
                         "Card title lines:\r\n  1: Erste Zeile\r\n"
                         "Warning: Paragraph 2, column 1: the document holds no heading, and "
                         "headings start cards: it is one card, titled by its first line.\r\n" +
                         totals(19, 1)},
        DocumentCase{"FirstParagraphNamesTheNotes", "x.docx",
                     word(paragraph("physik\\optik") + styled("Heading1", "A") + paragraph("=b")),
                     "physik.optik.v2y", "optik", 1, "A\r =b\r",
                     "|" + kRule + "Card title lines:\r\n  1: A\r\n" +
                         "Warning: Paragraph 3, column 1: a line that starts with = would start "
                         "a card, so a space goes before it.\r\n" +
                         totals(6, 1)},
        DocumentCase{
            "OpenDocumentText", "02-Wellen.odt",
            openDocument(
                "<text:list-style style:name=\"L1\"><text:list-level-style-number "
                "text:level=\"1\"/><text:list-level-style-bullet text:level=\"2\"/>"
                "</text:list-style>",
                "<text:p>Vor  dem <text:s text:c=\"2\"/>Titel</text:p>"
                "<text:h text:outline-level=\"1\">Wellen</text:h>"
                "<text:p>c = <text:span>λ</text:span>·f<text:line-break/>next<text:tab/>line"
                "</text:p><text:list text:style-name=\"L1\"><text:list-item><text:p>eins</text:p>"
                "<text:list><text:list-item><text:p>unter</text:p></text:list-item></text:list>"
                "</text:list-item><text:list-item><text:p>zwei</text:p></text:list-item>"
                "</text:list><table:table><table:table-row><table:table-cell><text:p>a</text:p>"
                "</table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell>"
                "</table:table-row></table:table>"
                "<text:h text:outline-level=\"2\">Formel</text:h>"
                "<text:p>E = <draw:frame><draw:object xlink:href=\"./Object 1\"/></draw:frame>"
                "<draw:frame><draw:image xlink:href=\"Pictures/p.png\"/></draw:frame></text:p>",
                {{"Object 1/content.xml",
                  "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>m</mi><mo>+</mo>"
                  "<mn>1</mn></math>"}}),
            "main.wellen.v2y", "wellen", 2,
            "Wellen\rc = \x89\xB7"
            "f\rnext line\r1. eins\r  \xB7 unter\r2. zwei\ra | b\r\0Formel\rE = m+1\r"s,
            named("02-Wellen.odt", "wellen") + "|File Comments:\n    Vor dem   Titel\r\n" + kRule +
                "Card title lines:\r\n  1: Wellen\r\n  2: Formel\r\n" +
                "Warning: Paragraph 10, column 8: a picture is left out.\r\n" + totals(73, 2)}));

// A document refused: result 13 with what it is, the advice, nothing written.
struct RefusedCase {
    // Each refused case has a label, a file name, the raw input bytes and the whole expected
    // account.
    const char* label;
    const char* fileName;
    std::string bytes;
    std::string account;
    friend std::ostream& operator<<(std::ostream& os, const RefusedCase& c) {
        return os << c.label;
    }
};

class RefusedDocumentTest : public DocumentTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

// The input kind is set to automatic, so the road itself has to recognise each input as a document
// that it refuses.
TEST_P(RefusedDocumentTest, IsResult13AndWritesNothing) {
    const RefusedCase& c = GetParam();
    ConversionOptions options;
    options.inputKind = InputKind::kAuto;
    EXPECT_EQ(convertBytes(c.bytes, c.fileName, options), kNotText);
    EXPECT_EQ(account.text, c.account);
    // ofn keeps its fixture value and the folder holds only the input file, which shows that
    // nothing was written.
    EXPECT_EQ(ofn, "untouched");
    EXPECT_EQ(dir.names(), std::vector<std::string>{c.fileName});
}

// The bytes of a document's parts, written once in a folder of their own.
std::string zipped(const std::vector<ZipPart>& parts) {
    // Built in a folder of its own because refusedCases runs before any fixture exists, and the
    // fixture folder must end up holding only the input file.
    test::ScratchDir here;
    return test::zipBytes(here / "scratch.zip", parts);
}

// The archive with its parts' encryption flag set, in each local header and in the directory.
std::string encrypted(std::string zip) {
    // The general purpose bit flag sits at offset 6 of a ZIP local file header and at offset 8 of
    // a central directory header; bit 0 marks the entry as encrypted.
    constexpr std::size_t kLocalFlags = 6;
    constexpr std::size_t kCentralFlags = 8;
    // Each found signature gets its flag set, and ++at moves the search past it, so every header
    // is visited once.
    for (std::size_t at = 0; (at = zip.find("PK\x03\x04", at)) != std::string::npos; ++at) {
        zip[at + kLocalFlags] = static_cast<char>(zip[at + kLocalFlags] | 1);
    }
    for (std::size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; ++at) {
        zip[at + kCentralFlags] = static_cast<char>(zip[at + kCentralFlags] | 1);
    }
    return zip;
}

// The start that every refused account shares.
const std::string kNoText = "Not a text file: ";
// The advice that follows each refusal caused by a password.
const std::string kPassword = "Save it without a password and convert that file.\r\n";

// Erase-remove takes out every part with that name and returns the shortened copy.
std::vector<ZipPart> withoutPart(std::vector<ZipPart> parts, const std::string& name) {
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [&](const ZipPart& part) { return part.name == name; }),
                parts.end());
    return parts;
}

std::vector<RefusedCase> refusedCases() {
    // One small valid document is zipped once and used for both the cut archive and the encrypted
    // one.
    const std::string document = zipped(word(paragraph("x")));
    // 65 MiB of one letter, which deflates to some 64 KB.
    std::vector<ZipPart> bomb = word(paragraph("x"));
    // 65u << 20 is 68,157,440 bytes of text, one MiB past the 64 MiB that the refusal names, while
    // the deflated part stays small.
    bomb[3].bytes = "<w:document " + kW + "><w:body><w:p><w:r><w:t>" + std::string(65u << 20, 'x') +
                    "</w:t></w:r></w:p></w:body></w:document>";
    // Eight signature bytes followed by 504 zeros make a 512-byte header for the cfb case.
    std::string cfb = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0');
    // The stream name is written with a zero byte after each character, as a UTF-16LE name of
    // ASCII letters.
    for (const char c : std::string("EncryptedPackage")) {
        cfb += c;
        cfb += '\0';
    }
    // Each account is compared whole, so the wording and the \r\n endings must match exactly.
    return {
        {"DamagedZip", "cut.docx", document.substr(0, document.size() - 30),
         kNoText + "it starts like a ZIP archive, but its directory cannot be read.\r\n"},
        {"ZipThatIsNoDocument", "notes.docx", zipped({{"a.txt", "hello"}}),
         kNoText + "it is a ZIP archive that holds no Word or OpenDocument document.\r\n"},
        {"MissingMainPart", "parts.docx", zipped(withoutPart(word(""), "word/document.xml")),
         kNoText + "it is a Word document (.docx) without its part word/document.xml.\r\n"},
        {"MainPartNoXml", "bad.docx",
         zipped({{"[Content_Types].xml", kContentTypes},
                 {"_rels/.rels", kRels},
                 {"word/document.xml", "<w:document><w:body>"}}),
         kNoText + "it is a Word document (.docx) whose part word/document.xml is no "
                   "well-formed XML.\r\n"},
        {"EncryptedParts", "locked.docx", encrypted(document),
         kNoText + "it is an Office document locked with a password.\r\n" + kPassword},
        {"WordWithAPassword", "secret.docx", cfb,
         kNoText + "it is a Word document (.docx) locked with a password.\r\n" + kPassword},
        {"EncryptedOpenDocument", "locked.odt",
         zipped(openDocument("", "<text:p>x</text:p>",
                             {{"META-INF/manifest.xml",
                               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:"
                               "opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
                               "manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
                               "</manifest:file-entry></manifest:manifest>"}})),
         kNoText + "it is an OpenDocument text (.odt) locked with a password.\r\n" + kPassword},
        {"ZipBomb", "bomb.docx", zipped(bomb),
         kNoText + "it is a Word document (.docx) whose XML expands past 64 MiB, so it is not "
                   "read.\r\n"},
    };
}

// The cases are built once, when the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedDocumentTest, ::testing::ValuesIn(refusedCases()));

// Asked to read a text as a document, the road says it is none; left to the input, a .docx
// that is a text stays a text.
TEST_F(DocumentTest, TextAskedToBeADocumentIsRefused) {
    ConversionOptions options;
    // Forcing the document kind makes plain text fail with the account that names the missing ZIP
    // archive.
    options.inputKind = InputKind::kDocument;
    EXPECT_EQ(convertBytes("a\\b\n=c\n", "in.txt", options), kNotText);
    EXPECT_EQ(account.text,
              kNoText + "it is no Word or OpenDocument document (no ZIP archive).\r\n");
    // The account is cleared so that the second conversion is checked on its own.
    account.text.clear();
    // With the default input kind, the .docx extension alone does not make text bytes a document,
    // so they convert as text.
    EXPECT_EQ(convertBytes("a\\b\n=c\n", "in.docx"), kConverted);
}

}  // namespace
}  // namespace pelmox
