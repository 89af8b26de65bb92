// The batch run: the window started with a file path converts it at once, reports the result
// in a message box and arms the exit timer.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/group_road.h"
#include "engine/result.h"
#include "engine/text_sink.h"
#include "host_lines.h"
#include "shown_box.h"
#include "ui/batch_message.h"
#include "ui/choices.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

using pelmox::Form1;
using pelmox::MessageBox;

namespace {

const QString kRequest = QStringLiteral(
    "\r\n\r\nSee first part of file in main window output box, then press OK to exit.");

// The shopping list as a Voyage 200 file.
QByteArray shoppingFile() {
    QFile file(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

Q_DECLARE_METATYPE(pelmox::Outcome)

class BatchRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void successfulRun();
    void noteFolioFileIsReadBack();
    void failedRun_data();
    void failedRun();
    void unopenableInput_data();
    void unopenableInput();
    void everyFileIsConverted();
    void failuresAmongSeveralFiles();
    void groupOption();
    void cliOptions_data();
    void cliOptions();
    void unknownOptionIsAnError();
    void replaceOption_data();
    void replaceOption();
    void folderOfNotes();
    void resultBoxShowsEachPathWhole_data();
    void resultBoxShowsEachPathWhole();
    void modelOption_data();
    void modelOption();
    void unknownModelIsAnError_data();
    void unknownModelIsAnError();
    void fileNamedLikeTheOptionStillConverts();
    void warningsInTheSuccessBox_data();
    void warningsInTheSuccessBox();
    void boxListsTheFirstLines_data();
    void boxListsTheFirstLines();
    void encodingChoiceIsUsed();
    void splitRunNamesEveryDocument();
    void groupReadBackNamesEveryText();
    void kindChoiceIsUsed();
    void desktopActions();
    void createFailureGivesTheReasonInTheOutputBox();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Starts the window with these arguments after the program's name, answering one box.
    std::unique_ptr<Form1> start(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> settingsDir;
};

void BatchRunTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    // Nothing remembered from the user or from another test.
    settingsDir = std::make_unique<QTemporaryDir>();
    pelmox::keepChoicesIn(settingsDir->filePath(QStringLiteral("pelmox.ini")));
    MessageBox::shownSoFar().clear();
}

void BatchRunTest::cleanup() {
    if (Form1::myTimer != nullptr) {
        Form1::myTimer->stop();
    }
    dir.reset();
    settingsDir.reset();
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

// Given a NoteFolio file, the batch run reads it back: the text's path stands where the
// calculator file's would.
void BatchRunTest::noteFolioFileIsReadBack() {
    const QString path = writeFile(QStringLiteral("notes.lists.v2y"), shoppingFile());
    const auto form = start({path});

    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    const MessageBox::Shown& box = MessageBox::shownSoFar()[0];
    QCOMPARE(box.caption, QStringLiteral("Pelmox"));
    QCOMPARE(box.text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.txt"))));
    QVERIFY(form->outBox->toPlainText().contains(QStringLiteral("\nReading ") + path));
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
    QCOMPARE(form->inFile->text(), QStringLiteral("Exiting..."));
    QVERIFY(Form1::myTimer->isActive());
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
    // The box gives the advice the account gives, in the window's words.
    const QString split = QStringLiteral(
        "\r\n     The choice \"Split big notes into several documents\" makes several documents of "
        "them.");
    const QString standIns = QStringLiteral(
        "\r\n     The choice \"Replace characters the calculator lacks\" puts a stand-in in each "
        "of these places.");
    QTest::newRow("7 text too long")
        << QByteArray("x\\y\n=\n") + QByteArray(70000, 'a')
        << QStringLiteral("     Card text too long (>65523 bytes)") + split;
    // Result 9's box names the first places, which the window would take away with it.
    QTest::newRow("9 not on the calculator")
        << QByteArray("x\\y\n=\nok\nok \xF0\x9F\x98\x80 \xE2\x82\xAC\n")
        << QStringLiteral(
               "     Character not on the calculator\r\n"
               "     Line 4, column 4: the calculator has no character \U0001F600 "
               "(U+1F600).\r\n"
               "     Line 4, column 6: the calculator has no character \u20AC (U+20AC).") +
               standIns;
    // Five places, then how many more: those the account lists and those it only counts.
    auto euros = [standIns](int shownMore) {
        QString places;
        for (int column = 1; column <= 5; ++column) {
            places += QStringLiteral(
                          "\r\n     Line 3, column %1: the calculator has no character \u20AC "
                          "(U+20AC).")
                          .arg(column);
        }
        return QStringLiteral("     Character not on the calculator") + places +
               QStringLiteral("\r\n     and %1 more.").arg(shownMore) + standIns;
    };
    QTest::newRow("9 seven places")
        << QByteArray("x\\y\n=\n") + QByteArray("\xE2\x82\xAC").repeated(7) + "\n"
        << euros(2);
    QTest::newRow("9 more places than the account lists")
        << QByteArray("x\\y\n=\n") + QByteArray("\xE2\x82\xAC").repeated(25) + "\n"
        << euros(20);
    // A text that is not valid in its encoding is no missing character.
    QTest::newRow("9 not valid UTF-8")
        << QByteArray("x\\y\n=\ncaf\xC3\xA9\nbad \xE9\n")
        << QStringLiteral(
               "     Text is not valid UTF-8\r\n"
               "     Line 4, column 5: the text is not valid UTF-8 (byte 0xE9).\r\n"
               "     Choose Windows-1252 as the \"Text encoding\" to read the file as "
               "Windows-1252.");
    QTest::newRow("9 not valid UTF-16")
        << QByteArray("\xFF\xFEx\0\\\0y\0\n\0=\0\n\0a\0b\0c", 19)
        << QStringLiteral(
               "     Text is not valid UTF-16\r\n"
               "     Line 3, column 3: the text is not valid UTF-16 (an odd number of bytes).");
    // A document the window does not read: what the account says to do with it.
    QTest::newRow("13 RTF document")
        << QByteArray("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\\f0 Milk\\par}\n")
        << QStringLiteral(
               "     Not a text file\r\n"
               "     Save it as plain text (.txt) in its word processor and convert that file.");
    QByteArray damaged = shoppingFile();
    damaged[0x5C] = 'm';
    QTest::newRow("11 damaged NoteFolio file")
        << damaged
        << QStringLiteral("     NoteFolio file damaged\r\n     The output box says what is wrong.");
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

// Every file named is converted, and the box names every file written.
void BatchRunTest::everyFileIsConverted() {
    const QString first = writeFile(QStringLiteral("a.txt"), "first\n=\ncard\n");
    const QString second = writeFile(QStringLiteral("b.txt"), "second\n=\ncard\n");
    const QString third = writeFile(QStringLiteral("c.md"), "# card\n\ntext\n");
    const auto form = start({first, second, third});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n\r\nWritten:\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("main.first.v2y"))) +
                 QStringLiteral("\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("main.second.v2y"))) +
                 QStringLiteral("\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("main.c.v2y"))));
    QCOMPARE(form->exitStatus(), 0);
    QCOMPARE(form->outBox->toPlainText().count(QStringLiteral("completed successfully.")), 3);
    QVERIFY(Form1::myTimer->isActive());
}

// Among several files, the box names the files written and every one that failed, the first
// with its reason, its places and the advice the account gives; the status is the first
// failure's result, as pelmox-cli's.
void BatchRunTest::failuresAmongSeveralFiles() {
    const QString good = writeFile(QStringLiteral("a.txt"), "first\n=\ncard\n");
    const QString euro = writeFile(QStringLiteral("b.txt"), "x\\y\n=\n5 \xE2\x82\xAC\n");
    const QString empty = writeFile(QStringLiteral("c.txt"), "");
    const QString missing = QDir::toNativeSeparators(dir->filePath(QStringLiteral("d.txt")));
    const auto form = start({good, euro, empty, missing});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("Conversion failed for 3 of 4:\r\n\r\nWritten:\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("main.first.v2y"))) +
                 QStringLiteral("\r\n\r\nFailed:\r\n") + euro +
                 QStringLiteral("\r\n     Character not on the calculator\r\n"
                                "     Line 3, column 3: the calculator has no character \u20AC "
                                "(U+20AC).\r\n"
                                "     The choice \"Replace characters the calculator lacks\" puts "
                                "a stand-in in each of these places.\r\n") +
                 empty + QStringLiteral("\r\n     File was empty\r\n") + missing +
                 QStringLiteral("\r\n     Could not open file"));
    QCOMPARE(form->exitStatus(), int(pelmox::kNoCalculatorCharacter));
    QVERIFY(Form1::myTimer->isActive());
}

// --group makes one group file of every file, named as pelmox-cli names it: from the folder
// the program started in.
void BatchRunTest::groupOption() {
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir->path());
    const QString first = writeFile(QStringLiteral("a.txt"), "kurs\\one\n=\ncard\n");
    const QString second = writeFile(QStringLiteral("b.txt"), "kurs\\two\n=\ncard\n");
    const QString third = writeFile(QStringLiteral("c.txt"), "kurs\\three\n=\ncard\n");
    const auto form = start({QStringLiteral("--group=physik"), first, second, third});
    QDir::setCurrent(before);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n\r\nWritten:\r\n") +
                 QDir::toNativeSeparators(QStringLiteral("physik.v2g")));
    QCOMPARE(form->exitStatus(), 0);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files),
             QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                          QStringLiteral("physik.v2g")}));

    // The group read back by the batch run gives each text again.
    MessageBox::shownSoFar().clear();
    const auto back = start({dir->filePath(QStringLiteral("physik.v2g"))});
    QCOMPARE(back->exitStatus(), 0);
    for (const char* name :
         {"physik.main.one.txt", "physik.main.two.txt", "physik.main.three.txt"}) {
        QVERIFY2(QFile::exists(dir->filePath(QLatin1String(name))), name);
    }
}

