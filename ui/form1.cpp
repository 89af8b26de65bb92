#include "ui/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <functional>
#include <iostream>

#include "engine/conversion.h"
#include "engine/group_road.h"
#include "engine/model_facts.h"
#include "engine/notes_folder.h"
#include "ui/batch_message.h"
#include "ui/choice_words.h"
#include "ui/choices.h"
#include "ui/choices_dialog.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/placement.h"

namespace pelmox {

QTimer* Form1::myTimer = nullptr;
const QString Form1::kPrompt =
    QStringLiteral("Press the Select File button or drag and drop your text file into this box.");
const QString Form1::kCancelText =
    QStringLiteral("You hit the CANCEL button--- You're a bastard!--- Now pick a file!!!");
// Every kind of notes first, then every calculator file that is read back, then all files.
#ifdef _WIN32
const QString Form1::kFileFilter = QStringLiteral(
    "Notes (*.txt *.md *.markdown *.docx *.odt);;"
    "Calculator files (*.v2y *.9xy *.89y *.v2t *.9xt *.89t *.v2g *.9xg *.89g);;"
    "All Files (*.*)");
#else
// "*.*" would hide files without a dot here.
const QString Form1::kFileFilter = QStringLiteral(
    "Notes (*.txt *.md *.markdown *.docx *.odt);;"
    "Calculator files (*.v2y *.9xy *.89y *.v2t *.9xt *.89t *.v2g *.9xg *.89g);;"
    "All Files (*)");
#endif
const QString Form1::kFileDialogTitle =
    QStringLiteral("Select notes to convert or a calculator file to read back");

namespace {

constexpr QSize kDefaultButtonSize(75, 23);

constexpr int kExitDelayMs = 800;
// pelmox-cli's status for options it cannot take (EX_USAGE).
constexpr int kUsageStatus = 64;

std::filesystem::path toPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

// Whether a run read a calculator file back: it wrote no calculator file.
bool wasReadBack(const Outcome& answer) {
    for (const WrittenFile& file : answer.files) {
        if (file.kind != WrittenFile::kNoteFolio && file.kind != WrittenFile::kTextEditor &&
            file.kind != WrittenFile::kGroup) {
            return true;
        }
    }
    return false;
}

// Feeds the engine's account to the window.
class OutBoxSink : public TextSink {
public:
    explicit OutBoxSink(std::function<void(std::string_view)> append)
        : append_(std::move(append)) {}
    void AppendText(std::string_view utf8) override { append_(utf8); }
    // The names line goes to standard output, as it always has, for whoever started the window.
    void AppendNames(std::string_view line) override {
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size())) << std::flush;
    }
    // The account's advice names the window's own choices.
    std::string ChoiceWords(Choice choice, std::string_view reading) const override {
        return windowChoiceWords(choice, reading);
    }

private:
    std::function<void(std::string_view)> append_;
};

// The font's measure as Windows Forms takes it: the average width of the 52 letters and the
// line height.
FontMeasure measure(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(
                QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) /
                52,
            metrics.height()};
}

// One of the window's pictures, by its resource name, with the same picture drawn at twice
// the size where there is one (name@2x): Qt takes whichever suits the size it is shown at, so
// a scaled screen gets a drawing, not a blown-up one. They are PNG, which Qt decodes itself;
// read as PNG without guessing, no image plug-in is loaded to ask whether it knows the format.
QIcon picture(const QString& name, const QString& doubleName = {}) {
    QIcon icon;
    for (const QString& file : {name, doubleName}) {
        if (file.isEmpty()) {
            continue;
        }
        QImageReader reader(file, QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// The help picture's side: 32 pixels, in whole and half steps as the layout grows, so that it
// keeps filling its button without being stretched by an odd ratio.
int helpPictureSide(const QSizeF& factor) {
    constexpr int kSide = 32;
    const qreal steps = std::floor(2 * std::min(factor.width(), factor.height()));
    return qRound(kSide * std::max(qreal(1), steps / 2));
}

QFont shrunk(QFont font, qreal ratio) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * ratio);
    } else {
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * ratio)));
    }
    return font;
}

}  // namespace

