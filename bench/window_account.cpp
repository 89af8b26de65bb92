// The window's long account against its floor, one run per process so that each has its own
// peak memory:
//   window_account form FILE        converts FILE in Form1, from Convert to the closing text
//   window_account bare ACCOUNT W H shows the text of ACCOUNT (UTF-8) at once in a bare
//                                   QPlainTextEdit of W x H pixels
// Both then draw the box as it stands and print one line on standard error:
//   measured <seconds> <peak resident KiB> <lines in the box> <box width> <box height>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/form1.h"

namespace {

using Clock = std::chrono::steady_clock;

long peakResidentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Shows a window and lets it be mapped and drawn once before anything is timed.
void showAndSettle(QWidget& window) {
    window.show();
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until &&
           (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
}

int report(double seconds, const QPlainTextEdit& box) {
    std::fprintf(stderr, "measured %.6f %ld %d %d %d\n", seconds, peakResidentKib(),
                 box.document()->blockCount(), box.width(), box.height());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("form")) {
        pelmox::Form1 form({QStringLiteral("pelmox")});
        showAndSettle(form);
        form.inFile->setText(args[2]);
        form.ConvertBtn->setEnabled(true);
        const auto start = Clock::now();
        form.ConvertBtn->click();
        form.outBox->viewport()->repaint();
        const std::chrono::duration<double> took = Clock::now() - start;
        return report(took.count(), *form.outBox);
    }
    if (args.size() >= 5 && args[1] == QLatin1String("bare")) {
        QFile file(args[2]);
        if (!file.open(QIODevice::ReadOnly)) {
            return 2;
        }
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QPlainTextEdit box;
        box.setReadOnly(true);
        box.setFixedSize(args[3].toInt(), args[4].toInt());
        showAndSettle(box);
        const auto start = Clock::now();
        box.setPlainText(text);
        box.viewport()->repaint();
        const std::chrono::duration<double> took = Clock::now() - start;
        return report(took.count(), box);
    }
    std::fprintf(stderr, "usage: window_account form FILE | bare ACCOUNT WIDTH HEIGHT\n");
    return 64;
}
