#include "ui/batch_message.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "engine/result.h"
#include "engine/warnings.h"
#include "ui/choice_words.h"

namespace pelmox {

namespace {

const QString kIndent = QStringLiteral("     ");
const QString kLineBreak = QStringLiteral("\r\n");

// The lines listed, each indented as the box's reasons are, then "and N more." for the rest.
QString listed(const QStringList& lines, std::size_t more) {
    QString text;
    for (qsizetype i = 0; i < lines.size() && i < kBoxListed; ++i) {
        text += kLineBreak + kIndent + lines.at(i);
    }
    more += static_cast<std::size_t>(std::max<qsizetype>(0, lines.size() - kBoxListed));
    if (more > 0) {
        text += kLineBreak + kIndent + QStringLiteral("and %1 more.").arg(more);
    }
    return text;
}

}  // namespace

QString fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString failureMessage(const Outcome& answer) {
    const ResultTexts& texts = resultTexts(answer.result);
    QString message = QStringLiteral("Conversion failed:\r\n\r\n");
    if (answer.result != kNoCalculatorCharacter) {
        message += QString::fromUtf8(texts.reason);
    } else {
        QString reason = QString::fromUtf8(texts.reason);
        QStringList places;
        std::size_t more = 0;
        for (const Problem& problem : answer.problems) {
            if (problem.severity != Problem::kError) {
                continue;
            }
            places.append(QString::fromStdString(problem.text));
            more += problem.more;
            if (problem.invalid != Problem::kValidText) {
                reason = kIndent + QStringLiteral("Text is not valid ") +
                         (problem.invalid == Problem::kNotUtf8 ? QStringLiteral("UTF-8")
                                                               : QStringLiteral("UTF-16"));
            }
        }
        message += reason + listed(places, more);
    }
    for (const QString& line : adviceOf(answer)) {
        message += kLineBreak + kIndent + line;
    }
    if (texts.pointsToHead) {
        message += QStringLiteral(
            "\r\n\r\nSee first part of file in main window output box, then press OK to exit.");
    }
    return message;
}

QStringList adviceOf(const Outcome& answer) {
    for (const Problem& problem : answer.problems) {
        if (problem.severity != Problem::kError) {
            continue;
        }
        QStringList advice;
        if (!problem.remedy.empty()) {
            advice.append(QString::fromStdString(problem.remedy));
        }
        // The choice that lets the file decide names its reading, which only a warning has.
        if (problem.advice != Choice::kEncodingAuto) {
            const std::string words = windowChoiceWords(problem.advice, {});
            if (!words.empty()) {
                advice.append(QString::fromStdString(words));
            }
        }
        if (!advice.isEmpty()) {
            return advice;
        }
    }
    return {};
}

QString successMessage(const QString& input, const QString& output, const Outcome& answer) {
    // Where the run wrote several files (split notes, a group read back), the box names them
    // all, under the names they took, since the window and its account close after it.
    QStringList written;
    for (const WrittenFile& file : answer.files) {
        if (file.written) {
            written.append(fromPath(file.path));
        }
    }
    QStringList warnings;
    for (const Problem& problem : answer.problems) {
        if (problem.severity == Problem::kWarning) {
            warnings.append(QString::fromUtf8(kWarningPrefix) +
                            QString::fromStdString(problem.text));
        }
    }
    QString message = QStringLiteral("File conversion completed successfully:\r\n") + input +
                      QStringLiteral(" to\r\n") +
                      (written.size() > 1 ? written.join(kLineBreak) : output);
    if (!warnings.isEmpty()) {
        message += QStringLiteral("\r\n\r\nConverted, with %1 %2")
                       .arg(warnings.size())
                       .arg(warnings.size() == 1 ? QStringLiteral("warning")
                                                 : QStringLiteral("warnings")) +
                   listed(warnings, 0);
    }
    return message;
}

QString runMessage(const std::vector<RunEntry>& entries) {
    if (entries.size() == 1 && entries.front().inputs.size() == 1) {
        const RunEntry& only = entries.front();
        return only.answer.succeeded()
                   ? successMessage(only.inputs.first(), only.output, only.answer)
                   : failureMessage(only.answer);
    }
    QStringList written;
    QStringList warnings;
    QString failed;
    int failures = 0;
    for (const RunEntry& entry : entries) {
        for (const WrittenFile& file : entry.answer.files) {
            if (file.written) {
                written.append(fromPath(file.path));
            }
        }
        for (const Problem& problem : entry.answer.problems) {
            if (problem.severity == Problem::kWarning) {
                warnings.append(QString::fromUtf8(kWarningPrefix) +
                                QString::fromStdString(problem.text));
            }
        }
        if (entry.answer.succeeded()) {
            continue;
        }
        // In a group, the file that failed is the first error's source; where the answer
        // does not say, every file of the group failed with it.
        QStringList sources;
        if (const Problem* first = entry.answer.firstError();
            first != nullptr && !first->place.source.empty() && entry.inputs.size() > 1) {
            sources.append(fromPath(first->place.source));
        } else {
            sources = entry.inputs;
        }
        for (const QString& source : sources) {
            failed += kLineBreak + source;
        }
        ++failures;
        if (failures == 1) {
            // The first failure as a run of its own would show it: its reason, places, advice.
            QString reason = failureMessage(entry.answer);
            reason.remove(0, reason.indexOf(kLineBreak + kLineBreak) + 2 * kLineBreak.size());
            failed += kLineBreak + reason;
        } else {
            failed += kLineBreak + QString::fromUtf8(resultTexts(entry.answer.result).reason)
                                       .section(kLineBreak, 0, 0);
        }
    }
    QString message =
        failures == 0
            ? QStringLiteral("File conversion completed successfully:")
            : QStringLiteral("Conversion failed for %1 of %2:").arg(failures).arg(entries.size());
    if (!written.isEmpty()) {
        message += kLineBreak + kLineBreak + QStringLiteral("Written:");
        for (const QString& path : written) {
            message += kLineBreak + path;
        }
    }
    if (failures > 0) {
        message += kLineBreak + kLineBreak + QStringLiteral("Failed:") + failed;
    }
    if (!warnings.isEmpty()) {
        message += QStringLiteral("\r\n\r\nConverted, with %1 %2")
                       .arg(warnings.size())
                       .arg(warnings.size() == 1 ? QStringLiteral("warning")
                                                 : QStringLiteral("warnings")) +
                   listed(warnings, 0);
    }
    return message;
}

}  // namespace pelmox
