// What a run comes to, as data: the answer that every front end acts on. The account is the
// people's log of the same run; no front end reads it back to learn what happened.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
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
    Severity severity = kError;
    int cause = 0;  // the result code of an error; for a warning, the warning's own cause
    Place place;
    std::string text;  // one line, as the account says it, without its prefix and line end
    Choice advice = Choice::kNone;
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
    std::size_t bytes = 0;  // of card text
    int parts = 0;          // of split notes; 0 where the notes were not split

    bool succeeded() const { return result == kConverted; }
    std::size_t count(Problem::Severity severity) const {
        std::size_t n = 0;
        for (const Problem& problem : problems) {
            n += problem.severity == severity;
        }
        return n;
    }
};

}  // namespace pelmox
