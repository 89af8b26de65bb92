#include "engine/read_back.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "engine/account_text.h"
#include "engine/failure_reason.h"
#include "engine/input_file.h"
#include "engine/notefolio_data.h"
#include "engine/notefolio_text.h"
#include "engine/output_file.h"
#include "engine/output_name.h"
#include "engine/output_set.h"
#include "engine/text_editor_data.h"
#include "engine/variable_file.h"
#include "engine/warnings.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr char kTextExtension[] = ".txt";
// Result 11 for the files that are no single NoteFolio file.
constexpr char kDamagedTextVariable[] = "Cannot read back this Text Editor document: %s.\r\n";
constexpr char kDamagedGroup[] = "Cannot read back this group file: %s.\r\n";
constexpr char kDamagedMember[] = "its %s\\%s does not hold together: %s";
constexpr char kNoDocumentInGroup[] =
    "it is a group of %d variables, none of them a NoteFolio or Text Editor document";

int reject(TextSink& outBox, int code, std::string_view value = {}) {
    return refuseWith(outBox, code, value);
}

// A failure that the system gave a reason for, with the reason on a line of its own.
int rejectFor(TextSink& outBox, int code, const fs::path& path, const std::error_code& why) {
    return refuseWith(outBox, code, path.u8string(), reasonLine(why));
}

int rejectDamaged(TextSink& outBox, const char* text, const std::string& reason) {
    const std::string line = fillIn(text, {reason});
    outBox.AppendText(line);
    outBox.AddProblem(failureProblem(kDamagedNoteFolio, line));
    return kDamagedNoteFolio;
}

// A file renamed by hand may carry the extension of one calculator and the signature of another;
// the calculator its name is for may then refuse it. The text is read all the same.
std::string extensionWarning(const fs::path& inFile, const std::string& signature) {
    std::string extension = inFile.extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Model model = Model::kVoyage200;
    FileKind kind = FileKind::kNoteFolio;
    if (!modelOfExtension(extension, model, kind) || kind != FileKind::kNoteFolio) {
        return {};
    }
    const ModelFacts& facts = modelFacts(model);
    const bool fits =
        signature == facts.signature || (model == Model::kVoyage200 && signature == "**V200**");
    const char* calculators = signatureCalculators(signature);
    if (fits || calculators == nullptr) {
        return {};
    }
    return fillIn(
        "%sthe file's name ends in %s, which is for a %s, but its signature \"%s\" is for "
        "a %s: link software may refuse to send it to a %s.\r\n",
        {kWarningPrefix, extension, facts.name, signature, calculators, facts.name});
}

// Reads from the input's current place to its end, or one byte past limit.
std::vector<std::uint8_t> readUpTo(ByteSource& input, std::size_t limit,
                                   std::vector<std::uint8_t> bytes = {}) {
    const std::size_t had = bytes.size();
    bytes.resize(limit + 1);
    bytes.resize(had + input.read(bytes.data() + had, bytes.size() - had));
    return bytes;
}

// A variable of a group as a text: the document read as cards, the account's numbers, and what
// would not come back.
struct ReadDocument {
    NoteFolioFile file;
    std::size_t bytes = 0;  // of card text, or of the Text Editor's lines
    bool pages = false;     // a Text Editor document, whose cards are its pages
    std::vector<std::string> losses;
};

// A Text Editor document's pages as the cards a NoteFolio file holds.
ReadDocument textDocument(const std::string& signature, const Variable& variable,
                          const TextDataReading& text) {
    ReadDocument document;
    TextCards cards = cardsOfTextLines(text.lines, text.cursor);
    document.file.signature = signature;
    document.file.folder = variable.folder;
    document.file.name = variable.name;
    // The count a NoteFolio file would hold, so that no mismatch is reported for it.
    document.file.cardCount = static_cast<std::uint8_t>(cards.pages & 0xFF);
    document.file.cardText = std::move(cards.cardText);
    document.bytes = text.lines.size();
    document.pages = true;
    document.losses = std::move(cards.losses);
    return document;
}

ReadDocument noteFolioDocument(NoteFolioFile file) {
    ReadDocument document;
    document.bytes = file.cardText.size();
    document.file = std::move(file);
    return document;
}

