// The warnings of a conversion that goes on: what reaches the calculator otherwise than the
// text says, with the first place it happens and how many more. Each cause gives one account
// line, "Warning: ...", after the card listing and before the totals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/outcome.h"
#include "engine/request.h"
#include "engine/text_encoding.h"
#include "engine/text_sink.h"

namespace pelmox {

inline constexpr char kWarningPrefix[] = "Warning: ";

class Warnings {
public:
    // In the order the account lists them.
    enum Cause {
        kForcedEncoding,  // the encoding asked for is not the one the file's bytes are in
        kShownOtherwise,  // a Windows-1252 byte the calculator shows as another character
        kStandIns,        // » or ® in a UTF-8 file, which become the store arrow and ²
        kReplaced,        // on request, characters the calculator lacks: one line each
        kZeroByte,        // a zero byte ends a kept line early
        kCardCount,       // more cards than the card-count byte holds
        kCardCut,         // split notes: a card longer than one variable goes on in the next
        kNames,           // a folder or variable name the calculator may not take
        kLeadingEquals,   // a Markdown line that starts with =, which gets a space before it
        kNoHeading,       // Markdown notes without a heading, which are one card
        kLeftOut,         // Markdown pictures and embedded files, left out
        kLinks,           // Markdown link addresses, left out (the link text stays)
        kDocumentParts,   // a document's parts left out or read otherwise: one line each kind
        kCauseCount,
        // Read back, outside the account's list: a file named for one calculator and signed for
        // another.
        kSignature = kCauseCount,
        // A file's name that Windows could not hold, written otherwise (output_name.h).
        kFileName,
    };

    // One more place of the cause; the first place keeps its line, column and text.
    void note(Cause cause, int line, std::size_t column, std::string_view text);
    // One more place of a character the calculator lacks, which gets its stand-in (kReplaced):
    // each character has a line of its own, in the order of its first place.
    void noteReplaced(char32_t character, int line, std::size_t column);
    // One more place of a Windows-1252 byte the calculator shows otherwise (kShownOtherwise):
    // the account names each distinct one, up to a few.
    void noteShownOtherwise(std::uint8_t b, int line, std::size_t column);
    // One more place of a kind of a document's part (kDocumentParts), told apart by `kind`:
    // each kind has a line of its own, in the order of its first place, with that place's text.
    void notePart(std::string_view kind, int line, std::size_t column, std::string_view text);
    // Whether the cause has been noted.
    bool has(Cause cause) const {
        return cause == kReplaced        ? !replaced_.empty()
               : cause == kDocumentParts ? !parts_.empty()
                                         : causes_[cause].places != 0;
    }

    // What the places' lines are in what the notes were read from: "Line", or "Paragraph" in
    // a document, which has no lines.
    void placesAre(std::string word) { placeWord_ = std::move(word); }

    // Drops a cause that does not hold for what the notes become (not kReplaced).
    void forget(Cause cause) { causes_[cause] = Place{}; }

    // The choice that would help with a cause, which the answer's problem carries.
    void advise(Cause cause, Choice choice) { causes_[cause].advice = choice; }

    // Every noted cause, one line each; after a line break when the account so far ends inside
    // a line. Each is a warning of the answer too, in `source`.
    void append(TextSink& outBox, bool midLine = false,
                const std::filesystem::path& source = {}) const;

private:
    struct Place {
        int line = 0;
        std::size_t column = 0;
        std::size_t places = 0;
        std::string text;
        Choice advice = Choice::kNone;
    };
    std::array<Place, kCauseCount> causes_{};
    std::vector<Place> replaced_;                           // kReplaced, one for each character
    std::unordered_map<char32_t, std::size_t> replacedAt_;  // where each character's is
    std::vector<std::uint8_t> shownOtherwise_;              // kShownOtherwise: each byte, in order
    std::vector<Place> parts_;                              // kDocumentParts, one for each kind
    std::vector<std::string> partKinds_;
    std::string placeWord_ = "Line";
};

// One warning line: the prefix, the place, how many more places, the text and CR LF. `word`
// names what `line` counts.
std::string warningLine(int line, std::size_t column, std::size_t more, std::string_view text,
                        std::string_view word = "Line");

// How a file's own bytes contradict the encoding it is read in by request.
struct ForcedEncoding {
    enum Kind {
        kNone,
        kUtf8Text,  // valid UTF-8 with characters beyond ASCII, read as Windows-1252
        kUtf8Mark,  // the UTF-8 byte-order mark, read as Windows-1252 or UTF-16
        kUtf16Mark  // a UTF-16 byte-order mark, read as Windows-1252 or UTF-8
    };
    Kind kind = kNone;
    int line = 1;
    std::size_t column = 1;
    std::string character;  // for kUtf8Text: the first character beyond ASCII, as UTF-8
};

// Notes it, when there is one: the reading asked for, what becomes of the text, and the front
// end's way (in the words of `outBox`) to let the file decide.
void noteForcedEncoding(Warnings& warnings, const ForcedEncoding& forced, EncodingChoice choice,
                        const TextSink& outBox);

// Whether the calculator shows byte b as another character than Windows-1252 reads it.
bool shownOtherwise(std::uint8_t b);

// The character a Windows-1252 byte stands for; one of the five bytes the code page leaves
// undefined stands for the C1 control of its value.
char32_t cp1252Character(std::uint8_t b);

// Notes each byte of a Windows-1252 line that the calculator shows otherwise; the line's first
// byte is in column firstColumn.
void noteShownOtherwise(Warnings& warnings, std::string_view bytes, int line,
                        std::size_t firstColumn = 1);

// Notes each » and ® of a UTF-8 line, whose first character is in column firstColumn.
void noteStandIns(Warnings& warnings, std::string_view utf8, int line, std::size_t firstColumn = 1);

// Notes a line cut at a zero byte in column `column`.
void noteZeroByte(Warnings& warnings, int line, std::size_t column);

// Notes a card count past what the count byte holds; line is where the first card past it
// starts.
void noteCardCount(Warnings& warnings, int count, int line);

// Notes a card of split notes that is longer than one variable holds: it is cut where line
// `line`, column `column` goes on in the next variable. `holds` is the size that made the cut:
// the bytes of card text, or of a Text Editor document's lines, one variable holds.
void noteCardCut(Warnings& warnings, int line, std::size_t column, std::size_t holds);

// Notes the folder and the variable name (calculator bytes; host spelling for the account)
// when the calculator may not take them. The folder is checked only when the line named it;
// the variable name starts in column nameColumn of line 1.
void noteNames(Warnings& warnings, std::string_view folder, std::string_view hostFolder,
               bool folderGiven, std::string_view name, std::string_view hostName,
               std::size_t nameColumn);

}  // namespace pelmox
