#include "ui/batch_message.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "engine/result.h"
#include "engine/warnings.h"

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
    if (texts.pointsToHead) {
        message += QStringLiteral(
            "\r\n\r\nSee first part of file in main window output box, then press OK to exit.");
    }
    return message;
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

}  // namespace pelmox
