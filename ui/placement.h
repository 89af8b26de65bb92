// Where the program's windows open: the main window centred on its screen, the boxes and the
// help viewer centred on the main window, none of them beyond the screen's available area.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace pelmox {

// The available area of the screen that window is on (or will open on).
QRect availableArea(const QWidget* window);

// The room the window manager's frame takes around a window's client area: measured once the
// window has a frame, estimated from the style's title bar and border before that.
QSize frameAllowance(const QWidget* window);

// Moves window, frame included, to stand centred on owner's frame, or on the screen when owner
// is null, inside the screen's available area.
void centreOn(QWidget* window, const QWidget* owner);

}  // namespace pelmox
