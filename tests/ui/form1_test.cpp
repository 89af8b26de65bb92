// The main window, driven as a person would: real clicks, real drag and drop events, with the
// file dialog and the message boxes answered in advance.
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "accessible_tree.h"
#include "engine/request.h"
#include "host_lines.h"
#include "shown_box.h"
#include "ui/choices.h"
#include "ui/choices_dialog.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/help.h"
#include "ui/layout.h"
#include "ui/placement.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using pelmox::FileDialog;
using pelmox::Form1;
using pelmox::MessageBox;

// Where a written calculator file first differs from the expected bytes, the comment field's
// first labelSize bytes (the run's time label) aside; empty when it does not.
// Clicks a check box on its mark, as a person would: a check box as wide as its dialog takes a
// click on its mark and text only.
void tick(QAbstractButton* box) {
    // QTest clicks a widget's centre when no point is given. Here the point is half the box's
    // height from its left and top edges, inside the square at the box's start. For a box 20
    // pixels high, the click lands at (10, 10).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// Returns the empty string when the files match, else a short reason. The label bytes of the
// written copy are first overwritten with the expected ones, so a time label never counts as a
// difference. The loop then reports the first differing byte over the shorter length. When that
// common prefix matches but the sizes differ, the sizes are reported: a 100-byte file against 111
// expected bytes gives "100 bytes, not 111". `written` is taken by value, so the caller's bytes
// stay untouched.
QString firstDifference(QByteArray written, const QByteArray& expected, int labelSize = 21) {
    constexpr int kLabelOffset = 0x12;
    written.replace(kLabelOffset, labelSize, expected.mid(kLabelOffset, labelSize));
    const qsizetype common = std::min(written.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (written[i] != expected[i]) {
            return QStringLiteral("differs at offset %1").arg(i);
        }
    }
    return written.size() == expected.size()
               ? QString()
               : QStringLiteral("%1 bytes, not %2").arg(written.size()).arg(expected.size());
}

// Runs every private slot below as a test against a real Form1 window. File and message-box
// answers are primed through FileDialog and MessageBox before the click that needs them.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it. Each test therefore gets
    // its own window, temporary folder and settings file.
    void init();
    void cleanup();
    void controlsAsBuilt();
    // Each `_data` slot fills a table. Its test function runs once per row and reads the columns
    // with QFETCH.
    void layoutScale_data();
    void layoutScale();
    void windowFitsFontAndScreen_data();
    void windowFitsFontAndScreen();
    void fileDialog();
    void fileDialogFolder();
    void dropTakesTheFirstFile();
    void dropWithoutFilesChangesNothing();
    void successfulConversion();
    void failedConversion();
    void utf8ConversionShowsTheCharactersWritten();
    void warningReachesTheOutputBox();
    void noteFolioFileIsReadBack();
    void fileDeletedAfterItWasChosen();
    void unopenablePaths_data();
    void unopenablePaths();
    void outBoxBreaksBareLineFeeds();
    void longAccountArrivesWhole();
    void nonRegularFileIsRefusedAtOnce();
    void returnAndEnterPressTheFocusedButton();
    void boxOpensCentredAndShowsItsCaption();
    void centredOn_data();
    void centredOn();
    void boxLinesBreakOnlyAfterSeparators_data();
    void boxLinesBreakOnlyAfterSeparators();
    void helpLocation_data();
    void helpLocation();
    void exitClosesTheWindow();
    void calculatorChoice_data();
    void calculatorChoice();
    void keepFolderIsRememberedAndAsked();
    void keys_data();
    void keys();
    void focusGoesToConvertAfterAFile();
    void outBoxFrameIsWholeAndWindowCentred();
    void encodingChoiceReadsTheFile_data();
    void encodingChoiceReadsTheFile();
    void choicesAreRememberedAndAsked();
    void everyControlIsNamedAndDescribed();
    void splitChoiceIsRememberedAndWritesEveryPart();
    void kindChoiceIsRememberedAndWritesATextEditorDocument();
    void choicesDialogAsBuilt();
    void choicesDialogKeepsItsChoices_data();
    void choicesDialogKeepsItsChoices();
    void convertIsEnabledAgainWhenAChoiceChanges();
    void calculatorLabelNamesTheKindsExtension();
    void severalFilesEachOrOneGroup();
    void alsoForWritesAFileForEachCalculator();
    void replaceChoiceKeepsOneFile();

private:
    // These helpers put files in `dir` and drive the window the way a person would. Each path they
    // return uses native separators, the same form the window shows in its path box.
    QString copyFixture(const QString& name);
    QString writeFile(const QString& name, const QByteArray& bytes);
    void choose(const QString& path);
    void drop(const QList<QUrl>& urls, const QString& text = {});

    // Closes the window and opens it again, as a new run of the program would.
    void restart();
    // Moves a choice box `presses` items down, restarts, and checks that the new window shows
    // the choice it remembered.
    void chooseAndRestart(QComboBox* Form1::*box, int presses);
    // Opens the Choices dialog with its button, as a person would, and keeps what it shows.
    pelmox::ChoicesDialog* openChoices();
    // Clicks OK in the Choices dialog and checks that the dialog has closed, so the choices made
    // in it are kept.
    void keepChoices();

    // Holds the input files a test chooses or drops. Conversions write their output beside those
    // files, so the tests look for results here.
    std::unique_ptr<QTemporaryDir> dir;
    // Holds the settings file the window remembers its choices in. This keeps the user's own
    // settings out of the tests.
    std::unique_ptr<QTemporaryDir> settingsDir;
    // Held by pointer so that restart can destroy the window and build a new one mid-test.
    std::unique_ptr<Form1> form;
};

// A new temporary folder for each test; the old one was removed with its contents in cleanup.
void Form1Test::init() {
    dir = std::make_unique<QTemporaryDir>();
    // Every test starts with nothing remembered, and remembers nothing of the user's.
    settingsDir = std::make_unique<QTemporaryDir>();
    // Must run before the window is built, so that the window reads and writes the empty settings
    // file, not the default location.
    pelmox::keepChoicesIn(settingsDir->filePath(QStringLiteral("pelmox.ini")));
    // The record of shown message boxes is static and outlives each test. Clearing it lets each
    // test count only its own boxes.
    MessageBox::shownSoFar().clear();
    form = std::make_unique<Form1>(QStringList{QStringLiteral("pelmox")});
    // Waiting until the window is exposed makes sure geometry, focus and painting checks see a
    // window that is actually on the screen.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// The window goes first. Resetting a QTemporaryDir then deletes its folder and everything written
// in it.
void Form1Test::cleanup() {
    form.reset();
    dir.reset();
    settingsDir.reset();
}

// The old window is destroyed before the new one is built, so only one window exists at a time.
// The new one starts from whatever was kept in the settings file.
void Form1Test::restart() {
    form.reset();
    form = std::make_unique<Form1>(QStringList{QStringLiteral("pelmox")});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// `box` is a pointer to a member, so one helper serves both modelBox and kindBox. Each Down press
// moves the current item one place from the first. After the restart, the remembered index must
// equal `presses`; two presses on modelBox, for example, must come back as index 2.
void Form1Test::chooseAndRestart(QComboBox* Form1::*box, int presses) {
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(form.get()->*box, Qt::Key_Down);
    }
    restart();
    QCOMPARE((form.get()->*box)->currentIndex(), presses);
}

pelmox::ChoicesDialog* Form1Test::openChoices() {
    // Clicking only when the dialog is hidden lets a test call openChoices again while the dialog
    // is already open without sending a second click to the button.
    if (!form->choicesDialog()->isVisible()) {
        QTest::mouseClick(form->choicesButton, Qt::LeftButton);
    }
    pelmox::ChoicesDialog* dialog = form->choicesDialog();
    // QVERIFY returns from the function it sits in and needs a void return. Wrapping it in a
    // lambda lets this pointer-returning helper check the exposure. A failure is still recorded,
    // but the dialog is returned.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(dialog)); }();
    return dialog;
}

void Form1Test::keepChoices() {
    // The OK button is looked up in the dialog's button box by its standard role, so the click
    // does not depend on the button's text or position.
    QTest::mouseClick(form->choicesDialog()->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!form->choicesDialog()->isVisible());
}

// Always copies the shopping list fixture; `name` only sets the copy's file name. QFile::copy does
// not overwrite an existing file.
QString Form1Test::copyFixture(const QString& name) {
    const QString to = dir->filePath(name);
    QFile::copy(QStringLiteral(PELMOX_TEST_DATA "/shopping.txt"), to);
    return QDir::toNativeSeparators(to);
}

// The QFile is closed when it goes out of scope, so every byte is on disk before the window reads
// the file. The path comes back with native separators.
QString Form1Test::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return QDir::toNativeSeparators(file.fileName());
}

// Primes the answer the file dialog will give, then clicks Select File. An empty path is answered
// as Cancel, as the fileDialog test shows.
void Form1Test::choose(const QString& path) {
    FileDialog::setNextFileName(path);
    QTest::mouseClick(form->SFileBtn, Qt::LeftButton);
}

// Builds the drag data as a file manager would: a list of URLs, plus plain text only when `text`
// is given.
void Form1Test::drop(const QList<QUrl>& urls, const QString& text) {
    QMimeData data;
    data.setUrls(urls);
    if (!text.isEmpty()) {
        data.setText(text);
    }
    // Both events land on the centre of the path box, the control that takes drops.
    const QPoint at = form->inFile->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent delivers the enter event synchronously, so its acceptance can be checked on the
    // next line.
    QApplication::sendEvent(form->inFile, &enter);
    QVERIFY(enter.isAccepted());  // whatever is dragged
    // Both copy and move are offered, and the window must pick copy. A file dropped on it is only
    // read, never moved.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
    // If either check above fails, QVERIFY returns from this helper first, and the drop itself is
    // never sent.
    QApplication::sendEvent(form->inFile, &dropEvent);
}

