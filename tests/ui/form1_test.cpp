// The main window, driven as a person would: real clicks, real drag and drop events, with the
// file dialog and the message boxes answered in advance.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/help.h"

using pelmox::FileDialog;
using pelmox::Form1;
using pelmox::MessageBox;

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsAsBuilt();
    void layoutScalesWithTheFont_data();
    void layoutScalesWithTheFont();
    void fileDialog();
    void dropTakesTheFirstFile();
    void dropWithoutFilesChangesNothing();
    void successfulConversion();
    void failedConversion();
    void utf8ConversionShowsTheCharactersWritten();
    void fileDeletedAfterItWasChosen();
    void unopenablePaths_data();
    void unopenablePaths();
    void outBoxBreaksBareLineFeeds();
    void helpLocation_data();
    void helpLocation();
    void exitClosesTheWindow();

private:
    QString copyFixture(const QString& name);
    QString writeFile(const QString& name, const QByteArray& bytes);
    void choose(const QString& path);
    void drop(const QList<QUrl>& urls, const QString& text = {});

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Form1> form;
};

void Form1Test::init() {
    dir = std::make_unique<QTemporaryDir>();
    MessageBox::shownSoFar().clear();
    form = std::make_unique<Form1>(QStringList{QStringLiteral("pelmox")});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void Form1Test::cleanup() {
    form.reset();
    dir.reset();
}

QString Form1Test::copyFixture(const QString& name) {
    const QString to = dir->filePath(name);
    QFile::copy(QStringLiteral(PELMOX_TEST_DATA "/shopping.txt"), to);
    return QDir::toNativeSeparators(to);
}

QString Form1Test::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return QDir::toNativeSeparators(file.fileName());
}

void Form1Test::choose(const QString& path) {
    FileDialog::setNextFileName(path);
    QTest::mouseClick(form->SFileBtn, Qt::LeftButton);
}

void Form1Test::drop(const QList<QUrl>& urls, const QString& text) {
    QMimeData data;
    data.setUrls(urls);
    if (!text.isEmpty()) {
        data.setText(text);
    }
    const QPoint at = form->inFile->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(form->inFile, &enter);
    QVERIFY(enter.isAccepted());  // whatever is dragged
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(form->inFile, &dropEvent);
}

void Form1Test::controlsAsBuilt() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Pelmox"));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QCOMPARE(form->label1->text(), QStringLiteral("Text file to convert:"));
    QCOMPARE(form->SFileBtn->text(), QStringLiteral("Select File"));
    QCOMPARE(form->ConvertBtn->text(), QStringLiteral("Convert"));
    QCOMPARE(form->ExitBtn->text(), QStringLiteral("Exit"));
    QCOMPARE(form->helpButton->text(), QString());
    QVERIFY(form->inFile->isReadOnly());
    QVERIFY(form->outBox->isReadOnly());
    QVERIFY(!form->ConvertBtn->isEnabled());
    QCOMPARE(form->inFile->palette().color(QPalette::Base), QColor(220, 220, 220));
    QCOMPARE(form->inFile->cursor().shape(), Qt::ForbiddenCursor);
    QCOMPARE(form->outBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form->outBox->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(QFontInfo(form->outBox->font()).fixedPitch());
    QVERIFY(!form->windowIcon().availableSizes().isEmpty());
    QVERIFY(!form->helpButton->icon().availableSizes().isEmpty());
    for (QWidget* control :
         {static_cast<QWidget*>(form->inFile), static_cast<QWidget*>(form->label1),
          static_cast<QWidget*>(form->SFileBtn), static_cast<QWidget*>(form->ConvertBtn),
          static_cast<QWidget*>(form->ExitBtn), static_cast<QWidget*>(form->outBox),
          static_cast<QWidget*>(form->helpButton)}) {
        QCOMPARE(form->findChild<QWidget*>(control->objectName()), control);
    }

    // Fixed size, minimize but no maximize, no caption help button.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

    // Tab order: path box, the three buttons, output box, help button.
    const QList<QWidget*> order = {form->inFile,  form->SFileBtn, form->ConvertBtn,
                                   form->ExitBtn, form->outBox,   form->helpButton};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i + 1]);
    }
}

