// Notes past one variable's limits as several variables of the kind asked for, each measured in
// that kind's units (a NoteFolio document: kMaxCardText bytes of card text and 255 cards; a
// Text Editor document: kMaxTextLines bytes of lines as well): each holds whole cards, and only
// a card longer than one variable is cut, at a line end. The parts are named from the variable
// name and a number, and built in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/card_text.h"
#include "engine/notefolio_data.h"
#include "engine/request.h"
#include "engine/text_encoding.h"
#include "engine/text_sink.h"
#include "engine/warnings.h"

namespace pelmox {

// Whether collected cards need more than one variable.
bool needsSplit(const CardText& cards);

// One variable of split notes: its contents, made in memory.
struct SplitPart {
    std::string name;            // as the host spells it, for the file name and the account
    std::string calculatorName;  // calculator bytes, at most kMaxNameLength
    int cards = 0;
    std::size_t textLength = 0;  // of its card text
    std::string firstTitle;      // the first line of its first and last card, as the
    std::string lastTitle;       // calculator shows them (UTF-8)
    std::uint8_t type = kNoteFolioType;
    std::vector<std::uint8_t> contents;  // NoteFolio data, or Text Editor data for a TEXT part
};

// The name of part `number` of `parts`: the name's first characters and the number, within
// kMaxNameLength calculator characters; a "_" before the number where the name ends in a
// digit (jahr25_1). `name` holds the name line's variable name as the input
// spells it, read in `encoding`.
struct PartName {
    std::string host;
    std::string calculator;
};
PartName partName(std::string_view name, Encoding encoding, int number, int parts);

// Splits the cards (collected with split) into variables of the kind, each with its own card
// text, count and name. A card longer than a variable is cut at the last line end that fits
// (inside a line only when no line end does), noted in warnings.
std::vector<SplitPart> splitCards(const CardText& cards, std::string_view name, Encoding encoding,
                                  VariableKind kind, Warnings& warnings);

// The account's list of the parts, after the totals.
void listParts(TextSink& outBox, const std::vector<SplitPart>& parts);

}  // namespace pelmox