void Form1Test::controlsAsBuilt() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Pelmox"));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QCOMPARE(form->label1->text(), QStringLiteral("Text file to convert:"));
    // The buttons' texts as laid out, each with a mnemonic that the platform underlines.
    const struct {
        QPushButton* button;
        QString shown;
        QKeySequence mnemonic;
    } buttons[] = {
        {form->SFileBtn, QStringLiteral("Select File"), QKeySequence(Qt::ALT | Qt::Key_S)},
        {form->ConvertBtn, QStringLiteral("Convert"), QKeySequence(Qt::ALT | Qt::Key_C)},
        {form->ExitBtn, QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_X)},
    };
    // Removing the ampersand gives the text as shown. QKeySequence::mnemonic reads the Alt key
    // that follows the ampersand, so "&Select File" must give Alt+S.
    for (const auto& b : buttons) {
        QCOMPARE(QString(b.button->text()).remove(QLatin1Char('&')), b.shown);
        QCOMPARE(QKeySequence::mnemonic(b.button->text()), b.mnemonic);
    }
    QCOMPARE(form->modelLabel->buddy(), form->modelBox);
    QCOMPARE(form->modelBox->count(), 3);
    QCOMPARE(form->modelBox->currentText(), QStringLiteral("Voyage 200 (.v2y)"));
    QCOMPARE(form->choicesButton->text().remove(QLatin1Char('&')), QStringLiteral("Choices..."));
    QCOMPARE(form->choicesSummary->text(), QStringLiteral("As they come"));
    QCOMPARE(form->splitBox->text().remove(QLatin1Char('&')),
             QStringLiteral("Split big notes into several documents"));
    QCOMPARE(QKeySequence::mnemonic(form->splitBox->text()), QKeySequence(Qt::ALT | Qt::Key_L));
    QVERIFY(!form->splitBox->isChecked());
    QCOMPARE(form->kindLabel->text().remove(QLatin1Char('&')), QStringLiteral("Document:"));
    QCOMPARE(QKeySequence::mnemonic(form->kindLabel->text()), QKeySequence(Qt::ALT | Qt::Key_D));
    QCOMPARE(form->kindLabel->buddy(), form->kindBox);
    // Reads every item so that the order of the two document kinds is checked, not just their
    // number.
    QStringList kinds;
    for (int i = 0; i < form->kindBox->count(); ++i) {
        kinds.append(form->kindBox->itemText(i));
    }
    QCOMPARE(kinds, QStringList({QStringLiteral("NoteFolio document"),
                                 QStringLiteral("Text Editor document")}));
    QCOMPARE(form->kindBox->currentIndex(), 0);
    // Index 0 of the kind box must map to the NoteFolio kind in the options the window passes to a
    // conversion.
    QCOMPARE(form->conversionOptions().kind, pelmox::VariableKind::kNoteFolio);
    // Every mnemonic of the window is a different key.
    QList<QKeySequence> mnemonics;
    for (const QString& text :
         {form->SFileBtn->text(), form->ConvertBtn->text(), form->ExitBtn->text(),
          form->modelLabel->text(), form->choicesButton->text(), form->splitBox->text(),
          form->kindLabel->text()}) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        // Fails on a control with no mnemonic as well as on one whose key was already taken. The
        // failing text is printed.
        QVERIFY2(!mnemonic.isEmpty() && !mnemonics.contains(mnemonic), qPrintable(text));
        mnemonics.append(mnemonic);
    }
    QCOMPARE(form->helpButton->text(), QString());
    QVERIFY(form->inFile->isReadOnly());
    QVERIFY(form->outBox->isReadOnly());
    // Nothing has been chosen yet, so Convert starts disabled.
    QVERIFY(!form->ConvertBtn->isEnabled());
    QCOMPARE(form->inFile->palette().color(QPalette::Base), QColor(220, 220, 220));
    QCOMPARE(form->inFile->cursor().shape(), Qt::ForbiddenCursor);
    QCOMPARE(form->outBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form->outBox->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Whatever font the system resolves for the output box, it draws every character equally
    // wide (a font's own fixed-pitch flag is not to be trusted).
    const QFontMetrics fixed(form->outBox->font());
    // Four narrow and four wide letters take the same width only in a font whose characters are
    // all equally wide.
    QCOMPARE(fixed.horizontalAdvance(QStringLiteral("iiii")),
             fixed.horizontalAdvance(QStringLiteral("WWWW")));
    QVERIFY(!form->windowIcon().availableSizes().isEmpty());
    // The question mark as drawn for the usual screen and at twice the size for a scaled one.
    const QList<QSize> pictures = form->helpButton->icon().availableSizes();
    QVERIFY(pictures.contains(QSize(32, 32)));
    QVERIFY(pictures.contains(QSize(64, 64)));
    // findChild returns the first child with the name. Getting back the same control shows that
    // its object name is set and not taken by an earlier child.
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

    // Tab order: path box, the three buttons, output box, help button; then the choices.
    const QList<QWidget*> order = {
        form->inFile,     form->SFileBtn, form->ConvertBtn,    form->ExitBtn,  form->outBox,
        form->helpButton, form->modelBox, form->choicesButton, form->splitBox, form->kindBox};
    // Labels and other controls that take no focus sit in the focus chain too. They are skipped,
    // so each listed control must be the next focusable one after its predecessor.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i + 1]);
    }
}

// Each row gives a font's average character width and height and the room on the screen. It also
// gives the expected shrink and the scaled client size, output box, help button and Select File
// button. The layout is drawn for 5 x 13, at 650 x 455.
void Form1Test::layoutScale_data() {
    QTest::addColumn<qreal>("averageWidth");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<qreal>("shrink");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("outBox");
    QTest::addColumn<QRect>("helpButton");
    QTest::addColumn<QRect>("SFileBtn");
    const QSize wide(1920, 1080);
    QTest::newRow("the layout's own 5 x 13")
        << 5.0 << 13.0 << wide << 1.0 << QSize(650, 455) << QRect(24, 112, 600, 320)
        << QRect(568, 56, 40, 40) << QRect(48, 64, 75, 23);
    // Width rounds to the nearest whole unit and height rounds up. Here 6.94 becomes 7 and 13.97
    // becomes 14, so the factor is 7/5 = 1.4 across and 14/13 down. That makes 650 x 455 into 910
    // x 490, and the output box's x of 24 into 33.6, rounded to 34.
    QTest::newRow("DejaVu Sans 9 pt at 96 dpi")
        << 6.94 << 13.97 << wide << 1.0 << QSize(910, 490) << QRect(34, 121, 840, 345)
        << QRect(795, 60, 56, 43) << QRect(67, 69, 105, 25);
    QTest::newRow("average 6.5 rounds up")
        << 6.5 << 13.0 << wide << 1.0 << QSize(910, 455) << QRect(34, 112, 840, 320)
        << QRect(795, 56, 56, 40) << QRect(67, 64, 105, 23);
    // 6.49 rounds down to 6, so the factor is 6/5 = 1.2: 650 becomes 780 and the output box's x of
    // 24 becomes 28.8, rounded to 29.
    QTest::newRow("average 6.49 rounds down")
        << 6.49 << 13.0 << wide << 1.0 << QSize(780, 455) << QRect(29, 112, 720, 320)
        << QRect(682, 56, 48, 40) << QRect(58, 64, 90, 23);
    QTest::newRow("height rounds up")
        << 5.0 << 13.01 << wide << 1.0 << QSize(650, 490) << QRect(24, 121, 600, 345)
        << QRect(568, 60, 40, 43) << QRect(48, 69, 75, 25);
    // Room of exactly 910 x 490 matches the scaled client, so nothing shrinks.
    QTest::newRow("fits exactly") << 7.0 << 14.0 << QSize(910, 490) << 1.0 << QSize(910, 490)
                                  << QRect(34, 121, 840, 345) << QRect(795, 60, 56, 43)
                                  << QRect(67, 69, 105, 25);
    // 1280 x 1024 at 144 dpi is 853 x 683 logical pixels, less the frame.
    QTest::newRow("too wide: 144 dpi on 1280 x 1024")
        << 7.0 << 14.0 << QSize(853, 660) << 853.0 / 910 << QSize(853, 459)
        << QRect(31, 113, 787, 323) << QRect(745, 57, 52, 40) << QRect(63, 65, 98, 23);
    // 10/5 and 26/13 both give a factor of 2, so the client would be 1300 x 910. The 800 available
    // in height gives a shrink of 800/910; 1300 becomes 1142.9, rounded to 1143.
    QTest::newRow("too high") << 10.0 << 26.0 << QSize(1400, 800) << 800.0 / 910 << QSize(1143, 800)
                              << QRect(42, 197, 1055, 563) << QRect(999, 98, 70, 70)
                              << QRect(84, 113, 132, 40);
}

void Form1Test::layoutScale() {
    QFETCH(qreal, averageWidth);
    QFETCH(qreal, height);
    QFETCH(QSize, room);
    QFETCH(qreal, shrink);
    QFETCH(QSize, client);
    QFETCH(QRect, outBox);
    QFETCH(QRect, helpButton);
    QFETCH(QRect, SFileBtn);
    // layoutScale works from the font's measures and the room alone, so these rows run without a
    // window or screen.
    const pelmox::LayoutScale scale = pelmox::layoutScale({averageWidth, height}, room);
    QCOMPARE(scale.shrink, shrink);
    QCOMPARE(pelmox::scaled(QSize(650, 455), scale.factor), client);
    QCOMPARE(pelmox::scaled(QRect(24, 112, 600, 320), scale.factor), outBox);
    QCOMPARE(pelmox::scaled(QRect(568, 56, 40, 40), scale.factor), helpButton);
    QCOMPARE(pelmox::scaled(QRect(48, 64, 75, 23), scale.factor), SFileBtn);
}

// The second row uses a font too large for any test screen. This drives the shrink path through a
// real window, not just through layoutScale.
void Form1Test::windowFitsFontAndScreen_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("default font") << 0;
    QTest::newRow("large font") << 20;  // far too large for the test screen: shrinks to fit
}