void Form1Test::layoutScalesWithTheFont_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("default font") << 0;
    QTest::newRow("large font") << 20;
}

void Form1Test::layoutScalesWithTheFont() {
    QFETCH(int, pointSize);
    const QFont original = QApplication::font();
    if (pointSize > 0) {
        QFont large = original;
        large.setPointSize(pointSize);
        QApplication::setFont(large);
    }
    Form1 scaled({QStringLiteral("pelmox")});
    QApplication::setFont(original);

    const QSizeF s = scaled.autoScale();
    auto expect = [&](QWidget* control, int x, int y, int w, int h) {
        QCOMPARE(control->geometry(), QRect(qRound(x * s.width()), qRound(y * s.height()),
                                            qRound(w * s.width()), qRound(h * s.height())));
    };
    expect(scaled.inFile, 24, 24, 600, 20);
    expect(scaled.label1, 22, 7, 117, 12);
    expect(scaled.SFileBtn, 48, 64, 75, 23);
    expect(scaled.ConvertBtn, 248, 64, 75, 23);
    expect(scaled.ExitBtn, 416, 64, 75, 23);
    expect(scaled.outBox, 24, 112, 600, 320);
    expect(scaled.helpButton, 568, 56, 40, 40);
    QCOMPARE(scaled.size(), QSize(qRound(650 * s.width()), qRound(455 * s.height())));

    // Nothing clipped: every text fits its control, every control fits the window.
    for (QWidget* control : scaled.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(scaled.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    const QFontMetrics metrics(scaled.font());
    QVERIFY(metrics.horizontalAdvance(scaled.label1->text()) <= scaled.label1->width());
    QVERIFY(metrics.horizontalAdvance(scaled.inFile->text()) < scaled.inFile->width());
    for (QPushButton* button : {scaled.SFileBtn, scaled.ConvertBtn, scaled.ExitBtn}) {
        QVERIFY(metrics.horizontalAdvance(button->text()) < button->width());
        QVERIFY(metrics.height() < button->height());
    }
}

void Form1Test::fileDialog() {
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    QCOMPARE(FileDialog::lastFilter(), Form1::kFileFilter);
    QVERIFY(Form1::kFileFilter.startsWith(QStringLiteral("Text Files (*.txt);;All Files (*")));
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->ConvertBtn->isEnabled());

    choose(QString());  // Cancel, after a file had been chosen
    QCOMPARE(form->inFile->text(), Form1::kCancelText);
    QVERIFY(!form->ConvertBtn->isEnabled());
}

void Form1Test::dropTakesTheFirstFile() {
    const QString first = copyFixture(QStringLiteral("first.txt"));
    const QString second = copyFixture(QStringLiteral("second.txt"));
    drop({QUrl(QStringLiteral("https://example.org/x.txt")), QUrl::fromLocalFile(first),
          QUrl::fromLocalFile(second)});
    QCOMPARE(form->inFile->text(), first);
    QVERIFY(form->ConvertBtn->isEnabled());
}

void Form1Test::dropWithoutFilesChangesNothing() {
    drop({}, QStringLiteral("some dragged text"));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());
}

void Form1Test::successfulConversion() {
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    QVERIFY2(account.startsWith(QStringLiteral("Opening ") + path +
                                QStringLiteral(" ... \nConverting ")),
             qPrintable(account));
    QVERIFY(account.contains(QStringLiteral("\n  1: Milk\n  2: Call\n")));
    QVERIFY(account.endsWith(QStringLiteral("(1782)\nConversion process completed successfully.")));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("notes.lists.v2y"))));
    QVERIFY(MessageBox::shownSoFar().empty());
}