Form1::Form1(const QStringList& arguments, QWidget* parent) : QWidget(parent) {
    if (myTimer == nullptr) {
        myTimer = new QTimer(QCoreApplication::instance());
    }
    BatchArguments batch = takeBatchOptions(arguments);
    arguments_ = std::move(batch.arguments);
    optionError_ = std::move(batch.error);
    InitializeComponent();
    if (!batch.files.isEmpty()) {
        // The options are for this run only; what is remembered changes when the user changes
        // a choice.
        if (!batch.models.empty()) {
            modelBox->setCurrentIndex(modelBox->findData(static_cast<int>(batch.models.front())));
        }
        if (batch.kind) {
            kindBox->setCurrentIndex(kindBox->findData(static_cast<int>(*batch.kind)));
        }
        if (batch.split) {
            const QSignalBlocker quiet(splitBox);  // not a choice the user made
            splitBox->setChecked(true);
        }
        shown_ = choices();
        showChoices(shown_);
        Run run = windowRun(batch.files);
        if (!batch.models.empty()) {
            run.models = batch.models;
        }
        run.options.model = run.models.front();
        run.options.encoding = batch.encoding.value_or(run.options.encoding);
        run.options.inputKind = batch.input.value_or(run.options.inputKind);
        run.options.keepFolder = run.options.keepFolder || batch.keepFolder;
        run.options.replaceMissing = run.options.replaceMissing || batch.replaceMissing;
        run.options.replace = run.options.replace || batch.replace;
        run.toText = batch.toText;
        run.toMarkdown = batch.toMarkdown;
        if (batch.group) {
            // As pelmox-cli names it: from the folder the program was started in.
            run.group = true;
            run.groupName = *batch.group;
        }
        batch_ = std::make_unique<Run>(std::move(run));
    }
    ProcessArg();
}

void Form1::InitializeComponent() {
    inFile = new QLineEdit(this);
    label1 = new QLabel(this);
    SFileBtn = new QPushButton(this);
    ConvertBtn = new QPushButton(this);
    ExitBtn = new QPushButton(this);
    outBox = new QPlainTextEdit(this);
    helpButton = new QPushButton(this);

    inFile->setObjectName(QStringLiteral("inFile"));
    inFile->setReadOnly(true);
    inFile->setAcceptDrops(true);
    inFile->installEventFilter(this);
    inFile->setCursor(Qt::ForbiddenCursor);
    QPalette pathPalette = inFile->palette();
    pathPalette.setColor(QPalette::Base, QColor(220, 220, 220));  // Gainsboro
    inFile->setPalette(pathPalette);

    label1->setObjectName(QStringLiteral("label1"));
    label1->setText(QStringLiteral("Text file to convert:"));

    SFileBtn->setObjectName(QStringLiteral("SFileBtn"));
    SFileBtn->setText(QStringLiteral("&Select File"));
    connect(SFileBtn, &QPushButton::clicked, this, &Form1::SFileBtn_Click);

    ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
    ConvertBtn->setText(QStringLiteral("&Convert"));
    ConvertBtn->setEnabled(false);
    connect(ConvertBtn, &QPushButton::clicked, this, &Form1::SConvertBtn_Click);

    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("E&xit"));
    connect(ExitBtn, &QPushButton::clicked, this, &Form1::SExitBtn_Click);

    outBox->setObjectName(QStringLiteral("outBox"));
    outBox->setReadOnly(true);
    outBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    outBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette outPalette = outBox->palette();
    outPalette.setColor(QPalette::Base, Qt::white);
    outBox->setPalette(outPalette);

    helpButton->setObjectName(QStringLiteral("helpButton"));
    connect(helpButton, &QPushButton::clicked, this, &Form1::SHelpBtn_Click);

    // Positions and sizes as laid out, scaled to the font the window really has, and the whole
    // window, fonts included, made smaller where that would not fit on the screen.
    const QRect area = availableArea(this);
    scale = layoutScale(measure(font()), area.size() - frameAllowance(this));
    if (scale.shrink < 1) {
        setFont(shrunk(font(), scale.shrink));
    }
    struct Placement {
        QWidget* control;
        QRect bounds;
    };
    const Placement placements[] = {
        {inFile, {24, 24, 600, 20}},
        {label1, {22, 7, 117, 12}},
        {SFileBtn, {QPoint(48, 64), kDefaultButtonSize}},
        {ConvertBtn, {QPoint(248, 64), kDefaultButtonSize}},
        {ExitBtn, {QPoint(416, 64), kDefaultButtonSize}},
        {outBox, {24, 112, 600, 320}},
        {helpButton, {568, 56, 40, 40}},
    };
    for (const Placement& p : placements) {
        p.control->setGeometry(scaled(p.bounds, scale.factor));
    }
    // On a screen scaled by a fraction (1.5 at 144 dpi) the style's frame of the output box
    // loses the lines that fall between device pixels under the text area. A plain line in the
    // frame's grey is drawn whole there.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        // The scroll bar keeps drawing its arrows in the text colour.
        QPalette framePalette = outBox->palette();
        QPalette barPalette = outBox->verticalScrollBar()->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            barPalette.setColor(group, QPalette::WindowText,
                                framePalette.color(group, QPalette::WindowText));
            framePalette.setColor(group, QPalette::WindowText,
                                  framePalette.color(group, QPalette::Mid));
        }
        outBox->setPalette(framePalette);
        outBox->verticalScrollBar()->setPalette(barPalette);
        outBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    const int side = helpPictureSide(scale.factor);
    helpButton->setIconSize(QSize(side, side));
    for (QPushButton* button : {SFileBtn, ConvertBtn, ExitBtn, helpButton}) {
        button->installEventFilter(this);
    }
    setTabOrder(inFile, SFileBtn);
    setTabOrder(SFileBtn, ConvertBtn);
    setTabOrder(ConvertBtn, ExitBtn);
    setTabOrder(ExitBtn, outBox);
    setTabOrder(outBox, helpButton);
    addChoices();

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelmox"));
    // What the window needs only once it is on the screen comes after it is mapped: the first
    // turn of the event loop, before its first paint.
    QMetaObject::invokeMethod(this, &Form1::finishStart, Qt::QueuedConnection);
    // A fixed frame with minimize and close, no maximize and no caption help button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(scaled(kClientSize, scale.factor));
    // Where the boxes of a batch run can find it before the window manager has placed it.
    centredFrame_ = frameAllowance(this);
    centreOn(this, nullptr);
}