void Form1Test::windowFitsFontAndScreen() {
    QFETCH(int, pointSize);
    const QFont original = QApplication::font();
    if (pointSize > 0) {
        QFont large = original;
        large.setPointSize(pointSize);
        QApplication::setFont(large);
    }
    // The window is built while the large font is the application's. The original font is restored
    // before anything else runs, and the checks below still expect the scale chosen at
    // construction.
    Form1 window({QStringLiteral("pelmox")});
    QApplication::setFont(original);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (pointSize > 0) {
        QVERIFY(window.scale.shrink < 1);
    }

    // Every control in its laid-out place at the window's scale.
    const QSizeF s = window.scale.factor;
    // The coordinates passed are the layout's own, at 5 x 13. Each is scaled by the same factor
    // the window uses, so every row is checked at whatever scale the window took.
    auto expect = [&](QWidget* control, const QRect& laidOut) {
        QCOMPARE(control->geometry(), pelmox::scaled(laidOut, s));
    };
    expect(window.inFile, {24, 24, 600, 20});
    expect(window.label1, {22, 7, 117, 12});
    expect(window.SFileBtn, {48, 64, 75, 23});
    expect(window.ConvertBtn, {248, 64, 75, 23});
    expect(window.ExitBtn, {416, 64, 75, 23});
    expect(window.outBox, {24, 112, 600, 320});
    expect(window.helpButton, {568, 56, 40, 40});
    QCOMPARE(window.size(), pelmox::scaled(QSize(650, 455), s));
    // The choices in the strip between the buttons and the output box, left of the help
    // button, overlapping nothing.
    expect(window.modelLabel, {24, 93, 62, 13});
    expect(window.modelBox, {88, 89, 176, 21});
    // The Choices button and the summary of what it holds, where the folder check box was.
    expect(window.choicesButton, {276, 88, 75, 23});
    expect(window.choicesSummary, {356, 93, 206, 13});
    // The summary's right edge must stop left of the help button, as their columns would otherwise
    // touch at some scales.
    QVERIFY(window.choicesSummary->geometry().right() < window.helpButton->geometry().left());
    // The split check box in the path box's caption row, in the Choices button's column.
    expect(window.splitBox, {276, 4, 288, 17});
    QVERIFY(window.splitBox->geometry().bottom() < window.inFile->geometry().top());
    QCOMPARE(window.splitBox->x(), window.choicesButton->x());
    // The document choice between Select File and Convert, its caption above it, under the
    // path box.
    expect(window.kindLabel, {128, 48, 115, 13});
    expect(window.kindBox, {128, 65, 115, 21});
    QVERIFY(window.kindLabel->geometry().top() > window.inFile->geometry().bottom());
    QVERIFY(window.kindLabel->geometry().bottom() < window.kindBox->geometry().top());
    QVERIFY(window.kindBox->geometry().left() > window.SFileBtn->geometry().right());
    QVERIFY(window.kindBox->geometry().right() < window.ConvertBtn->geometry().left());
    QVERIFY(window.kindBox->geometry().bottom() < window.modelBox->geometry().top());
    // Each newly placed control is checked against every direct child of the window, so a control
    // moved later into one of these places would also show up.
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* added :
         {static_cast<QWidget*>(window.modelLabel), static_cast<QWidget*>(window.modelBox),
          static_cast<QWidget*>(window.choicesButton), static_cast<QWidget*>(window.choicesSummary),
          static_cast<QWidget*>(window.splitBox), static_cast<QWidget*>(window.kindLabel),
          static_cast<QWidget*>(window.kindBox)}) {
        for (QWidget* other : controls) {
            QVERIFY2(other == added || !other->geometry().intersects(added->geometry()),
                     qPrintable(added->objectName() + QStringLiteral(" overlaps ") +
                                other->objectName()));
        }
    }

    // The whole window, frame and all, on the screen's available area.
    const QRect area = window.screen()->availableGeometry();
    // The window's size plus frameAllowance approximates the framed window. Its rectangle from the
    // window's position must lie inside the available area. On failure, the size and position are
    // printed.
    QVERIFY2(area.contains(QRect(window.pos(), window.size() + pelmox::frameAllowance(&window))),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(window.x())
                            .arg(window.y())));

    // Nothing clipped: every text fits its control, every control fits the window.
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(window.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    const QFontMetrics metrics(window.font());
    QVERIFY(metrics.horizontalAdvance(window.label1->text()) <= window.label1->width());
    // A strict comparison leaves room for the line edit's margins.
    QVERIFY(metrics.horizontalAdvance(window.inFile->text()) < window.inFile->width());
    for (QPushButton* button : {window.SFileBtn, window.ConvertBtn, window.ExitBtn}) {
        QVERIFY(metrics.horizontalAdvance(button->text()) < button->width());
        // The font's line height must also fit inside each button's height.
        QVERIFY(metrics.height() < button->height());
    }
    QVERIFY(metrics.horizontalAdvance(window.modelLabel->text()) <= window.modelLabel->width());
    QVERIFY(metrics.horizontalAdvance(QString(window.choicesButton->text()).remove('&')) <
            window.choicesButton->width());
    // The check box's mark and its text; each calculator's name beside the combo box's arrow.
    QVERIFY(window.splitBox->sizeHint().width() <= window.splitBox->width());
    for (int i = 0; i < window.modelBox->count(); ++i) {
        // One line height is added to each item's width as an allowance for the combo box's arrow.
        QVERIFY(metrics.horizontalAdvance(window.modelBox->itemText(i)) + metrics.height() <
                window.modelBox->width());
    }
    QVERIFY(metrics.horizontalAdvance(QString(window.kindLabel->text()).remove('&')) <=
            window.kindLabel->width());
    for (int i = 0; i < window.kindBox->count(); ++i) {
        QVERIFY2(metrics.horizontalAdvance(window.kindBox->itemText(i)) + metrics.height() <
                     window.kindBox->width(),
                 qPrintable(window.kindBox->itemText(i)));
    }
}

// Exercises both answers of the dialog: a file, then Cancel.
void Form1Test::fileDialog() {
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    QCOMPARE(FileDialog::lastFilter(), Form1::kFileFilter);
    // Every kind of notes first, then every calculator file that is read back, then all files.
    const QStringList filters = Form1::kFileFilter.split(QStringLiteral(";;"));
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters.at(0), QStringLiteral("Notes (*.txt *.md *.markdown *.docx *.odt)"));
    QCOMPARE(filters.at(1), QStringLiteral("Calculator files (*.v2y *.9xy *.89y *.v2t *.9xt "
                                           "*.89t *.v2g *.9xg *.89g)"));
    QVERIFY(filters.at(2).startsWith(QStringLiteral("All Files (*")));
    QVERIFY(FileDialog::lastCaption().startsWith(QStringLiteral("Select notes to convert")));
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->ConvertBtn->isEnabled());

    // After Cancel, the path box shows the cancel text and Convert is disabled, even though a file
    // had been chosen before.
    choose(QString());  // Cancel, after a file had been chosen
    QCOMPARE(form->inFile->text(), Form1::kCancelText);
    QVERIFY(!form->ConvertBtn->isEnabled());
}

// The dialog opens in the user's documents the first time, then in the folder last chosen
// from, kept as a path across runs; a folder that is gone gives the documents again.
void Form1Test::fileDialogFolder() {
    // The first dialog of a fresh settings file must open in the user's documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    choose(QString());
    QCOMPARE(FileDialog::lastFolder(), documents);

    // A second temporary folder, so the remembered folder differs from the documents folder and
    // from `dir`.
    QTemporaryDir other;
    const QString path = QDir::toNativeSeparators(other.filePath(QStringLiteral("notes.md")));
    // Opening for writing creates an empty file, enough for a path that exists.
    QFile(path).open(QIODevice::WriteOnly);
    choose(path);
    QCOMPARE(form->inFile->text(), path);
    choose(QString());
    QCOMPARE(FileDialog::lastFolder(), QDir::toNativeSeparators(other.path()));

    // The next start of the program remembers it.
    form = std::make_unique<Form1>(QStringList{QStringLiteral("pelmox")});
    form->show();
    choose(QString());
    QCOMPARE(FileDialog::lastFolder(), QDir::toNativeSeparators(other.path()));

    // With the remembered folder deleted, the dialog falls back to the documents folder.
    other.remove();
    choose(QString());
    QCOMPARE(FileDialog::lastFolder(), documents);
}

void Form1Test::dropTakesTheFirstFile() {
    const QString first = copyFixture(QStringLiteral("first.txt"));
    const QString second = copyFixture(QStringLiteral("second.txt"));
    // The web URL comes first and is passed over because it is not a local file. The first local
    // file is taken and the second is ignored.
    drop({QUrl(QStringLiteral("https://example.org/x.txt")), QUrl::fromLocalFile(first),
          QUrl::fromLocalFile(second)});
    QCOMPARE(form->inFile->text(), first);
    QVERIFY(form->ConvertBtn->isEnabled());
}

void Form1Test::dropWithoutFilesChangesNothing() {
    // Text alone with no URLs is accepted on entry, as drop checks, but the drop leaves the prompt
    // and Convert as they were.
    drop({}, QStringLiteral("some dragged text"));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());
}

void Form1Test::successfulConversion() {
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    // The account starts by naming the path as it appears in the path box.
    QVERIFY2(account.startsWith(QStringLiteral("Opening ") + path +
                                QStringLiteral(" ... \nConverting ")),
             qPrintable(account));
    QVERIFY(account.contains(QStringLiteral("\n  1: Milk\n  2: Call\n")));
    // The account must end with the success line; the figure in parentheses just before it is
    // checked as it stands.
    QVERIFY(account.endsWith(QStringLiteral("(1782)\nConversion process completed successfully.")));
    // After a success, the path box returns to the prompt and Convert is disabled until another
    // file is chosen.
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());
    // The output is named from the notes, not from in.txt, and written in the input's folder.
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("notes.lists.v2y"))));
    QVERIFY(MessageBox::shownSoFar().empty());
}

void Form1Test::failedConversion() {
    // The first line holds only spaces, which the conversion reports as blank.
    const QString path = writeFile(QStringLiteral("blank.txt"), "   \r\n=\r\ncard\r\n");
    choose(path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    QVERIFY(account.contains(QStringLiteral("First line was blank.\n")));
    QVERIFY(account.endsWith(QStringLiteral("::::\nConversion process failed!!!")));
    // Unlike a success, a failure leaves the path in the box, though Convert is still disabled.
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(!form->ConvertBtn->isEnabled());
    // A failed conversion reports in the account only; no message box opens.
    QVERIFY(MessageBox::shownSoFar().empty());
}

// The window reads UTF-8 as it reads Windows-1252, deciding by the file, and writes .v2y.
void Form1Test::utf8ConversionShowsTheCharactersWritten() {
    choose(writeFile(QStringLiteral("utf8.txt"),
                     "phys\\caf\xC3\xA9\n# f\xC3\xBCr alle\n=\nE = mc\xC2\xB2 \xE2\x86\x92 "
                     "\xCF\x80\n"));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    // The checks use escaped UTF-8 bytes, so the account must show the characters those bytes
    // encode and not each byte as a character of its own.
    QVERIFY2(account.contains(QString::fromUtf8("\n    # f\xC3\xBCr alle\n")), qPrintable(account));
    QVERIFY2(account.contains(QString::fromUtf8("\n  1: E = mc\xC2\xB2 \xE2\x86\x92 \xCF\x80\n")),
             qPrintable(account));
    QVERIFY(account.endsWith(QStringLiteral("Conversion process completed successfully.")));
    // The first line's backslash becomes a dot in the output name, so "phys\café" gives
    // phys.café.v2y.
    QVERIFY(QFile::exists(dir->filePath(QString::fromUtf8("phys.caf\xC3\xA9.v2y"))));
}

// A NoteFolio file dropped and converted comes back as a text beside it.
void Form1Test::warningReachesTheOutputBox() {
    choose(
        writeFile(QStringLiteral("prices.txt"), "shop\\prices\n=\nFrench \xC2\xAB oui \xC2\xBB\n"));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString account = form->outBox->toPlainText();
    // The warning must sit right after the card line it concerns and before the ===== line that
    // follows.
    QVERIFY2(account.contains(QString::fromUtf8(
                 "\n  1: French \xC2\xAB oui \xC2\xBB\n"
                 "Warning: Line 3, column 14: \xC2\xBB becomes the calculator's store arrow "
                 "\xE2\x86\x92 and \xC2\xAE becomes \xC2\xB2, as the input format spells those "
                 "two.\n=====")),
             qPrintable(account));
    QVERIFY(account.endsWith(QStringLiteral("Conversion process completed successfully.")));
    // A warning does not stop the conversion and opens no message box.
    QVERIFY(MessageBox::shownSoFar().empty());
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("shop.prices.v2y"))));
}

void Form1Test::noteFolioFileIsReadBack() {
    // Copying the fixture under a calculator file's name makes the window read it back instead of
    // converting notes.
    const QString path = QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.v2y")));
    QVERIFY(QFile::copy(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"), path));
    drop({QUrl::fromLocalFile(path)});
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);

    const QString text = QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.txt")));
    const QString account = form->outBox->toPlainText();
    QVERIFY2(
        account.startsWith(QStringLiteral("Opening ") + path + QStringLiteral(" ... \nReading ") +
                           path + QStringLiteral(" => ") + text + QStringLiteral("\n")),
        qPrintable(account));
    QVERIFY(account.contains(QStringLiteral("\n  1: Milk\n  2: Call\n")));
    QVERIFY(account.endsWith(
        QStringLiteral("Wrote 7 lines of text.\nConversion process completed successfully.")));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());
    QFile written(text);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The written text starts with the UTF-8 byte-order mark, then the folder and name line.
    QVERIFY(written.readAll().startsWith("\xEF\xBB\xBFmain\\lists"));
    QVERIFY(MessageBox::shownSoFar().empty());
}