// The options pelmox-cli takes, each for this run only.
void BatchRunTest::cliOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("written");  // empty: the run fails
    QTest::addColumn<int>("status");
    const QByteArray euro = "notes\\lists\n=\n5 \xE2\x82\xAC\n";
    QTest::newRow("--kind=text") << QStringList{"--kind=text"}
                                 << QByteArray("notes\\lists\n=\nMilk\n") << "notes.lists.v2t" << 0;
    QTest::newRow("--kind text --model ti89")
        << QStringList{"--kind", "text", "--model", "ti89"} << QByteArray("notes\\lists\n=\nMilk\n")
        << "notes.lists.89t" << 0;
    QTest::newRow("--model=ti89,v200")
        << QStringList{"--model=ti89,v200"} << QByteArray("notes\\lists\n=\nMilk\n")
        << "notes.lists.89y notes.lists.v2y" << 0;
    QTest::newRow("without --replace-missing") << QStringList() << euro << QString() << 9;
    QTest::newRow("--replace-missing")
        << QStringList{"--replace-missing"} << euro << "notes.lists.v2y" << 0;
    QTest::newRow("--keep-folder")
        << QStringList{"--keep-folder"} << QByteArray("notes\\lists\n=\nMilk\n")
        << "notes.lists.v2y" << 0;
    QTest::newRow("--encoding=utf-16")
        << QStringList{"--encoding=utf-16"} << QByteArray("n\0\\\0l\0\n\0=\0\n\0M\0\n\0", 14)
        << "n.l.v2y" << 0;
    QTest::newRow("--input=markdown")
        << QStringList{"--input=markdown"} << QByteArray("# Milk\n\nEggs\n") << "main.in.v2y" << 0;
    QTest::newRow("--split") << QStringList{"--split"}
                             << QByteArray("x\\y\n") + QByteArray("=\na\n").repeated(300)
                             << "x.y1.v2y x.y2.v2y" << 0;
    QTest::newRow("--to-text refuses a text")
        << QStringList{"--to-text"} << QByteArray("notes\\lists\n=\nMilk\n") << QString() << 10;
}

