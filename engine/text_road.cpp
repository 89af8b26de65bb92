#include "engine/text_road.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/account_text.h"
#include "engine/byte_order.h"
#include "engine/failure_reason.h"
#include "engine/missing_characters.h"
#include "engine/notefolio_data.h"
#include "engine/output_file.h"
#include "engine/output_name.h"
#include "engine/output_set.h"
#include "engine/text_editor_data.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

// Result 9's other account texts, for a text read as UTF-8 or UTF-16 that is not. A file
// refused as UTF-8 may be a Windows-1252 file after all: the next line says how to read it so.
constexpr char kInvalidUtf8Text[] =
    "Line %d, column %d: the text is not valid UTF-8 (byte 0x%s).\r\n";
constexpr char kOddUtf16Text[] =
    "Line %d, column %d: the text is not valid UTF-16 (an odd number of bytes).\r\n";
constexpr char kUnpairedSurrogateText[] =
    "Line %d, column %d: the text is not valid UTF-16 (unpaired surrogate 0x%s).\r\n";

// Result 7 for a Text Editor document: its lines hold a command byte each, and its size field
// counts them with the cursor and the end.
constexpr char kTextVariableTooLongText[] =
    "The Text Editor document would hold %d bytes of lines, more than its %d; split the cards "
    "over more than one file.\r\n";
constexpr char kTextVariableText[] = "Text Editor document of %d bytes in %d pages.\r\n";

// Whether the lines fit the Text Editor document's size field; says so when they do not.
bool fitsTextVariable(const std::vector<std::uint8_t>& lines, TextSink& outBox) {
    if (lines.size() <= kMaxTextLines) {
        return true;
    }
    const std::string text = fillIn(kTextVariableTooLongText,
                                    {std::to_string(lines.size()), std::to_string(kMaxTextLines)});
    outBox.AppendText(text);
    outBox.AddProblem(failureProblem(kTextTooLong, text));
    return false;
}

// Result 9 lists this many of the characters the calculator lacks, and counts the rest.
constexpr std::size_t kListedMissingCharacters = 20;

constexpr char kColonRule[] = "::::::::::::::::::::::::::::::::::::::::\r\n";
constexpr int kHeadLines = 10;
constexpr std::size_t kHeadLineCapacity = 1023;

std::string shown(const fs::path& path) {
    return path.u8string();
}

// The output file always lands directly in the input's directory: a name is joined to it as
// it is, and a name that is not a plain file name there is refused when the file is created.
fs::path besideInput(const fs::path& directory, const std::string& utf8Name) {
    fs::path path = directory.empty() ? fs::path() : directory / "";
    path += fs::u8path(utf8Name);
    return path;
}

// A plain file name is one path component with no root: joined to a directory, it names a file
// in that directory and nowhere else. Slashes and backslashes are refused on every host, also
// where they are ordinary characters, so that a name is refused or taken alike everywhere. On
// Windows a colon is never part of a file name: "c:.x.v2y" lies in the current directory of
// drive C:, and "dir\c:.x.v2y" is an alternate data stream of the file "dir\c".
bool isPlainFileName(const std::string& utf8Name) {
#ifdef _WIN32
    constexpr char kNeverInAName[] = "/\\:";
#else
    constexpr char kNeverInAName[] = "/\\";
#endif
    const fs::path name = fs::u8path(utf8Name);
    return utf8Name.find_first_of(kNeverInAName) == std::string::npos && !name.has_root_path() &&
           !name.has_parent_path() && name.filename() == name;
}

// How a failure goes on after its text: the "Reason: " line, the choice that would help, the
// warning of an encoding that was forced (it may be why), and the head listing of the input
// where the code has one.
struct Rejection {
    std::string reason;
    Choice advice = Choice::kNone;
    const Warnings* forced = nullptr;
    LineReader* input = nullptr;
    Encoding encoding = Encoding::kWindows1252;
};