void Form1Test::fileDeletedAfterItWasChosen() {
    // Text already in the account, to check that a failed open leaves it as it was.
    form->outBox->setPlainText(QStringLiteral("earlier account"));
    const QString path = copyFixture(QStringLiteral("in.txt"));
    choose(path);
    // The file is removed after it has been chosen, so the window holds a path that no longer
    // exists.
    QFile::remove(path);

    // The box is modal, so its answer must be primed before the click that opens it.
    MessageBox::setNextAnswer(MessageBox::Ok);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("File not found."));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox Error"));
    QCOMPARE(form->outBox->toPlainText(), QStringLiteral("earlier account"));
    QCOMPARE(form->inFile->text(), path);
    // The path is kept and Convert stays enabled, so the same file can be tried again once it is
    // back.
    QVERIFY(form->ConvertBtn->isEnabled());

    // Copying the fixture under the same name puts the file back at the chosen path.
    copyFixture(QStringLiteral("in.txt"));  // back again
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
}

// Two paths that cannot be opened as files: a folder that exists, and a file in a folder that does
// not.
void Form1Test::unopenablePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/in.txt");
}

void Form1Test::unopenablePaths() {
    QFETCH(QString, name);
    // The folder is created for both rows; only the first row's path points at it.
    QDir(dir->path()).mkdir(QStringLiteral("folder"));
    const QString path = QDir::toNativeSeparators(dir->filePath(name));
    // A drop does not check the path; only Convert reports it.
    drop({QUrl::fromLocalFile(path)});
    QCOMPARE(form->inFile->text(), path);
    QVERIFY(form->ConvertBtn->isEnabled());

    MessageBox::setNextAnswer(MessageBox::Ok);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
    // Both cases give "Could not open that file". The deleted-file test gets "File not found."
    // instead.
    QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("Could not open that file"));
    QVERIFY(form->ConvertBtn->isEnabled());
    // The account stays empty, since nothing was converted.
    QVERIFY(form->outBox->toPlainText().isEmpty());
}

void Form1Test::outBoxBreaksBareLineFeeds() {
    // Every line of this input ends in a bare line feed, with no carriage return.
    choose(writeFile(QStringLiteral("lf.txt"), "x\\y\nfirst comment\nsecond\n=\ntitle\n"));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    const QString account = form->outBox->toPlainText();
    // The comment lines must each show on a line of their own, indented under their heading.
    QVERIFY2(account.contains(QStringLiteral("File Comments:\n    first comment\n    second\n")),
             qPrintable(account));
    QVERIFY(account.contains(QStringLiteral("Card title lines:\n  1: title\n=====")));
}

void Form1Test::longAccountArrivesWhole() {
    // The box takes the account in large pieces; an account of several pieces must arrive
    // with every line once, CR LF breaking a line once, and the closing text at the end.
    auto lines = [this](int comments) {
        // The number goes into the first line so that each input writes an output of its own name.
        QByteArray text = "x\\y" + QByteArray::number(comments) + "\r\n";  // no name clash
        for (int i = 0; i < comments; ++i) {
            text += "comment line " + QByteArray::number(i) + ", long enough to fill pieces\r\n";
        }
        choose(writeFile(QStringLiteral("c%1.txt").arg(comments), text + "=\r\ncard\r\n"));
        QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
        // blockCount counts the paragraphs in the output box, one for each line of the account.
        return form->outBox->blockCount();
    };
    const int few = lines(3);
    const int many = lines(60000);  // about 3.5 MB of account
    // Going from 3 comments to 60000 must add exactly 59997 blocks. Any line lost, doubled or
    // split when a large piece arrives would change that count.
    QCOMPARE(many - few, 60000 - 3);
    const QString account = form->outBox->toPlainText();
    QVERIFY(account.contains(
        QStringLiteral("\n    comment line 59999, long enough to fill pieces\n=====")));
    QVERIFY(account.endsWith(QStringLiteral("Conversion process completed successfully.")));
}

void Form1Test::nonRegularFileIsRefusedAtOnce() {
#ifdef _WIN32
    QSKIP("no FIFOs here");
#else
    // Opening a FIFO would wait for a writer that never comes.
    const QString fifo = dir->filePath(QStringLiteral("pipe.txt"));
    // mkfifo returns 0 on success. Mode 0600 lets only the owner read and write.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/null is a character device, another file that is not a regular one. Both must be
    // refused with the same message.
    for (const QString& path : {fifo, QStringLiteral("/dev/null")}) {
        // Each pass counts only its own message box.
        MessageBox::shownSoFar().clear();
        drop({QUrl::fromLocalFile(path)});
        MessageBox::setNextAnswer(MessageBox::Ok);
        QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
        QCOMPARE(MessageBox::shownSoFar().size(), std::size_t(1));
        QCOMPARE(MessageBox::shownSoFar()[0].text, QStringLiteral("Could not open that file"));
        QVERIFY(form->ConvertBtn->isEnabled());
        // The account stays empty, as the file is refused before anything is read.
        QVERIFY(form->outBox->toPlainText().isEmpty());
    }
#endif
}

void Form1Test::returnAndEnterPressTheFocusedButton() {
    choose(copyFixture(QStringLiteral("in.txt")));
    // Keyboard focus is set on Convert so that Return goes to the focused button.
    form->ConvertBtn->setFocus();
    QTest::keyClick(form->ConvertBtn, Qt::Key_Return);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
    // Convert is disabled now; the focus is on the account, not on Exit.
    QCOMPARE(form->focusWidget(), form->outBox);
    QTest::keyClick(form->outBox, Qt::Key_Space);
    QTest::keyClick(form->outBox, Qt::Key_Return);
    // The window is still open, so neither key reached Exit.
    QVERIFY(form->isVisible());

    // Enter on the keypad too; Return on a disabled button does nothing.
    FileDialog::setNextFileName(copyFixture(QStringLiteral("again.txt")));
    // KeypadModifier marks the key as Enter on the number pad, as distinct from Return.
    QTest::keyClick(form->SFileBtn, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form->inFile->text(), QDir::toNativeSeparators(dir->filePath("again.txt")));
    choose(QString());
    // Convert was disabled by the Cancel, so Return on it leaves the cancel text in place.
    QTest::keyClick(form->ConvertBtn, Qt::Key_Return);
    QCOMPARE(form->inFile->text(), Form1::kCancelText);
    QTest::keyClick(form->ExitBtn, Qt::Key_Return);
    // Return on the focused Exit button closes the window.
    QVERIFY(!form->isVisible());
}

void Form1Test::boxOpensCentredAndShowsItsCaption() {
    // Away from the screen's centre, so that a box centred on the screen would be seen.
    form->move(10, 20);
    // The file does not exist, so Convert opens the "File not found." box.
    const QString path = QDir::toNativeSeparators(dir->filePath(QStringLiteral("gone.txt")));
    drop({QUrl::fromLocalFile(path)});
    // Asked for before the click that opens the box, so the record describes that box.
    const auto box = readNextBox();
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(box->seen);
    QCOMPARE(box->caption, QStringLiteral("Pelmox Error"));
    QCOMPARE(box->text, QStringLiteral("File not found."));

    // Room for the caption in the title bar beside the icon and three buttons.
    QFont title = box->font;
    title.setBold(true);
    const QFontMetrics metrics(title);
    // The box must be wider than its caption drawn in bold plus four line heights, the allowance
    // for the icon and the three title-bar buttons.
    QVERIFY2(
        box->geometry.width() >= metrics.horizontalAdvance(box->caption) + 4 * metrics.height(),
        qPrintable(QString::number(box->geometry.width())));

    // Centred on the window, give or take the frame the box will get.
    const QPoint offset = box->geometry.center() - form->frameGeometry().center();
    // Horizontally, the box's centre may stray by half a line height from the window's;
    // vertically, by two, since a title bar is added above the box.
    QVERIFY2(2 * qAbs(offset.x()) <= metrics.height() && qAbs(offset.y()) <= 2 * metrics.height(),
             qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
}

// Each row gives the owner's rectangle, the box size and the expected top-left corner. The area is
// fixed at (0, 40, 1000, 760).
void Form1Test::centredOn_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    // On a screen of 1000 x 800 whose available area starts below a 40-pixel panel.
    QTest::newRow("centred") << QRect(100, 100, 600, 400) << QSize(200, 100) << QPoint(300, 250);
    // The leftovers 401 and 301 halve to 200.5 and 150.5 and round down to 200 and 150, giving the
    // same corner as an even owner.
    QTest::newRow("odd leftover rounds down")
        << QRect(100, 100, 601, 401) << QSize(200, 100) << QPoint(300, 250);
    // Centred, the corner would be (650, 550), but the box would run past 1000 and 800. It is
    // pulled back to 1000 − 400 = 600 and 800 − 300 = 500.
    QTest::newRow("kept off the right and bottom edges")
        << QRect(700, 600, 300, 200) << QSize(400, 300) << QPoint(600, 500);
    // Centred, the corner would be (−50, −50). It is clamped to the area's left edge at 0 and
    // below the panel at 40.
    QTest::newRow("kept below the panel")
        << QRect(0, 0, 200, 100) << QSize(300, 200) << QPoint(0, 40);
    // A box larger than the area in both directions is placed at the area's top-left, (0, 40).
    QTest::newRow("larger than the area shows its top left")
        << QRect(100, 100, 200, 200) << QSize(1200, 900) << QPoint(0, 40);
}

void Form1Test::centredOn() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QCOMPARE(pelmox::centredOn(owner, size, QRect(0, 40, 1000, 760)), at);
}

// Each row gives a text, a maximum width and the lines expected, with width counted in characters.
void Form1Test::boxLinesBreakOnlyAfterSeparators_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QString>("shown");
    // Each character one unit wide.
    QTest::newRow("fits") << QStringLiteral("a\nC:\\notes\\lists.v2y") << 18
                          << QStringLiteral("a\nC:\\notes\\lists.v2y");
    // "/home/me/notes/" is 15 characters, within 20. The rest has no separator and stays whole
    // even though it is longer than 20.
    QTest::newRow("broken after the last separator that fits")
        << QStringLiteral("/home/me/notes/notes.shopping.20261213160033.v2y") << 20
        << QStringLiteral("/home/me/notes/\nnotes.shopping.20261213160033.v2y");
    // "/aaaa/bbbb/" would be 11, over 10, so the break comes after "/aaaa/". "bbbb/cccc/" is
    // exactly 10 and stays together. Backslashes break lines as slashes do.
    QTest::newRow("every line on its own")
        << QStringLiteral("Done:\n/aaaa/bbbb/cccc/d.txt to\nC:\\xx\\yyyy\\z.v2y") << 10
        << QStringLiteral("Done:\n/aaaa/\nbbbb/cccc/\nd.txt to\nC:\\xx\\\nyyyy\\z.v2y");
    QTest::newRow("a name wider than the room stays whole")
        << QStringLiteral("/a/averyveryverylongname/b") << 6
        << QStringLiteral("/a/\naveryveryverylongname/\nb");
    // With no separator, the text is never broken, however far it runs past the width.
    QTest::newRow("no separator at all")
        << QStringLiteral("abcdefghij") << 4 << QStringLiteral("abcdefghij");
}