// The account of a document read back, up to its writing: where its text goes (`wanted`), its
// names, the titles, the totals and what would not come back.
void accountDocument(const ReadDocument& document, const NoteFolioText& text,
                     const fs::path& source, const fs::path& wanted, TextSink& outBox,
                     const std::string& warning) {
    outBox.AppendText(fillIn("Reading %s => %s\r\n", {source.u8string(), wanted.u8string()}) +
                      kRule);
    outBox.AppendText(fillIn("Signature %s, folder %s, variable %s\r\n",
                             {document.file.signature, text.folder, text.name}));
    outBox.AppendText(warning);
    if (!warning.empty()) {
        Problem signature;
        signature.severity = Problem::kWarning;
        signature.cause = Warnings::kSignature;
        signature.place.source = source;
        signature.text = asOneLine(std::string_view(warning).substr(sizeof kWarningPrefix - 1));
        outBox.AddProblem(signature);
    }
    if (!text.titles.empty()) {
        outBox.AppendText(kTitlesHeading);
        for (std::size_t i = 0; i < text.titles.size(); ++i) {
            outBox.AppendText(titlePrefix(static_cast<int>(i) + 1) + text.titles[i] + "\r\n");
        }
    }
    outBox.AppendText(kRule + fillIn(document.pages ? "Read %d bytes of text in %d pages.\r\n"
                                                    : "Read %d bytes of text data in %d cards.\r\n",
                                     {std::to_string(document.bytes), std::to_string(text.cards)}));
    outBox.AddCounts(text.cards, document.bytes, 0);
    if (!text.losses.empty() || !document.losses.empty()) {
        outBox.AppendText("Converting this text again would not give the same file:\r\n");
        for (const auto* losses : {&document.losses, &text.losses}) {
            for (const std::string& loss : *losses) {
                outBox.AppendText("    " + loss + ".\r\n");
            }
        }
    }
}

std::string wroteLine(const NoteFolioText& text) {
    return fillIn("Wrote %d lines of text.\r\n", {std::to_string(text.lines)});
}

const std::uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Writes the document's text to the wanted path, or the first free name after it, with its
// account; ofn holds the text's path.
int writeDocument(const ConversionRequest& request, const ReadDocument& document,
                  const std::string& sourceName, const fs::path& source, const fs::path& wanted,
                  TextSink& outBox, fs::path& ofn, const std::string& warning = {}) {
    ofn = wanted;
    const NoteFolioText text = noteFolioText(document.file, sourceName);
    accountDocument(document, text, source, wanted, outBox, warning);

    WrittenFile written;
    written.kind = WrittenFile::kText;
    written.folder = text.folder;
    written.name = text.name;
    auto answer = [&](int result) {
        written.path = ofn;
        written.written = result == kConverted;
        written.clashed = ofn != wanted;
        outBox.AddFile(written);
        return result;
    };
    OutputName name(ofn, request.clock());
    OutputFile out(ofn);
    if (!out.create(temporaryFor(request.replace))) {
        ofn = name.avoidClash(outBox);
        return answer(rejectFor(outBox, kCreateFailed, ofn, out.error()));
    }
    if (!out.write(bytesOf(text.text), text.text.size())) {
        ofn = name.avoidClash(outBox);
        return answer(rejectFor(outBox, kWriteFailed, ofn, out.error()));
    }
    if (!commitNamed(name, out, ofn, outBox, {}, request.replace)) {
        return answer(rejectFor(outBox, kWriteFailed, ofn, out.error()));
    }
    written.replaced = out.replaced();
    outBox.AppendText(wroteLine(text));
    return answer(kConverted);
}

fs::path besideAsText(const fs::path& input) {
    fs::path text = input;
    text.replace_extension(kTextExtension);
    return text;
}

// A single Text Editor document: the group of one, its one variable a TEXT variable.
int readBackTextVariable(const ConversionRequest& request, const std::vector<std::uint8_t>& bytes,
                         TextSink& outBox, fs::path& ofn) {
    const VariableFileReading file = readVariableFile(bytes);
    if (file.check) {
        return rejectDamaged(outBox, kDamagedTextVariable, file.check.reason);
    }
    const ReadVariable& variable = file.variables.front();
    const TextDataReading text = parseTextData(variable.contents);
    if (text.fault != TextDataFault::kNone) {
        return rejectDamaged(outBox, kDamagedTextVariable, text.reason);
    }
    const fs::path& inFile = request.input;
    return writeDocument(request, textDocument(file.signature, variable, text),
                         inFile.filename().u8string(), inFile, besideAsText(inFile), outBox, ofn);
}

