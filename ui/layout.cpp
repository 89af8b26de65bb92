#include "ui/layout.h"

#include <QtMath>
#include <algorithm>

namespace pelmox {

LayoutScale layoutScale(const FontMeasure& font, const QSize& room) {
    const QSizeF grown(qreal(qRound(font.averageWidth)) / kBaseCharWidth,
                       qreal(qCeil(font.height)) / kBaseCharHeight);
    const qreal shrink = std::min({qreal(1), room.width() / (kClientSize.width() * grown.width()),
                                   room.height() / (kClientSize.height() * grown.height())});
    return {grown * shrink, shrink};
}

QRect scaled(const QRect& laidOut, const QSizeF& factor) {
    return {qRound(laidOut.x() * factor.width()), qRound(laidOut.y() * factor.height()),
            qRound(laidOut.width() * factor.width()), qRound(laidOut.height() * factor.height())};
}

QSize scaled(const QSize& laidOut, const QSizeF& factor) {
    return {qRound(laidOut.width() * factor.width()), qRound(laidOut.height() * factor.height())};
}

QPoint centredOn(const QRect& owner, const QSize& size, const QRect& area) {
    const QPoint centred(owner.x() + (owner.width() - size.width()) / 2,
                         owner.y() + (owner.height() - size.height()) / 2);
    // Keep the far edges inside first, so that a window larger than the area shows its top left.
    const int x =
        std::max(area.left(), std::min(centred.x(), area.x() + area.width() - size.width()));
    const int y =
        std::max(area.top(), std::min(centred.y(), area.y() + area.height() - size.height()));
    return {x, y};
}

}  // namespace pelmox
