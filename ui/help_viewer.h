// The help viewer for hosts without HTML Help: shows a compiled help file (.chm) read with
// chmlib, its contents listed on a tab beside the page.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <memory>
#include <optional>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct chmFile;

namespace pelmox {

// A compiled help file, open for reading.
class ChmFile {
public:
    // Null when the file is missing or not a help file.
    static std::unique_ptr<ChmFile> open(const QString& path);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // An object of the file, named from its root ("/intro.htm").
    std::optional<QByteArray> read(const QString& objectPath) const;
    // The file's title and the name of its contents list, from its system record.
    QString title() const { return title_; }
    QString contentsFile() const { return contentsFile_; }

private:
    explicit ChmFile(chmFile* handle);
    chmFile* handle_;
    QString title_;
    QString contentsFile_;
};

// One entry of a contents list (a sitemap): its title, its page, how deep it is nested.
struct ContentsEntry {
    QString name;
    QString local;
    int depth;
};
QList<ContentsEntry> parseContents(const QByteArray& sitemap);

// Pages, stylesheets and pictures come from inside the help file; links between pages stay
// relative to it.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(const ChmFile& chm, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const ChmFile& chm_;
};

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Shows location ("<dir>/pelmox.chm::/intro.htm") in the one viewer window, opening it if
    // need be, and brings it forward. Null, with nothing shown, when the file cannot be read
    // or holds no such topic.
    static HelpViewer* showHelp(const QString& location, QWidget* owner);

    QTabWidget* tabs = nullptr;
    QTreeWidget* contents = nullptr;
    HelpBrowser* page = nullptr;

private:
    HelpViewer(std::unique_ptr<ChmFile> chm, const QString& path, QWidget* owner);
    void showTopic(const QString& topic);

    std::unique_ptr<ChmFile> chm_;
    QString path_;
};

}  // namespace pelmox