void Form1::finishStart() {
    if (started_) {
        return;
    }
    started_ = true;
    // Laying out the prompt's glyphs is a painter's work: before the first paint is soon enough.
    if (inFile->text().isEmpty()) {
        inFile->setText(kPrompt);
    }
    // Courier New where it is installed, the system's fixed-pitch font otherwise. Setting it lays
    // out the box's empty document and looks the font up with its fallbacks (fontconfig): a
    // tenth of what the window does before it is mapped, for a box that is empty until a run.
    QFont fixed(QStringLiteral("Courier New"), 8);
    fixed.setStyleHint(QFont::TypeWriter);
    outBox->setFont(scale.shrink < 1 ? shrunk(fixed, scale.shrink) : fixed);
    // Decoding the pictures waits too: the button's is painted, the window's is the window
    // manager's, both after the window is mapped.
    helpButton->setIcon(
        picture(QStringLiteral(":/helpButton.Image"), QStringLiteral(":/helpButton@2x.Image")));
    setWindowIcon(picture(QStringLiteral(":/$this.Icon")));
}

bool Form1::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate: {
            const QSize frame = frameGeometry().size() - geometry().size();
            if (!frame.isEmpty() && frame != centredFrame_) {
                centredFrame_ = frame;
                centreOn(this, nullptr);
            }
            break;
        }
        default:
            break;
    }
    return QWidget::event(event);
}

