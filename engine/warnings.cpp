/*
 * Turns what a conversion finds into warning lines of the account and problems of the answer. For
 * each cause, Warnings::note keeps the first place's line, column and text and counts every place.
 * noteReplaced and notePart instead keep one Place for each distinct character or kind, in the
 * order each is first seen. noteShownOtherwise collects the distinct bytes and leaves the text
 * empty; append builds that text from the bytes. The free note functions check bytes, names and
 * counts and call these, and append writes every noted cause in enum order.
 */
#include "engine/warnings.h"

#include <algorithm>
#include <string>

#include "engine/account_text.h"
#include "engine/model_facts.h"
#include "engine/ti_charset.h"

namespace pelmox {

// Converts the single byte to UTF-8 with cp1252ToUtf8, then decodes the first character of that
// UTF-8 back into a code point.
char32_t cp1252Character(std::uint8_t b) {
    const std::string utf8 = cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b), 1));
    char32_t c = 0;
    decodeUtf8(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), c);
    return c;
}

namespace {

// Windows-1252 maps its defined bytes in 0x80–0x9F to code points above that range (0x80 becomes
// U+20AC). Only the undefined bytes, which stand for their own C1 control, land inside it.
bool undefinedInCp1252(std::uint8_t b) {
    const char32_t c = cp1252Character(b);
    return c >= 0x80 && c < 0xA0;
}

std::string utf8Of(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

// "X (U+XXXX)": the character and its code point, since some of them show as nothing.
std::string named(char32_t c) {
    return utf8Of(c) + " (U+" + codePointDigits(c) + ")";
}

// One byte the calculator shows otherwise, as the account names it: the character and what
// the calculator shows.
std::string shownOtherwisePair(std::uint8_t b) {
    const std::string calculator = named(tiCharacter(b));
    // An undefined byte has no character of its own to show, so it is named by its two hex digits
    // instead.
    if (undefinedInCp1252(b)) {
        return fillIn("the byte 0x%X (undefined in Windows-1252) as %s",
                      {hexDigits(b, 2, true), calculator});
    }
    return fillIn("%s as %s", {named(cp1252Character(b)), calculator});
}

// What the account says about the bytes the calculator shows otherwise: each distinct one up
// to a few, and how a file that means these characters reaches the calculator as they are.
std::string shownOtherwiseText(const std::vector<std::uint8_t>& bytes, const TextSink& outBox) {
    // Only the first five distinct bytes, in first-seen order, are named. With seven bytes, five
    // pairs are written followed by " and 2 more".
    constexpr std::size_t kNamed = 5;
    std::string pairs;
    for (std::size_t at = 0; at < bytes.size() && at < kNamed; ++at) {
        pairs += (at == 0 ? "" : ", ") + shownOtherwisePair(bytes[at]);
    }
    if (bytes.size() > kNamed) {
        pairs += fillIn(" and %d more", {std::to_string(bytes.size() - kNamed)});
    }
    const std::string words = outBox.ChoiceWords(Choice::kReplaceMissing, "");
    return fillIn(
        "the calculator shows Windows-1252 text otherwise: %s; save the file as UTF-8, or "
        "give the characters stand-ins%s",
        {pairs, words.empty() ? "." : ": " + words});
}

// A character a calculator name may hold: a letter (Latin, accented or Greek, as the calculator
// has them), a digit or the underscore.
bool isNameCharacter(std::uint8_t b) {
    // The test is on the calculator's character for the byte, not the byte itself. It accepts
    // Latin-1 letters U+00C0–U+00FF except × and ÷, and the Greek range U+0391–U+03C9.
    const char32_t c = tiCharacter(b);
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           c == U'_' || (c >= U'\u00C0' && c <= U'\u00FF' && c != U'\u00D7' && c != U'\u00F7') ||
           (c >= U'\u0391' && c <= U'\u03C9');
}

bool isDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

// Notes one name when the calculator may not take it.
void noteName(Warnings& warnings, const char* kind, std::string_view name,
              std::string_view hostName, std::size_t column, bool isFolder) {
    // The account quotes the host spelling, while the checks below run on the calculator bytes of
    // `name`.
    const std::string quoted = "\"" + std::string(hostName) + "\"";
    constexpr char kMayRefuse[] = "; the link software or the calculator may refuse it.";
    // Each name gets at most one note: every failed rule returns, so only the first problem found
    // is reported.
    if (name.empty()) {
        warnings.note(Warnings::kNames, 1, column,
                      fillIn(isFolder ? "the %s name is empty, so the file's name starts with a "
                                        "dot and is hidden%s"
                                      : "the %s name is empty%s",
                             {kind, kMayRefuse}));
        return;
    }
    if (isDigit(static_cast<std::uint8_t>(name[0]))) {
        warnings.note(Warnings::kNames, 1, column,
                      fillIn("the %s name %s starts with a digit%s", {kind, quoted, kMayRefuse}));
        return;
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(name[at]);
        if (!isNameCharacter(b)) {
            // Calculator names are one byte per character, so column + at points straight at the
            // offending byte.
            warnings.note(Warnings::kNames, 1, column + at,
                          fillIn("the %s name %s holds \"%s\" (U+%s), which is no letter, "
                                 "digit or _%s",
                                 {kind, quoted, utf8Of(tiCharacter(b)),
                                  codePointDigits(tiCharacter(b)), kMayRefuse}));
            return;
        }
    }
}

}  // namespace

void Warnings::note(Cause cause, int line, std::size_t column, std::string_view text) {
    // Only the first place of a cause sets line, column and text; later places only raise the
    // count, which append turns into "(and N more)".
    Place& place = causes_[cause];
    if (place.places++ == 0) {
        place.line = line;
        place.column = column;
        place.text = text;
    }
}

void Warnings::noteShownOtherwise(std::uint8_t b, int line, std::size_t column) {
    note(kShownOtherwise, line, column, {});
    advise(kShownOtherwise, Choice::kReplaceMissing);
    // A linear search keeps the byte list distinct and in first-seen order. Every place is still
    // counted by the note call above.
    if (std::find(shownOtherwise_.begin(), shownOtherwise_.end(), b) == shownOtherwise_.end()) {
        shownOtherwise_.push_back(b);
    }
}

void Warnings::noteReplaced(char32_t character, int line, std::size_t column) {
    // try_emplace gives a new character the index its Place is about to get in replaced_. A repeat
    // finds its existing index. The Place starts at 0 places, so the increment below makes the
    // first place count 1.
    const auto [at, first] = replacedAt_.try_emplace(character, replaced_.size());
    if (first) {
        std::string standIn;
        for (const char b : tiStandIn(character)) {
            appendUtf8(standIn, tiCharacter(static_cast<std::uint8_t>(b)));
        }
        replaced_.push_back({line, column, 0,
                             fillIn("the calculator has no %s; it gets \"%s\" instead.",
                                    {named(character), standIn})});
    }
    ++replaced_[at->second].places;
}

void Warnings::notePart(std::string_view kind, int line, std::size_t column,
                        std::string_view text) {
    // Kinds match by exact string. A new kind starts at 1 place with its first text; a known kind
    // only has its count raised.
    const auto known = std::find(partKinds_.begin(), partKinds_.end(), kind);
    if (known == partKinds_.end()) {
        partKinds_.emplace_back(kind);
        parts_.push_back({line, column, 1, std::string(text)});
        return;
    }
    ++parts_[static_cast<std::size_t>(known - partKinds_.begin())].places;
}

void Warnings::append(TextSink& outBox, bool midLine, const std::filesystem::path& source) const {
    // midLine is captured by reference, so only the first written line is preceded by a line
    // break.
    auto appendPlace = [&](const Place& place, std::size_t cause) {
        if (place.places == 0) {
            return;
        }
        if (midLine) {
            outBox.AppendText("\r\n");
            midLine = false;
        }
        // The kShownOtherwise text is built here, from every byte collected so far.
        const std::string line = warningLine(
            place.line, place.column, place.places - 1,
            cause == kShownOtherwise ? shownOtherwiseText(shownOtherwise_, outBox) : place.text,
            placeWord_);
        outBox.AppendText(line);
        Problem warning;
        warning.severity = Problem::kWarning;
        warning.cause = static_cast<int>(cause);
        warning.place.source = source;
        warning.place.line = place.line;
        warning.place.column = place.column;
        // The problem's text drops the "Warning: " prefix; sizeof counts the terminating zero,
        // hence the -1.
        warning.text = asOneLine(std::string_view(line).substr(sizeof kWarningPrefix - 1));
        warning.advice = place.advice;
        warning.more = place.places - 1;
        outBox.AddProblem(warning);
    };
    // Only causes below kCauseCount are written, so kSignature and kFileName never appear here.
    // kReplaced and kDocumentParts give one line for each entry.
    for (std::size_t cause = 0; cause < kCauseCount; ++cause) {
        if (cause == kReplaced || cause == kDocumentParts) {
            for (const Place& place : cause == kReplaced ? replaced_ : parts_) {
                appendPlace(place, cause);
            }
        } else {
            appendPlace(causes_[cause], cause);
        }
    }
}

std::string warningLine(int line, std::size_t column, std::size_t more, std::string_view text,
                        std::string_view word) {
    const std::string andMore =
        more == 0 ? std::string() : fillIn(" (and %d more)", {std::to_string(more)});
    return fillIn("%s%s %d, column %d%s: %s\r\n", {kWarningPrefix, word, std::to_string(line),
                                                   std::to_string(column), andMore, text});
}

namespace {

std::string forcedEncodingText(const ForcedEncoding& forced, EncodingChoice choice,
                               const TextSink& outBox) {
    const char* asked = choice == EncodingChoice::kWindows1252 ? "Windows-1252"
                        : choice == EncodingChoice::kUtf16     ? "UTF-16"
                                                               : "UTF-8";
    switch (forced.kind) {
        case ForcedEncoding::kNone:
            break;
        case ForcedEncoding::kUtf8Text:
            return fillIn(
                "the file is valid UTF-8, but it is read as %s, as asked: \"%s\" "
                "becomes \"%s\"; %s",
                {asked, forced.character, cp1252ToUtf8(forced.character),
                 outBox.ChoiceWords(Choice::kEncodingAuto, "UTF-8")});
        case ForcedEncoding::kUtf8Mark:
            return fillIn(
                "the file starts with the UTF-8 byte-order mark, but it is read as %s, as "
                "asked%s; %s",
                {asked,
                 choice == EncodingChoice::kWindows1252
                     ? ": the mark becomes \"\xC3\xAF\xC2\xBB\xC2\xBF\" at the start of the first "
                       "line"
                     : "",
                 outBox.ChoiceWords(Choice::kEncodingAuto, "UTF-8")});
        case ForcedEncoding::kUtf16Mark:
            return fillIn(
                "the file starts with a UTF-16 byte-order mark, but it is read as %s, as "
                "asked%s; %s",
                {asked,
                 choice == EncodingChoice::kWindows1252 ? ": every other byte is a zero byte" : "",
                 outBox.ChoiceWords(Choice::kEncodingAuto, "UTF-16")});
    }
    // Reached only for kNone, which noteForcedEncoding never passes here.
    return {};
}

}  // namespace

void noteForcedEncoding(Warnings& warnings, const ForcedEncoding& forced, EncodingChoice choice,
                        const TextSink& outBox) {
    // kNone means the bytes agree with the reading asked for, so nothing is noted.
    if (forced.kind != ForcedEncoding::kNone) {
        warnings.note(Warnings::kForcedEncoding, forced.line, forced.column,
                      forcedEncodingText(forced, choice, outBox));
        warnings.advise(Warnings::kForcedEncoding, Choice::kEncodingAuto);
    }
}

bool shownOtherwise(std::uint8_t b) {
    // The table is built once, on the first call. Bytes below 0x80 stay false.
    static const auto table = [] {
        std::array<bool, 256> differs{};
        // Below 0x80 both read ASCII; the controls stand for the calculator's symbols of the
        // same byte on purpose, in either encoding. » and ® are the same character in both
        // tables: what becomes of them is cmap's documented mapping, not a different glyph.
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const auto b8 = static_cast<std::uint8_t>(byte);
            differs[byte] = cp1252Character(b8) != tiCharacter(b8);
        }
        return differs;
    }();
    return table[b];
}

