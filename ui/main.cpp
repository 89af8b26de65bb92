// Pelmox: the window program. Started with a file path, it converts that file at once.
#include <QApplication>

#include "ui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pelmox::Form1 form(QApplication::arguments());
    form.show();
    QApplication::exec();
    return 0;  // whatever became of a conversion
}
