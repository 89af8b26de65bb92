// The window's geometry as plain arithmetic: how the laid-out sizes grow with the font and
// shrink to the screen, and where a window goes to stand centred on another. Nothing here asks
// a font or a screen; the callers measure them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace pelmox {

// What the layout needs to know of a font, in pixels: the average width of its 52 letters and
// its line height.
struct FontMeasure {
    qreal averageWidth;
    qreal height;
};

// The layout's own sizes are for a font whose average character is 5 x 13 pixels.
inline constexpr int kBaseCharWidth = 5;
inline constexpr int kBaseCharHeight = 13;
inline constexpr QSize kClientSize(650, 455);

struct LayoutScale {
    QSizeF factor;  // by which every laid-out width and height is multiplied
    qreal shrink;   // 1, or the share of its font-scaled size that was kept to fit the room
};

// As Windows Forms scales a form to its font (the average width rounded, the height rounded
// up, over 5 x 13), then, when the client area would not fit into room, both factors shrink
// by the same ratio until it does. The fonts are to shrink by that ratio too.
LayoutScale layoutScale(const FontMeasure& font, const QSize& room);

// A laid-out rectangle or size at a scale, each number rounded on its own.
QRect scaled(const QRect& laidOut, const QSizeF& factor);
QSize scaled(const QSize& laidOut, const QSizeF& factor);

// The top-left corner that centres a window of this size on owner, moved only as far as it
// takes to keep it inside area (the screen's available area).
QPoint centredOn(const QRect& owner, const QSize& size, const QRect& area);

}  // namespace pelmox
