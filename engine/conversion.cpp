#include "engine/conversion.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/account_text.h"
#include "engine/card_text.h"
#include "engine/failure_reason.h"
#include "engine/missing_characters.h"
#include "engine/notefolio_file.h"
#include "engine/output_file.h"
#include "engine/output_name.h"
#include "engine/read_back.h"
#include "engine/ti_charset.h"
#include "engine/variable_file.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

// The row of each result code. Without a default, the compiler refuses a code that has no
// row here (-Wswitch, an error with our warnings).
constexpr ResultTexts resultRow(ResultCode code) {
    switch (code) {
        case kConverted:
            return {"", "", false, false};
        case kEmptyFile:
            return {"File appears to be empty.\r\n", "     File was empty", false, false};
        case kOpenFailed:
            return {"Failed to open %s\r\n", "     Could not open file", false, true};
        case kBlankNameLine:
            return {
                "No filename specified in input file!\r\nFirst line was blank.\r\n"
                "See help file for format instructions.\r\n",
                "     First line was blank", true, true};
        case kNameTooLong:
            return {"Foldername and filename must both be <= 8 letters.\r\n",
                    "     Folder or filename too long (>8 characters)\r\n"
                    "     This may not be a NoteFolio input file.",
                    true, true};
        case kNoCards:
            return {"Reached end of file without finding any cards.\r\n",
                    "     No cards found.\r\n     This may not be a NoteFolio input file)", true,
                    true};
        case kCreateFailed:
            return {"Unable to open output file: %s\r\n", "     Could not open output file.", false,
                    false};
        case kTextTooLong:
            return {
                "Card text is longer than 65523 bytes; split the cards over more than one "
                "file.\r\n",
                "     Card text too long (>65523 bytes)", false, false};
        case kWriteFailed:
            return {"Unable to write output file: %s\r\n", "     Could not write output file.",
                    false, false};
        case kNoCalculatorCharacter:
            return {"Line %d, column %d: the calculator has no character %s (U+%04X).\r\n",
                    "     Character not on the calculator", false, false};
        case kNotNoteFolio:
            return {"Not a NoteFolio file: %s.\r\n", "     Not a NoteFolio file", false, false};
        case kDamagedNoteFolio:
            return {"Cannot read back this NoteFolio file: %s.\r\n",
                    "     NoteFolio file damaged\r\n     The output box says what is wrong.", false,
                    false};
    }
    return {nullptr, nullptr, false, false};  // not a result code
}

// kResultCodeCount counts every code: the codes below it have rows, the one at it has none.
constexpr bool everyCodeCounted() {
    for (int code = 0; code < kResultCodeCount; ++code) {
        if (resultRow(static_cast<ResultCode>(code)).account == nullptr) {
            return false;
        }
    }
    return resultRow(static_cast<ResultCode>(kResultCodeCount)).account == nullptr;
}
static_assert(everyCodeCounted());

constexpr std::array<ResultTexts, kResultCodeCount> resultTable() {
    std::array<ResultTexts, kResultCodeCount> table{};
    for (int code = 0; code < kResultCodeCount; ++code) {
        table[code] = resultRow(static_cast<ResultCode>(code));
    }
    return table;
}
constexpr std::array<ResultTexts, kResultCodeCount> kResultTexts = resultTable();

// Result 9's other account text, for a file read as UTF-8 that is not.
constexpr char kInvalidUtf8Text[] = "Line %d: the text is not valid UTF-8.\r\n";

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

// Appends the failure's text (and the head listing where the code has one) and returns it.
int reject(TextSink& outBox, int code, std::string_view path = {}, LineReader* input = nullptr,
           Encoding encoding = Encoding::kWindows1252) {
    const ResultTexts& texts = resultTexts(code);
    outBox.AppendText(fillIn(texts.account, {path}));
    if (texts.listsHead && input != nullptr) {
        showHead(*input, kHeadLines, outBox, encoding);
    }
    return code;
}