void Form1::addChoices() {
    modelLabel = new QLabel(this);
    modelBox = new QComboBox(this);

    modelLabel->setObjectName(QStringLiteral("modelLabel"));
    modelLabel->setText(QStringLiteral("C&alculator:"));
    modelLabel->setBuddy(modelBox);

    shown_ = loadChoices();
    const RememberedChoices& remembered = shown_;
    modelBox->setObjectName(QStringLiteral("modelBox"));
    for (const ModelChoice& choice : kModelChoices) {
        modelBox->addItem(QString::fromLatin1(choice.label), static_cast<int>(choice.model));
    }
    modelBox->setCurrentIndex(modelBox->findData(static_cast<int>(remembered.model)));
    // Only a choice the user makes is remembered, not one the command line makes for a run.
    connect(modelBox, &QComboBox::activated, this, &Form1::choiceChanged);

    // The choices set once and then forgotten are in a dialog of their own; the window shows
    // what differs in them from the defaults.
    choicesButton = new QPushButton(this);
    choicesButton->setObjectName(QStringLiteral("choicesButton"));
    choicesButton->setText(QStringLiteral("C&hoices..."));
    connect(choicesButton, &QPushButton::clicked, this, &Form1::SChoicesBtn_Click);
    choicesSummary = new QLabel(this);
    choicesSummary->setObjectName(QStringLiteral("choicesSummary"));

    splitBox = new QCheckBox(this);
    splitBox->setObjectName(QStringLiteral("splitBox"));
    splitBox->setText(QStringLiteral("Sp&lit big notes into several documents"));
    splitBox->setChecked(remembered.split);
    connect(splitBox, &QCheckBox::toggled, this, &Form1::choiceChanged);

    kindLabel = new QLabel(this);
    kindBox = new QComboBox(this);
    kindLabel->setObjectName(QStringLiteral("kindLabel"));
    kindLabel->setText(QStringLiteral("&Document:"));
    kindLabel->setBuddy(kindBox);
    kindBox->setObjectName(QStringLiteral("kindBox"));
    for (const KindChoice& choice : kKindChoices) {
        kindBox->addItem(QString::fromLatin1(choice.label), static_cast<int>(choice.kind));
    }
    kindBox->setCurrentIndex(kindBox->findData(static_cast<int>(remembered.kind)));
    connect(kindBox, &QComboBox::activated, this, &Form1::choiceChanged);

    // In the strip between the buttons and the output box, left of the help button, with the
    // laid-out controls' sizes: a combo box as tall as Windows Forms makes one, 21 pixels.
    struct Placement {
        QWidget* control;
        QRect bounds;
    };
    const Placement placements[] = {
        {modelLabel, {24, 93, 62, 13}},
        {modelBox, {88, 89, 176, 21}},
        // Where the folder check box was, before its choice went into the dialog: a button as
        // tall as the laid-out ones, and the summary after it up to the help button.
        {choicesButton, {276, 88, 75, 23}},
        {choicesSummary, {356, 93, 206, 13}},
        // The strips by the output box are full: the one free row is the path box's caption
        // row, in the column of the other check boxes, centred on the caption.
        {splitBox, {276, 4, 288, 17}},
        // Between Select File and Convert, in the order of the work: the file, what it
        // becomes, the conversion. The box is centred on the buttons, its caption above it.
        {kindLabel, {128, 48, 115, 13}},
        {kindBox, {128, 65, 115, 21}},
    };
    for (const Placement& p : placements) {
        p.control->setGeometry(scaled(p.bounds, scale.factor));
    }
    showChoices(remembered);
    setTabOrder(helpButton, modelBox);
    setTabOrder(modelBox, choicesButton);
    setTabOrder(choicesButton, splitBox);
    setTabOrder(splitBox, kindBox);
    describeControls();
    addKeys();
}

void Form1::describeControls() {
    const struct {
        QWidget* control;
        const char* name;
        const char* description;
    } described[] = {
        {label1, "Text file to convert:", "Caption of the path box"},
        {inFile, "Text file to convert",
         "The file that Convert converts; choose it with Select File or drop it here"},
        {SFileBtn, "Select File", "Opens a dialog to choose the text file to convert"},
        {ConvertBtn, "Convert",
         "Converts the chosen file into a calculator document beside it, or reads a calculator "
         "document back into a text"},
        {ExitBtn, "Exit", "Closes Pelmox"},
        {outBox, "Output", "The account of the last conversion"},
        {helpButton, "Help", "Opens the help"},
        {modelLabel, "Calculator:", "Caption of the calculator choice"},
        {modelBox, "Calculator", "The calculator the file is written for"},
        {choicesButton, "Choices",
         "Opens the choices set once: text encoding, folder, stand-ins, replacing an older "
         "document, one group file, reading back, other calculators"},
        {choicesSummary, "Choices that differ from the defaults",
         "What the Choices dialog holds that differs from the defaults"},
        {splitBox, "Split big notes into several documents",
         "Notes past one document's room (65,523 bytes of card text or 255 cards) become "
         "several documents, each holding whole cards, instead of stopping the conversion"},
        {kindLabel, "Document:", "Caption of the document choice"},
        {kindBox, "Document",
         "What the notes become: a NoteFolio document, for the NoteFolio app, or a document "
         "of the Text Editor that every calculator has"},
    };
    for (const auto& d : described) {
        d.control->setAccessibleName(QString::fromUtf8(d.name));
        d.control->setAccessibleDescription(QString::fromUtf8(d.description));
    }
}

