// Lets a test look at a real message box: the next box that opens is read as it stands on the
// screen and then answered with its OK button, as a person would.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <memory>

struct ShownBox {
    bool seen = false;
    QString caption;
    QRect geometry;
    QFont font;
    QString text;  // as its label shows it
    bool wordWrap = true;
    int textRoom = 0;  // the width the label has for its lines
};

inline std::shared_ptr<ShownBox> readNextBox() {
    auto shown = std::make_shared<ShownBox>();
    QTimer::singleShot(0, [shown] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown->seen = true;
        shown->caption = box->windowTitle();
        shown->geometry = box->geometry();
        shown->font = box->font();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("text"))) {
            shown->text = label->text();
            shown->wordWrap = label->wordWrap();
            shown->textRoom = label->contentsRect().width();
        }
        box->accept();
    });
    return shown;
}