// The failures that are about the name line, which is line 1.
bool aboutNameLine(int code) {
    return code == kBlankNameLine || code == kNameTooLong || code == kNoNameLine;
}

// Appends the failure's text and what follows it, gives it to the answer, and returns the code.
int reject(TextSink& outBox, int code, std::string_view path = {}, const Rejection& more = {}) {
    const ResultTexts& texts = resultTexts(code);
    const std::string text = fillIn(texts.account, {path});
    outBox.AppendText(text);
    outBox.AppendText(more.reason);
    outBox.AppendText(adviceLine(outBox, more.advice));
    Problem failure = failureProblem(code, text, more.reason, more.advice);
    failure.place.line = aboutNameLine(code) ? 1 : 0;
    outBox.AddProblem(failure);
    if (more.forced != nullptr) {
        more.forced->append(outBox);
    }
    if (texts.listsHead && more.input != nullptr) {
        showHead(*more.input, kHeadLines, outBox, more.encoding);
    }
    return code;
}

// A failure that the system gave a reason for, with the reason on a line of its own.
int rejectFor(TextSink& outBox, int code, const fs::path& path, const std::error_code& why) {
    Rejection more;
    more.reason = reasonLine(why);
    return reject(outBox, code, shown(path), more);
}

// The answer's error for a line of result 9 (a character or text the calculator cannot take),
// as the account gives it.
Problem characterProblem(const std::string& line, int lineNumber, std::size_t column, Choice advice,
                         Problem::Invalid invalid = Problem::kValidText) {
    Problem problem = failureProblem(kNoCalculatorCharacter, line, {}, advice);
    problem.place.line = lineNumber;
    problem.place.column = column;
    problem.invalid = invalid;
    return problem;
}

// Result 9 for a text that is not valid in the encoding it is read in. A text refused as UTF-8
// gets the advice to read it as Windows-1252 unless the caller knows better.
int rejectInvalid(TextSink& outBox, const InputEncoding& reading, bool adviseWindows1252 = true) {
    const std::string line = std::to_string(reading.invalidLine);
    const std::string column = std::to_string(reading.invalidColumn);
    std::string text;
    Choice advice = Choice::kNone;
    Problem::Invalid invalid = Problem::kNotUtf16;
    switch (reading.fault) {
        case InputEncoding::kInvalidUtf8:
            text =
                fillIn(kInvalidUtf8Text, {line, column, hexDigits(reading.invalidUnit, 2, true)});
            advice = adviseWindows1252 ? Choice::kWindows1252 : Choice::kNone;
            invalid = Problem::kNotUtf8;
            break;
        case InputEncoding::kOddUtf16:
            text = fillIn(kOddUtf16Text, {line, column});
            break;
        case InputEncoding::kUnpairedSurrogate:
            text = fillIn(kUnpairedSurrogateText,
                          {line, column, hexDigits(reading.invalidUnit, 4, true)});
            break;
        case InputEncoding::kValid:
            return kNoCalculatorCharacter;
    }
    outBox.AppendText(text);
    outBox.AppendText(adviceLine(outBox, advice));
    outBox.AddProblem(characterProblem(text, reading.invalidLine,
                                       static_cast<std::size_t>(reading.invalidColumn), advice,
                                       invalid));
    return kNoCalculatorCharacter;
}

// The account line of one character the calculator lacks.
std::string missingCharacterLine(const InputFault& fault) {
    std::string character;
    appendUtf8(character, fault.fault.character);
    return fillIn(resultTexts(kNoCalculatorCharacter).account,
                  {std::to_string(fault.line), std::to_string(fault.fault.column), character,
                   codePointDigits(fault.fault.character)});
}

