// Where a run writes what it tells: the window's output box, standard output in pelmox-cli, a
// string in the tests.
#pragma once

#include <string_view>

namespace pelmox {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Appends UTF-8 text at the end of the account; nothing appended is ever taken back.
    virtual void AppendText(std::string_view utf8) = 0;
    // The names line, "Folder: ...\tFilename: ...\n" (UTF-8), a channel of its own beside the
    // account: a text's run sends it once its name line names something, whatever comes of the
    // run. A sink that does not override this drops it.
    virtual void AppendNames(std::string_view line) { static_cast<void>(line); }
};

}  // namespace pelmox