void BatchRunTest::cliOptions() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QString, written);
    QFETCH(int, status);
    const QString path = writeFile(QStringLiteral("in.txt"), input);
    const auto form = start(options + QStringList{path});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(form->exitStatus(), status);
    QStringList files = QDir(dir->path()).entryList(QDir::Files);
    files.removeOne(QStringLiteral("in.txt"));
    QCOMPARE(files.join(QLatin1Char(' ')), written);
    // Nothing of it is remembered.
    QVERIFY(pelmox::loadChoices() == pelmox::RememberedChoices());
}

void BatchRunTest::replaceOption_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("remembered");  // "Replace an older document" ticked in the window
    QTest::addColumn<bool>("replaces");
    QTest::newRow("without") << QStringList() << false << false;
    QTest::newRow("--replace") << QStringList{"--replace"} << false << true;
    QTest::newRow("remembered") << QStringList() << true << true;
}

// An older document of the same name is replaced only when asked: the new one takes the plain
// name and no time-stamped file is left; otherwise the older one stays untouched.
void BatchRunTest::replaceOption() {
    QFETCH(QStringList, options);
    QFETCH(bool, remembered);
    QFETCH(bool, replaces);
    if (remembered) {
        pelmox::RememberedChoices choices;
        choices.replace = true;
        pelmox::saveChoices(choices);
    }
    const QString older = writeFile(QStringLiteral("notes.lists.v2y"), "older");
    const QString path =
        writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\nEggs\r\n=\r\nCall\r\n");
    const auto form = start(options + QStringList{path});
    QCOMPARE(form->exitStatus(), 0);
    QStringList files = QDir(dir->path()).entryList(QDir::Files);
    QCOMPARE(files.size(), replaces ? 2 : 3);
    QFile plain(older);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    if (replaces) {
        // The shopping list's own file but for the run's time label.
        QByteArray expected = shoppingFile();
        QCOMPARE(bytes.size(), expected.size());
        expected.replace(0x12, 21, bytes.mid(0x12, 21));
        QCOMPARE(bytes, expected);
        QVERIFY2(form->outBox->toPlainText().contains(QStringLiteral("Replaced ")),
                 qPrintable(form->outBox->toPlainText()));
    } else {
        QCOMPARE(bytes, QByteArray("older"));
    }
    QCOMPARE(pelmox::loadChoices().replace, remembered);
}