// Result 9, with the line and column of the character or the line of the invalid text. Where
// the input is at hand, every other character the calculator lacks follows, up to a limit,
// so that one run shows all that must change, and then how the front end puts stand-ins there.
int rejectCharacter(TextSink& outBox, const InputFault& fault, LineReader* input = nullptr) {
    if (fault.fault.kind == CharacterFault::kInvalidUtf8) {
        InputEncoding reading;
        reading.fault = InputEncoding::kInvalidUtf8;
        reading.invalidLine = fault.line;
        reading.invalidColumn = fault.fault.column;
        reading.invalidUnit = fault.fault.character;  // the byte
        return rejectInvalid(outBox, reading);
    }
    std::vector<Problem> listed;
    auto list = [&](const InputFault& missing) {
        const std::string line = missingCharacterLine(missing);
        outBox.AppendText(line);
        listed.push_back(
            characterProblem(line, missing.line, missing.fault.column, Choice::kReplaceMissing));
    };
    list(fault);
    int more = 0;
    if (input != nullptr) {
        const MissingCharacters all = missingCharacters(*input, kListedMissingCharacters + 1);
        more = all.more;
        for (const InputFault& other : all.listed) {
            const bool after = other.line > fault.line || (other.line == fault.line &&
                                                           other.fault.column > fault.fault.column);
            if (!after) {
                continue;
            }
            if (listed.size() < kListedMissingCharacters) {
                list(other);
            } else {
                ++more;
            }
        }
        if (more > 0) {
            outBox.AppendText(fillIn("and %d more.\r\n", {std::to_string(more)}));
        }
    }
    outBox.AppendText(adviceLine(outBox, Choice::kReplaceMissing));
    listed.back().more = static_cast<std::size_t>(more);
    for (const Problem& problem : listed) {
        outBox.AddProblem(problem);
    }
    return kNoCalculatorCharacter;
}

// The account line of a finished file's checksum, its last two bytes.
std::string checksumLine(const std::uint8_t* file, std::size_t size) {
    const unsigned checksum = le16(file + size - kChecksumSize);
    return fillIn("File checksum: %x (%d)\r\n", {hexNumber(checksum), std::to_string(checksum)});
}

// Where the file starts with a byte-order mark that the encoding asked for reads otherwise.
ForcedEncoding contradictedMark(LineReader& reader, EncodingChoice choice) {
    const std::uint8_t* head = nullptr;
    std::size_t size = 0;
    reader.head(head, size);
    ForcedEncoding forced;
    const bool utf8Mark =
        size >= sizeof kByteOrderMark && std::equal(kByteOrderMark, std::end(kByteOrderMark), head);
    const bool utf16Mark = utf16Reading(head, size, EncodingChoice::kAuto).utf16;
    if (utf8Mark && (choice == EncodingChoice::kWindows1252 || choice == EncodingChoice::kUtf16)) {
        forced.kind = ForcedEncoding::kUtf8Mark;
    } else if (utf16Mark &&
               (choice == EncodingChoice::kWindows1252 || choice == EncodingChoice::kUtf8)) {
        forced.kind = ForcedEncoding::kUtf16Mark;
    }
    return forced;
}

// What a first line that is almost a name line should have been, as result 12 says it too.
constexpr char kExpectedNames[] = "it must name the folder and the variable, e.g. notes\\physics.";

// The "Reason: " line that says why, where there is more to say than the result's own text.
std::string reasonLineFor(const std::string& why) {
    return why.empty() ? why : "Reason: " + why + "\r\n";
}

// A first line without a backslash that holds a slash: the slash stands where the backslash
// belongs. Says what the line with a backslash would name.
std::string slashInstead(const std::string& line) {
    const std::size_t slash = line.find('/');
    const std::string folder = line.substr(0, slash);
    const std::string name = line.substr(slash + 1);
    return fillIn("%s\\%s names the folder %s and the variable %s.", {folder, name, folder, name});
}

