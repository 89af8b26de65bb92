// Prints the help location that the help button of the program at argv[1] opens, and fails
// unless that help file can be read at its first topic. No window is involved.
#include <QFile>
#include <QString>
#include <cstdio>

#include "ui/help.h"
#include "ui/help_viewer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: help_location_probe PROGRAM\n", stderr);
        return 2;
    }
    const QString location = pelmox::findHelpLocation(QFile::decodeName(argv[1]), QChar('/'));
    std::fputs(QFile::encodeName(location).constData(), stdout);
    std::fputs("\n", stdout);

    const QString file = location.left(location.indexOf(QLatin1String("::")));
    const auto chm = pelmox::ChmFile::open(file);
    return chm != nullptr && chm->read(QStringLiteral("/intro.htm")) ? 0 : 1;
}
