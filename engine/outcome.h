// What a run comes to, as data: the answer that every front end acts on. The account is the
// people's log of the same run; no front end reads it back to learn what happened.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request.h"
#include "engine/result.h"

namespace pelmox {

// A choice of the user's that would help with a problem. Each front end words it its own way
// (a command-line option, a box to tick, a choice in a list).
enum class Choice {
    kNone,
    kReplaceMissing,  // give characters the calculator lacks a stand-in
    kSplit,           // split notes past one variable's limits into several variables
    kWindows1252,     // read the file as Windows-1252
    kUtf16,           // read the file as UTF-16
    kEncodingAuto,    // let the file decide its encoding
    kLayoutInput,     // read the file as cards that start at lines beginning with =
};

// Where a problem is: the source file, and the line and column in it where there is one
// (0 where there is none). In a calculator file read back, `offset` is the byte offset in the
// file that was read.
struct Place {
    std::filesystem::path source;
    int line = 0;
    std::size_t column = 0;
    std::size_t offset = 0;
    bool hasOffset = false;
};

struct Problem {
    enum Severity { kError, kWarning };
    // Text that is not valid in the encoding it is read in, which a front end may name apart
    // from the other faults of its result.
    enum Invalid { kValidText, kNotUtf8, kNotUtf16 };
    Severity severity = kError;
    int cause = 0;  // the result code of an error; for a warning, its Warnings::Cause
    Place place;
    // One line, as the account says it, without its prefix ("Warning: ") and line end; a
    // failure's text and its "Reason: " line are joined by a space.
    std::string text;
    Choice advice = Choice::kNone;
    // What the account advises besides a choice, as one line ("Save it as plain text (.txt) in
    // its word processor and convert that file."); empty where it advises nothing more.
    std::string remedy;
    std::size_t more = 0;  // further places of the same problem, counted but not listed
    Invalid invalid = kValidText;
};

// One file a run wrote, or was about to write when it failed.
struct WrittenFile {
    enum Kind { kNoteFolio, kTextEditor, kGroup, kText };
    std::filesystem::path path;
    Kind kind = kNoteFolio;
    Model model = Model::kVoyage200;
    std::string folder;  // as the host spells them
    std::string name;
    int part = 0;            // of split notes, from 1; 0 for a file that is no part
    bool written = false;    // false: the run failed before this file took its name
    bool replaced = false;   // the file took the place of an older one, as asked
    bool clashed = false;    // its plain name was taken: it has the time-stamped one
    std::string sourceName;  // read back from a group: the variable it came from
};

struct Outcome {
    int result = kConverted;
    std::vector<WrittenFile> files;
    std::vector<Problem> problems;
    int cards = 0;
    std::size_t bytes = 0;  // of card text (read back: of the text read)
    int parts = 0;          // of split notes; 0 where the notes were not split

    bool succeeded() const { return result == kConverted; }
    std::size_t count(Problem::Severity severity) const {
        std::size_t n = 0;
        for (const Problem& problem : problems) {
            n += problem.severity == severity;
        }
        return n;
    }
    // The first error, or null where there is none.
    const Problem* firstError() const {
        for (const Problem& problem : problems) {
            if (problem.severity == Problem::kError) {
                return &problem;
            }
        }
        return nullptr;
    }
};

// An account text of one or more lines as one line: each line end becomes a space, and the
// spaces at its end go.
std::string asOneLine(std::string_view accountText);

// A run's failure as a problem: its result code, and its account text (filled in) with the
// "Reason: " line that follows it, where there is one, as one line.
Problem failureProblem(int code, std::string_view text, std::string_view reasonLine = {},
                       Choice advice = Choice::kNone);

}  // namespace pelmox
