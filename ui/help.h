// The help button's call: where the help file is and how it is opened.
#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace pelmox {

inline constexpr char kHelpFileName[] = "pelmox.chm";

// The program's directory (the program path cut at its last separator), the separator, the
// help file's name and its first topic: C:\Tools\pelmox.chm::/intro.htm.
QString helpLocation(const QString& programPath, QChar separator);

// The location the help button opens. The help file beside the program comes first; where
// there is none, the one in share/pelmox/ beside the program's directory, as an installed
// Pelmox keeps it (/usr/bin/pelmox: /usr/share/pelmox/pelmox.chm::/intro.htm). Where neither
// exists, the location beside the program, which openHelp reports as missing.
QString findHelpLocation(const QString& programPath, QChar separator);

// Opens the help at location, owned by window, with its contents listed. HTML Help reports a
// missing file itself, or shows nothing when it is not there; the program's own viewer says
// in a message box that the help file is missing or cannot be read.
void openHelp(QWidget* window, const QString& location);

// What the program's own viewer says when the help file at location is missing, and when it
// cannot be read (%1: the help file's path).
inline constexpr char kHelpMissingText[] =
    "No help file: pelmox.chm is neither beside the program nor in ../share/pelmox/.";
inline constexpr char kHelpUnreadableText[] = "The help file %1 cannot be read.";

}  // namespace pelmox