void Form1Test::boxLinesBreakOnlyAfterSeparators() {
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QString, shown);
    // The width function passed in counts characters, so these rows need no font.
    QCOMPARE(
        MessageBox::fitLines(text, maxWidth, [](const QString& line) { return int(line.size()); }),
        shown);
}

// Each row gives a program path, the separator for that platform, and the expected help location.
void Form1Test::helpLocation_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("location");
    // The ".exe" suffix gives way to ".chm", and "::/intro.htm" is appended to name the page
    // inside it.
    QTest::newRow("Windows") << QStringLiteral("C:\\Tools\\pelmox.exe") << QChar('\\')
                             << QStringLiteral("C:\\Tools\\pelmox.chm::/intro.htm");
    // A program with no suffix gets ".chm" appended. The space in the folder name is kept as it
    // is.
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

// Each row gives the number of Down presses on modelBox, the expected output name, and the 8-byte
// signature that starts that file.
void Form1Test::calculatorChoice_data() {
    QTest::addColumn<int>("downPresses");  // from the default, Voyage 200
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("Voyage 200") << 0 << "notes.lists.v2y" << QByteArray("**TI92P*");
    QTest::newRow("TI-92 Plus") << 1 << "notes.lists.9xy" << QByteArray("**TI92P*");
    QTest::newRow("TI-89 / Titanium") << 2 << "notes.lists.89y" << QByteArray("**TI89**");
}

// The window writes the chosen calculator's file, and the choice outlives the window. The
// models' files differ only in the signature; the comment label holds the time of the run.
void Form1Test::calculatorChoice() {
    QFETCH(int, downPresses);
    QFETCH(QString, written);
    QFETCH(QByteArray, signature);
    // The choice is made, then the window is restarted, so the first conversion already uses the
    // remembered choice.
    chooseAndRestart(&Form1::modelBox, downPresses);

    QFile fixture(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The expected file is the Voyage 200 fixture with its first signature-length bytes replaced
    // by this model's signature.
    const QByteArray expected = signature + fixture.readAll().mid(signature.size());
    for (int run = 0; run < 2; ++run) {  // and once more after a restart
        // A differently named copy for each run, though both give the same output name.
        choose(copyFixture(QStringLiteral("shopping%1.txt").arg(run)));
        QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
        QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
        QFile file(dir->filePath(written));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        const QString difference = firstDifference(file.readAll(), expected);
        // The output is removed before the next run. Otherwise the same name would already be
        // taken and the next conversion would write a second, time-stamped file.
        file.remove();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // A restart after each run, so the second run reads its choice from the settings file.
        restart();
    }
}

void Form1Test::keepFolderIsRememberedAndAsked() {
    QVERIFY(!form->conversionOptions().keepFolder);
    // The first click ticks the box; keepChoices then confirms it with OK.
    QTest::mouseClick(openChoices()->keepFolderBox, Qt::LeftButton);
    keepChoices();
    QVERIFY(form->conversionOptions().keepFolder);
    restart();
    QVERIFY(openChoices()->keepFolderBox->isChecked());
    QVERIFY(form->conversionOptions().keepFolder);
    // Changing the folder choice leaves the calculator at its default.
    QCOMPARE(form->conversionOptions().model, pelmox::Model::kVoyage200);

    // The dialog is still open from openChoices after the restart, so this click clears the box.
    QTest::mouseClick(form->choicesDialog()->keepFolderBox, Qt::LeftButton);
    keepChoices();
    restart();
    QVERIFY(!openChoices()->keepFolderBox->isChecked());
    QVERIFY(!form->conversionOptions().keepFolder);
}

// Each row gives a key and what it must do, named by a word the test function checks.
void Form1Test::keys_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("does");
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << "select";
    QTest::newRow("Alt+S") << QKeySequence(Qt::ALT | Qt::Key_S) << "select";
    QTest::newRow("Alt+C") << QKeySequence(Qt::ALT | Qt::Key_C) << "convert";
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "help";
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "exit";
    QTest::newRow("Alt+X") << QKeySequence(Qt::ALT | Qt::Key_X) << "exit";
    QTest::newRow("Alt+A") << QKeySequence(Qt::ALT | Qt::Key_A) << "calculator";
    QTest::newRow("Alt+H") << QKeySequence(Qt::ALT | Qt::Key_H) << "choices";
    // These three in the Choices dialog.
    QTest::newRow("Alt+F") << QKeySequence(Qt::ALT | Qt::Key_F) << "folder";
    QTest::newRow("Alt+E") << QKeySequence(Qt::ALT | Qt::Key_E) << "encoding";
    QTest::newRow("Alt+R") << QKeySequence(Qt::ALT | Qt::Key_R) << "replace";
    QTest::newRow("Alt+L") << QKeySequence(Qt::ALT | Qt::Key_L) << "split";
    QTest::newRow("Alt+D") << QKeySequence(Qt::ALT | Qt::Key_D) << "document";
}

// Each key does what its button or choice does, wherever the focus is in the window.
void Form1Test::keys() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, does);
    // Keyboard shortcuts and mnemonics reach only the active window, so the test waits for
    // activation first.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QString path = copyFixture(QStringLiteral("in.txt"));
    // Convert must be enabled before its key can work, so only the convert row chooses a file
    // first.
    if (does == QLatin1String("convert")) {
        choose(path);
    }
    // The focus starts in the output box, so each key is tested away from the control it acts on.
    form->outBox->setFocus();
    // Answers are primed for whatever the key opens: the file dialog for the select rows, and a
    // message box for help.
    FileDialog::setNextFileName(path);
    MessageBox::setNextAnswer(MessageBox::Ok);
    // Counts clicks on the help button, to show that F1 acts through that button.
    const QSignalSpy helpClicks(form->helpButton, &QAbstractButton::clicked);
    const bool inChoices = does == QLatin1String("folder") || does == QLatin1String("encoding") ||
                           does == QLatin1String("replace");
    if (inChoices) {
        openChoices();
        QVERIFY(QTest::qWaitForWindowActive(form->choicesDialog()));
    }

    // Dialog keys go to the Choices dialog; the rest go to the main window.
    QTest::keySequence(inChoices ? static_cast<QWidget*>(form->choicesDialog()) : form.get(), keys);

    if (does == QLatin1String("select")) {
        // QTRY_COMPARE polls for a while, as a mnemonic's click arrives after a short delay.
        QTRY_COMPARE(form->inFile->text(), path);  // a mnemonic clicks after a moment
        QVERIFY(form->ConvertBtn->isEnabled());
    } else if (does == QLatin1String("convert")) {
        QTRY_VERIFY(
            form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
    } else if (does == QLatin1String("help")) {
        QCOMPARE(helpClicks.count(), 1);
#ifndef _WIN32
        // The test program has no help file beside it: the help button's own answer. (HTML
        // Help, on Windows, says nothing of a missing file.)
        QVERIFY(!MessageBox::shownSoFar().empty());
        QCOMPARE(MessageBox::shownSoFar().back().text, QString::fromUtf8(pelmox::kHelpMissingText));
#endif
    } else if (does == QLatin1String("exit")) {
        QTRY_VERIFY(!form->isVisible());
    } else if (does == QLatin1String("calculator")) {
        // Alt+A is a label's mnemonic, which moves the focus to its buddy instead of clicking.
        QCOMPARE(QApplication::focusWidget(), form->modelBox);
    } else if (does == QLatin1String("choices")) {
        QTRY_VERIFY(form->choicesDialog()->isVisible());
    } else if (does == QLatin1String("folder")) {
        QTRY_VERIFY(form->choicesDialog()->keepFolderBox->isChecked());
    } else if (does == QLatin1String("encoding")) {
        QCOMPARE(QApplication::focusWidget(), form->choicesDialog()->encodingBox);
    } else if (does == QLatin1String("replace")) {
        QTRY_VERIFY(form->choicesDialog()->replaceMissingBox->isChecked());
    } else if (does == QLatin1String("split")) {
        QTRY_VERIFY(form->splitBox->isChecked());
    } else if (does == QLatin1String("document")) {
        QCOMPARE(QApplication::focusWidget(), form->kindBox);
    }
}

// Return then converts the file just chosen or dropped.
void Form1Test::focusGoesToConvertAfterAFile() {
    // Focus checks need the window to be active, or QApplication reports no focus widget.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    choose(copyFixture(QStringLiteral("chosen.txt")));
    // After a file is chosen, the focus is on Convert, so Return converts it at once.
    QCOMPARE(QApplication::focusWidget(), form->ConvertBtn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));

    // The focus is moved away first, to show that a drop, too, brings it to Convert.
    form->modelBox->setFocus();
    drop({QUrl::fromLocalFile(copyFixture(QStringLiteral("dropped.txt")))});
    QCOMPARE(QApplication::focusWidget(), form->ConvertBtn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(form->outBox->toPlainText().startsWith(
        QStringLiteral("Opening ") + QDir::toNativeSeparators(dir->filePath("dropped.txt"))));
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")));
}

