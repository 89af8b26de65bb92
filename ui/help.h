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

// Opens the help at location, owned by window, with its contents listed. When there is no
// help file or nothing to show it with, nothing opens and nothing is said.
void openHelp(QWidget* window, const QString& location);

}  // namespace pelmox