// A folder stands for the notes files directly in it, in name order: each converted, or one
// group of them, as pelmox-cli takes it.
void BatchRunTest::folderOfNotes() {
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("topics/old")));
    writeFile(QStringLiteral("topics/b.txt"), "kurs\\zwei\n=\ncard\n");
    writeFile(QStringLiteral("topics/a.md"), "# eins\n");
    writeFile(QStringLiteral("topics/c.png"), "\x89PNG\r\n\x1A\n");
    writeFile(QStringLiteral("topics/old/d.txt"), "kurs\\alt\n=\ncard\n");
    const QString folder = QDir::toNativeSeparators(dir->filePath(QStringLiteral("topics")));
    const QString group = QDir::toNativeSeparators(dir->filePath(QStringLiteral("kurs")));
    const auto form = start({QStringLiteral("--group=") + group, folder});
    QCOMPARE(form->exitStatus(), 0);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n\r\nWritten:\r\n") + group +
                 QStringLiteral(".v2g"));
    const QString account = form->outBox->toPlainText();
    QVERIFY2(account.indexOf(QStringLiteral("a.md")) < account.indexOf(QStringLiteral("b.txt")),
             qPrintable(account));
    QVERIFY(!account.contains(QStringLiteral("c.png")));
    QVERIFY(!account.contains(QStringLiteral("d.txt")));
}

// An option the program does not take is an error, as a model it does not know.
void BatchRunTest::unknownOptionIsAnError() {
    const QString path = writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start({QStringLiteral("--colour"), path});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("Unknown option --colour."));
    QCOMPARE(form->exitStatus(), 64);
    QVERIFY(form->isVisible());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("in.txt")});
}

void BatchRunTest::resultBoxShowsEachPathWhole_data() {
    QTest::addColumn<qreal>("share");  // of the screen's width the output path takes
    QTest::newRow("wider than half the screen") << 0.75;
    QTest::newRow("wider than the screen") << 2.5;
}