// Run again on a screen scaled by 1.5 (as 144 dpi is): the output box's frame shows on all
// four sides, and the window, frame and all, stands centred on the screen.
void Form1Test::outBoxFrameIsWholeAndWindowCentred() {
    // grab renders the window into an image at the screen's device pixel ratio, so logical
    // coordinates are multiplied by that ratio to find pixels.
    const QImage shot = form->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect box = form->outBox->geometry();
    // The lightness of the window's background, the level a frame line must be darker than.
    const int window = form->palette().color(QPalette::Window).lightness();
    // A frame line somewhere within a pixel of the edge, darker than the window and the box.
    auto lineAt = [&](QPoint from, QPoint across) {
        // Samples the edge pixel and one pixel to either side across the edge, so a line drawn a
        // pixel off after scaling is still found.
        for (int step = -1; step <= 1; ++step) {
            const QPoint p = (QPointF(from + step * across) * ratio).toPoint();
            // Darker by more than 8 lightness steps counts as a line, which keeps small shading
            // differences from passing.
            if (QColor(shot.pixel(p)).lightness() < window - 8) {
                return true;
            }
        }
        return false;
    };
    const int midX = box.center().x(), midY = box.center().y();
    QVERIFY2(lineAt({box.left(), midY}, {1, 0}), "left");
    QVERIFY2(lineAt({box.right(), midY}, {1, 0}), "right");
    QVERIFY2(lineAt({midX, box.top()}, {0, 1}), "top");
    QVERIFY2(lineAt({midX, box.bottom()}, {0, 1}), "bottom");

    const QRect area = form->screen()->availableGeometry();
    const QRect outer(form->pos(), form->size() + pelmox::frameAllowance(form.get()));
    // Centring is checked only when the framed window is smaller than the area. A larger one is
    // shrunk or clamped instead.
    if (outer.width() < area.width() && outer.height() < area.height()) {
        QVERIFY(qAbs(outer.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(outer.center().y() - area.center().y()) <= 1);
    }
}

// Follows each byte with a zero byte, so "ab" becomes 61 00 62 00. That is UTF-16 little-endian
// only for ASCII input, which is all the tests give it.
QByteArray utf16le(const QByteArray& ascii) {
    QByteArray wide;
    for (const char c : ascii) {
        wide.append(c).append('\0');
    }
    return wide;
}

// Each row gives the number of Down presses in the encoding box, the input bytes, and the title
// expected in the account.
void Form1Test::encodingChoiceReadsTheFile_data() {
    QTest::addColumn<int>("downPresses");  // from "Decide from the file"
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("title");  // the first card's title as the account shows it
    const QByteArray utf8Cafe = "x\\y\n=\ncaf\xC3\xA9\n";
    QTest::newRow("decided: UTF-8") << 0 << utf8Cafe << QString::fromUtf8("caf\xC3\xA9");
    QTest::newRow("UTF-8") << 1 << utf8Cafe << QString::fromUtf8("caf\xC3\xA9");
    // Each byte as Windows-1252 reads it: the two bytes of é are Ã and ©.
    QTest::newRow("Windows-1252") << 2 << utf8Cafe << QString::fromUtf8("caf\xC3\x83\xC2\xA9");
    // Without a byte-order mark only the choice reads it as UTF-16 (little-endian).
    QTest::newRow("UTF-16") << 3 << utf16le("x\\y\n=\ncafe\n") << QStringLiteral("cafe");
}

// The window reads the file as its encoding choice says, and remembers the choice.
void Form1Test::encodingChoiceReadsTheFile() {
    QFETCH(int, downPresses);
    QFETCH(QByteArray, input);
    QFETCH(QString, title);
    // Each press reopens nothing: openChoices finds the dialog already visible after the first
    // call.
    for (int i = 0; i < downPresses; ++i) {
        QTest::keyClick(openChoices()->encodingBox, Qt::Key_Down);
    }
    keepChoices();
    restart();
    // The choice must come back after a restart before anything is converted.
    QCOMPARE(openChoices()->encodingBox->currentIndex(), downPresses);
    // Rejecting closes the dialog without keeping anything; the remembered choice stays as the
    // settings file holds it.
    form->choicesDialog()->reject();
    choose(writeFile(QStringLiteral("in.txt"), input));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    const QString account = form->outBox->toPlainText();
    // The first card's title line is where the decoding shows, as "  1: " followed by the title.
    QVERIFY2(account.contains(QStringLiteral("\n  1: ") + title + QStringLiteral("\n")),
             qPrintable(account));
    QVERIFY(account.endsWith(QStringLiteral("completed successfully.")));
}

// The encoding and replacement choices outlive the window and reach the conversion: the
// shopping list saved as UTF-16 without a byte-order mark, read as UTF-16 by choice, gives the
// very file the list gives.
void Form1Test::choicesAreRememberedAndAsked() {
    // The options are read before any choice is made, to pin the defaults.
    const pelmox::ConversionOptions defaults = form->conversionOptions();
    QCOMPARE(defaults.encoding, pelmox::EncodingChoice::kAuto);
    QVERIFY(!defaults.replaceMissing);

    pelmox::ChoicesDialog* dialog = openChoices();
    dialog->encodingBox->setFocus();
    // End moves to the last item in the list, which is UTF-16.
    QTest::keyClick(dialog->encodingBox, Qt::Key_End);  // UTF-16
    QTest::mouseClick(dialog->replaceMissingBox, Qt::LeftButton);
    keepChoices();
    restart();
    dialog = openChoices();
    QCOMPARE(dialog->encodingBox->currentText(), QStringLiteral("UTF-16"));
    QVERIFY(dialog->replaceMissingBox->isChecked());
    dialog->reject();
    pelmox::ConversionOptions options = form->conversionOptions();
    QCOMPARE(options.encoding, pelmox::EncodingChoice::kUtf16);
    QVERIFY(options.replaceMissing);
    QCOMPARE(options.model, pelmox::Model::kVoyage200);
    QVERIFY(!options.keepFolder);

    QFile shopping(QStringLiteral(PELMOX_TEST_DATA "/shopping.txt"));
    QVERIFY(shopping.open(QIODevice::ReadOnly));
    // The shopping list is written as UTF-16 with no byte-order mark, so only the chosen encoding
    // can read it rightly.
    choose(writeFile(QStringLiteral("wide.txt"), utf16le(shopping.readAll())));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
             qPrintable(form->outBox->toPlainText()));
    QFile fixture(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    QFile written(dir->filePath(QStringLiteral("notes.lists.v2y")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The UTF-16 input must give the same file as the fixture, label aside.
    const QString difference = firstDifference(written.readAll(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Back to the defaults, and remembered so.
    dialog = openChoices();
    dialog->encodingBox->setFocus();
    // Home goes back to the first item, "Decide from the file", and the second click clears the
    // replacement box.
    QTest::keyClick(dialog->encodingBox, Qt::Key_Home);
    QTest::mouseClick(dialog->replaceMissingBox, Qt::LeftButton);
    keepChoices();
    restart();
    options = form->conversionOptions();
    QCOMPARE(options.encoding, pelmox::EncodingChoice::kAuto);
    QVERIFY(!options.replaceMissing);
}

// A screen reader can name and describe every control of the window and of its message box.
void Form1Test::everyControlIsNamedAndDescribed() {
    // Walks the window's accessibility tree. unnamedControls gives a printable list, empty when
    // every control has a name.
    const QList<AccessibleControl> controls = accessibleControls(form.get());
    QVERIFY2(unnamedControls(controls).isEmpty(), qPrintable(unnamedControls(controls)));
    // The walk reaches every control the window has.
    QList<QObject*> reached;
    for (const AccessibleControl& control : controls) {
        reached.append(control.object);
    }
    // Every direct child of the window must appear in the walk, so no control is missed by a
    // screen reader.
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(reached.contains(child), qPrintable(child->objectName()));
    }
    QVERIFY(reached.size() >= 14);
    // The split choice says what its check box does, not only its label.
    const auto split =
        std::find_if(controls.begin(), controls.end(),
                     [this](const AccessibleControl& c) { return c.object == form->splitBox; });
    QVERIFY(split != controls.end());
    QCOMPARE(split->role, QAccessible::CheckBox);
    QCOMPARE(split->name, QStringLiteral("Split big notes into several documents"));
    QVERIFY2(split->description.contains(QStringLiteral("several documents")) &&
                 split->description.contains(QStringLiteral("255 cards")),
             qPrintable(split->description));
    // The document choice is named as its caption says and tells both kinds apart.
    const auto kind =
        std::find_if(controls.begin(), controls.end(),
                     [this](const AccessibleControl& c) { return c.object == form->kindBox; });
    QVERIFY(kind != controls.end());
    QCOMPARE(kind->role, QAccessible::ComboBox);
    QCOMPARE(form->kindBox->accessibleName(), QStringLiteral("Document"));
#ifdef Q_OS_UNIX
    // There a combo box's name is its value; its caption reaches the reader as its label.
    QCOMPARE(kind->name, QStringLiteral("NoteFolio document"));
#else
    QCOMPARE(kind->name, QStringLiteral("Document"));
#endif
    QAccessibleInterface* kindAccessible = QAccessible::queryAccessibleInterface(form->kindBox);
    QVERIFY(kindAccessible != nullptr);
    bool labelled = false;
    // Looks for the kind label among the combo box's label relations, so the caption reaches a
    // reader wherever the name does not carry it.
    for (const auto& relation : kindAccessible->relations(QAccessible::Label)) {
        labelled = labelled || relation.first->object() == form->kindLabel;
    }
    QVERIFY(labelled);
    QVERIFY2(kind->description.contains(QStringLiteral("NoteFolio")) &&
                 kind->description.contains(QStringLiteral("Text Editor")),
             qPrintable(kind->description));

    // A message box as it stands on the screen: its text and its OK button.
    MessageBox::setNextAnswer(MessageBox::NoButton);
    QList<AccessibleControl> inBox;
    // A zero-time timer fires from the event loop the modal box runs. It finds the box as the
    // active modal widget, records its controls and accepts it, so show returns.
    QTimer::singleShot(0, [&inBox] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            inBox = accessibleControls(box);
            box->accept();
        }
    });
    MessageBox::show(form.get(), QStringLiteral("File not found."), QStringLiteral("Pelmox Error"));
    QVERIFY2(unnamedControls(inBox).isEmpty(), qPrintable(unnamedControls(inBox)));
    QStringList names;
    for (const AccessibleControl& control : inBox) {
        names.append(control.name);
    }
    // The box must expose exactly two named controls, its text and its OK button, in that order.
    QCOMPARE(names, QStringList({QStringLiteral("File not found."), QStringLiteral("OK")}));
}

// Notes of more cards than one document holds: without the choice they stay one document (with
// the card-count warning and the advice that names the choice), with it they become one
// document for each 255 cards, and the choice outlives the window.
void Form1Test::splitChoiceIsRememberedAndWritesEveryPart() {
    // One folder and name line, then 300 cards, each opened by "=".
    QByteArray notes = "x\\big\n";
    for (int card = 1; card <= 300; ++card) {
        notes += "=\ncard " + QByteArray::number(card) + "\n";
    }
    choose(writeFile(QStringLiteral("big.txt"), notes));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QString account = form->outBox->toPlainText();
    // Without the split choice, the account names the choice as advice.
    QVERIFY2(account.contains(QStringLiteral(
                 "\nThe choice \"Split big notes into several documents\" makes several "
                 "documents of them.\n")),
             qPrintable(account));
    // The single document is removed, so the split run's outputs can be told apart.
    QVERIFY(QFile::remove(dir->filePath(QStringLiteral("x.big.v2y"))));

    QVERIFY(!form->conversionOptions().split);
    // A click on the check box changes the options at once, with no dialog to confirm it.
    QTest::mouseClick(form->splitBox, Qt::LeftButton);
    QVERIFY(form->conversionOptions().split);
    restart();
    QVERIFY(form->splitBox->isChecked());
    QVERIFY(form->conversionOptions().split);
    choose(QDir::toNativeSeparators(dir->filePath(QStringLiteral("big.txt"))));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    account = form->outBox->toPlainText();
    // 300 cards make 2 documents: 255 in the first, 45 in the second.
    QVERIFY2(account.contains(QStringLiteral("\nSplit into 2 documents ")), qPrintable(account));
    QVERIFY(account.endsWith(QStringLiteral("completed successfully.")));
    // Whole cards in each: the card-count byte of each part (at 0x5B, where the shopping
    // list's file holds its 2 cards).
    constexpr int kCardCountAt = 0x5B;
    QFile fixture(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // Confirms the offset against the fixture, whose 2 cards are known.
    QCOMPARE(int(fixture.readAll().at(kCardCountAt)), 2);
    const struct {
        const char* name;
        int cards;
    } parts[] = {{"x.big1.v2y", 255}, {"x.big2.v2y", 45}};
    for (const auto& part : parts) {
        QFile file(dir->filePath(QString::fromLatin1(part.name)));
        QVERIFY2(file.open(QIODevice::ReadOnly), part.name);
        // Read as an unsigned byte, since 255 as a signed char would come back as −1.
        QCOMPARE(int(quint8(file.readAll().at(kCardCountAt))), part.cards);
    }
    // With splitting, no unsplit document of the plain name is written.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("x.big.v2y"))));

    QTest::mouseClick(form->splitBox, Qt::LeftButton);
    restart();
    QVERIFY(!form->splitBox->isChecked());
    QVERIFY(!form->conversionOptions().split);
}

// "Text Editor document" outlives the window and writes the notes as a TEXT variable: the
// shopping list's file against bytes spelled out field by field (the label, which holds the
// run's time, aside). Dropped on the window, that document is read back into a text.
void Form1Test::kindChoiceIsRememberedAndWritesATextEditorDocument() {
    // One Down press picks the second kind, Text Editor, and it must come back after the restart.
    chooseAndRestart(&Form1::kindBox, 1);
    QCOMPARE(form->kindBox->currentText(), QStringLiteral("Text Editor document"));
    QCOMPARE(form->conversionOptions().kind, pelmox::VariableKind::kText);

    // Signature, folder, label, entry (offset, name, type 0x0B, size 111), 0xA55A, then the
    // data: size 0x15, cursor 1, the lines with the page break before the second card, 0x00
    // 0xE0, and the checksum 0x05EB.
    const QByteArray expected =
        QByteArray("**TI92P*\x01\x00main\0\0\0\0", 18) + QByteArray(40, '\0') +
        QByteArray(
            "\x01\x00\x52\x00\x00\x00lists\0\0\0\x0B\x00\x00\x00\x6F\x00\x00\x00"
            "\xA5\x5A\x00\x00\x00\x00\x00\x15\x00\x01",
            32) +
        QByteArray(
            " Milk\r Eggs\r\x0C"
            "Call") +
        QByteArray("\x00\xE0\xEB\x05", 4);
    // The expected bytes must add up to the 111 given in their entry.
    QCOMPARE(expected.size(), 111);
    choose(copyFixture(QStringLiteral("shopping.txt")));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
             qPrintable(form->outBox->toPlainText()));
    // The Text Editor kind writes .v2t instead of .v2y.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("notes.lists.v2y"))));
    QFile written(dir->filePath(QStringLiteral("notes.lists.v2t")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    // The comment field starts at offset 0x12 with the program's name; the rest holds the time, so
    // it is ignored.
    QVERIFY(bytes.mid(0x12).startsWith("pelmox:"));
    // A labelSize of 40 covers the whole comment field, not just the time label.
    const QString difference = firstDifference(bytes, expected, 40);  // the whole comment field
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The file just written is dropped back on the window, to be read back into text.
    drop({QUrl::fromLocalFile(written.fileName())});
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
             qPrintable(form->outBox->toPlainText()));
    QFile text(dir->filePath(QStringLiteral("notes.lists.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // hostLines turns the expected lines into what the host writes, so the comparison holds on any
    // platform.
    QCOMPARE(text.readAll(), hostLines("\xEF\xBB\xBFmain\\lists\n"
                                       "Read back by Pelmox from notes.lists.v2t\n"
                                       "=\nMilk\nEggs\n=\nCall\n"));

    form->kindBox->setFocus();
    // Home returns the kind box to NoteFolio, and the restart shows that this, too, is remembered.
    QTest::keyClick(form->kindBox, Qt::Key_Home);
    restart();
    QCOMPARE(form->conversionOptions().kind, pelmox::VariableKind::kNoteFolio);
}

// The Choices dialog: each choice with its caption and key, the defaults, and a screen reader's
// name and description for every control.
void Form1Test::choicesDialogAsBuilt() {
    pelmox::ChoicesDialog* dialog = openChoices();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choices"));
    // Either form of modality passes, whether it was set through setModal or through
    // setWindowModality.
    QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    const struct {
        QAbstractButton* box;
        QString shown;
        Qt::Key key;
    } boxes[] = {
        {dialog->keepFolderBox,
         QStringLiteral("Put the notes into the folder named on the first line"), Qt::Key_F},
        {dialog->replaceMissingBox, QStringLiteral("Replace characters the calculator lacks"),
         Qt::Key_R},
        {dialog->replaceBox, QStringLiteral("Replace an older document of the same name"),
         Qt::Key_O},
        {dialog->groupBox, QStringLiteral("One group file of several files"), Qt::Key_G},
    };
    // Each box's text, its Alt key and its default unticked state are checked together.
    for (const auto& b : boxes) {
        QCOMPARE(b.box->text().remove(QLatin1Char('&')), b.shown);
        QCOMPARE(QKeySequence::mnemonic(b.box->text()), QKeySequence(Qt::ALT | b.key));
        QVERIFY2(!b.box->isChecked(), qPrintable(b.shown));
    }
    QCOMPARE(dialog->encodingLabel->buddy(), dialog->encodingBox);
    QStringList encodings;
    for (int i = 0; i < dialog->encodingBox->count(); ++i) {
        encodings.append(dialog->encodingBox->itemText(i));
    }
    QCOMPARE(encodings,
             QStringList({QStringLiteral("Decide from the file"), QStringLiteral("UTF-8"),
                          QStringLiteral("Windows-1252"), QStringLiteral("UTF-16")}));
    QCOMPARE(dialog->encodingBox->currentIndex(), 0);
    QCOMPARE(dialog->groupNameLabel->buddy(), dialog->groupNameEdit);
    QCOMPARE(dialog->groupNameEdit->text(), QStringLiteral("notes"));
    // The group name edit is disabled until the group box is ticked.
    QVERIFY(!dialog->groupNameEdit->isEnabled());  // asked only for a group
    QCOMPARE(dialog->readBackLabel->buddy(), dialog->readBackBox);
    QCOMPARE(dialog->readBackBox->currentText(), QStringLiteral("Text"));
    QCOMPARE(dialog->readBackBox->count(), 2);
    QCOMPARE(dialog->readBackBox->itemText(1), QStringLiteral("Markdown"));
    // The "also for" boxes list the three calculators in modelBox's order, all unticked at first.
    QStringList also;
    for (QCheckBox* box : dialog->alsoForBoxes) {
        also.append(box->text());
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(also, QStringList({QStringLiteral("Voyage 200"), QStringLiteral("TI-92 Plus"),
                                QStringLiteral("TI-89 / TI-89 Titanium")}));
    // Every mnemonic of the dialog is a different key.
    QList<QKeySequence> mnemonics;
    for (const QString& text :
         {dialog->encodingLabel->text(), dialog->keepFolderBox->text(),
          dialog->replaceMissingBox->text(), dialog->replaceBox->text(), dialog->groupBox->text(),
          dialog->groupNameLabel->text(), dialog->readBackLabel->text()}) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        QVERIFY2(!mnemonic.isEmpty() && !mnemonics.contains(mnemonic), qPrintable(text));
        mnemonics.append(mnemonic);
    }
    const QList<AccessibleControl> controls = accessibleControls(dialog);
    QVERIFY2(unnamedControls(controls).isEmpty(), qPrintable(unnamedControls(controls)));
    QList<QObject*> reached;
    for (const AccessibleControl& control : controls) {
        reached.append(control.object);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(dialog->encodingBox), static_cast<QWidget*>(dialog->keepFolderBox),
          static_cast<QWidget*>(dialog->replaceMissingBox),
          static_cast<QWidget*>(dialog->replaceBox), static_cast<QWidget*>(dialog->groupBox),
          static_cast<QWidget*>(dialog->groupNameEdit), static_cast<QWidget*>(dialog->readBackBox),
          static_cast<QWidget*>(dialog->alsoForBoxes[2])}) {
        QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
    }
    QCOMPARE(dialog->replaceBox->accessibleName(),
             QStringLiteral("Replace an older document of the same name"));
    QCOMPARE(dialog->alsoForBoxes[2]->accessibleName(),
             QStringLiteral("Also for TI-89 / TI-89 Titanium"));
    // Alt+G ticks the group and Alt+N then reaches its name.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Alt+G ticks the group box, which enables the name edit. Alt+N then moves the focus there
    // through its label.
    QTest::keySequence(dialog, QKeySequence(Qt::ALT | Qt::Key_G));
    QTRY_VERIFY(dialog->groupBox->isChecked());
    QVERIFY(dialog->groupNameEdit->isEnabled());
    QTest::keySequence(dialog, QKeySequence(Qt::ALT | Qt::Key_N));
    QTRY_COMPARE(QApplication::focusWidget(), dialog->groupNameEdit);
    // Rejecting closes the dialog without keeping the ticked group.
    dialog->reject();
}

// Each row gives the choice to make, its key in the settings file, the value stored there, and the
// summary shown beside the button.
void Form1Test::choicesDialogKeepsItsChoices_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("key");  // in the settings
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("summary");
    QTest::newRow("encoding") << "encoding"
                              << "encoding"
                              << "windows-1252"
                              << "Windows-1252";
    QTest::newRow("folder") << "folder"
                            << "keepFolder"
                            << "true"
                            << "folder of the first line";
    QTest::newRow("stand-ins") << "stand-ins"
                               << "replaceMissing"
                               << "true"
                               << "stand-ins";
    QTest::newRow("replace") << "replace"
                             << "replace"
                             << "true"
                             << "replaces older";
    QTest::newRow("group") << "group"
                           << "groupName"
                           << "kurs"
                           << "group \"kurs\"";
    QTest::newRow("read back") << "read back"
                               << "readBackAs"
                               << "markdown"
                               << "reads back as Markdown";
    // Both boxes are clicked, TI-89 first, yet the stored value lists them in the dialog's order.
    QTest::newRow("also for") << "also for"
                              << "alsoFor"
                              << "ti92plus,ti89"
                              << "also for TI-92 Plus, TI-89";
}

// Each choice of the dialog is kept by OK under its key, shown in the summary beside the
// button, and back in the dialog after a restart; Cancel keeps nothing.
void Form1Test::choicesDialogKeepsItsChoices() {
    QFETCH(QString, choice);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, summary);
    // Applies the row's choice in the given dialog, and is used once for Cancel and once for OK.
    auto make = [&](pelmox::ChoicesDialog* dialog) {
        if (choice == QLatin1String("encoding")) {
            dialog->encodingBox->setCurrentIndex(2);
        } else if (choice == QLatin1String("folder")) {
            QTest::mouseClick(dialog->keepFolderBox, Qt::LeftButton);
        } else if (choice == QLatin1String("stand-ins")) {
            QTest::mouseClick(dialog->replaceMissingBox, Qt::LeftButton);
        } else if (choice == QLatin1String("replace")) {
            QTest::mouseClick(dialog->replaceBox, Qt::LeftButton);
        } else if (choice == QLatin1String("group")) {
            // tick clicks the mark itself, as this box is as wide as the dialog.
            tick(dialog->groupBox);
            // The edit holds "notes" by default, so it is cleared before typing.
            dialog->groupNameEdit->clear();
            QTest::keyClicks(dialog->groupNameEdit, QStringLiteral("kurs"));
        } else if (choice == QLatin1String("read back")) {
            dialog->readBackBox->setCurrentIndex(1);
        } else {
            QTest::mouseClick(dialog->alsoForBoxes[2], Qt::LeftButton);
            QTest::mouseClick(dialog->alsoForBoxes[1], Qt::LeftButton);
        }
    };
    const QString settingsFile = settingsDir->filePath(QStringLiteral("pelmox.ini"));
    make(openChoices());
    // Cancelling first must leave the summary at its default and keep the key out of the settings
    // file.
    form->choicesDialog()->reject();
    QCOMPARE(form->choicesSummary->text(), QStringLiteral("As they come"));
    QVERIFY(!QSettings(settingsFile, QSettings::IniFormat).contains(key));

    make(openChoices());
    keepChoices();
    // QSettings reads the file anew, so this sees what OK wrote to disk.
    QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value(key).toString(), stored);
    QCOMPARE(form->choicesSummary->text(), summary);
    QCOMPARE(form->choicesSummary->toolTip(), summary);
    const pelmox::RememberedChoices kept = form->choices();
    // The kept choices must differ from a default-built set, or the restart check below would
    // prove nothing.
    QVERIFY(kept != pelmox::RememberedChoices());
    restart();
    QVERIFY(form->choices() == kept);
    QCOMPARE(form->choicesSummary->text(), summary);
    pelmox::ChoicesDialog* dialog = openChoices();
    QVERIFY(dialog->choices() == kept);
    dialog->reject();
}

// After a run, a choice that changes lets Convert take the same file again; the same choice
// made again changes nothing.
void Form1Test::convertIsEnabledAgainWhenAChoiceChanges() {
    const QString path = writeFile(QStringLiteral("euro.txt"), "x\\y\n=\n5 \xE2\x82\xAC\n");
    choose(path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(form->outBox->toPlainText().endsWith(QStringLiteral("Conversion process failed!!!")));
    QVERIFY(!form->ConvertBtn->isEnabled());

    // The calculator chosen again as it was: nothing changed.
    form->modelBox->setFocus();
    // Home on the first item leaves it selected, so nothing changes.
    QTest::keyClick(form->modelBox, Qt::Key_Home);
    QVERIFY(!form->ConvertBtn->isEnabled());
    // A dialog kept as it was: nothing changed either.
    openChoices();
    keepChoices();
    QVERIFY(!form->ConvertBtn->isEnabled());

    // Ticking the replacement box changes the choices, so Convert is enabled with the path still
    // in the box.
    QTest::mouseClick(openChoices()->replaceMissingBox, Qt::LeftButton);
    keepChoices();
    QVERIFY(form->ConvertBtn->isEnabled());
    QCOMPARE(form->inFile->text(), path);
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
             qPrintable(form->outBox->toPlainText()));
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("x.y.v2y"))));
    QCOMPARE(form->inFile->text(), Form1::kPrompt);
    QVERIFY(!form->ConvertBtn->isEnabled());

    // After a success too: the same notes for another calculator.
    form->modelBox->setFocus();
    // End selects the TI-89, a new calculator after a success, so Convert is enabled again.
    QTest::keyClick(form->modelBox, Qt::Key_End);
    QVERIFY(form->ConvertBtn->isEnabled());
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("x.y.89y"))));
    // Toggling split also counts as a change.
    QTest::mouseClick(form->splitBox, Qt::LeftButton);
    QVERIFY(form->ConvertBtn->isEnabled());
}

