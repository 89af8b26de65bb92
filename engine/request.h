// One request for a run, in either direction: the input, the calculator and the reading the
// user chose, and the clock. The switch and both roads take it whole, so that an option added
// here reaches every road without another parameter.
#pragma once

#include <filesystem>
#include <utility>

#include "engine/notefolio_format.h"
#include "engine/result.h"
#include "engine/text_encoding.h"

namespace pelmox {

// What a conversion may be asked for beyond the input: the calculator the file is for, how the
// input's text is read, and whether the file's folder field holds the name line's folder
// (otherwise "main"). The defaults write the Voyage 200 file that the window writes.
struct ConversionOptions {
    Model model = Model::kVoyage200;
    EncodingChoice encoding = EncodingChoice::kAuto;
    bool keepFolder = false;
};

struct ConversionRequest : ConversionOptions {
    explicit ConversionRequest(std::filesystem::path in, const ConversionOptions& options = {},
                               LocalClock localClock = readLocalTime)
        : ConversionOptions(options), input(std::move(in)), clock(std::move(localClock)) {}

    std::filesystem::path input;
    LocalClock clock;
    bool toText = false;  // read back only, and refuse whatever is no NoteFolio file
};

}  // namespace pelmox