void BatchRunTest::resultBoxShowsEachPathWhole() {
    QFETCH(qreal, share);
    const bool fitsTheScreen = share < 1;
    // Folders of 40 characters until the output path, in the box's font, is that wide.
    const QFontMetrics boxFont(QApplication::font());
    const int target = qRound(share * QApplication::primaryScreen()->availableGeometry().width());
    QString folder = dir->path() + QLatin1Char('/');
    for (int i = 1; boxFont.horizontalAdvance(folder + QStringLiteral("notes.lists.v2y")) < target;
         ++i) {
        folder += i % 41 == 0 ? QLatin1Char('/') : QLatin1Char('a');
    }
    if (folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('a');
    }
    QVERIFY(QDir().mkpath(folder));
    const QString in = QDir::toNativeSeparators(folder + QStringLiteral("/shopping.txt"));
    QFile::copy(QStringLiteral(PELMOX_TEST_DATA "/shopping.txt"), in);
    const QString out = QDir::toNativeSeparators(folder + QStringLiteral("/notes.lists.v2y"));

    const auto box = readNextBox();
    const auto form = std::make_unique<Form1>(QStringList{QStringLiteral("pelmox"), in});
    QVERIFY(box->seen);
    QCOMPARE(box->caption, QStringLiteral("Pelmox"));
    QVERIFY(!box->wordWrap);
    const QStringList lines = box->text.split(QLatin1Char('\n'));
    if (fitsTheScreen) {
        QCOMPARE(lines, QStringList({QStringLiteral("File conversion completed successfully:"),
                                     in + QStringLiteral(" to"), out}));
    } else {
        // Broken only after a separator; the file names whole, each on its line's end.
        QString joined = box->text;
        QCOMPARE(joined.remove(QLatin1Char('\n')),
                 QStringLiteral("File conversion completed successfully:") + in +
                     QStringLiteral(" to") + out);
        const QString sep = QDir::separator();
        auto wholeAtTheEnd = [&sep](const QString& line, const QString& name) {
            return line == name || line.endsWith(sep + name);
        };
        for (const QString& line : lines) {
            QVERIFY2(line.endsWith(sep) || line.endsWith(QLatin1Char(':')) ||
                         wholeAtTheEnd(line, QStringLiteral("shopping.txt to")) ||
                         wholeAtTheEnd(line, QStringLiteral("notes.lists.v2y")),
                     qPrintable(line));
        }
        QVERIFY(wholeAtTheEnd(lines.last(), QStringLiteral("notes.lists.v2y")));
        QVERIFY(lines.size() > 3);
    }
    const QFontMetrics metrics(box->font);
    for (const QString& line : lines) {
        QVERIFY2(metrics.horizontalAdvance(line) <= box->textRoom, qPrintable(line));
    }
    // Centred on the window, give or take the frame the box will get.
    const QPoint offset = box->geometry.center() - form->frameGeometry().center();
    QVERIFY2(2 * qAbs(offset.x()) <= metrics.height() && qAbs(offset.y()) <= 2 * metrics.height(),
             qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
}

void BatchRunTest::modelOption_data() {
    QTest::addColumn<QString>("remembered");  // the window's remembered choice
    QTest::addColumn<QStringList>("before");  // arguments before the file
    QTest::addColumn<QStringList>("after");   // and after it
    QTest::addColumn<QString>("written");
    const QStringList none;
    QTest::newRow("--model=ti89") << "v200" << QStringList{"--model=ti89"} << none << "89y";
    QTest::newRow("--model=ti92plus") << "v200" << QStringList{"--model=ti92plus"} << none << "9xy";
    QTest::newRow("--model=v200 over ti89")
        << "ti89" << QStringList{"--model=v200"} << none << "v2y";
    QTest::newRow("--model TI89") << "v200" << QStringList{"--model", "TI89"} << none << "89y";
    QTest::newRow("--model=Ti92Plus") << "v200" << QStringList{"--model=Ti92Plus"} << none << "9xy";
    QTest::newRow("the last of two")
        << "v200" << QStringList{"--model=ti89", "--model", "v200"} << none << "v2y";
    QTest::newRow("remembered ti89") << "ti89" << none << none << "89y";
    QTest::newRow("remembered ti92plus") << "ti92plus" << none << none << "9xy";
    QTest::newRow("nothing remembered") << QString() << none << none << "v2y";
    // As people write them.
    const struct {
        const char* spelled;
        const char* written;
    } spellings[] = {
        {"ti-89", "89y"},      {"TI-89", "89y"},     {"ti89t", "89y"},
        {"titanium", "89y"},   {"v200", "v2y"},      {"voyage200", "v2y"},
        {"voyage-200", "v2y"}, {"ti-92plus", "9xy"}, {"92+", "9xy"},
    };
    for (const auto& spelling : spellings) {
        QTest::addRow("--model=%s", spelling.spelled)
            << "ti92plus"
            << QStringList{QStringLiteral("--model=") + QLatin1String(spelling.spelled)} << none
            << spelling.written;
    }
    // After the file too, as pelmox-cli takes it.
    QTest::newRow("after the file") << "v200" << none << QStringList{"--model=ti89"} << "89y";
}

// The batch run writes for the model the command line names, else for the remembered one; a
// choice made on the command line is for that run only.
void BatchRunTest::modelOption() {
    QFETCH(QString, remembered);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, written);
    if (!remembered.isEmpty()) {
        pelmox::RememberedChoices choices;
        choices.model = *pelmox::modelNamed(remembered);
        pelmox::saveChoices(choices);
    }
    const QString path = writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start(before + QStringList{path} + after);

    const QString output = dir->filePath(QStringLiteral("notes.lists.") + written);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") + QDir::toNativeSeparators(output));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files),
             QStringList({QStringLiteral("in.txt"), QFileInfo(output).fileName()}));
    QCOMPARE(pelmox::loadChoices().model,
             remembered.isEmpty() ? pelmox::Model::kVoyage200 : *pelmox::modelNamed(remembered));
}

// A model the program does not know is an error that lists the valid values; the window stays
// for interactive use, and nothing is converted.
void BatchRunTest::unknownModelIsAnError_data() {
    QTest::addColumn<QStringList>("arguments");  // the file follows
    QTest::addColumn<QString>("message");
    const QString valid = QStringLiteral("\r\nValid values: v200, ti92plus, ti89");
    QTest::newRow("--model=ti83") << QStringList{"--model=ti83"}
                                  << QStringLiteral("Unknown value \"ti83\" for --model.") + valid;
    QTest::newRow("--model ti-83")
        << QStringList{"--model", "ti-83"}
        << QStringLiteral("Unknown value \"ti-83\" for --model.") + valid;
    QTest::newRow("after a known one")
        << QStringList{"--model=ti89", "--model=ti84"}
        << QStringLiteral("Unknown value \"ti84\" for --model.") + valid;
    QTest::newRow("--model=") << QStringList{"--model="}
                              << QStringLiteral("--model needs a value.") + valid;
}

void BatchRunTest::unknownModelIsAnError() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString path = writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start(arguments + QStringList{path});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, message);
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(form->outBox->toPlainText().isEmpty());
    QVERIFY(!form->ConvertBtn->isEnabled());
    QVERIFY(!Form1::myTimer->isActive());
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("in.txt")});
}

