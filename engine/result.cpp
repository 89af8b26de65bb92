#include "engine/result.h"

#include <array>

namespace pelmox {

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
                    "     No cards found.\r\n     This may not be a NoteFolio input file.", true,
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
        case kNoNameLine:
            return {
                "The first line starts a card (it begins with \"=\"), so the notes have no "
                "name.\r\nThe first line must name the folder and the variable, e.g. "
                "notes\\physics.\r\n",
                "     First line was no name line\r\n"
                "     It must name the folder and variable, e.g. notes\\physics.",
                true, true};
        case kNotText:
            return {"Not a text file: %s.\r\n", "     Not a text file", false, false};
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

}  // namespace pelmox