void noteShownOtherwise(Warnings& warnings, std::string_view bytes, int line,
                        std::size_t firstColumn) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(bytes[at]);
        if (b >= 0x80 && shownOtherwise(b)) {
            // A Windows-1252 byte is one character, so the column is firstColumn plus the byte
            // offset.
            warnings.noteShownOtherwise(b, line, firstColumn + at);
        }
    }
}

void noteStandIns(Warnings& warnings, std::string_view utf8, int line, std::size_t firstColumn) {
    // Both start with the byte C2, which most lines lack: the columns are counted only up to
    // one that has it.
    std::size_t column = firstColumn;
    // counted is how far the columns have been counted. Each byte that is not a UTF-8 continuation
    // byte (10xxxxxx) starts a character and adds one column. In "aé»", » sits at byte 3: a and C3
    // count and A9 does not, giving firstColumn + 2.
    std::size_t counted = 0;
    for (std::size_t at = utf8.find('\xC2'); at != std::string_view::npos;
         at = utf8.find('\xC2', at + 1)) {
        // The pairs C2 BB and C2 AE are » and ® in UTF-8. Every occurrence is a place, though all
        // share one text.
        if (at + 1 < utf8.size() && (utf8[at + 1] == '\xBB' || utf8[at + 1] == '\xAE')) {
            for (; counted < at; ++counted) {
                column += (static_cast<std::uint8_t>(utf8[counted]) & 0xC0) != 0x80;
            }
            warnings.note(Warnings::kStandIns, line, column,
                          "\xC2\xBB becomes the calculator's store arrow \xE2\x86\x92 and "
                          "\xC2\xAE becomes \xC2\xB2, as the input format spells those two.");
        }
    }
}

