#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include "ui/layout.h"

namespace pelmox {

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

QSize frameAllowance(const QWidget* window) {
    const QSize measured = window->frameGeometry().size() - window->geometry().size();
    if (!measured.isEmpty()) {
        return measured;
    }
    QStyleOptionTitleBar option;
    option.initFrom(window);
    const QStyle* style = window->style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, &option, window);
    return {2 * border, title + 2 * border};
}

void centreOn(QWidget* window, const QWidget* owner) {
    const QRect area = availableArea(owner != nullptr ? owner : window);
    const QSize outer = window->size() + frameAllowance(window);
    window->move(centredOn(owner != nullptr ? owner->frameGeometry() : area, outer, area));
}

}  // namespace pelmox
