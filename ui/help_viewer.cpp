#include "ui/help_viewer.h"

#include <chm_lib.h>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "ui/placement.h"

namespace pelmox {

namespace {

// Codes of the system record's entries.
constexpr quint16 kSystemContentsFile = 0;
constexpr quint16 kSystemTitle = 3;

QString zeroTerminated(const QByteArray& bytes) {
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

quint16 word(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

ChmFile::ChmFile(chmFile* handle) : handle_(handle) {
    // The system record: a 4-byte version, then entries of a code, a length and the data.
    const std::optional<QByteArray> system = read(QStringLiteral("/#SYSTEM"));
    if (!system) {
        return;
    }
    qsizetype at = 4;
    while (at + 4 <= system->size()) {
        const quint16 code = word(*system, at);
        const quint16 length = word(*system, at + 2);
        const QByteArray data = system->mid(at + 4, length);
        if (code == kSystemContentsFile) {
            contentsFile_ = zeroTerminated(data);
        } else if (code == kSystemTitle) {
            title_ = zeroTerminated(data);
        }
        at += 4 + length;
    }
}

ChmFile::~ChmFile() {
    chm_close(handle_);
}

std::unique_ptr<ChmFile> ChmFile::open(const QString& path) {
    chmFile* handle = chm_open(QFile::encodeName(path).constData());
    if (handle == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ChmFile>(new ChmFile(handle));
}

std::optional<QByteArray> ChmFile::read(const QString& objectPath) const {
    chmUnitInfo unit;
    if (chm_resolve_object(handle_, objectPath.toUtf8().constData(), &unit) !=
        CHM_RESOLVE_SUCCESS) {
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    const LONGINT64 got =
        chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                            static_cast<LONGINT64>(unit.length));
    if (got != static_cast<LONGINT64>(unit.length)) {
        return std::nullopt;
    }
    return bytes;
}

QList<ContentsEntry> parseContents(const QByteArray& sitemap) {
    // Tags in order: <ul> and </ul> nest, each sitemap object is one entry.
    static const QRegularExpression tag(
        QStringLiteral("<(/?ul)\\b[^>]*>|<object\\s+type=\"text/sitemap\"[^>]*>(.*?)</object>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression param(
        QStringLiteral("<param\\s+name=\"([^\"]*)\"\\s+value=\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    QList<ContentsEntry> entries;
    int depth = 0;
    const QString text = QString::fromLatin1(sitemap);
    for (auto match = tag.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.captured(1).compare(QLatin1String("ul"), Qt::CaseInsensitive) == 0) {
            ++depth;
        } else if (m.captured(1).compare(QLatin1String("/ul"), Qt::CaseInsensitive) == 0) {
            --depth;
        } else {
            ContentsEntry entry{QString(), QString(), qMax(0, depth - 1)};
            for (auto p = param.globalMatch(m.captured(2)); p.hasNext();) {
                const QRegularExpressionMatch pm = p.next();
                if (pm.captured(1).compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                    entry.name = pm.captured(2);
                } else if (pm.captured(1).compare(QLatin1String("Local"), Qt::CaseInsensitive) ==
                           0) {
                    entry.local = pm.captured(2);
                }
            }
            entries.append(entry);
        }
    }
    return entries;
}

HelpBrowser::HelpBrowser(const ChmFile& chm, QWidget* parent) : QTextBrowser(parent), chm_(chm) {
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int, const QUrl& name) {
    // Every page, stylesheet and picture is named relative to the help file's root.
    if (!name.isRelative()) {
        return {};
    }
    QString path = name.path();
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    const std::optional<QByteArray> bytes = chm_.read(path);
    return bytes ? QVariant(*bytes) : QVariant();
}

HelpViewer::HelpViewer(std::unique_ptr<ChmFile> chm, const QString& path, QWidget* owner)
    : QWidget(owner, Qt::Window), chm_(std::move(chm)), path_(path) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(chm_->title().isEmpty() ? QStringLiteral("Pelmox Help") : chm_->title());

    tabs = new QTabWidget;
    contents = new QTreeWidget;
    contents->setHeaderHidden(true);
    tabs->addTab(contents, QStringLiteral("Contents"));
    page = new HelpBrowser(*chm_, this);

    const std::optional<QByteArray> sitemap = chm_->read(QLatin1Char('/') + chm_->contentsFile());
    QList<QTreeWidgetItem*> parents;
    for (const ContentsEntry& entry : sitemap ? parseContents(*sitemap) : QList<ContentsEntry>()) {
        parents.resize(qMin(parents.size(), entry.depth));
        auto* item =
            parents.isEmpty() ? new QTreeWidgetItem(contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, entry.name);
        item->setData(0, Qt::UserRole, entry.local);
        parents.append(item);
    }
    contents->expandAll();
    connect(contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString local = item->data(0, Qt::UserRole).toString();
        if (!local.isEmpty()) {
            page->setSource(QUrl(local));
        }
    });
    connect(contents, &QTreeWidget::itemClicked, contents, &QTreeWidget::itemActivated);

    contents->setAccessibleName(QStringLiteral("Contents"));
    contents->setAccessibleDescription(
        QStringLiteral("The help's topics; Return or a click shows one beside the list"));
    // What a screen reader says of the tab, and the tool tip of a mouse that rests on it.
    tabs->setTabToolTip(0, QStringLiteral("The list of the help's topics"));
    page->setAccessibleName(QStringLiteral("Help page"));
    page->setAccessibleDescription(
        QStringLiteral("The help topic being read; Esc closes the help"));

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(page);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // The contents pane as wide as its longest title, so that every title shows whole.
    contents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int titles = 0;
    for (QTreeWidgetItemIterator it(contents); *it != nullptr; ++it) {
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
            ++depth;
        }
        titles = qMax(titles, depth * contents->indentation() +
                                  contents->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    titles += 2 * contents->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int pane = qMax(220, titles + 8);
    resize(pane + 600, 600);
    splitter->setSizes({pane, 600});

    // Esc closes it, as it closes a dialog. F1 here is the window's key, not the viewer's: it
    // opens nothing more and leaves the page where the reader is.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
}

void HelpViewer::showTopic(const QString& topic) {
    page->setSource(QUrl(topic.mid(1)));  // relative, so that links stay inside the file
    tabs->setCurrentWidget(contents);
}

HelpViewer* HelpViewer::showHelp(const QString& location, QWidget* owner) {
    static QPointer<HelpViewer> viewer;
    const qsizetype split = location.indexOf(QLatin1String("::"));
    const QString path = location.left(split);
    const QString topic = split < 0 ? QString() : location.mid(split + 2);  // "/intro.htm"
    if (!topic.startsWith(QLatin1Char('/'))) {
        return nullptr;
    }
    if (viewer == nullptr || viewer->path_ != path) {
        std::unique_ptr<ChmFile> chm = ChmFile::open(path);
        if (chm == nullptr || !chm->read(topic)) {
            return nullptr;
        }
        delete viewer;
        viewer = new HelpViewer(std::move(chm), path, owner);
        // It opens on the window it helps with, and never larger than the screen.
        const QSize room = availableArea(viewer).size() - frameAllowance(viewer);
        viewer->resize(viewer->size().boundedTo(room));
        centreOn(viewer, owner != nullptr ? owner->window() : nullptr);
    }
    viewer->showTopic(topic);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

}  // namespace pelmox
