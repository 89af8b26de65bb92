#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pelmox {

MessageBox::Button MessageBox::nextAnswer = MessageBox::NoButton;
bool FileDialog::hasNextFileName = false;
QString FileDialog::nextFileName;
QString FileDialog::filter;

void MessageBox::show(QWidget* parent, const QString& text, const QString& caption) {
    shownSoFar().push_back({text, caption});
    if (nextAnswer != NoButton) {
        nextAnswer = NoButton;
        return;
    }
    // The program's texts end their lines in CR LF; a label breaks lines at LF alone.
    QString shownText = text;
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::NoIcon, caption, shownText, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MessageBox::setNextAnswer(Button button) {
    nextAnswer = button;
}

std::vector<MessageBox::Shown>& MessageBox::shownSoFar() {
    static std::vector<Shown> shown;
    return shown;
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& fileFilter) {
    filter = fileFilter;
    if (hasNextFileName) {
        hasNextFileName = false;
        return nextFileName;
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), fileFilter);
}

void FileDialog::setNextFileName(const QString& fileName) {
    hasNextFileName = true;
    nextFileName = fileName;
}

QString FileDialog::lastFilter() {
    return filter;
}

}  // namespace pelmox
