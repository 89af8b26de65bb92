// The way from several card texts to one group file: each text is converted as the text road
// converts it (text_road.h), in memory, and their variables go out together in one group file
// (variable_file.h), which link software sends in one transfer.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/outcome.h"
#include "engine/request.h"
#include "engine/result.h"
#include "engine/text_sink.h"

namespace pelmox {

struct GroupRequest : ConversionOptions {
    GroupRequest(std::vector<std::filesystem::path> in, std::filesystem::path name,
                 const ConversionOptions& options = {}, LocalClock localClock = readLocalTime)
        : ConversionOptions(options),
          inputs(std::move(in)),
          group(std::move(name)),
          clock(std::move(localClock)) {}

    std::vector<std::filesystem::path> inputs;
    std::filesystem::path group;  // as the user named it, with or without the extension
    LocalClock clock;
};

// The group file's path: the name with the model's group extension (.v2g, .9xg, .89g) after
// it, unless it ends in that already.
std::filesystem::path groupFileName(const std::filesystem::path& name, Model model);

// Converts every input, in order, into one variable of the group and writes the group file,
// appending to outBox the opening line and the account of each input, then the group's; returns
// a ResultCode. The first input that fails ends the run with its result, and two inputs that
// give one variable the same folder and name are refused; then nothing is written. ofn holds
// the group file's path from the moment it is known.
int convertGroup(const GroupRequest& request, TextSink& outBox, std::filesystem::path& ofn);

// The same, with the run's answer in `answer`, as doConv gives it.
int convertGroup(const GroupRequest& request, TextSink& outBox, std::filesystem::path& ofn,
                 Outcome& answer);

}  // namespace pelmox
