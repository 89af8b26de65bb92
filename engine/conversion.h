// The conversion engine: turns a card text file into a NoteFolio variable file (.v2y, or
// .9xy or .89y for the other models).
//
// A conversion talks to its caller through three things only: the input path, an append-only
// text sink for its account (the window's output box, standard output, a string in the tests)
// and the output path `ofn`, which it fills in.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>

#include "engine/text_encoding.h"
#include "engine/text_sink.h"
#include "engine/variable_file.h"

namespace pelmox {

enum ResultCode : int {
    kConverted = 0,
    kEmptyFile = 1,              // the input has no first line
    kOpenFailed = 2,             // the input cannot be opened, or is not a regular file
    kBlankNameLine = 3,          // the first line names nothing
    kNameTooLong = 4,            // folder or variable name longer than 8 calculator characters
    kNoCards = 5,                // the input ended inside the comment preamble
    kCreateFailed = 6,           // the output file cannot be created where it belongs
    kTextTooLong = 7,            // more card text than the variable's size field can count
    kWriteFailed = 8,            // writing, closing or renaming the output file failed
    kNoCalculatorCharacter = 9,  // a UTF-8 file holds a character the calculator lacks, or is
                                 // not valid UTF-8
    kNotNoteFolio = 10,          // read back: the file's header is not a NoteFolio file's
    kDamagedNoteFolio = 11,      // read back: a NoteFolio file whose fields do not agree
};
inline constexpr int kResultCodeCount = kDamagedNoteFolio + 1;  // one past the last code

// What the front ends write around a conversion's account: the opening line before it, made
// of the prefix, the input path as the user gave it and the suffix; the closing text after
// it, which has no line end.
inline constexpr char kOpeningPrefix[] = "Opening ";
inline constexpr char kOpeningSuffix[] = " ... \r\n";
inline constexpr char kConversionSucceeded[] = "Conversion process completed successfully.";
inline constexpr char kConversionFailed[] = "Conversion process failed!!!";

constexpr const char* closingText(int result) {
    return result == kConverted ? kConversionSucceeded : kConversionFailed;
}

// Every text that belongs to a result code.
struct ResultTexts {
    const char* account;  // appended by doConv; "%s" stands for a path or a reason. Empty for
                          // success.
    const char* reason;   // the batch run's failure reason. Empty for success.
    bool listsHead;       // doConv follows its text with the first lines of the input
    bool pointsToHead;    // the batch run's message asks the user to read the output box
};

// The texts of a result code; an unknown code gets empty texts.
const ResultTexts& resultTexts(int code);

// What a conversion may be asked for beyond the input: the calculator the file is for, how the
// input's text is read, and whether the file's folder field holds the name line's folder
// (otherwise "main"). The defaults write the Voyage 200 file that the window writes.
struct ConversionOptions {
    Model model = Model::kVoyage200;
    EncodingChoice encoding = EncodingChoice::kAuto;
    bool keepFolder = false;
};

// Reads the local time once for a conversion; tests put a fixed time in its place.
using LocalClock = std::function<std::tm()>;
std::tm readLocalTime();

// Converts the file at inFile, appending the account to outBox, and returns a ResultCode.
// From the moment the output path is known, ofn holds it (after a name clash, the
// time-stamped one); a run that fails before then leaves ofn as it was. Also prints
// "Folder: ...\tFilename: ...\n" to `names` (standard output unless given) once the name
// line is read.
int doConv(const std::filesystem::path& inFile, TextSink& outBox, std::filesystem::path& ofn,
           const LocalClock& clock = readLocalTime, std::ostream& names = std::cout,
           const ConversionOptions& options = {});

class LineReader;

// Appends the first num lines of the open input, read from its start, between two rules, each
// shown as the input's encoding reads it.
void showHead(LineReader& fp, int num, TextSink& outBox,
              Encoding encoding = Encoding::kWindows1252);

}  // namespace pelmox
