/*
 * Draws three plain shapes as fractions of a square's side, so they keep their proportions at any
 * size. The drawing is done in device pixels, and the pixmap learns its ratio only afterwards.
 */
#include "timelapse-panel/media_symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace verdany {

QIcon mediaSymbol(const std::string& name, double pointSize, const QColor& color) {
    if (name != "play.fill" && name != "stop.fill" && name != "plus") return {};
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Rounded up to whole pixels: 12 points at a ratio of 1.3 are 15.6, so 16.
    const int side = int(std::ceil(pointSize * ratio));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    if (name == "play.fill") {
        QPainterPath path;
        path.moveTo(s * 0.22, s * 0.12);
        path.lineTo(s * 0.86, s * 0.5);
        path.lineTo(s * 0.22, s * 0.88);
        path.closeSubpath();
        painter.fillPath(path, color);
    } else if (name == "stop.fill") {
        QPainterPath path;
        path.addRoundedRect(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), s * 0.1, s * 0.1);
        painter.fillPath(path, color);
    } else {
        painter.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.5, s * 0.15), QPointF(s * 0.5, s * 0.85));
        painter.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.85, s * 0.5));
    }
    painter.end();
    // Set before painting, the ratio would make the painter count in points, and shapes measured
    // in pixels would come out too large on a dense screen.
    pixmap.setDevicePixelRatio(ratio);
    return QIcon(pixmap);
}

}  // namespace verdany
