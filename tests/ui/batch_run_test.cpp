// The batch run: the window started with a file path converts it at once, reports the result
// in a message box and arms the exit timer.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/dialogs.h"
#include "ui/form1.h"

using pelmox::Form1;
using pelmox::MessageBox;

namespace {

const QString kRequest = QStringLiteral(
    "\r\n\r\nSee first part of file in main window output box, then press OK to exit.");

}  // namespace

class BatchRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void successfulRun();
    void failedRun_data();
    void failedRun();
    void unopenableInput_data();
    void unopenableInput();
    void onlyTheFirstArgumentIsConverted();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Starts the window with these arguments after the program's name, answering one box.
    std::unique_ptr<Form1> start(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> dir;
};

void BatchRunTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    MessageBox::shownSoFar().clear();
}

void BatchRunTest::cleanup() {
    if (Form1::myTimer != nullptr) {
        Form1::myTimer->stop();
    }
    dir.reset();
}

QString BatchRunTest::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return QDir::toNativeSeparators(file.fileName());
}

std::unique_ptr<Form1> BatchRunTest::start(const QStringList& arguments) {
    MessageBox::setNextAnswer(MessageBox::Ok);
    return std::make_unique<Form1>(QStringList{QStringLiteral("pelmox")} + arguments);
}

void BatchRunTest::successfulRun() {
    const QString path = writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start({path});

    QVERIFY(form->isVisible());
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    const MessageBox::Shown& box = MessageBox::shownSoFar()[0];
    QCOMPARE(box.caption, QStringLiteral("Pelmox"));
    QCOMPARE(box.text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.v2y"))));
    QVERIFY(form->outBox->toPlainText().startsWith(QStringLiteral("Opening ") + path));
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
    QCOMPARE(form->inFile->text(), QStringLiteral("Exiting..."));
    QVERIFY(!form->ConvertBtn->isEnabled());

    // Armed only now, after the box; its first tick stops it.
    QVERIFY(Form1::myTimer->isActive());
    QCOMPARE(Form1::myTimer->interval(), 800);
    QSignalSpy ticks(Form1::myTimer, &QTimer::timeout);
    QVERIFY(ticks.wait(5000));
    QVERIFY(!Form1::myTimer->isActive());
}

void BatchRunTest::failedRun_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("1 empty") << QByteArray() << QStringLiteral("     File was empty");
    QTest::newRow("3 blank") << QByteArray(" \r\n=\r\n")
                             << QStringLiteral("     First line was blank") + kRequest;
    QTest::newRow("4 too long") << QByteArray("folder\\toolongname\n=\n")
                                << QStringLiteral(
                                       "     Folder or filename too long (>8 characters)\r\n"
                                       "     This may not be a NoteFolio input file.") +
                                       kRequest;
    QTest::newRow("7 text too long") << QByteArray("x\\y\n=\n") + QByteArray(70000, 'a')
                                     << QStringLiteral("     Card text too long (>65523 bytes)");
    QTest::newRow("9 not on the calculator")
        << QByteArray("x\\y\n=\nok \xF0\x9F\x98\x80\n")
        << QStringLiteral("     Character not on the calculator");
}

void BatchRunTest::failedRun() {
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    const auto form = start({writeFile(QStringLiteral("in.txt"), input)});

    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("Conversion failed:\r\n\r\n") + message);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("Conversion process failed!!!")));
    QCOMPARE(form->inFile->text(), QStringLiteral("Exiting..."));
    QVERIFY(Form1::myTimer->isActive());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("in.txt")});
}

void BatchRunTest::unopenableInput_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringLiteral("missing.txt")
                                  << QStringLiteral("File not found.");
    QTest::newRow("missing folder")
        << QStringLiteral("nowhere/missing.txt") << QStringLiteral("Could not open that file");
}

void BatchRunTest::unopenableInput() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = QDir::toNativeSeparators(dir->filePath(name));
    const auto form = start({path});

    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, message);
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    // The window stays for interactive use.
    QVERIFY(form->isVisible());
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->outBox->toPlainText().isEmpty());
    QVERIFY(!form->ConvertBtn->isEnabled());
    QVERIFY(!Form1::myTimer->isActive());
}

void BatchRunTest::onlyTheFirstArgumentIsConverted() {
    const QString first = writeFile(QStringLiteral("a.txt"), "first\n=\ncard\n");
    const QString second = writeFile(QStringLiteral("b.txt"), "second\n=\ncard\n");
    const auto form = start({first, second});
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("main.first.v2y"))));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("main.second.v2y"))));
}

QTEST_MAIN(BatchRunTest)
#include "batch_run_test.moc"
