// The help file as built, and the viewer that shows it where HTML Help is missing.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "accessible_tree.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/help.h"
#include "ui/help_viewer.h"
#include "ui/placement.h"

using pelmox::ChmFile;
using pelmox::HelpViewer;

namespace {

const QString kChm = QStringLiteral(PELMOX_CHM);

int openViewers() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        n += qobject_cast<HelpViewer*>(w) != nullptr && w->isVisible();
    }
    return n;
}

}  // namespace

class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    void builtFileHoldsTopicsAndContents();
    void contentsListNests();
    void showsTheTopicWithItsContents();
    void followsALink();
    void opensCentredOnItsOwner();
    void reusesItsWindow();
    void escClosesAndF1DoesNoHarm();
    void contentsShowWholeTitles();
    void unreadableFileOpensNothing_data();
    void unreadableFileOpensNothing();
    void everyControlIsNamedAndDescribed();
};

void HelpViewerTest::builtFileHoldsTopicsAndContents() {
    const auto chm = ChmFile::open(kChm);
    QVERIFY(chm != nullptr);
    QCOMPARE(chm->title(), QStringLiteral("Pelmox Help"));
    const auto intro = chm->read(QStringLiteral("/intro.htm"));
    QVERIFY(intro && intro->contains("<title>Welcome to Pelmox</title>"));
    const auto sitemap = chm->read(QLatin1Char('/') + chm->contentsFile());
    QVERIFY(sitemap);
    const QList<pelmox::ContentsEntry> entries = pelmox::parseContents(*sitemap);
    QVERIFY(entries.size() >= 5);
    QCOMPARE(entries[0].name, QStringLiteral("Welcome to Pelmox"));
    QCOMPARE(entries[0].local, QStringLiteral("intro.htm"));
    for (const pelmox::ContentsEntry& entry : entries) {
        QVERIFY2(chm->read(QLatin1Char('/') + entry.local), qPrintable(entry.local));
    }
}

void HelpViewerTest::contentsListNests() {
    const QByteArray sitemap =
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Top\">"
        "<param name=\"Local\" value=\"a.htm\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Inner\">"
        "<param name=\"Local\" value=\"b.htm\"></OBJECT></UL>"
        "<LI><object type=\"text/sitemap\"><param name=\"Name\" value=\"Next\"></object></UL>";
    const QList<pelmox::ContentsEntry> entries = pelmox::parseContents(sitemap);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1].name, QStringLiteral("Inner"));
    QCOMPARE(entries[1].local, QStringLiteral("b.htm"));
    QCOMPARE(entries[1].depth, 1);
    QCOMPARE(entries[2].depth, 0);
    QCOMPARE(entries[2].local, QString());
}

void HelpViewerTest::showsTheTopicWithItsContents() {
    QWidget owner;
    // The help button's own call, as on a host without HTML Help.
    pelmox::openHelp(&owner, kChm + QStringLiteral("::/intro.htm"));
    HelpViewer* viewer = owner.findChild<HelpViewer*>();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->page->documentTitle(), QStringLiteral("Welcome to Pelmox"));
    QCOMPARE(viewer->tabs->currentWidget(), viewer->contents);
    QCOMPARE(viewer->tabs->tabText(0), QStringLiteral("Contents"));
    QCOMPARE(viewer->contents->topLevelItem(0)->text(0), QStringLiteral("Welcome to Pelmox"));
    QCOMPARE(viewer->contents->topLevelItem(3)->text(0), QStringLiteral("Messages"));

    // A contents entry shows its page.
    QTreeWidgetItem* messages = viewer->contents->topLevelItem(3);
    QTest::mouseClick(viewer->contents->viewport(), Qt::LeftButton, {},
                      viewer->contents->visualItemRect(messages).center());
    QCOMPARE(viewer->page->documentTitle(), QStringLiteral("Messages"));
}

void HelpViewerTest::followsALink() {
    HelpViewer* viewer = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), nullptr);
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Tab to the first link of the page and follow it with Return, as from the keyboard.
    viewer->page->setFocus();
    QTest::keyClick(viewer->page, Qt::Key_Tab);
    QTest::keyClick(viewer->page, Qt::Key_Return);
    QCOMPARE(viewer->page->documentTitle(), QStringLiteral("Laying out the input file"));
    // The stylesheet and the next link come from inside the file as well.
    QVERIFY(viewer->page
                ->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("style.css")))
                .toByteArray()
                .contains("font-family"));
    delete viewer;
}