void Form1::addKeys() {
    const struct {
        QKeySequence keys;
        QPushButton* button;
    } keys[] = {
        {QKeySequence(Qt::Key_F1), helpButton},
        {QKeySequence(Qt::CTRL | Qt::Key_O), SFileBtn},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), ExitBtn},
    };
    for (const auto& key : keys) {
        QPushButton* button = key.button;
        connect(new QShortcut(key.keys, this), &QShortcut::activated, button,
                [button] { button->click(); });
    }
}

ConversionOptions Form1::conversionOptions() const {
    const RememberedChoices chosen = choices();
    ConversionOptions options;
    options.model = chosen.model;
    options.keepFolder = chosen.keepFolder;
    options.encoding = chosen.encoding;
    options.replaceMissing = chosen.replaceMissing;
    options.split = chosen.split;
    options.kind = chosen.kind;
    options.replace = chosen.replace;
    return options;
}

RememberedChoices Form1::choices() const {
    RememberedChoices chosen = shown_;  // the dialog's, as last kept
    chosen.model = static_cast<Model>(modelBox->currentData().toInt());
    chosen.split = splitBox->isChecked();
    chosen.kind = static_cast<VariableKind>(kindBox->currentData().toInt());
    return chosen;
}

void Form1::showChoices(const RememberedChoices& chosen) {
    const QString summary = pelmox::choicesSummary(chosen);
    choicesSummary->setText(
        choicesSummary->fontMetrics().elidedText(summary, Qt::ElideRight, choicesSummary->width()));
    choicesSummary->setToolTip(summary);
    // The calculator's labels name the extension of the document chosen.
    for (int i = 0; i < modelBox->count(); ++i) {
        modelBox->setItemText(
            i, pelmox::modelLabel(static_cast<Model>(modelBox->itemData(i).toInt()), chosen.kind));
    }
}

void Form1::choiceChanged() {
    applyChoices(choices());
}

void Form1::applyChoices(const RememberedChoices& now) {
    if (now == shown_) {
        return;  // the same choice again: nothing changes
    }
    shown_ = now;
    saveChoices(now);
    showChoices(now);
    // The files of the last run convert again with the new choice, without being chosen again.
    if (!ConvertBtn->isEnabled() && !lastRun_.isEmpty()) {
        takeFiles(lastRun_);
    }
}

ChoicesDialog* Form1::choicesDialog() {
    if (choicesDialog_ == nullptr) {
        choicesDialog_ = new ChoicesDialog(this);
        connect(choicesDialog_, &QDialog::accepted, this,
                [this] { applyChoices(choicesDialog_->choices()); });
    }
    return choicesDialog_;
}

void Form1::SChoicesBtn_Click() {
    ChoicesDialog* dialog = choicesDialog();
    dialog->setChoices(choices());
    centreOn(dialog, this);
    // Window-modal, without a loop of its own: the answer comes through accepted().
    dialog->open();
}

void Form1::ProcessArg() {
    if (optionError_.isEmpty() && batch_ == nullptr) {
        return;  // interactive use
    }
    finishStart();  // the boxes of a batch run come before the event loop's first turn
    show();
    if (!optionError_.isEmpty()) {
        // The window stays, for interactive use, as after a path that does not open.
        exitStatus_ = kUsageStatus;
        MessageBox::show(this, optionError_, ErrBoxCaption);
        return;
    }
    const Run& run = *batch_;
    takeFiles(run.files);
    // One file that does not open is told as it always was, and the window stays for
    // interactive use; among several, it is one that failed. A folder stands for its notes
    // files.
    if (run.files.size() == 1 && !QFileInfo(run.files.first()).isDir() &&
        !preOpenCheck(run.files.first())) {
        exitStatus_ = kOpenFailed;
        ConvertBtn->setEnabled(false);
        return;
    }

    std::vector<RunEntry> entries;
    exitStatus_ = runConversions(run, entries);
    outBox->setFocus();
    MessageBox::show(this, runMessage(entries),
                     exitStatus_ == kConverted ? QStringLiteral("Pelmox") : ErrBoxCaption);

    // The program ends 800 ms after the result has been read.
    connect(myTimer, &QTimer::timeout, this, &Form1::TimerEventProcessor, Qt::UniqueConnection);
    inFile->setText(QStringLiteral("Exiting..."));
    myTimer->setInterval(kExitDelayMs);
    myTimer->start();
}