// A file name part from a calculator name: never a path of its own.
bool plainPart(const std::string& part) {
    return part.find_first_of("/\\:") == std::string::npos && part != "." && part != "..";
}

int readBackGroup(const ConversionRequest& request, const std::vector<std::uint8_t>& bytes,
                  TextSink& outBox, fs::path& ofn) {
    const VariableFileReading group = readVariableFile(bytes);
    if (group.check) {
        return rejectDamaged(outBox, kDamagedGroup, group.check.reason);
    }
    // Every document is read before any text is written: a damaged one refuses the whole group.
    struct Member {
        const ReadVariable* variable;
        ReadDocument document;
        std::string skipped;  // why a variable gives no text
    };
    std::vector<Member> members;
    std::size_t documents = 0;
    for (const ReadVariable& variable : group.variables) {
        Member member{&variable, {}, {}};
        auto damaged = [&](const std::string& reason) {
            return rejectDamaged(outBox, kDamagedGroup,
                                 fillIn(kDamagedMember, {calculatorText(variable.folder),
                                                         calculatorText(variable.name), reason}));
        };
        if (variable.type == kNoteFolioType) {
            NoteFolioReading reading = readNoteFolioData(variable, group.signature);
            if (reading.fault == NoteFolioFault::kOtherTag) {
                member.skipped = reading.reason;
            } else if (reading.fault != NoteFolioFault::kNone) {
                return damaged(reading.reason);
            } else {
                member.document = noteFolioDocument(std::move(reading.file));
            }
        } else if (variable.type == kTextType) {
            const TextDataReading text = parseTextData(variable.contents);
            if (text.fault != TextDataFault::kNone) {
                return damaged(text.reason);
            }
            member.document = textDocument(group.signature, variable, text);
        } else {
            const char* kind = variableKind(variable.type);
            member.skipped = fillIn(kind != nullptr ? "%s (type 0x%s)" : "a variable of type 0x%s",
                                    {kind != nullptr ? kind : hexDigits(variable.type, 2, true),
                                     hexDigits(variable.type, 2, true)});
        }
        documents += member.skipped.empty() ? 1 : 0;
        members.push_back(std::move(member));
    }
    if (documents == 0) {
        return reject(outBox, kNotNoteFolio,
                      fillIn(kNoDocumentInGroup, {std::to_string(group.variables.size())}));
    }

    const fs::path& inFile = request.input;
    auto textPath = [&inFile](const std::string& folder, const std::string& name) {
        return inFile.parent_path() /
               fs::u8path(inFile.stem().u8string() + "." + folder + "." + name + kTextExtension);
    };
    // A name that no text can take refuses the group before any text is written.
    for (const Member& member : members) {
        const std::string folder = calculatorText(member.variable->folder);
        const std::string name = calculatorText(member.variable->name);
        if (member.skipped.empty() && (!plainPart(folder) || !plainPart(name))) {
            return reject(outBox, kCreateFailed, textPath(folder, name).u8string());
        }
    }
    outBox.AppendText(fillIn("Reading group %s: %d variables\r\n",
                             {inFile.u8string(), std::to_string(group.variables.size())}));
    // The texts of one group are written whole or not at all: each is staged before any takes
    // its name, and a failure to name one takes back the texts named before it.
    const std::string sourceName = inFile.filename().u8string();
    std::vector<NoteFolioText> texts(members.size());
    OutputSet written(request.replace);
    // The answer names every text: written once all are, none where the group failed.
    std::vector<WrittenFile> answered;
    auto answerTexts = [&](int result) {
        for (WrittenFile& file : answered) {
            file.written = result == kConverted;
            outBox.AddFile(file);
        }
        return result;
    };
    auto answerText = [&](const ReadVariable& variable, const fs::path& path) -> WrittenFile& {
        WrittenFile& file = answered.emplace_back();
        file.kind = WrittenFile::kText;
        file.folder = calculatorText(variable.folder);
        file.name = calculatorText(variable.name);
        file.path = path;
        file.clashed = path != textPath(file.folder, file.name);
        return file;
    };
    for (std::size_t at = 0; at < members.size(); ++at) {
        const Member& member = members[at];
        if (!member.skipped.empty()) {
            continue;
        }
        texts[at] = noteFolioText(member.document.file, sourceName);
        const fs::path wanted = textPath(calculatorText(member.variable->folder),
                                         calculatorText(member.variable->name));
        if (!written.stage(wanted, request.clock(), bytesOf(texts[at].text),
                           texts[at].text.size())) {
            ofn = written.failedPath(outBox);
            answerText(*member.variable, ofn);
            return answerTexts(rejectFor(outBox,
                                         written.failedCreating() ? kCreateFailed : kWriteFailed,
                                         ofn, written.error()));
        }
    }
    std::size_t staged = 0;
    for (std::size_t at = 0; at < members.size(); ++at) {
        const Member& member = members[at];
        const ReadVariable& variable = *member.variable;
        const std::string folder = calculatorText(variable.folder);
        const std::string name = calculatorText(variable.name);
        if (!member.skipped.empty()) {
            outBox.AppendText(fillIn("Skipping %s\\%s: %s.\r\n", {folder, name, member.skipped}));
            continue;
        }
        accountDocument(member.document, texts[at], inFile, written.path(staged), outBox, {});
        const bool named = written.name(staged, outBox, {});
        answerText(variable, written.path(staged)).replaced = named && written.replaced(staged);
        if (!named) {
            ofn = written.path(staged);
            return answerTexts(rejectFor(outBox, kWriteFailed, ofn, written.error()));
        }
        outBox.AppendText(wroteLine(texts[at]));
        ++staged;
    }
    ofn = written.path(0);
    return answerTexts(kConverted);
}

}  // namespace

