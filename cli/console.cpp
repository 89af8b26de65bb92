#include "cli/console.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace pelmox {

#ifdef _WIN32
namespace {

HANDLE consoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

bool isConsole(std::FILE* stream) {
    return consoleOf(stream) != nullptr;
}

void writeOut(std::FILE* stream, std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    const HANDLE console = consoleOf(stream);
    if (console == nullptr) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    // Whatever stdio holds goes first, so that the two ways keep their order.
    std::fflush(stream);
    const int size = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
    // A console takes a limited amount in one call on old Windows: write in pieces.
    constexpr DWORD kPiece = 8192;
    for (std::size_t at = 0; at < text.size();) {
        DWORD written = 0;
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(kPiece, text.size() - at));
        if (!WriteConsoleW(console, text.data() + at, n, &written, nullptr) || written == 0) {
            return;
        }
        at += written;
    }
}

#else

bool isConsole(std::FILE*) {
    return false;
}

void writeOut(std::FILE* stream, std::string_view utf8) {
    if (!utf8.empty()) {  // an empty view may hold no pointer, which fwrite must not get
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
    }
}

#endif

}  // namespace pelmox
