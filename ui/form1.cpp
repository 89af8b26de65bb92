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
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <functional>
#include <iostream>

#include "engine/conversion.h"
#include "ui/batch_message.h"
#include "ui/choice_words.h"
#include "ui/choices.h"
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

std::filesystem::path toPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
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
    if (batch.model) {
        // For this run only; what is remembered changes when the user changes the choice.
        modelBox->setCurrentIndex(modelBox->findData(static_cast<int>(*batch.model)));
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
    inFile->setText(kPrompt);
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
    // Courier New where it is installed, the system's fixed-pitch font otherwise. Setting it lays
    // out the box's empty document, which looks the font up (fontconfig) while the window
    // starts: about half a millisecond.
    QFont fixed(QStringLiteral("Courier New"), 8);
    fixed.setStyleHint(QFont::TypeWriter);
    outBox->setFont(fixed);

    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setIcon(
        picture(QStringLiteral(":/helpButton.Image"), QStringLiteral(":/helpButton@2x.Image")));
    connect(helpButton, &QPushButton::clicked, this, &Form1::SHelpBtn_Click);

    // Positions and sizes as laid out, scaled to the font the window really has, and the whole
    // window, fonts included, made smaller where that would not fit on the screen.
    const QRect area = availableArea(this);
    scale = layoutScale(measure(font()), area.size() - frameAllowance(this));
    if (scale.shrink < 1) {
        setFont(shrunk(font(), scale.shrink));
        outBox->setFont(shrunk(outBox->font(), scale.shrink));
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
    setWindowIcon(picture(QStringLiteral(":/$this.Icon")));
    // A fixed frame with minimize and close, no maximize and no caption help button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(scaled(kClientSize, scale.factor));
    // Where the boxes of a batch run can find it before the window manager has placed it.
    centredFrame_ = frameAllowance(this);
    centreOn(this, nullptr);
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
    keepFolderBox = new QCheckBox(this);

    modelLabel->setObjectName(QStringLiteral("modelLabel"));
    modelLabel->setText(QStringLiteral("C&alculator:"));
    modelLabel->setBuddy(modelBox);

    const RememberedChoices remembered = loadChoices();
    modelBox->setObjectName(QStringLiteral("modelBox"));
    for (const ModelChoice& choice : kModelChoices) {
        modelBox->addItem(QString::fromLatin1(choice.label), static_cast<int>(choice.model));
    }
    modelBox->setCurrentIndex(modelBox->findData(static_cast<int>(remembered.model)));
    // Only a choice the user makes is remembered, not one the command line makes for a run.
    connect(modelBox, &QComboBox::activated, this, &Form1::rememberChoices);

    keepFolderBox->setObjectName(QStringLiteral("keepFolderBox"));
    keepFolderBox->setText(
        QStringLiteral("Put the notes into the &folder named on the first line"));
    keepFolderBox->setChecked(remembered.keepFolder);
    connect(keepFolderBox, &QCheckBox::toggled, this, &Form1::rememberChoices);

    encodingLabel = new QLabel(this);
    encodingBox = new QComboBox(this);
    replaceMissingBox = new QCheckBox(this);

    encodingLabel->setObjectName(QStringLiteral("encodingLabel"));
    encodingLabel->setText(QStringLiteral("Text &encoding:"));
    encodingLabel->setBuddy(encodingBox);

    encodingBox->setObjectName(QStringLiteral("encodingBox"));
    for (const EncodingChoiceLabel& choice : kEncodingChoices) {
        encodingBox->addItem(QString::fromLatin1(choice.label), static_cast<int>(choice.encoding));
    }
    encodingBox->setCurrentIndex(encodingBox->findData(static_cast<int>(remembered.encoding)));
    connect(encodingBox, &QComboBox::activated, this, &Form1::rememberChoices);

    replaceMissingBox->setObjectName(QStringLiteral("replaceMissingBox"));
    replaceMissingBox->setText(QStringLiteral("&Replace characters the calculator lacks"));
    replaceMissingBox->setChecked(remembered.replaceMissing);
    connect(replaceMissingBox, &QCheckBox::toggled, this, &Form1::rememberChoices);

    splitBox = new QCheckBox(this);
    splitBox->setObjectName(QStringLiteral("splitBox"));
    splitBox->setText(QStringLiteral("Sp&lit big notes into several documents"));
    splitBox->setChecked(remembered.split);
    connect(splitBox, &QCheckBox::toggled, this, &Form1::rememberChoices);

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
    connect(kindBox, &QComboBox::activated, this, &Form1::rememberChoices);

    // In the strip between the buttons and the output box, left of the help button, with the
    // laid-out controls' sizes: a combo box as tall as Windows Forms makes one, 21 pixels.
    struct Placement {
        QWidget* control;
        QRect bounds;
    };
    const Placement placements[] = {
        {modelLabel, {24, 93, 62, 13}},
        {modelBox, {88, 89, 176, 21}},
        {keepFolderBox, {276, 91, 288, 17}},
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
    placeLowerChoices();
    setTabOrder(helpButton, modelBox);
    setTabOrder(modelBox, keepFolderBox);
    setTabOrder(keepFolderBox, encodingBox);
    setTabOrder(encodingBox, replaceMissingBox);
    setTabOrder(replaceMissingBox, splitBox);
    setTabOrder(splitBox, kindBox);
    describeControls();
    addKeys();
}

void Form1::placeLowerChoices() {
    // Under the output box, in the columns of the choices above it. The strip is 23 pixels
    // high as laid out; each control is centred in it as scaled, and kept inside it however
    // the scaled sizes round.
    struct Placement {
        QWidget* control;
        int x, width, height;
    };
    const Placement placements[] = {
        {encodingLabel, 24, 78, 13},
        {encodingBox, 104, 160, 21},
        {replaceMissingBox, 276, 288, 17},
    };
    const int top = outBox->geometry().bottom() + 1;
    const int room = scaled(kClientSize, scale.factor).height() - top;
    for (const Placement& p : placements) {
        const QRect bounds = scaled(QRect(p.x, 0, p.width, p.height), scale.factor);
        const int height = std::min(bounds.height(), room);
        p.control->setGeometry(bounds.x(), top + (room - height) / 2, bounds.width(), height);
    }
    // Both choices' boxes end where the one above ends, whichever way the scaling rounds.
    QRect box = encodingBox->geometry();
    box.setRight(modelBox->geometry().right());
    encodingBox->setGeometry(box);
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
        {keepFolderBox, "Put the notes into the folder named on the first line",
         "Otherwise the link software puts the notes into the folder main"},
        {encodingLabel, "Text encoding:", "Caption of the text encoding choice"},
        {encodingBox, "Text encoding",
         "How the text file is read: decided from the file, or always as UTF-8, Windows-1252 "
         "or UTF-16"},
        {replaceMissingBox, "Replace characters the calculator lacks",
         "Puts a stand-in in place of each character the calculator lacks, with a warning, "
         "instead of stopping the conversion"},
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
    ConversionOptions options;
    options.model = static_cast<Model>(modelBox->currentData().toInt());
    options.keepFolder = keepFolderBox->isChecked();
    options.encoding = static_cast<EncodingChoice>(encodingBox->currentData().toInt());
    options.replaceMissing = replaceMissingBox->isChecked();
    options.split = splitBox->isChecked();
    options.kind = static_cast<VariableKind>(kindBox->currentData().toInt());
    return options;
}

void Form1::rememberChoices() const {
    const ConversionOptions options = conversionOptions();
    saveChoices({options.model, options.keepFolder, options.encoding, options.replaceMissing,
                 options.split, options.kind});
}

void Form1::ProcessArg() {
    if (arguments_.size() < 2) {
        return;  // interactive use
    }
    const QString path = arguments_.at(1);  // any further arguments are ignored
    show();
    if (!optionError_.isEmpty()) {
        // The window stays, for interactive use, as after a path that does not open.
        MessageBox::show(this, optionError_, ErrBoxCaption);
        return;
    }
    inFile->setText(path);
    if (!preOpenCheck(path)) {
        return;  // the window stays, for interactive use
    }

    Outcome answer;
    runConversion(path, answer);
    outBox->setFocus();
    if (!answer.succeeded()) {
        MessageBox::show(this, failureMessage(answer), ErrBoxCaption);
    } else {
        MessageBox::show(this, successMessage(inFile->text(), fromPath(ofn), answer),
                         QStringLiteral("Pelmox"));
    }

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
    const QString chosen = FileDialog::getOpenFileName(this, kFileDialogTitle, folder, kFileFilter);
    if (!chosen.isEmpty()) {
        rememberFolder(QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
        takeFile(QDir::toNativeSeparators(chosen));
    } else {
        ConvertBtn->setEnabled(false);
        inFile->setText(kCancelText);
    }
}

void Form1::takeFile(const QString& path) {
    inFile->setText(path);
    ConvertBtn->setEnabled(true);
    ConvertBtn->setFocus();
}

void Form1::SConvertBtn_Click() {
    const QString path = inFile->text();
    if (!preOpenCheck(path)) {
        return;
    }
    Outcome answer;
    if (runConversion(path, answer) == kConverted) {
        inFile->setText(kPrompt);
    }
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

int Form1::runConversion(const QString& path, Outcome& answer) {
    outBox->clear();
    appendToOutBox(QString::fromUtf8(kOpeningPrefix) + path + QString::fromUtf8(kOpeningSuffix));
    ConvertBtn->setEnabled(false);
    OutBoxSink sink([this](std::string_view utf8) { appendAccount(utf8); });
    const int result =
        doConv(ConversionRequest(toPath(path), conversionOptions()), sink, ofn, answer);
    appendToOutBox(QString::fromUtf8(closingText(result)));
    return result;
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
