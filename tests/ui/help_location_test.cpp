// Where the help button finds the help (beside the program, then as installed), and what the
// program's own viewer says when there is no help to show.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/help.h"
#include "ui/help_viewer.h"

using pelmox::MessageBox;

namespace {

const QString kChm = QStringLiteral(PELMOX_CHM);

int openViewers() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        n += qobject_cast<pelmox::HelpViewer*>(w) != nullptr && w->isVisible();
    }
    return n;
}

}  // namespace

class HelpLocationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void besideFirstThenInstalled_data();
    void besideFirstThenInstalled();
    void installedBesideAWindowsProgram();
    void missingHelpIsReported();
    void unreadableHelpIsReported();
    void readableHelpOpensWithoutAMessage();
    void helpButtonWithoutHelpSaysSo();
};

void HelpLocationTest::init() {
    MessageBox::shownSoFar().clear();
}

void HelpLocationTest::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        delete qobject_cast<pelmox::HelpViewer*>(w);
    }
}

void HelpLocationTest::besideFirstThenInstalled_data() {
    // Which of <prefix>/bin/pelmox.chm and <prefix>/share/pelmox/pelmox.chm exist, and which
    // location the help button opens for <prefix>/bin/pelmox.
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("beside only") << true << false << QStringLiteral("bin");
    QTest::newRow("installed only") << false << true << QStringLiteral("share/pelmox");
    QTest::newRow("both: beside wins") << true << true << QStringLiteral("bin");
    QTest::newRow("neither: beside, to be reported") << false << false << QStringLiteral("bin");
}

void HelpLocationTest::besideFirstThenInstalled() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, opened);
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/pelmox")));
    if (beside) {
        QVERIFY(QFile::copy(kChm, prefix.filePath(QStringLiteral("bin/pelmox.chm"))));
    }
    if (installed) {
        QVERIFY(QFile::copy(kChm, prefix.filePath(QStringLiteral("share/pelmox/pelmox.chm"))));
    }
    QCOMPARE(pelmox::findHelpLocation(prefix.filePath(QStringLiteral("bin/pelmox")), QChar('/')),
             prefix.filePath(opened) + QStringLiteral("/pelmox.chm::/intro.htm"));
}

void HelpLocationTest::installedBesideAWindowsProgram() {
    // The same rule with backslashes: nothing named so exists here, so the location beside the
    // program comes back unchanged, in the form HTML Help is given.
    QCOMPARE(pelmox::findHelpLocation(QStringLiteral("C:\\Pelmox\\bin\\pelmox.exe"), QChar('\\')),
             QStringLiteral("C:\\Pelmox\\bin\\pelmox.chm::/intro.htm"));
}

void HelpLocationTest::missingHelpIsReported() {
    QTemporaryDir dir;
    QWidget owner;
    MessageBox::setNextAnswer(MessageBox::Ok);
    pelmox::openHelp(&owner, dir.filePath(QStringLiteral("pelmox.chm::/intro.htm")));
    QCOMPARE(MessageBox::shownSoFar().size(), 1u);
    QCOMPARE(
        MessageBox::shownSoFar()[0].text,
        QStringLiteral(
            "No help file: pelmox.chm is neither beside the program nor in ../share/pelmox/."));
    QCOMPARE(MessageBox::shownSoFar()[0].caption, QStringLiteral("Pelmox"));
    QCOMPARE(openViewers(), 0);
}

void HelpLocationTest::unreadableHelpIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelmox.chm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a help file\n").repeated(100));
    file.close();
    QWidget owner;
    MessageBox::setNextAnswer(MessageBox::Ok);
    pelmox::openHelp(&owner, path + QStringLiteral("::/intro.htm"));
    QCOMPARE(MessageBox::shownSoFar().size(), 1u);
    QCOMPARE(MessageBox::shownSoFar()[0].text,
             QStringLiteral("The help file ") + path + QStringLiteral(" cannot be read."));
    QCOMPARE(openViewers(), 0);
}

void HelpLocationTest::readableHelpOpensWithoutAMessage() {
    QWidget owner;
    pelmox::openHelp(&owner, kChm + QStringLiteral("::/intro.htm"));
    QCOMPARE(openViewers(), 1);
    QVERIFY(MessageBox::shownSoFar().empty());
}

void HelpLocationTest::helpButtonWithoutHelpSaysSo() {
    // This test program has no help beside it and no share/pelmox/ beside its directory.
    const QString program = QCoreApplication::applicationFilePath();
    QVERIFY(!QFile::exists(QFileInfo(program).dir().filePath(QStringLiteral("pelmox.chm"))));
    pelmox::Form1 form(QStringList{QStringLiteral("pelmox")});
    form.show();
    MessageBox::setNextAnswer(MessageBox::Ok);
    QTest::mouseClick(form.helpButton, Qt::LeftButton);
    QCOMPARE(MessageBox::shownSoFar().size(), 1u);
    QCOMPARE(MessageBox::shownSoFar()[0].text, QString::fromLatin1(pelmox::kHelpMissingText));
    QCOMPARE(openViewers(), 0);
}

QTEST_MAIN(HelpLocationTest)
#include "help_location_test.moc"