// A file whose name looks like the option converted before and still does.
void BatchRunTest::fileNamedLikeTheOptionStillConverts() {
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir->path());
    writeFile(QStringLiteral("--model=ti83"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start({QStringLiteral("--model=ti83")});
    QDir::setCurrent(before);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n--model=ti83 to\r\n") +
                 QStringLiteral("notes.lists.v2y"));
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("notes.lists.v2y"))));
}

// Each action of the desktop entry, run as a file manager runs it, writes for the calculator
// its name promises.
void BatchRunTest::desktopActions() {
    QFile entry(QStringLiteral(PELMOX_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QMap<QString, QString>> groups;
    QString group;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            group = line.mid(1, line.size() - 2);
        } else if (line.contains(QLatin1Char('='))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            groups[group][line.left(eq)] = line.mid(eq + 1);
        }
    }
    QCOMPARE(groups[QStringLiteral("Desktop Entry")][QStringLiteral("Actions")],
             QStringLiteral("ti89;ti92plus;v200;"));
    const struct {
        const char* id;
        const char* name;
        const char* written;
    } actions[] = {
        {"ti89", "Convert for TI-89 / Titanium", "notes.lists.89y"},
        {"ti92plus", "Convert for TI-92 Plus", "notes.lists.9xy"},
        {"v200", "Convert for Voyage 200", "notes.lists.v2y"},
    };
    pelmox::RememberedChoices choices;
    choices.model = pelmox::Model::kTi92Plus;  // none of them may fall back on it
    pelmox::saveChoices(choices);
    for (const auto& action : actions) {
        const QMap<QString, QString> keys =
            groups.value(QStringLiteral("Desktop Action ") + QLatin1String(action.id));
        QCOMPARE(keys.value(QStringLiteral("Name")), QLatin1String(action.name));
        QStringList exec = keys.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
        QCOMPARE(exec.takeFirst(), QStringLiteral("pelmox"));
        const QString path = writeFile(QLatin1String(action.id) + QStringLiteral(".txt"),
                                       "notes\\lists\r\n=\r\nMilk\r\n");
        exec.replaceInStrings(QStringLiteral("%F"), path);
        MessageBox::shownSoFar().clear();
        const auto form = start(exec);
        QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
        QVERIFY2(MessageBox::shownSoFar()[0].text.endsWith(
                     QDir::toNativeSeparators(dir->filePath(QLatin1String(action.written)))),
                 action.id);
        Form1::myTimer->stop();
    }
}

// The box's text is fixed; the output box, which the window shows behind it, gets the
// system's reason. A folder that refuses new files: read-only for a user, immutable for root.
void BatchRunTest::createFailureGivesTheReasonInTheOutputBox() {
#ifdef __linux__
    const QString folder = dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString in = QDir::toNativeSeparators(folder + QStringLiteral("/in.txt"));
    QFile::copy(QStringLiteral(PELMOX_TEST_DATA "/shopping.txt"), in);
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool root = geteuid() == 0;
    if (root && !(ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0))) {
        close(fd);
        QSKIP("running as root on a file system that will not make a folder immutable");
    }
    if (!root) {
        chmod(QFile::encodeName(folder).constData(), 0555);
    }
    const auto form = start({in});
    if (root) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    } else {
        chmod(QFile::encodeName(folder).constData(), 0755);
    }
    close(fd);

    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("Conversion failed:\r\n\r\n     Could not open output file."));
    const QString out = QDir::toNativeSeparators(folder + QStringLiteral("/notes.lists.v2y"));
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("Unable to open output file: ") +
                                                  out + QStringLiteral("\nReason: ") +
                                                  (root ? QStringLiteral("Operation not permitted")
                                                        : QStringLiteral("Permission denied")) +
                                                  QStringLiteral("\nConversion process failed!!!")),
             qPrintable(form->outBox->toPlainText()));
#else
    QSKIP("a folder that refuses new files is made here with Linux's calls");
#endif
}

void BatchRunTest::warningsInTheSuccessBox_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("warnings");  // what follows the paths
    QTest::newRow("none") << QByteArray("shop\\prices\n=\nFrench\n") << "shop.prices.v2y"
                          << QString();
    // A card whose title reads like a warning is no warning.
    QTest::newRow("a title like a warning")
        << QByteArray("shop\\prices\n=\nWarning: exam tomorrow\n") << "shop.prices.v2y"
        << QString();
    const QString standIns = QString::fromUtf8(
        "Warning: Line 3, column 14: \xC2\xBB becomes the calculator's store arrow \xE2\x86\x92 "
        "and \xC2\xAE becomes \xC2\xB2, as the input format spells those two.");
    QTest::newRow("one") << QByteArray("shop\\prices\n=\nFrench \xC2\xAB oui \xC2\xBB\n")
                         << "shop.prices.v2y"
                         << QStringLiteral("\r\n\r\nConverted, with 1 warning\r\n     ") + standIns;
    QTest::newRow("two") << QByteArray("1shop\\prices\n=\nFrench \xC2\xAB oui \xC2\xBB\n")
                         << "1shop.prices.v2y"
                         << QStringLiteral("\r\n\r\nConverted, with 2 warnings\r\n     ") +
                                standIns +
                                QStringLiteral(
                                    "\r\n     Warning: Line 1, column 1: the folder name "
                                    "\"1shop\" starts with a digit; the link software or the "
                                    "calculator may refuse it.");
}

