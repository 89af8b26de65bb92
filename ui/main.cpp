// Pelmox: the window program. Started with a file path, it converts that file at once.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "ui/form1.h"

int main(int argc, char** argv) {
    // `pelmox --version` alone prints the version and opens no window. A file of that name
    // still converts when named as a path (./--version), as a file manager names it anyway.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("pelmox " PELMOX_VERSION "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMOX_APP_ID));
    pelmox::Form1 form(QApplication::arguments());
    form.show();
    QApplication::exec();
    return 0;  // whatever became of a conversion
}
