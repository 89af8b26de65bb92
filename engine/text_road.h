// The way from the computer to the calculator: a card text file converted into a NoteFolio
// file beside it. The switch (conversion.h) has opened the input and found it no calculator
// file; this road reads it through to the end.
#pragma once

#include <filesystem>

#include "engine/card_text.h"
#include "engine/input_file.h"
#include "engine/request.h"
#include "engine/text_sink.h"

namespace pelmox {

// Converts the text that `reader` reads from `input` (not read from yet) into the NoteFolio
// file for the request's model, appending the account to outBox and the names line to its
// names channel, and returns a ResultCode. ofn as doConv fills it in.
int convertText(const ConversionRequest& request, LineReader& reader, InputFile& input,
                TextSink& outBox, std::filesystem::path& ofn);

// Appends the first num lines of the open input, read from its start, between two rules, each
// shown as the input's encoding reads it.
void showHead(LineReader& fp, int num, TextSink& outBox,
              Encoding encoding = Encoding::kWindows1252);

}  // namespace pelmox