// The success box says how many warnings the account holds and shows them, since the window
// closes after it; a run without warnings keeps its box as it was.
void BatchRunTest::warningsInTheSuccessBox() {
    QFETCH(QByteArray, input);
    QFETCH(QString, written);
    QFETCH(QString, warnings);
    const QString path = writeFile(QStringLiteral("in.txt"), input);
    const auto form = start({path});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") + QDir::toNativeSeparators(dir->filePath(written)) +
                 warnings);
}

void BatchRunTest::boxListsTheFirstLines_data() {
    QTest::addColumn<pelmox::Outcome>("answer");
    QTest::addColumn<QString>("message");
    // count problems of the severity, each with the text pattern, numbered from 1.
    auto problems = [](pelmox::Problem::Severity severity, const QString& pattern, int count) {
        std::vector<pelmox::Problem> listed;
        for (int i = 1; i <= count; ++i) {
            pelmox::Problem problem;
            problem.severity = severity;
            problem.text = pattern.arg(i).toStdString();
            listed.push_back(problem);
        }
        return listed;
    };
    // count lines of pattern, each after prefix.
    auto lines = [](const QString& prefix, const QString& pattern, int count) {
        QString text;
        for (int i = 1; i <= count; ++i) {
            text += prefix + pattern.arg(i);
        }
        return text;
    };
    const QString inBox = QStringLiteral("\r\n     ");
    const QString paths = QStringLiteral("File conversion completed successfully:\r\nin to\r\nout");
    pelmox::Outcome five;
    five.problems = problems(pelmox::Problem::kWarning, QStringLiteral("cause %1"), 5);
    QTest::newRow("five warnings, all shown")
        << five
        << paths + QStringLiteral("\r\n\r\nConverted, with 5 warnings") +
               lines(inBox, QStringLiteral("Warning: cause %1"), 5);
    pelmox::Outcome seven;
    seven.problems = problems(pelmox::Problem::kWarning, QStringLiteral("cause %1"), 7);
    QTest::newRow("seven warnings")
        << seven
        << paths + QStringLiteral("\r\n\r\nConverted, with 7 warnings") +
               lines(inBox, QStringLiteral("Warning: cause %1"), 5) +
               QStringLiteral("\r\n     and 2 more.");
    pelmox::Outcome missing;
    missing.result = pelmox::kNoCalculatorCharacter;
    missing.problems = problems(pelmox::Problem::kError,
                                QStringLiteral("Line %1, column 1: the calculator has no "
                                               "character \u263A (U+263A)."),
                                20);
    missing.problems.back().more = 4;
    QTest::newRow("missing characters, listed and counted")
        << missing
        << QStringLiteral("Conversion failed:\r\n\r\n     Character not on the calculator") +
               lines(inBox,
                     QStringLiteral("Line %1, column 1: the calculator has no character \u263A "
                                    "(U+263A)."),
                     5) +
               QStringLiteral("\r\n     and 19 more.");
    pelmox::Outcome surrogate;
    surrogate.result = pelmox::kNoCalculatorCharacter;
    surrogate.problems = problems(
        pelmox::Problem::kError,
        QStringLiteral("Line 2, column %1: the text is not valid UTF-16 (unpaired surrogate "
                       "0xD83D)."),
        1);
    surrogate.problems.back().invalid = pelmox::Problem::kNotUtf16;
    QTest::newRow("unpaired surrogate")
        << surrogate
        << QStringLiteral(
               "Conversion failed:\r\n\r\n     Text is not valid UTF-16\r\n     Line 2, "
               "column 1: the text is not valid UTF-16 (unpaired surrogate 0xD83D).");
}

// The box's lists from the run's answer: the first places or warnings, then how many more.
void BatchRunTest::boxListsTheFirstLines() {
    QFETCH(pelmox::Outcome, answer);
    QFETCH(QString, message);
    QCOMPARE(answer.succeeded()
                 ? pelmox::successMessage(QStringLiteral("in"), QStringLiteral("out"), answer)
                 : pelmox::failureMessage(answer),
             message);
}