// A failure that the system gave a reason for, with the reason on a line of its own.
int rejectFor(TextSink& outBox, int code, const fs::path& path, const std::error_code& why) {
    reject(outBox, code, shown(path));
    outBox.AppendText(reasonLine(why));
    return code;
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
// so that one run shows all that must change.
int rejectCharacter(TextSink& outBox, const InputFault& fault, LineReader* input = nullptr) {
    const std::string line = std::to_string(fault.line);
    if (fault.fault.kind == CharacterFault::kInvalidUtf8) {
        outBox.AppendText(fillIn(kInvalidUtf8Text, {line}));
        return kNoCalculatorCharacter;
    }
    outBox.AppendText(missingCharacterLine(fault));
    if (input == nullptr) {
        return kNoCalculatorCharacter;
    }
    const MissingCharacters all = missingCharacters(*input, kListedMissingCharacters + 1);
    std::size_t shown = 1;
    int more = all.more;
    for (const InputFault& other : all.listed) {
        const bool after = other.line > fault.line ||
                           (other.line == fault.line && other.fault.column > fault.fault.column);
        if (!after) {
            continue;
        }
        if (shown < kListedMissingCharacters) {
            outBox.AppendText(missingCharacterLine(other));
            ++shown;
        } else {
            ++more;
        }
    }
    if (more > 0) {
        outBox.AppendText(fillIn("and %d more.\r\n", {std::to_string(more)}));
    }
    return kNoCalculatorCharacter;
}

// The names stream hears of every name line that names something, whatever comes of it.
void printNames(std::ostream& names, const std::string& folder, const std::string& name) {
    names << fillIn("Folder: %s\tFilename: %s\n", {folder, name}) << std::flush;
}

// The input file, read through the C library without a buffer of its own: the line reader's
// block is the only copy, and a file that fits in it is read in one call.
class InputFile : public std::streambuf {
public:
    explicit InputFile(const fs::path& path) {
#ifdef _WIN32
        file_ = _wfopen(path.c_str(), L"rb");
#else
        file_ = std::fopen(path.c_str(), "rb");
#endif
        error_ = lastError();
        if (file_ != nullptr) {
            std::setvbuf(file_, nullptr, _IONBF, 0);
        }
    }
    ~InputFile() override {
        close();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const {
        return file_ != nullptr;
    }
    const std::error_code& error() const {
        return error_;
    }
    void close() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        std::streamsize got = 0;
        if (gptr() < egptr() && n > 0) {  // the byte underflow() read ahead
            *s++ = *gbump1();
            ++got;
            --n;
        }
        if (file_ == nullptr || n <= 0) {
            return got;
        }
        return got +
               static_cast<std::streamsize>(std::fread(s, 1, static_cast<std::size_t>(n), file_));
    }
    int_type underflow() override {
        if (file_ == nullptr || std::fread(&ahead_, 1, 1, file_) != 1) {
            return traits_type::eof();
        }
        setg(&ahead_, &ahead_, &ahead_ + 1);
        return traits_type::to_int_type(ahead_);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        setg(nullptr, nullptr, nullptr);
        if (file_ == nullptr || std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) {
            return pos_type(off_type(-1));
        }
        return pos;
    }

private:
    char* gbump1() {
        char* at = gptr();
        gbump(1);
        return at;
    }

    std::FILE* file_ = nullptr;
    std::error_code error_;  // why it did not open
    char ahead_ = 0;
};

// The whole file goes out in one write, to a temporary file that takes the output's name
// when it is complete; a name that another file took meanwhile is passed over, as taken.
int writeOutput(const std::uint8_t* file, std::size_t size, OutputName& name, fs::path& ofn,
                TextSink& outBox) {
    OutputFile out(ofn);
    if (!out.create()) {
        return rejectFor(outBox, kCreateFailed, ofn, out.error());
    }
    if (!out.write(file, size)) {
        return rejectFor(outBox, kWriteFailed, ofn, out.error());
    }
    const unsigned checksum = file[size - 2] | file[size - 1] << 8;
    outBox.AppendText(
        fillIn("File checksum: 0x%x (%d)\r\n", {hexDigits(checksum), std::to_string(checksum)}));
    if (!commitUnder(name, out, ofn, outBox)) {
        return rejectFor(outBox, kWriteFailed, ofn, out.error());
    }
    return kConverted;
}

// How the input is read: decided from the reader's block when the whole input is in it (a
// plain ASCII text needs no look at all), otherwise by reading the input through once. The
// reader then starts after any byte-order mark.
InputEncoding decideEncoding(LineReader& reader, std::streambuf& in, EncodingChoice choice) {
    InputEncoding reading;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (choice == EncodingChoice::kWindows1252) {
        return reading;
    }
    if (!reader.wholeInput(bytes, size)) {
        in.pubseekpos(0, std::ios_base::in);  // from the first byte again
        reading = decideEncoding(in, choice);
    } else if (!reader.plainText() || choice != EncodingChoice::kAuto) {
        reading = decideEncoding(bytes, size, choice);
    }
    reader.startAt(reading.skipped);
    return reading;
}

}  // namespace

