// Where a conversion writes its account: the output box in the window, standard output in
// pelmox-cli, a string in the tests.
#pragma once

#include <string_view>

namespace pelmox {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Appends UTF-8 text at the end; nothing appended is ever taken back.
    virtual void AppendText(std::string_view utf8) = 0;
};

}  // namespace pelmox
