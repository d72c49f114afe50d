/*
 * Paints a level as five dots: setLevel stores it and asks for a repaint, and paintEvent has dot
 * choose each look.
 */
#include "palette/rating_dots.h"

#include <QPainter>
#include <QPainterPath>

#include "panels/glass_box.h"

namespace verdany {

RatingDots::RatingDots(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void RatingDots::setLevel(double level) {
    if (level == level_) return;
    level_ = level;
    update();
}

// For level 2.5, dots 1 and 2 are full, dot 3 is half since 2.5 reaches 3 - 0.5, and dots 4 and 5
// are outlines.
RatingDots::Dot RatingDots::dot(double level, int k) {
    if (level >= k) return Dot::full;
    return level >= k - 0.5 ? Dot::half : Dot::outline;
}

void RatingDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = GlassBox::dark() ? QColor(200, 200, 195) : QColor(100, 104, 100);
    const double y = (height() - 7) / 2.0;
    for (int k = 1; k <= 5; ++k) {
        const QRectF box(10.0 * (k - 1), y, 7, 7);
        const Dot look = dot(level_, k);
        if (look == Dot::full) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(box);
            continue;
        }
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so half a point of inset keeps the outline inside the
        // box a full dot fills.
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        if (look == Dot::half) {
            painter.save();
            // Clips to the left half; without the save and restore around it the clip would also
            // cut the dots that follow.
            painter.setClipRect(QRectF(box.x(), box.y(), 3.5, 7));
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(box);
            painter.restore();
        }
    }
}

}  // namespace verdany
