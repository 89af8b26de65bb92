// The floor for the window's start: a Qt Widgets program that shows an empty window of a
// given size; with a fourth argument, also a line of text, which makes Qt load its fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    const QStringList args = QApplication::arguments();
    if (args.size() >= 3) {
        window.setFixedSize(args[1].toInt(), args[2].toInt());
    }
    if (args.size() >= 4) {
        new QLabel(args[3], &window);
    }
    window.setWindowTitle(QStringLiteral("Empty"));
    window.show();
    return QApplication::exec();
}