// For result 4: what the first line (as the host spells it) holds, where it is almost a name
// line, and what was expected. A line with control characters in it (CRs of a file that ends
// only some lines in LF) is no line a user typed as a name: nothing to say of it.
std::string tooLongReason(const std::string& line, bool folderGiven) {
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return {};
    }
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') {
        ++hashes;
    }
    if (hashes >= 1 && hashes <= 6 && (hashes == line.size() || line[hashes] == ' ')) {
        return fillIn("the first line \"%s\" is a Markdown heading; %s", {line, kExpectedNames});
    }
    const bool drive = line.size() >= 3 && std::isalpha(static_cast<unsigned char>(line[0])) &&
                       line[1] == ':' && (line[2] == '\\' || line[2] == '/');
    if (drive) {
        return fillIn("the first line \"%s\" is a file's path; %s", {line, kExpectedNames});
    }
    if (!folderGiven && line.find('/') != std::string::npos) {
        return fillIn("the first line \"%s\" has a slash where the backslash belongs: %s",
                      {line, slashInstead(line)});
    }
    if (!folderGiven && line.find(' ') != std::string::npos) {
        return fillIn("the first line \"%s\" reads as a title; %s", {line, kExpectedNames});
    }
    return {};
}

// For result 6: a name line without a backslash whose slash a file name cannot hold.
std::string slashReason(const std::string& line, bool folderGiven) {
    if (folderGiven || line.find('/') == std::string::npos) {
        return {};
    }
    return fillIn(
        "a file name cannot hold the slash of \"%s\"; the backslash parts the folder from the "
        "variable: %s",
        {line, slashInstead(line)});
}

// The whole file goes out in one write, to a temporary file that takes the output's name
// when it is complete; a name that another file has is passed over. A failure names the file
// the output would have been, after the names passed over.
int writeOutput(const std::uint8_t* file, std::size_t size, OutputName& name, fs::path& ofn,
                TextSink& outBox, WrittenFile& written, bool replace) {
    const fs::path wanted = ofn;
    auto answer = [&](int result) {
        written.path = ofn;
        written.written = result == kConverted;
        written.clashed = ofn != wanted;
        outBox.AddFile(written);
        return result;
    };
    OutputFile out(ofn);
    if (!out.create(temporaryFor(replace))) {
        ofn = name.avoidClash(outBox);
        return answer(rejectFor(outBox, kCreateFailed, ofn, out.error()));
    }
    if (!out.write(file, size)) {
        ofn = name.avoidClash(outBox);
        return answer(rejectFor(outBox, kWriteFailed, ofn, out.error()));
    }
    if (!commitNamed(name, out, ofn, outBox, checksumLine(file, size), replace)) {
        return answer(rejectFor(outBox, kWriteFailed, ofn, out.error()));
    }
    written.replaced = out.replaced();
    return answer(kConverted);
}