void noteZeroByte(Warnings& warnings, int line, std::size_t column) {
    warnings.note(Warnings::kZeroByte, line, column,
                  "a zero byte ends the line there: the rest of the line is dropped.");
}

void noteCardCount(Warnings& warnings, int count, int line) {
    // Only counts above kMaxCardsPerVariable are noted. With 300 cards, the byte holds 44, and the
    // text says "holds 44 (300 modulo 256)".
    if (count > kMaxCardsPerVariable) {
        warnings.note(
            Warnings::kCardCount, line, 1,
            fillIn("the file has %d cards, but its card-count byte holds %d (%d "
                   "modulo 256).",
                   {std::to_string(count), std::to_string(count % 256), std::to_string(count)}));
    }
}

void noteCardCut(Warnings& warnings, int line, std::size_t column, std::size_t holds) {
    warnings.note(Warnings::kCardCut, line, column,
                  fillIn("a card is longer than one document holds (%d bytes), so it is cut "
                         "there and goes on in the next document.",
                         {std::to_string(holds)}));
}

void noteNames(Warnings& warnings, std::string_view folder, std::string_view hostFolder,
               bool folderGiven, std::string_view name, std::string_view hostName,
               std::size_t nameColumn) {
    // A folder is checked at column 1, and only when the line gave one.
    if (folderGiven) {
        noteName(warnings, "folder", folder, hostFolder, 1, true);
    }
    noteName(warnings, "variable", name, hostName, nameColumn, false);
}

}  // namespace pelmox