void Form1Test::failedConversion() {
    const QString path = writeFile(QStringLiteral("blank.txt"), "   \r\n=\r\ncard\r\n");
    choose(path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    QVERIFY(account.contains(QStringLiteral("First line was blank.\n")));
    QVERIFY(account.endsWith(QStringLiteral("::::\nConversion process failed!!!")));
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(!form->ConvertBtn->isEnabled());
    QVERIFY(MessageBox::shownSoFar().empty());
}

// The window reads UTF-8 as it reads Windows-1252, deciding by the file, and writes .v2y.
void Form1Test::utf8ConversionShowsTheCharactersWritten() {
    choose(writeFile(QStringLiteral("utf8.txt"),
                     "phys\\caf\xC3\xA9\n# f\xC3\xBCr alle\n=\nE = mc\xC2\xB2 \xE2\x86\x92 "
                     "\xCF\x80\n"));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    QVERIFY2(account.contains(QString::fromUtf8("\n    # f\xC3\xBCr alle\n")), qPrintable(account));
    QVERIFY2(account.contains(QString::fromUtf8("\n  1: E = mc\xC2\xB2 \xE2\x86\x92 \xCF\x80\n")),
             qPrintable(account));
    QVERIFY(account.endsWith(QStringLiteral("Conversion process completed successfully.")));
    QVERIFY(QFile::exists(dir->filePath(QString::fromUtf8("phys.caf\xC3\xA9.v2y"))));
}

void Form1Test::fileDeletedAfterItWasChosen() {
    form->outBox->setPlainText(QStringLiteral("earlier account"));
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    QFile::remove(path);

    MessageBox::setNextAnswer(MessageBox::Ok);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("File not found."));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    QCOMPARE(form->outBox->toPlainText(), QStringLiteral("earlier account"));
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->ConvertBtn->isEnabled());

    copyFixture(QStringLiteral("in.txt"));  // back again
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
}

void Form1Test::unopenablePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/in.txt");
}

void Form1Test::unopenablePaths() {
    QFETCH(QString, name);
    QDir(dir->path()).mkdir(QStringLiteral("folder"));
    const QString path = QDir::toNativeSeparators(dir->filePath(name));
    drop({QUrl::fromLocalFile(path)});
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->ConvertBtn->isEnabled());

    MessageBox::setNextAnswer(MessageBox::Ok);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("Could not open that file"));
    QVERIFY(form->ConvertBtn->isEnabled());
    QVERIFY(form->outBox->toPlainText().isEmpty());
}

void Form1Test::outBoxBreaksBareLineFeeds() {
    choose(writeFile(QStringLiteral("lf.txt"), "x\\y\nfirst comment\nsecond\n=\ntitle\n"));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    const QString account = form->outBox->toPlainText();
    QVERIFY2(account.contains(QStringLiteral("File Comments:\n    first comment\n    second\n")),
             qPrintable(account));
    QVERIFY(account.contains(QStringLiteral("Card title lines:\n  1: title\n=====")));
}

void Form1Test::helpLocation_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("location");
    QTest::newRow("Windows") << QStringLiteral("C:\\Tools\\pelmox.exe") << QChar('\\')
                             << QStringLiteral("C:\\Tools\\pelmox.chm::/intro.htm");
    QTest::newRow("Linux") << QStringLiteral("/opt/pel mox/bin/pelmox") << QChar('/')
                           << QStringLiteral("/opt/pel mox/bin/pelmox.chm::/intro.htm");
}

void Form1Test::helpLocation() {
    QFETCH(QString, program);
    QFETCH(QChar, separator);
    QFETCH(QString, location);
    QCOMPARE(pelmox::helpLocation(program, separator), location);
}

void Form1Test::exitClosesTheWindow() {
    QTest::mouseClick(form->ExitBtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
