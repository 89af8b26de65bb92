// Naming an output file: the time stamp of a run, and the rule that never lets a run replace a
// file or directory that is already there.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/text_sink.h"

namespace pelmox {

// The time stamp of a run, 14 digits: year, month, day, hour, minute, second.
std::string timeStamp(const std::tm& time);

// When a file or directory named ofn exists: says so, and moves ofn to the same name with the
// time stamp before the extension, saying so too.
void avoidClash(std::filesystem::path& ofn, const std::tm& time, TextSink& outBox);

}  // namespace pelmox
