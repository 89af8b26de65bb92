// Where a run writes what it tells: the window's output box, standard output in pelmox-cli, a
// string in the tests.
#pragma once

#include <cstddef>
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

// Hands the account text on with every CR LF as LF, for a front end that prints the account
// as its host ends lines (the window's box keeps CR LF). A bare LF stays; a lone CR is the
// input's own byte and stays. `out` takes each piece in order.
template <typename Out>
void withLfLineEnds(std::string_view utf8, Out&& out) {
    std::size_t from = 0;
    for (std::size_t crlf; (crlf = utf8.find("\r\n", from)) != std::string_view::npos;
         from = crlf + 2) {
        out(utf8.substr(from, crlf - from));
        out(std::string_view("\n"));
    }
    out(utf8.substr(from));
}

}  // namespace pelmox
