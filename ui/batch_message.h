// The batch run's result box: its text from the run's answer. The window closes after the box,
// taking the account with it, so the box repeats what the user must know: where the text stops
// a conversion, and what a conversion that went on warns of.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "engine/outcome.h"

namespace pelmox {

// A path as the window shows it.
QString fromPath(const std::filesystem::path& path);

// The box lists this many of the answer's places or warnings, and counts the rest.
inline constexpr int kBoxListed = 5;

// "Conversion failed:", the reason for the result, and for result 9 the first places of the
// errors ("Line N, column M: ...") and how many more; the reason names invalid UTF-8 or UTF-16
// where the text is not valid. Then the account's advice, where it gives any: what to do with
// the file ("Save it as plain text ...") and the choice that would help, in the window's words.
QString failureMessage(const Outcome& answer);

// The account's advice for the run's first failure, one line each; none where it gives none.
QStringList adviceOf(const Outcome& answer);

// "File conversion completed successfully:" with both paths (every file's path, one a line,
// where the run wrote several: split notes, a group read back); when the run warns, also
// "Converted, with N warnings" and the first warnings.
QString successMessage(const QString& input, const QString& output, const Outcome& answer);

// One conversion of a run: the file converted (every file of a group), where it went, and its
// answer.
struct RunEntry {
    QStringList inputs;
    QString output;
    Outcome answer;
};

// The box after a run: for one conversion, failureMessage or successMessage; for several (files,
// calculators), every file written, then every file that failed with its reason, the first
// with its places and the account's advice, and the warnings.
QString runMessage(const std::vector<RunEntry>& entries);

}  // namespace pelmox
