#include "ui/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/placement.h"

namespace pelmox {

MessageBox::Button MessageBox::nextAnswer = MessageBox::NoButton;
bool FileDialog::hasNextFileName = false;
QStringList FileDialog::nextFileNames;
QString FileDialog::filter;
QString FileDialog::folder;
QString FileDialog::caption;

namespace {

// Besides its text, a title bar holds the window's icon and up to three buttons, each about a
// line high, with gaps between them; a window manager that centres the caption needs that
// room on both sides.
constexpr int kTitleBarLinesBesideText = 9;

// How wide a box must be for its whole caption to show in the title bar.
int captionWidth(const QWidget& box, const QString& caption) {
    QFont title = box.font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    return metrics.horizontalAdvance(caption) + kTitleBarLinesBesideText * metrics.height();
}

}  // namespace

void MessageBox::show(QWidget* parent, const QString& text, const QString& caption) {
    shownSoFar().push_back({text, caption});
    if (nextAnswer != NoButton) {
        nextAnswer = NoButton;
        return;
    }
    QDialog box(parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption);
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* label = new QLabel(&box);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);  // a path is never broken where the label likes
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    // A screen reader says the whole message, as it stands before it is fitted to the screen.
    label->setAccessibleDescription(QStringLiteral("The message of the box ") + caption);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setAccessibleDescription(QStringLiteral("Closes the box"));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(buttons);

    // The program's texts end their lines in CR LF; a label breaks lines at LF alone.
    QString shownText = text;
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const int widest =
        availableArea(parent != nullptr ? parent : &box).width() - frameAllowance(&box).width();
    const QMargins margins = layout->contentsMargins();
    label->setAccessibleName(shownText);
    const QFontMetrics metrics(label->font());
    label->setText(
        fitLines(shownText, widest - margins.left() - margins.right(),
                 [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }));

    layout->activate();
    QSize size = box.sizeHint();
    size.setWidth(std::min(widest, std::max(size.width(), captionWidth(box, caption))));
    box.setFixedSize(size);
    centreOn(&box, parent);
    box.exec();
}

QString MessageBox::fitLines(const QString& text, int maxWidth,
                             const std::function<int(const QString&)>& widthOf) {
    QStringList shown;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        while (widthOf(line.mid(start)) > maxWidth) {
            // The last separator that keeps the piece within maxWidth, else the first one.
            qsizetype cut = -1;
            for (qsizetype i = start; i < line.size() - 1; ++i) {
                if (line[i] != QLatin1Char('/') && line[i] != QLatin1Char('\\')) {
                    continue;
                }
                if (cut >= 0 && widthOf(line.mid(start, i + 1 - start)) > maxWidth) {
                    break;
                }
                cut = i + 1;
            }
            if (cut < 0) {
                break;  // no separator left: the rest is one name
            }
            shown.append(line.mid(start, cut - start));
            start = cut;
        }
        shown.append(line.mid(start));
    }
    return shown.join(QLatin1Char('\n'));
}

void MessageBox::setNextAnswer(Button button) {
    nextAnswer = button;
}

std::vector<MessageBox::Shown>& MessageBox::shownSoFar() {
    static std::vector<Shown> shown;
    return shown;
}

QStringList FileDialog::getOpenFileNames(QWidget* parent, const QString& title,
                                         const QString& start, const QString& fileFilter) {
    filter = fileFilter;
    folder = start;
    caption = title;
    if (hasNextFileName) {
        hasNextFileName = false;
        return nextFileNames;
    }
    return QFileDialog::getOpenFileNames(parent, title, start, fileFilter);
}

void FileDialog::setNextFileName(const QString& fileName) {
    setNextFileNames(fileName.isEmpty() ? QStringList() : QStringList{fileName});
}

void FileDialog::setNextFileNames(const QStringList& fileNames) {
    hasNextFileName = true;
    nextFileNames = fileNames;
}

QString FileDialog::lastFilter() {
    return filter;
}

QString FileDialog::lastFolder() {
    return folder;
}

QString FileDialog::lastCaption() {
    return caption;
}

}  // namespace pelmox
