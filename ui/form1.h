// The main window: the path box, Select File, Convert, Exit, the output box and the help
// button. A conversion runs inside the Convert handler, on this thread, to its end.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/conversion.h"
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
    // calculator the next file is written for and where it goes; in the room under the output
    // box: how the text is read and whether a character the calculator lacks gets a stand-in;
    // beside the path box's caption: whether big notes become several documents; between Select
    // File and Convert: what kind of document the notes become. All are remembered.
    QLabel* modelLabel = nullptr;
    QComboBox* modelBox = nullptr;
    QCheckBox* keepFolderBox = nullptr;
    QLabel* encodingLabel = nullptr;
    QComboBox* encodingBox = nullptr;
    QCheckBox* replaceMissingBox = nullptr;
    QCheckBox* splitBox = nullptr;
    QLabel* kindLabel = nullptr;
    QComboBox* kindBox = nullptr;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void SFileBtn_Click();
    void SConvertBtn_Click();
    void SExitBtn_Click();
    void SHelpBtn_Click();
    void TimerEventProcessor();

private:
    void InitializeComponent();
    // The calculator choice and the folder check box, then the encoding choice, the
    // replacement check box, the split check box and the document choice, after the laid-out
    // controls in the tab order, and the window's keys.
    void addChoices();
    // Puts the choices under the output box into the room between it and the window's edge.
    void placeLowerChoices();
    // What a screen reader says of each control.
    void describeControls();
    void addKeys();
    // Started with a file path: converts it at once, reports the result and ends the program.
    void ProcessArg();
    void inFile_DragEnter(QDragEnterEvent* e);
    void inFile_DragDrop(QDropEvent* e);
    // A file was chosen or dropped: Convert takes it, and Return presses Convert.
    void takeFile(const QString& path);
    void rememberChoices() const;

    // Tells a path that cannot be opened to the user; true when it opens.
    bool preOpenCheck(const QString& path);
    // Clears the output box, converts the path and appends the closing text; the result code,
    // and the run's answer in `answer`.
    int runConversion(const QString& path, Outcome& answer);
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
    // The room for the window manager's frame that the window was last centred with: an
    // estimate until the frame is there, which can be some pixels off (more so on a scaled
    // screen), so the window is centred again once the frame is known.
    QSize centredFrame_;
};

}  // namespace pelmox
