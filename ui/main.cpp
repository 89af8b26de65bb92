// Pelmox: the window program. Started with a file path, it converts that file at once.
#include <QApplication>
#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
    // `pelmox --version` or `pelmox --help` alone prints and opens no window. A file of either
    // name still converts when named as a path (./--help), as a file manager names it anyway.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("pelmox " PELMOX_VERSION "\n", stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMOX_APP_ID));
    pelmox::Form1 form(QApplication::arguments());
    form.show();
    QApplication::exec();
    return form.exitStatus();
}