// Split notes: every part is written to its temporary file before any takes its name, so that
// a failure leaves no part behind; a part whose name is taken takes the time-stamped one, as a
// single file does. ofn ends on the first part's file.
int writeParts(const TextFile& built, const fs::path& directory, const std::string& extension,
               TextSink& outBox, fs::path& ofn, const WrittenFile& each, bool replace) {
    OutputSet parts(replace);
    // The answer names every part: written once all are, otherwise the part that failed.
    auto answerPart = [&](std::size_t at, const fs::path& path, bool written) {
        WrittenFile part = each;
        part.path = path;
        part.name = built.parts[at].name;
        part.part = static_cast<int>(at + 1);
        part.written = written;
        part.replaced = written && parts.replaced(at);
        part.clashed = path != besideInput(directory, built.folder + "." + part.name + extension);
        outBox.AddFile(part);
    };
    std::vector<std::vector<std::uint8_t>> files;
    files.reserve(built.parts.size());
    for (std::size_t at = 0; at < built.parts.size(); ++at) {
        const SplitPart& part = built.parts[at];
        Variable variable = built.variable;
        variable.name = part.calculatorName;
        variable.type = part.type;
        variable.contents = part.contents;
        const std::vector<std::uint8_t>& file =
            files.emplace_back(writeVariableFile(built.head, {variable}));
        const std::string fileName = built.folder + "." + part.name + extension;
        ofn = besideInput(directory, fileName);
        if (!isPlainFileName(fileName)) {
            ofn = OutputName(ofn, built.time).avoidClash(outBox);
            answerPart(at, ofn, false);
            return reject(outBox, kCreateFailed, shown(ofn));
        }
        if (!parts.stage(ofn, built.time, file.data(), file.size())) {
            ofn = parts.failedPath(outBox);
            answerPart(at, ofn, false);
            return rejectFor(outBox, parts.failedCreating() ? kCreateFailed : kWriteFailed, ofn,
                             parts.error());
        }
    }
    for (std::size_t at = 0; at < built.parts.size(); ++at) {
        outBox.AppendText(
            fillIn("Part %d => %s\r\n", {std::to_string(at + 1), shown(parts.path(at))}));
        if (!parts.name(at, outBox, checksumLine(files[at].data(), files[at].size()))) {
            ofn = parts.path(at);
            answerPart(at, ofn, false);
            return rejectFor(outBox, kWriteFailed, ofn, parts.error());
        }
    }
    for (std::size_t at = 0; at < parts.size(); ++at) {
        answerPart(at, parts.path(at), true);
    }
    ofn = parts.path(0);
    return kConverted;
}

}  // namespace

void showHead(LineReader& fp, int num, TextSink& outBox, Encoding encoding) {
    std::vector<std::uint8_t> line(kHeadLineCapacity + 1);
    fp.rewind();
    outBox.AppendText(fillIn("First %d lines of file:\r\n", {std::to_string(num)}));
    outBox.AppendText(kColonRule);
    for (int shownLines = 0; shownLines < num; ++shownLines) {
        const std::size_t n = fp.read(line.data(), kHeadLineCapacity);
        if (n == 0) {
            break;
        }
        std::string_view text = upToZero({reinterpret_cast<const char*>(line.data()), n});
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
            text.remove_suffix(1);
        }
        outBox.AppendText(shownText(text, encoding) + "\r\n");
    }
    outBox.AppendText(kColonRule);
}

