// The engine's entry point: one run on one input, in whichever direction the input calls for.
// doConv identifies the input (a NoteFolio file, a calculator file of another kind, a text)
// and hands it to the text road (text_road.h) or the read-back road (read_back.h).
//
// A run talks to its caller through three things only: the request (the input path and the
// options), an append-only text sink for its account and names line (the window's output box,
// standard output, a string in the tests) and the output path `ofn`, which it fills in.
#pragma once

#include <filesystem>
#include <string>

#include "engine/byte_source.h"
#include "engine/request.h"
#include "engine/result.h"
#include "engine/text_sink.h"

namespace pelmox {

// Runs the request, appending the account to outBox (and the names line of a text to its
// names channel), and returns a ResultCode. From the moment the output path is known, ofn
// holds it (after a name clash, the time-stamped one); a run that fails before then leaves ofn
// as it was.
int doConv(const ConversionRequest& request, TextSink& outBox, std::filesystem::path& ofn);

// The same for input bytes that the caller holds (the page's file): the request's input path
// names them, and the output goes beside it, but it is never opened.
int doConv(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
           std::filesystem::path& ofn);

// The same for an input path, the clock and the options.
int doConv(const std::filesystem::path& inFile, TextSink& outBox, std::filesystem::path& ofn,
           const LocalClock& clock = readLocalTime, const ConversionOptions& options = {});

// The same, with the names line appended to `names` instead of going to the sink's channel.
int doConv(const std::filesystem::path& inFile, TextSink& outBox, std::filesystem::path& ofn,
           const LocalClock& clock, std::string& names, const ConversionOptions& options = {});

}  // namespace pelmox
