// The main window: the path box, Select File, Convert, Exit, the output box and the help
// button. A conversion runs inside the Convert handler, on this thread, to its end.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "ui/choices.h"
#include "ui/layout.h"

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace pelmox {

class ChoicesDialog;
struct RunEntry;

class Form1 : public QWidget {
    Q_OBJECT

public:
    // arguments: the command line as the program received it, the program itself first.
    explicit Form1(const QStringList& arguments, QWidget* parent = nullptr);

    // The window's controls, named as in its layout.
    QLineEdit* inFile = nullptr;
    QLabel* label1 = nullptr;
    QPushButton* SFileBtn = nullptr;
    QPushButton* ConvertBtn = nullptr;
    QPushButton* ExitBtn = nullptr;
    QPlainTextEdit* outBox = nullptr;
    QPushButton* helpButton = nullptr;
    // Beyond the laid-out controls, in the room between the buttons and the output box: the
    // calculator the next file is written for, and the Choices button with a line that says
    // what differs in them from the defaults; beside the path box's caption: whether big notes
    // become several documents; between Select File and Convert: what kind of document the
    // notes become. All are remembered.
    QLabel* modelLabel = nullptr;
    QComboBox* modelBox = nullptr;
    QPushButton* choicesButton = nullptr;
    QLabel* choicesSummary = nullptr;
    QCheckBox* splitBox = nullptr;
    QLabel* kindLabel = nullptr;
    QComboBox* kindBox = nullptr;
    // The Choices dialog, made the first time it is asked for: the window starts without it.
    ChoicesDialog* choicesDialog();

    // Caption of the batch run's failure box.
    const QString ErrBoxCaption = QStringLiteral("Pelmox Error");
    // Output path of the last conversion that got as far as naming it.
    std::filesystem::path ofn;
    // The batch run's exit timer, one for the whole program.
    static QTimer* myTimer;

    // How the laid-out sizes were scaled to the window's font and screen.
    LayoutScale scale{};

    // Texts the path box shows.
    static const QString kPrompt;
    static const QString kCancelText;
    // File types offered by the file dialog: text files first, then NoteFolio files to read
    // back, then all files, then Text Editor documents and group files to read back, then
    // Markdown notes.
    static const QString kFileFilter;
    static const QString kFileDialogTitle;

    // What the next conversion is asked for: the window's choices.
    ConversionOptions conversionOptions() const;
    // Every choice the window holds, its own and the Choices dialog's.
    RememberedChoices choices() const;
    // The files Convert converts: one, or several chosen at once.
    const QStringList& chosenFiles() const { return chosen_; }
    // The batch run's status, as pelmox-cli's: 0 when every file converted, else the result of
    // the first that failed, or 64 for options it could not take.
    int exitStatus() const { return exitStatus_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void SFileBtn_Click();
    void SConvertBtn_Click();
    void SExitBtn_Click();
    void SHelpBtn_Click();
    void SChoicesBtn_Click();
    void TimerEventProcessor();

private:
    void InitializeComponent();
    // The output box's font, the path box's prompt and the pictures, which the window needs only
    // once it is mapped: once, at the event loop's first turn or before a batch run.
    void finishStart();
    bool started_ = false;
    // The calculator choice and the Choices button, then the split check box and the document
    // choice, after the laid-out controls in the tab order, and the window's keys.
    void addChoices();
    // A choice changed: it is remembered, the summary and the calculator's labels follow it,
    // and a run's files can be converted again with it.
    void choiceChanged();
    void applyChoices(const RememberedChoices& now);
    void showChoices(const RememberedChoices& choices);
    // What a screen reader says of each control.
    void describeControls();
    void addKeys();
    // Started with a file path: converts it at once, reports the result and ends the program.
    void ProcessArg();
    void inFile_DragEnter(QDragEnterEvent* e);
    void inFile_DragDrop(QDropEvent* e);
    // A file was chosen or dropped: Convert takes it, and Return presses Convert.
    void takeFile(const QString& path);
    void takeFiles(const QStringList& paths);

    // Tells a path that cannot be opened to the user; true when it opens.
    bool preOpenCheck(const QString& path);
    // What a run converts and how: the window's choices, or the batch run's over them.
    struct Run {
        QStringList files;
        ConversionOptions options;
        std::vector<Model> models;  // the first is options.model
        bool toText = false;
        bool toMarkdown = false;        // as asked: every file is read back
        bool markdownReadBack = false;  // the window's choice: a calculator file becomes Markdown
        bool group = false;
        QString groupName;  // as given: beside the first file in the window, as the CLI in a batch
    };
    Run windowRun(const QStringList& files) const;
    // Clears the output box, converts each file (or the group) for each calculator, appending
    // each account and closing text, and returns the first failure's result (0 when none
    // failed), with each conversion's answer in `entries`.
    int runConversions(const Run& run, std::vector<RunEntry>& entries);
    int convertOne(const ConversionRequest& request, const QString& shown, Outcome& answer);
    void appendToOutBox(const QString& text);
    // The engine's account goes to the output box in large pieces: every append costs the box
    // a layout pass, so a file of many short lines appended one by one would keep the window
    // busy for seconds, and the box is not repainted while a conversion runs anyway. Pieces
    // are joined whole, never split, so a CR LF stays together; whatever is pending goes in
    // before the next text of the window's own.
    void appendAccount(std::string_view utf8);
    void flushAccount();
    static constexpr std::size_t kAccountPieceBytes = std::size_t(1) << 20;
    std::string pendingAccount_;

    QStringList arguments_;
    // What was wrong with the batch run's options; empty when nothing was.
    QString optionError_;
    // The batch run, where the program was started with files.
    std::unique_ptr<Run> batch_;
    int exitStatus_ = 0;
    QStringList chosen_;
    // The files of the last run, which Convert takes again once a choice changes.
    QStringList lastRun_;
    // The choices as the window last showed them, to tell a change from none.
    RememberedChoices shown_;
    ChoicesDialog* choicesDialog_ = nullptr;
    // The room for the window manager's frame that the window was last centred with: an
    // estimate until the frame is there, which can be some pixels off (more so on a scaled
    // screen), so the window is centred again once the frame is known.
    QSize centredFrame_;
};

}  // namespace pelmox