TextFile buildTextFile(const ConversionRequest& request, LineReader& reader, TextSink& outBox,
                       const NamesPassed& namesPassed, const Warnings& noted) {
    TextFile built;
    auto failed = [&built](int result) {
        built.result = result;
        return std::move(built);
    };
    // The whole file is read one way, decided before its first line is. Where the encoding
    // asked for is not the one the file's bytes are in, a warning says so, also when the run
    // fails: it may be why.
    ForcedEncoding forced = contradictedMark(reader, request.encoding);
    const InputEncoding reading = reader.chooseEncoding(request.encoding);
    const Encoding encoding = reading.encoding;
    if (forced.kind == ForcedEncoding::kNone && request.encoding == EncodingChoice::kWindows1252 &&
        reader.firstUtf8Character(forced.character, forced.line, forced.column)) {
        forced.kind = ForcedEncoding::kUtf8Text;
    }
    // The warning alone, for a run that fails; one that goes on lists it with the others.
    Warnings forcedOnly;
    noteForcedEncoding(forcedOnly, forced, request.encoding, outBox);
    if (reading.fault != InputEncoding::kValid) {
        rejectInvalid(outBox, reading, forced.kind == ForcedEncoding::kNone);
        forcedOnly.append(outBox, false, request.input);
        return failed(kNoCalculatorCharacter);
    }
    auto refuse = [&](int code, const std::string& reason = {}) {
        Rejection more;
        more.reason = reasonLineFor(reason);
        more.forced = &forcedOnly;
        more.input = &reader;
        more.encoding = encoding;
        return failed(reject(outBox, code, {}, more));
    };

    const NameLine nameLine = parseNameLine(reader);
    if (nameLine.kind == NameLine::kEmptyFile) {
        return failed(reject(outBox, kEmptyFile));
    }
    if (nameLine.kind == NameLine::kBlank) {
        return refuse(kBlankNameLine);
    }
    // A first line that starts with "=" starts a card: the notes have no name line, and taking
    // the separator for one would lose the first card.
    const std::string& lineStart = nameLine.folderGiven ? nameLine.folder : nameLine.name;
    if (!lineStart.empty() && lineStart[0] == '=') {
        return refuse(kNoNameLine);
    }
    // The names as the host spells them (for the output file name and the account), and as the
    // calculator does (for the header and the length limits).
    built.folder = shownText(nameLine.folder, encoding);
    built.name = shownText(nameLine.name, encoding);
    outBox.AppendNames(fillIn("Folder: %s\tFilename: %s\n", {built.folder, built.name}));
    const CalculatorNames calculator = calculatorNames(nameLine, encoding, request.replaceMissing);
    built.folderGiven = nameLine.folderGiven;
    if (calculator.fault.fault.kind != CharacterFault::kNone) {
        rejectCharacter(outBox, calculator.fault, &reader);
        forcedOnly.append(outBox, false, request.input);
        return failed(kNoCalculatorCharacter);
    }
    if (calculator.folder.size() > kMaxNameLength || calculator.name.size() > kMaxNameLength) {
        return refuse(
            kNameTooLong,
            tooLongReason(nameLine.folderGiven ? built.folder + "\\" + built.name : built.name,
                          nameLine.folderGiven));
    }
    namesPassed(built.folder, built.name);
    Warnings warnings = noted;
    noteForcedEncoding(warnings, forced, request.encoding, outBox);
    noteNameLine(warnings, nameLine, calculator, encoding, built.folder, built.name);

    built.time = request.clock();
    const std::string label = "pelmox:" + timeStamp(built.time);
    outBox.AppendText(fillIn("Inserting label: %s\r\n", {label}));
    built.head = fileHead(request.model, label);

    built.cards =
        collectCards(reader, outBox, encoding, &warnings, request.replaceMissing, request.split);
    const CardText& cards = built.cards;
    if (cards.outcome == CardText::kNoCards) {
        return refuse(kNoCards);
    }
    // A failure's text starts a line of its own, also after a title without a line end.
    if (cards.outcome != CardText::kCollected && cards.listingOpen) {
        outBox.AppendText("\r\n");
    }
    if (cards.outcome == CardText::kTooLong) {
        Rejection more;
        more.advice = Choice::kSplit;
        more.forced = &forcedOnly;
        return failed(reject(outBox, kTextTooLong, {}, more));
    }
    if (cards.outcome == CardText::kCharacterFault) {
        rejectCharacter(outBox, cards.fault, &reader);
        forcedOnly.append(outBox, false, request.input);
        return failed(kNoCalculatorCharacter);
    }
    built.variable.folder = request.keepFolder ? calculator.folder : kDefaultFolder;
    built.variable.name = calculator.name;
    const bool asText = request.kind == VariableKind::kText;
    built.variable.type = asText ? kTextType : kNoteFolioType;
    // A Text Editor document counts no cards, and its own limit is the size of its lines: it is
    // split only when they pass it.
    std::vector<std::uint8_t> lines;
    if (asText) {
        warnings.forget(Warnings::kCardCount);
        lines = textLinesOfCards(reinterpret_cast<const std::uint8_t*>(cards.text().data()),
                                 cards.length);
    }
    if (request.split && (asText ? lines.size() > kMaxTextLines : needsSplit(cards))) {
        built.parts = splitCards(cards, nameLine.name, encoding, request.kind, warnings);
    }
    // A NoteFolio file of more cards than its count byte holds: the account advises the split.
    const bool adviseSplit = built.parts.empty() && !asText && warnings.has(Warnings::kCardCount);
    if (adviseSplit) {
        warnings.advise(Warnings::kCardCount, Choice::kSplit);
    }
    // After a title that ends in a CR alone the warnings go on on its line, as they always
    // have; only the cut of split notes, when it comes first, starts a line of its own there,
    // so that no cut goes without its line.
    bool cutFirst = warnings.has(Warnings::kCardCut);
    for (int cause = 0; cause < Warnings::kCardCut; ++cause) {
        cutFirst = cutFirst && !warnings.has(static_cast<Warnings::Cause>(cause));
    }
    warnings.append(outBox, cards.listingOpen || (cards.listingEndsInCr && cutFirst),
                    request.input);
    outBox.AppendText(kRule + fillIn("Got of %d bytes of text data in %d cards.\r\n",
                                     {std::to_string(cards.length), std::to_string(cards.count)}));
    outBox.AddCounts(cards.count, cards.length, static_cast<int>(built.parts.size()));
    if (!built.parts.empty()) {
        listParts(outBox, built.parts);
        return built;
    }
    if (asText) {
        if (!fitsTextVariable(lines, outBox)) {
            return failed(kTextTooLong);
        }
        outBox.AppendText(
            fillIn(kTextVariableText, {std::to_string(lines.size()), std::to_string(cards.count)}));
        built.variable.contents = textEditorContents(lines);
        built.textVariable = writeVariableFile(built.head, {built.variable});
        built.size = built.textVariable.size();
        return built;
    }
    if (adviseSplit) {
        outBox.AppendText(adviceLine(outBox, Choice::kSplit));
    }
    built.size = finishNoteFolioFile(built.head, built.variable, built.cards.file.data(),
                                     cards.length, cards.count);
    return built;
}

