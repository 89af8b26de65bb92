// Word and OpenDocument documents are read by a library of their own (engine/office), which a
// front end links and hands to the switch once at its start, so that a text file's conversion
// and the page, which do not link it, carry none of it. Without it a document is refused as no
// text, as it always was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/byte_source.h"
#include "engine/request.h"
#include "engine/text_sink.h"

namespace pelmox {

// Converts the document that `input` holds (from its first byte) as convertText converts a
// layout text, with the same account, results and limits; returns a ResultCode.
using DocumentRoad = int (*)(const ConversionRequest& request, ByteSource& input, TextSink& outBox,
                             std::filesystem::path& ofn);

// The road documents take from now on, for the program's whole life.
void useDocumentRoad(DocumentRoad road);

// The road, or none when the program reads no documents.
DocumentRoad documentRoad();

}  // namespace pelmox
