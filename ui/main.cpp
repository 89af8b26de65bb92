// Pelmox: the window program. Started with a file path, it converts that file at once.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/file_patterns.h"
#include "engine/office/document_notes.h"
#include "ui/choices.h"
#include "ui/form1.h"

namespace {

constexpr char kUsage[] =
    "Usage: pelmox [OPTION]... [FILE]...\n"
    "       pelmox --help | --version\n"
    "Without FILE, opens the window. With FILEs, converts each at once (a calculator file\n"
    "is read back into a text instead), or makes one group of them with --group, reports\n"
    "the outcome in a message box and ends with pelmox-cli's exit status.\n"
    "It takes pelmox-cli's options; each is for this run only, over the choices last made\n"
    "in the window. See pelmox-cli --help.\n";

constexpr int kUsageError = 64;  // EX_USAGE, as pelmox-cli

// Text asked for on the command line (UTF-8). A Windows window program has no console of its
// own: the text goes where its standard output was sent (a file, a pipe), else to the console
// it was started from, else into a small box, so that it is seen wherever it was asked for.
void tell(const std::string& text, bool error) {
#ifdef _WIN32
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE out = GetStdHandle(which);
    const DWORD type = out != nullptr && out != INVALID_HANDLE_VALUE ? GetFileType(out) : 0;
    DWORD written = 0;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::wstring wide = QString::fromStdString(text).toStdWString();
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            // The prompt came back when the program started: begin on a line of its own.
            WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
            WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            CloseHandle(out);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    MessageBoxW(nullptr, wide.c_str(), L"Pelmox", error ? MB_ICONWARNING : MB_ICONINFORMATION);
#else
    std::fputs(text.c_str(), error ? stderr : stdout);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // `pelmox --version` or `pelmox --help` alone prints and opens no window. A file of either
    // name still converts when named as a path (./--help), as a file manager names it anyway.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        tell("pelmox " PELMOX_VERSION "\n", false);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        tell(kUsage, false);
        return 0;
    }
    // The window converts Word and OpenDocument documents too, as pelmox-cli does.
    pelmox::readDocuments();
    QApplication app(argc, argv);
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMOX_APP_ID));
    QStringList arguments = QApplication::arguments();
#ifdef _WIN32
    // Started from a console with a wrong option: the console hears of it, as from pelmox-cli;
    // started any other way, the window's box says so.
    const QString error = pelmox::takeBatchOptions(arguments).error;
    if (!error.isEmpty() && GetConsoleWindow() == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        FreeConsole();
        tell("pelmox: " + error.toStdString() + "\n" + kUsage, true);
        return kUsageError;
    }
#endif
    if (pelmox::kExpandsWildcards && arguments.size() > 1) {
        // A Windows shell hands * and ? on as typed: the program expands them itself.
        std::vector<std::filesystem::path> typed;
        for (qsizetype at = 1; at < arguments.size(); ++at) {
            typed.push_back(arguments.at(at).toStdWString());
        }
        arguments = arguments.mid(0, 1);
        for (const std::filesystem::path& file : pelmox::expandWildcards(typed)) {
            arguments.append(QString::fromStdWString(file.wstring()));
        }
    }
    pelmox::Form1 form(arguments);
    form.show();
    QApplication::exec();
    return form.exitStatus();
}