void Form1Test::calculatorLabelNamesTheKindsExtension() {
    // Lists every item of the calculator box, whose texts name the file extension for the current
    // kind.
    auto labels = [this] {
        QStringList shown;
        for (int i = 0; i < form->modelBox->count(); ++i) {
            shown.append(form->modelBox->itemText(i));
        }
        return shown;
    };
    QCOMPARE(labels(),
             QStringList({QStringLiteral("Voyage 200 (.v2y)"), QStringLiteral("TI-92 Plus (.9xy)"),
                          QStringLiteral("TI-89 / TI-89 Titanium (.89y)")}));
    form->kindBox->setFocus();
    // One Down press selects Text Editor, and every label switches to its t extension.
    QTest::keyClick(form->kindBox, Qt::Key_Down);  // Text Editor document
    QCOMPARE(labels(),
             QStringList({QStringLiteral("Voyage 200 (.v2t)"), QStringLiteral("TI-92 Plus (.9xt)"),
                          QStringLiteral("TI-89 / TI-89 Titanium (.89t)")}));
    restart();
    // The kind is remembered, so the restarted window shows the t extension at once.
    QCOMPARE(form->modelBox->itemText(2), QStringLiteral("TI-89 / TI-89 Titanium (.89t)"));
    form->kindBox->setFocus();
    QTest::keyClick(form->kindBox, Qt::Key_Up);
    QCOMPARE(form->modelBox->itemText(2), QStringLiteral("TI-89 / TI-89 Titanium (.89y)"));
}