void HelpViewerTest::opensCentredOnItsOwner() {
    // Below the screen's centre, so that a viewer centred on the screen would be seen.
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    if (area.height() < 720) {
        QSKIP("the screen is too small to tell a centred viewer from one kept inside it");
    }
    QWidget owner;
    owner.setGeometry(area.x() + area.width() / 4, area.y() + area.height() * 5 / 16,
                      area.width() / 2, area.height() / 2);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    pelmox::openHelp(&owner, kChm + QStringLiteral("::/intro.htm"));
    HelpViewer* viewer = owner.findChild<HelpViewer*>();
    QVERIFY(viewer != nullptr);
    const QRect outer(viewer->pos(), viewer->size() + pelmox::frameAllowance(viewer));
    QVERIFY(area.contains(outer));
    // Centred, give or take the frame the viewer will get, where it does not fill the screen.
    const QPoint offset = viewer->geometry().center() - owner.frameGeometry().center();
    const int line = viewer->fontMetrics().height();
    QVERIFY2(qAbs(offset.y()) <= 2 * line, qPrintable(QString::number(offset.y())));
    if (outer.width() < area.width()) {
        QVERIFY2(2 * qAbs(offset.x()) <= line, qPrintable(QString::number(offset.x())));
    }
}

void HelpViewerTest::reusesItsWindow() {
    HelpViewer* first = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), nullptr);
    QVERIFY(first != nullptr);
    first->page->setSource(QUrl(QStringLiteral("batch.htm")));
    HelpViewer* second = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), nullptr);
    QCOMPARE(second, first);
    QCOMPARE(openViewers(), 1);
    QCOMPARE(second->page->documentTitle(), QStringLiteral("Welcome to Pelmox"));
    delete first;
}

// Opened from the window, as its F1 opens it.
void HelpViewerTest::escClosesAndF1DoesNoHarm() {
    pelmox::Form1 form({QStringLiteral("pelmox")});
    form.show();
    HelpViewer* viewer = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), &form);
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    viewer->page->setSource(QUrl(QStringLiteral("batch.htm")));
    const QString title = viewer->page->documentTitle();

    pelmox::MessageBox::shownSoFar().clear();
    pelmox::MessageBox::setNextAnswer(pelmox::MessageBox::Ok);  // should a box open after all
    QTest::keyClick(viewer->page, Qt::Key_F1);
    QCOMPARE(openViewers(), 1);
    QVERIFY(pelmox::MessageBox::shownSoFar().empty());
    QCOMPARE(viewer->page->documentTitle(), title);
    pelmox::MessageBox::setNextAnswer(pelmox::MessageBox::NoButton);

    const QPointer<HelpViewer> watched(viewer);
    QTest::keyClick(viewer->page, Qt::Key_Escape);
    QTRY_VERIFY(watched.isNull());  // closed, and gone with it
    QVERIFY(form.isVisible());
}

// Every title in the contents pane fits its width: none is cut off at the pane's edge.
void HelpViewerTest::contentsShowWholeTitles() {
    QWidget form;
    form.show();
    HelpViewer* viewer = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), &form);
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QFontMetrics metrics(viewer->contents->font());
    int checked = 0;
    for (QTreeWidgetItemIterator it(viewer->contents); *it != nullptr; ++it, ++checked) {
        const QRect shown = viewer->contents->visualItemRect(*it);
        QVERIFY2(shown.left() + metrics.horizontalAdvance((*it)->text(0)) <=
                     viewer->contents->viewport()->width(),
                 qPrintable((*it)->text(0)));
    }
    QVERIFY(checked > 5);
    viewer->close();
}

void HelpViewerTest::unreadableFileOpensNothing_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    QTest::addColumn<QString>("topic");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("/intro.htm");
    QTest::newRow("not a help file")
        << QByteArray("ITSF but not really, just text") << QStringLiteral("/intro.htm");
    QTest::newRow("no such topic") << QByteArray("copy") << QStringLiteral("/nothere.htm");
}

void HelpViewerTest::unreadableFileOpensNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, topic);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelmox.chm"));
    if (bytes == "copy") {
        QFile::copy(kChm, path);
    } else if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.repeated(100));
    }
    const int before = QApplication::topLevelWidgets().size();
    QCOMPARE(HelpViewer::showHelp(path + QStringLiteral("::") + topic, nullptr), nullptr);
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

// A screen reader can name and describe the viewer's contents list, its tab and its page.
void HelpViewerTest::everyControlIsNamedAndDescribed() {
    HelpViewer* viewer = HelpViewer::showHelp(kChm + QStringLiteral("::/intro.htm"), nullptr);
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QList<AccessibleControl> controls = accessibleControls(viewer);
    QVERIFY2(unnamedControls(controls).isEmpty(), qPrintable(unnamedControls(controls)));
    QList<QObject*> reached;
    QStringList tabs;
    for (const AccessibleControl& control : controls) {
        reached.append(control.object);
        if (control.role == QAccessible::PageTab) {
            tabs.append(control.name);
        }
    }
    QVERIFY(reached.contains(viewer->contents));
    QVERIFY(reached.contains(viewer->page));
    QCOMPARE(tabs, QStringList{QStringLiteral("Contents")});
    viewer->close();
}

QTEST_MAIN(HelpViewerTest)
#include "help_viewer_test.moc"