void Form1::TimerEventProcessor() {
    myTimer->stop();
    QCoreApplication::quit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Return and Enter press the focused button, as Space does.
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (button->isEnabled()) {
                button->click();
            }
            return true;
        }
    }
    if (watched == inFile) {
        switch (event->type()) {
            case QEvent::DragEnter:
                inFile_DragEnter(static_cast<QDragEnterEvent*>(event));
                return true;
            case QEvent::DragMove: {
                auto* move = static_cast<QDragMoveEvent*>(event);
                move->setDropAction(Qt::CopyAction);
                move->accept();
                return true;
            }
            case QEvent::Drop:
                inFile_DragDrop(static_cast<QDropEvent*>(event));
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::inFile_DragEnter(QDragEnterEvent* e) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void Form1::inFile_DragDrop(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            takeFile(QDir::toNativeSeparators(url.toLocalFile()));
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return;
        }
    }
}

void Form1::SFileBtn_Click() {
    // The folder last chosen from, while it is there; the first time, the user's documents
    // (never the program's own folder, where a started program's working folder may lie).
    QString folder = lastFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    const QStringList chosen =
        FileDialog::getOpenFileNames(this, kFileDialogTitle, folder, kFileFilter);
    if (!chosen.isEmpty()) {
        rememberFolder(QDir::toNativeSeparators(QFileInfo(chosen.front()).absolutePath()));
        QStringList paths;
        for (const QString& path : chosen) {
            paths.append(QDir::toNativeSeparators(path));
        }
        takeFiles(paths);
    } else {
        ConvertBtn->setEnabled(false);
        chosen_.clear();
        inFile->setText(kCancelText);
    }
}

void Form1::takeFile(const QString& path) {
    takeFiles({path});
}

void Form1::takeFiles(const QStringList& paths) {
    chosen_ = paths;
    // One path as it is; several each in quotes, as a file dialog shows them.
    inFile->setText(paths.size() == 1 ? paths.first()
                                      : QLatin1Char('"') + paths.join(QStringLiteral("\" \"")) +
                                            QLatin1Char('"'));
    ConvertBtn->setEnabled(true);
    ConvertBtn->setFocus();
}

void Form1::SConvertBtn_Click() {
    const QStringList files = chosen_;
    // One file that does not open is told at once; among several, it is one that failed.
    if (files.size() == 1 && !preOpenCheck(files.first())) {
        return;
    }
    std::vector<RunEntry> entries;
    if (runConversions(windowRun(files), entries) == kConverted) {
        inFile->setText(kPrompt);
    }
    lastRun_ = files;
    // Convert is disabled now; without this the focus would pass to Exit, and a second press
    // of Space would end the program.
    outBox->setFocus();
}

void Form1::SExitBtn_Click() {
    close();
    QCoreApplication::quit();
}

void Form1::SHelpBtn_Click() {
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    openHelp(this, findHelpLocation(program, QDir::separator()));
}

bool Form1::preOpenCheck(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    // Only a regular file is opened: opening a FIFO waits for a writer, a device may never answer.
    if (!path.isEmpty() && info.isFile() && file.open(QIODevice::ReadOnly)) {
        file.close();
        return true;
    }
    const bool missingFromItsFolder =
        !path.isEmpty() && !info.exists() && info.absoluteDir().exists();
    MessageBox::show(this,
                     missingFromItsFolder ? QStringLiteral("File not found.")
                                          : QStringLiteral("Could not open that file"),
                     ErrBoxCaption);
    return false;
}

Form1::Run Form1::windowRun(const QStringList& files) const {
    const RememberedChoices chosen = choices();
    Run run;
    run.files = files;
    run.options = conversionOptions();
    run.models = modelsOfRun(chosen.model, chosen.alsoFor);
    run.markdownReadBack = chosen.toMarkdown;
    // One file stays a file of its own: a group is what several files chosen together become.
    run.group = chosen.group && files.size() > 1;
    if (run.group) {
        // Beside the first file, wherever the program was started.
        run.groupName = QFileInfo(files.first()).dir().filePath(chosen.groupName);
    }
    return run;
}