Variable TextFile::document() const {
    Variable document = variable;
    if (document.type == kNoteFolioType) {
        const std::uint8_t* const contents = cards.file.data() + kContentsStartOffset;
        document.contents.assign(contents, contents + cards.length + kContentsOverhead);
    }
    return document;
}

const char* variableExtension(const ConversionOptions& options) {
    return extensionOf(options.model, options.kind == VariableKind::kText ? FileKind::kTextEditor
                                                                          : FileKind::kNoteFolio);
}

int convertText(const ConversionRequest& request, LineReader& reader, ByteSource& input,
                TextSink& outBox, fs::path& ofn, const Warnings& noted) {
    const std::string extension = std::string(".") + variableExtension(request);
    auto nameOutput = [&](const std::string& folder, const std::string& name) {
        ofn = besideInput(request.input.parent_path(), folder + "." + name + extension);
        outBox.AppendText(fillIn("Converting %s => %s\r\n", {shown(request.input), shown(ofn)}) +
                          kRule);
    };
    const TextFile built = buildTextFile(request, reader, outBox, nameOutput, noted);
    input.close();
    if (built.result != kConverted) {
        return built.result;
    }
    WrittenFile written;
    written.kind =
        request.kind == VariableKind::kText ? WrittenFile::kTextEditor : WrittenFile::kNoteFolio;
    written.model = request.model;
    written.folder = built.folder;
    written.name = built.name;
    if (!built.parts.empty()) {
        return writeParts(built, request.input.parent_path(), extension, outBox, ofn, written,
                          request.replace);
    }
    OutputName outputName(ofn, built.time);
    if (!isPlainFileName(built.folder + "." + built.name + extension)) {
        const fs::path wanted = ofn;
        ofn = outputName.avoidClash(outBox);
        written.path = ofn;
        written.clashed = ofn != wanted;
        outBox.AddFile(written);
        Rejection more;
        more.reason = reasonLineFor(slashReason(built.name, built.folderGiven));
        return reject(outBox, kCreateFailed, shown(ofn), more);
    }
    return writeOutput(built.bytes(), built.size, outputName, ofn, outBox, written,
                       request.replace);
}

}  // namespace pelmox
