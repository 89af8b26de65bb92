#include "ui/form1.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <iostream>

#include "engine/conversion.h"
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
#ifdef _WIN32
const QString Form1::kFileFilter = QStringLiteral("Text Files (*.txt);;All Files (*.*)");
#else
// "*.*" would hide files without a dot here.
const QString Form1::kFileFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");
#endif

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

QString fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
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

// One of the window's pictures, by its resource name. They are PNG, which Qt decodes itself;
// read as PNG without guessing, no image plug-in is loaded to ask whether it knows the format.
QIcon picture(const QString& name) {
    QImageReader reader(name, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

QFont shrunk(QFont font, qreal ratio) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * ratio);
    } else {
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * ratio)));
    }
    return font;
}

// The account's first line that names a place in the input ("Line 3, column 4: ..."): for
// result 9, where the problem is, so that the batch run's box can say it before the window
// closes.
QString firstPlaceNamed(const QString& account) {
    const QStringList lines = account.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Line "))) {
            return line.trimmed();
        }
    }
    return {};
}

}  // namespace

Form1::Form1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), arguments_(arguments) {
    if (myTimer == nullptr) {
        myTimer = new QTimer(QCoreApplication::instance());
    }
    InitializeComponent();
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
    SFileBtn->setText(QStringLiteral("Select File"));
    connect(SFileBtn, &QPushButton::clicked, this, &Form1::SFileBtn_Click);

    ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
    ConvertBtn->setText(QStringLiteral("Convert"));
    ConvertBtn->setEnabled(false);
    connect(ConvertBtn, &QPushButton::clicked, this, &Form1::SConvertBtn_Click);

    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("Exit"));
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
    helpButton->setIcon(picture(QStringLiteral(":/helpButton.Image")));
    helpButton->setIconSize(QSize(32, 32));
    helpButton->setAccessibleName(QStringLiteral("Help"));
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
    for (QPushButton* button : {SFileBtn, ConvertBtn, ExitBtn, helpButton}) {
        button->installEventFilter(this);
    }
    setTabOrder(inFile, SFileBtn);
    setTabOrder(SFileBtn, ConvertBtn);
    setTabOrder(ConvertBtn, ExitBtn);
    setTabOrder(ExitBtn, outBox);
    setTabOrder(outBox, helpButton);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelmox"));
    setWindowIcon(picture(QStringLiteral(":/$this.Icon")));
    // A fixed frame with minimize and close, no maximize and no caption help button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(scaled(kClientSize, scale.factor));
    // Where the boxes of a batch run can find it before the window manager has placed it.
    centreOn(this, nullptr);
}

void Form1::ProcessArg() {
    if (arguments_.size() < 2) {
        return;  // interactive use
    }
    const QString path = arguments_.at(1);  // any further arguments are ignored
    show();
    inFile->setText(path);
    if (!preOpenCheck(path)) {
        return;  // the window stays, for interactive use
    }

    const int result = runConversion(path);
    outBox->setFocus();
    if (result != kConverted) {
        const ResultTexts& texts = resultTexts(result);
        QString message =
            QStringLiteral("Conversion failed:\r\n\r\n") + QString::fromUtf8(texts.reason);
        const QString place =
            result == kNoCalculatorCharacter ? firstPlaceNamed(outBox->toPlainText()) : QString();
        if (!place.isEmpty()) {
            message += QStringLiteral("\r\n     ") + place;
        }
        if (texts.pointsToHead) {
            message += QStringLiteral(
                "\r\n\r\nSee first part of file in main window output box, then press OK to "
                "exit.");
        }
        MessageBox::show(this, message, ErrBoxCaption);
    } else {
        MessageBox::show(this,
                         QStringLiteral("File conversion completed successfully:\r\n") +
                             inFile->text() + QStringLiteral(" to\r\n") + fromPath(ofn),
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
            inFile->setText(QDir::toNativeSeparators(url.toLocalFile()));
            ConvertBtn->setEnabled(true);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return;
        }
    }
}

void Form1::SFileBtn_Click() {
    const QString chosen = FileDialog::getOpenFileName(this, kFileFilter);
    if (!chosen.isEmpty()) {
        inFile->setText(QDir::toNativeSeparators(chosen));
        ConvertBtn->setEnabled(true);
    } else {
        ConvertBtn->setEnabled(false);
        inFile->setText(kCancelText);
    }
}

void Form1::SConvertBtn_Click() {
    const QString path = inFile->text();
    if (!preOpenCheck(path)) {
        return;
    }
    if (runConversion(path) == kConverted) {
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

int Form1::runConversion(const QString& path) {
    outBox->clear();
    appendToOutBox(QString::fromUtf8(kOpeningPrefix) + path + QString::fromUtf8(kOpeningSuffix));
    ConvertBtn->setEnabled(false);
    OutBoxSink sink([this](std::string_view utf8) { appendAccount(utf8); });
    const int result = doConv(toPath(path), sink, ofn);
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
