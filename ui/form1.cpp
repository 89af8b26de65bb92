#include "ui/form1.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtMath>
#include <functional>

#include "engine/conversion.h"
#include "ui/dialogs.h"
#include "ui/help.h"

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

// The layout's own sizes, for a font whose average character is 5 x 13 pixels.
constexpr int kBaseCharWidth = 5;
constexpr int kBaseCharHeight = 13;
constexpr QSize kClientSize(650, 455);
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

// Feeds the engine's account into the output box.
class OutBoxSink : public TextSink {
public:
    explicit OutBoxSink(std::function<void(const QString&)> append) : append_(std::move(append)) {}
    void AppendText(std::string_view utf8) override {
        append_(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }

private:
    std::function<void(const QString&)> append_;
};

}  // namespace

Form1::Form1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), arguments_(arguments) {
    if (myTimer == nullptr) {
        myTimer = new QTimer(QCoreApplication::instance());
    }
    InitializeComponent();
    ProcessArg();
}

QSizeF Form1::autoScale() const {
    // As Windows Forms measures a font: the average width of the 52 letters, rounded, and the
    // line height.
    const QFontMetricsF metrics(font());
    const qreal average = metrics.horizontalAdvance(QStringLiteral(
                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) /
                          52;
    return {qreal(qRound(average)) / kBaseCharWidth,
            qreal(qCeil(metrics.height())) / kBaseCharHeight};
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
    // Courier New where it is installed, the system's fixed-pitch font otherwise; resolved when
    // the box is first drawn, not while the window starts.
    QFont fixed(QStringLiteral("Courier New"), 8);
    fixed.setStyleHint(QFont::TypeWriter);
    outBox->setFont(fixed);

    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setIcon(QIcon(QStringLiteral(":/helpButton.Image")));
    helpButton->setIconSize(QSize(32, 32));
    helpButton->setAccessibleName(QStringLiteral("Help"));
    connect(helpButton, &QPushButton::clicked, this, &Form1::SHelpBtn_Click);

    // Positions and sizes as laid out, scaled to the font the window really has.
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
    const QSizeF scale = autoScale();
    for (const Placement& p : placements) {
        p.control->setGeometry(
            qRound(p.bounds.x() * scale.width()), qRound(p.bounds.y() * scale.height()),
            qRound(p.bounds.width() * scale.width()), qRound(p.bounds.height() * scale.height()));
    }
    setTabOrder(inFile, SFileBtn);
    setTabOrder(SFileBtn, ConvertBtn);
    setTabOrder(ConvertBtn, ExitBtn);
    setTabOrder(ExitBtn, outBox);
    setTabOrder(outBox, helpButton);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelmox"));
    setWindowIcon(QIcon(QStringLiteral(":/$this.Icon")));
    // A fixed frame with minimize and close, no maximize and no caption help button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(qRound(kClientSize.width() * scale.width()),
                 qRound(kClientSize.height() * scale.height()));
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
    if (result != kConverted) {
        const ResultTexts& texts = resultTexts(result);
        QString message =
            QStringLiteral("Conversion failed:\r\n\r\n") + QString::fromUtf8(texts.reason);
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
    if (!path.isEmpty() && !info.isDir() && file.open(QIODevice::ReadOnly)) {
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
    OutBoxSink sink([this](const QString& text) { appendToOutBox(text); });
    const int result = doConv(toPath(path), sink, ofn);
    appendToOutBox(QString::fromUtf8(closingText(result)));
    return result;
}

void Form1::appendToOutBox(const QString& text) {
    // The account ends lines in CR LF or LF; the box breaks a line once at either.
    outBox->moveCursor(QTextCursor::End);
    outBox->insertPlainText(text);
}

}  // namespace pelmox