int Form1::convertOne(const ConversionRequest& request, const QString& shown, Outcome& answer) {
    appendToOutBox(QString::fromUtf8(kOpeningPrefix) + shown + QString::fromUtf8(kOpeningSuffix));
    OutBoxSink sink([this](std::string_view utf8) { appendAccount(utf8); });
    const int result = doConv(request, sink, ofn, answer);
    appendToOutBox(QString::fromUtf8(closingText(result)));
    return result;
}

int Form1::runConversions(const Run& run, std::vector<RunEntry>& entries) {
    finishStart();  // the account's font before the account
    outBox->clear();
    ConvertBtn->setEnabled(false);
    // Each conversion's account after the one before, on a line of its own.
    auto next = [this, &entries] {
        if (!entries.empty()) {
            appendToOutBox(QStringLiteral("\r\n"));
        }
    };
    // A folder of notes stands for its notes files, as pelmox-cli takes it; read back, a
    // folder is no calculator file.
    std::vector<std::filesystem::path> inputs;
    for (const QString& file : run.files) {
        inputs.push_back(toPath(file));
    }
    const bool readingBack = run.toText || run.toMarkdown;
    if (!readingBack) {
        inputs = withFoldersOpened(inputs);
    }
    QStringList shown;
    for (const std::filesystem::path& input : inputs) {
        shown.append(fromPath(input));
    }
    if (run.group) {
        // One group file for each calculator; the first that fails ends the run.
        for (const Model model : run.models) {
            ConversionOptions options = run.options;
            options.model = model;
            next();
            RunEntry entry{shown, {}, {}};
            OutBoxSink sink([this](std::string_view utf8) { appendAccount(utf8); });
            convertGroup(GroupRequest(inputs, toPath(run.groupName), options), sink, ofn,
                         entry.answer);
            appendToOutBox(QString::fromUtf8(closingText(entry.answer.result)));
            entry.output = fromPath(ofn);
            const bool failed = !entry.answer.succeeded();
            entries.push_back(std::move(entry));
            if (failed) {
                break;
            }
        }
    } else {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const std::filesystem::path& input = inputs[static_cast<std::size_t>(i)];
            Model named = run.models.front();
            FileKind kind = FileKind::kNoteFolio;
            const bool calculatorFile = modelOfExtension(input.extension().u8string(), named, kind);
            // A file once for each calculator. A calculator file read back, and a file that
            // fails, are not tried again for the next one: the same account would follow.
            for (const Model model : run.models) {
                ConversionOptions options = run.options;
                options.model = model;
                next();
                ConversionRequest request(input, options);
                request.toText = run.toText;
                request.toMarkdown = run.toMarkdown || (run.markdownReadBack && calculatorFile);
                RunEntry entry{{shown.at(i)}, {}, {}};
                convertOne(request, shown.at(i), entry.answer);
                entry.output = fromPath(ofn);
                const bool done =
                    !entry.answer.succeeded() || readingBack || wasReadBack(entry.answer);
                entries.push_back(std::move(entry));
                if (done) {
                    break;
                }
            }
        }
    }
    // As pelmox-cli's: the first failure's result.
    for (const RunEntry& entry : entries) {
        if (!entry.answer.succeeded()) {
            return entry.answer.result;
        }
    }
    return kConverted;
}

void Form1::appendAccount(std::string_view utf8) {
    pendingAccount_.append(utf8);
    if (pendingAccount_.size() >= kAccountPieceBytes) {
        flushAccount();
    }
}

void Form1::flushAccount() {
    if (!pendingAccount_.empty()) {
        outBox->moveCursor(QTextCursor::End);
        outBox->insertPlainText(QString::fromUtf8(pendingAccount_.data(),
                                                  static_cast<qsizetype>(pendingAccount_.size())));
        pendingAccount_.clear();
    }
}

void Form1::appendToOutBox(const QString& text) {
    flushAccount();  // what the engine appended comes first
    // The account ends lines in CR LF or LF; the box breaks a line once at either.
    outBox->moveCursor(QTextCursor::End);
    outBox->insertPlainText(text);
}

}  // namespace pelmox