int readBack(const ConversionRequest& request, ByteSource& input, TextSink& outBox, fs::path& ofn) {
    // One byte more than the longest NoteFolio file tells a longer one; a group reads on.
    std::vector<std::uint8_t> bytes = readUpTo(input, kMaxNoteFolioFile);
    if (bytes.empty()) {
        return reject(outBox, kEmptyFile);
    }
    if (saysGroup(bytes.data(), bytes.size())) {
        if (bytes.size() > kMaxNoteFolioFile) {
            bytes = readUpTo(input, kMaxGroupFile, std::move(bytes));
        }
        return readBackGroup(request, bytes, outBox, ofn);
    }
    std::size_t fileSize = bytes.size();
    if (fileSize > kMaxNoteFolioFile) {
        std::uint64_t whole = 0;
        fileSize = input.size(whole) ? static_cast<std::size_t>(whole) : fileSize;
    }
    // A single file is known by its variable's type: a Text Editor document is read as the
    // group of one it is; anything else is judged as a NoteFolio file.
    if (singleFileType(bytes.data(), bytes.size()) == kTextType && fileSize == bytes.size()) {
        return readBackTextVariable(request, bytes, outBox, ofn);
    }
    const NoteFolioReading reading = parseNoteFolio(bytes, fileSize);
    if (reading.fault != NoteFolioFault::kNone) {
        return reject(outBox, isNoteFolio(reading.fault) ? kDamagedNoteFolio : kNotNoteFolio,
                      reading.reason);
    }
    const fs::path& inFile = request.input;
    return writeDocument(request, noteFolioDocument(reading.file), inFile.filename().u8string(),
                         inFile, besideAsText(inFile), outBox, ofn,
                         extensionWarning(inFile, reading.file.signature));
}

int readBack(const ConversionRequest& request, TextSink& outBox, fs::path& ofn) {
    const fs::path& inFile = request.input;
    // Only a regular file is read: a directory, a pipe or a device is refused as a conversion
    // refuses it.
    std::error_code why;
    if (!isRegularFile(inFile, why)) {
        return rejectFor(outBox, kOpenFailed, inFile, why);
    }
    InputFile input(inFile);
    if (!input.is_open()) {
        return rejectFor(outBox, kOpenFailed, inFile, input.error());
    }
    return readBack(request, input, outBox, ofn);
}

int readBack(const fs::path& inFile, TextSink& outBox, fs::path& ofn, const LocalClock& clock) {
    ConversionRequest request(inFile, {}, clock);
    request.toText = true;
    return readBack(request, outBox, ofn);
}

}  // namespace pelmox