const ResultTexts& resultTexts(int code) {
    static constexpr ResultTexts kUnknown = {"", "", false, false};
    return code >= 0 && code < kResultCodeCount ? kResultTexts[code] : kUnknown;
}

std::tm readLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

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

int doConv(const fs::path& inFile, TextSink& outBox, fs::path& ofn, const LocalClock& clock,
           std::ostream& names, const ConversionOptions& options) {
    // Opened for reading only, and only a regular file: a directory, a FIFO or a device is
    // refused before it is opened, since opening a FIFO waits for a writer that may never come.
    std::error_code why;
    if (!isRegularFile(inFile, why)) {
        return rejectFor(outBox, kOpenFailed, inFile, why);
    }
    InputFile input(inFile);
    if (!input.is_open()) {
        return rejectFor(outBox, kOpenFailed, inFile, input.error());
    }
    LineReader reader(input);
    // A NoteFolio file goes the other way: it is read back into a text. Its first bytes tell,
    // and the reader holds them already: the input is not opened and read twice.
    const std::uint8_t* head = nullptr;
    std::size_t headSize = 0;
    reader.head(head, headSize);
    if (saysNoteFolio(head, std::min(headSize, kHeaderSize))) {
        input.close();
        return readBack(inFile, outBox, ofn, clock);
    }
    // The whole file is read one way, decided before its first line is.
    const InputEncoding reading = decideEncoding(reader, input, options.encoding);
    const Encoding encoding = reading.encoding;
    if (reading.invalidLine != 0) {
        return rejectCharacter(outBox, {reading.invalidLine, {CharacterFault::kInvalidUtf8}});
    }

    const NameLine nameLine = parseNameLine(reader);
    if (nameLine.kind == NameLine::kEmptyFile) {
        return reject(outBox, kEmptyFile);
    }
    if (nameLine.kind == NameLine::kBlank) {
        return reject(outBox, kBlankNameLine, {}, &reader, encoding);
    }
    // The names as the host spells them (for the output file name and the account), and as the
    // calculator does (for the header and the length limits).
    const std::string folder = shownText(nameLine.folder, encoding);
    const std::string name = shownText(nameLine.name, encoding);
    printNames(names, folder, name);
    const CalculatorNames calculator = calculatorNames(nameLine, encoding);
    if (calculator.fault.fault.kind != CharacterFault::kNone) {
        return rejectCharacter(outBox, calculator.fault, &reader);
    }
    if (calculator.folder.size() > kMaxNameLength || calculator.name.size() > kMaxNameLength) {
        return reject(outBox, kNameTooLong, {}, &reader, encoding);
    }

    const std::string extension = std::string(".") + modelFile(options.model).extension;
    const fs::path directory = inFile.parent_path();
    ofn = besideInput(directory, folder + "." + name + extension);
    outBox.AppendText(fillIn("Converting %s => %s\r\n", {shown(inFile), shown(ofn)}) + kRule);

    Header header = prepareHeader(options.model);
    const std::tm now = clock();
    const std::string label = "pelmox:" + timeStamp(now);
    outBox.AppendText(fillIn("Inserting label: %s\r\n", {label}));
    setComment(header, label);

    CardText cards = collectCards(reader, outBox, encoding);
    if (cards.outcome == CardText::kNoCards) {
        return reject(outBox, kNoCards, {}, &reader, encoding);
    }
    if (cards.outcome == CardText::kTooLong) {
        return reject(outBox, kTextTooLong);
    }
    if (cards.outcome == CardText::kCharacterFault) {
        return rejectCharacter(outBox, cards.fault, &reader);
    }
    input.close();
    outBox.AppendText(kRule + fillIn("Got of %d bytes of text data in %d cards.\r\n",
                                     {std::to_string(cards.length), std::to_string(cards.count)}));
    completeHeader(header, cards.length, cards.count, calculator.name);
    if (options.keepFolder) {
        setFolder(header, calculator.folder);
    }

    OutputName outputName(ofn, now);
    ofn = outputName.avoidClash(outBox);
    if (!isPlainFileName(folder + "." + name + extension)) {
        return reject(outBox, kCreateFailed, shown(ofn));
    }
    const std::size_t size = finishVariableFile(header, cards.file.data(), cards.length);
    return writeOutput(cards.file.data(), size, outputName, ofn, outBox);
}

}  // namespace pelmox
