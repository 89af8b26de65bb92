// The program's two kinds of dialog, each wrapped once so that tests can answer them in
// advance instead of a person, and read what was asked.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace pelmox {

// A modal message box with a text, a caption, one OK button and no icon. It opens centred on
// its parent, at least as wide as its caption with the title bar's buttons, and shows each line
// of its text whole, as wide as the screen allows.
class MessageBox {
public:
    enum Button { NoButton, Ok };
    struct Shown {
        QString text;
        QString caption;
    };

    static void show(QWidget* parent, const QString& text, const QString& caption);

    // The next box is answered with this button at once instead of waiting for a person.
    static void setNextAnswer(Button button);
    // Every box shown since the program started (or since the list was cleared).
    static std::vector<Shown>& shownSoFar();

    // The box's text with a line that is wider than maxWidth broken after a path separator
    // ('/' or '\\'), never inside a name; a name wider than maxWidth stays whole.
    static QString fitLines(const QString& text, int maxWidth,
                            const std::function<int(const QString&)>& widthOf);

private:
    static Button nextAnswer;
};

// The open-file dialog: one existing file or several.
class FileDialog {
public:
    // The chosen files' full paths, or none when the user cancelled. The dialog opens in
    // `folder` with the title `caption`.
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption,
                                        const QString& folder, const QString& filter);

    // The next dialog returns this at once (an empty string answers Cancel).
    static void setNextFileName(const QString& fileName);
    // The next dialog returns these at once, as chosen together.
    static void setNextFileNames(const QStringList& fileNames);
    // The filter, the folder and the title the last dialog was asked with.
    static QString lastFilter();
    static QString lastFolder();
    static QString lastCaption();

private:
    static bool hasNextFileName;
    static QStringList nextFileNames;
    static QString filter;
    static QString folder;
    static QString caption;
};

}  // namespace pelmox