// The batch run reads the file as the window's remembered encoding choice says.
void BatchRunTest::encodingChoiceIsUsed() {
    pelmox::RememberedChoices choices;
    choices.encoding = pelmox::EncodingChoice::kWindows1252;
    pelmox::saveChoices(choices);
    // Valid UTF-8 read as Windows-1252: each byte of é is a character of its own.
    const QString path = writeFile(QStringLiteral("in.txt"), "x\\y\n=\ncaf\xC3\xA9\n");
    const auto form = start({path});
    QVERIFY2(
        form->outBox->toPlainText().contains(QString::fromUtf8("\n  1: caf\xC3\x83\xC2\xA9\n")),
        qPrintable(form->outBox->toPlainText()));
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
}

// With the remembered split choice, the batch run splits big notes, and its box names every
// document written, the one whose name was taken under the time-stamped name it went to.
void BatchRunTest::splitRunNamesEveryDocument() {
    pelmox::RememberedChoices choices;
    choices.split = true;
    pelmox::saveChoices(choices);
    QByteArray notes = "x\\big\r\n";
    for (int card = 1; card <= 300; ++card) {
        notes += "=\r\ncard " + QByteArray::number(card) + "\r\n";
    }
    const QString path = writeFile(QStringLiteral("big.txt"), notes);
    writeFile(QStringLiteral("x.big1.v2y"), "taken");
    const auto form = start({path});

    const QStringList stamped =
        QDir(dir->path()).entryList({QStringLiteral("x.big1.??????????????.v2y")}, QDir::Files);
    QCOMPARE(stamped.size(), 1);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") +
                 QDir::toNativeSeparators(dir->filePath(stamped.front())) + QStringLiteral("\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("x.big2.v2y"))));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("x.big.v2y"))));
}

namespace {

class DroppedAccount : public pelmox::TextSink {
public:
    void AppendText(std::string_view) override {}
};

}  // namespace

// A group file given to the batch run gives one text for each document in it; the box names
// every one, the time-stamped name where a text's own name was taken.
void BatchRunTest::groupReadBackNamesEveryText() {
    std::vector<std::filesystem::path> inputs;
    for (const char* name : {"one", "two", "three"}) {
        const QString path = writeFile(QString::fromLatin1(name) + QStringLiteral(".txt"),
                                       QByteArray("x\\") + name + "\r\n=\r\nCard\r\n");
        inputs.push_back(std::filesystem::path(QFile::encodeName(path).toStdString()));
    }
    DroppedAccount account;
    std::filesystem::path written;
    QCOMPARE(pelmox::convertGroup(
                 pelmox::GroupRequest(
                     inputs,
                     std::filesystem::path(
                         QFile::encodeName(dir->filePath(QStringLiteral("course"))).toStdString())),
                 account, written),
             int(pelmox::kConverted));
    const QString group = QDir::toNativeSeparators(dir->filePath(QStringLiteral("course.v2g")));
    QVERIFY(QFile::exists(group));
    writeFile(QStringLiteral("course.main.two.txt"), "taken");
    const auto form = start({group});

    const QStringList stamped =
        QDir(dir->path())
            .entryList({QStringLiteral("course.main.two.??????????????.txt")}, QDir::Files);
    QCOMPARE(stamped.size(), 1);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
    const auto at = [this](const QString& name) {
        return QDir::toNativeSeparators(dir->filePath(name));
    };
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n") + group +
                 QStringLiteral(" to\r\n") + at(QStringLiteral("course.main.one.txt")) +
                 QStringLiteral("\r\n") + at(stamped.front()) + QStringLiteral("\r\n") +
                 at(QStringLiteral("course.main.three.txt")));
    for (const QString& name : {QStringLiteral("course.main.one.txt"), stamped.front(),
                                QStringLiteral("course.main.three.txt")}) {
        QFile text(dir->filePath(name));
        QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY2(text.readAll().endsWith(hostLines("=\nCard\n")), qPrintable(name));
    }
}

// The batch run writes the kind of document last chosen in the window.
void BatchRunTest::kindChoiceIsUsed() {
    pelmox::RememberedChoices choices;
    choices.kind = pelmox::VariableKind::kText;
    pelmox::saveChoices(choices);
    const QString path = writeFile(QStringLiteral("in.txt"), "notes\\lists\r\n=\r\nMilk\r\n");
    const auto form = start({path});
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("File conversion completed successfully:\r\n") + path +
                 QStringLiteral(" to\r\n") +
                 QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.v2t"))));
    QFile file(dir->filePath(QStringLiteral("notes.lists.v2t")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().at(0x48), '\x0B');  // the entry's type: a TEXT variable
}

QTEST_MAIN(BatchRunTest)
#include "batch_run_test.moc"