// Several files chosen at once: each its own document, or one group file of them all when the
// choice says so, named as asked and beside the first file.
void Form1Test::severalFilesEachOrOneGroup() {
    // Two notes in folder "kurs" and a Markdown file with a heading but no folder line.
    const QStringList files = {
        writeFile(QStringLiteral("a.txt"), "kurs\\alpha\n=\none\n"),
        writeFile(QStringLiteral("b.txt"), "kurs\\beta\n=\ntwo\n"),
        writeFile(QStringLiteral("c.md"), "# three\n"),
    };
    // Primes several file names at once, as a dialog with more than one file selected returns
    // them.
    FileDialog::setNextFileNames(files);
    QTest::mouseClick(form->SFileBtn, Qt::LeftButton);
    QCOMPARE(form->chosenFiles(), files);
    // The path box shows each path in double quotes, separated by spaces.
    QCOMPARE(form->inFile->text(),
             QLatin1Char('"') + files.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
    QVERIFY(form->ConvertBtn->isEnabled());
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    const QString account = form->outBox->toPlainText();
    for (const QString& file : files) {
        QVERIFY2(account.contains(QStringLiteral("Opening ") + file), qPrintable(account));
    }
    // Each file is converted on its own and reports its own success.
    QCOMPARE(account.count(QStringLiteral("completed successfully.")), 3);
    QStringList written = QDir(dir->path()).entryList({QStringLiteral("*.v2y")}, QDir::Files);
    // c.md has no folder line and is written as main.c.v2y.
    QCOMPARE(written, QStringList({QStringLiteral("kurs.alpha.v2y"),
                                   QStringLiteral("kurs.beta.v2y"), QStringLiteral("main.c.v2y")}));
    for (const QString& name : written) {
        QVERIFY(QFile::remove(dir->filePath(name)));
    }

    pelmox::ChoicesDialog* dialog = openChoices();
    // tick clicks the group box's mark, and the name edit then takes "physik".
    tick(dialog->groupBox);
    dialog->groupNameEdit->setText(QStringLiteral("physik"));
    keepChoices();
    QVERIFY(form->ConvertBtn->isEnabled());  // the choice changed after the run
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
             qPrintable(form->outBox->toPlainText()));
    // The pattern "*.v2?" catches the group file as well as any single documents. Only physik.v2g
    // must be there.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*.v2?")}, QDir::Files),
             QStringList{QStringLiteral("physik.v2g")});
    QFile group(dir->filePath(QStringLiteral("physik.v2g")));
    QVERIFY(group.open(QIODevice::ReadOnly));
    const QByteArray bytes = group.readAll();
    QVERIFY(bytes.startsWith("**TI92P*"));
    for (const char* name : {"alpha", "beta", "c"}) {
        // Each document's name followed by a zero byte must appear inside the group file.
        QVERIFY2(bytes.contains(QByteArray(name) + '\0'), name);
    }

    // One file alone stays a document of its own, group or not.
    choose(files.first());
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("kurs.alpha.v2y"))));
}

// "Also for" writes the notes for each calculator asked, one file each: the TI-89's is the
// Voyage 200's but for its signature.
void Form1Test::alsoForWritesAFileForEachCalculator() {
    // Ticks the TI-89 box, in addition to the Voyage 200 chosen in the window.
    QTest::mouseClick(openChoices()->alsoForBoxes[2], Qt::LeftButton);
    keepChoices();
    choose(copyFixture(QStringLiteral("shopping.txt")));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    // Two files, two success lines.
    QCOMPARE(form->outBox->toPlainText().count(QStringLiteral("completed successfully.")), 2);
    QFile fixture(QStringLiteral(PELMOX_TEST_DATA "/shopping.v2y"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray voyage = fixture.readAll();
    for (const auto& [name, signature] :
         {std::pair{"notes.lists.v2y", "**TI92P*"}, std::pair{"notes.lists.89y", "**TI89**"}}) {
        QFile written(dir->filePath(QString::fromLatin1(name)));
        QVERIFY2(written.open(QIODevice::ReadOnly), name);
        const QString difference =
            firstDifference(written.readAll(), QByteArray(signature) + voyage.mid(8));
        QVERIFY2(difference.isEmpty(), qPrintable(QString::fromLatin1(name) + difference));
    }
    // A calculator file is read back once, whatever the calculators.
    choose(QDir::toNativeSeparators(dir->filePath(QStringLiteral("notes.lists.v2y"))));
    QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    // A calculator file dropped or chosen reads back to one text only, regardless of the extra
    // calculators.
    QCOMPARE(form->outBox->toPlainText().count(QStringLiteral("completed successfully.")), 1);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("notes.lists.txt"))));
}

// Converted twice, the notes leave a time-stamped second file; with "Replace an older document
// of the same name" the second takes the plain name, and one file is left.
void Form1Test::replaceChoiceKeepsOneFile() {
    // The same input is converted twice in a row.
    const QString path = copyFixture(QStringLiteral("shopping.txt"));
    for (int run = 0; run < 2; ++run) {
        choose(path);
        QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
    }
    // Without the replace choice, the second run writes a new file instead of overwriting the
    // first, so two are found.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*.v2y")}, QDir::Files).size(), 2);
    for (const QString& name :
         QDir(dir->path()).entryList({QStringLiteral("*.v2y")}, QDir::Files)) {
        QVERIFY(QFile::remove(dir->filePath(name)));
    }

    // tick clicks the replace box's mark.
    tick(openChoices()->replaceBox);
    keepChoices();
    QVERIFY(form->conversionOptions().replace);
    for (int run = 0; run < 2; ++run) {
        choose(path);
        QTest::mouseClick(form->ConvertBtn, Qt::LeftButton);
        QVERIFY2(form->outBox->toPlainText().endsWith(QStringLiteral("completed successfully.")),
                 qPrintable(form->outBox->toPlainText()));
    }
    // The account reports the replacement, and only the plain name remains.
    QVERIFY(form->outBox->toPlainText().contains(QStringLiteral("Replaced ")));
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*.v2y")}, QDir::Files),
             QStringList{QStringLiteral("notes.lists.v2y")});
}

// QTEST_MAIN creates the application and runs every private slot in order. The .moc include is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
