/*
 * Sizes a window around one pot and paints the pot's picture into it. showPot sets the content
 * rectangle, the picture's place within it and the cached picture before asking for a repaint, and
 * paintEvent draws from those.
 */
#include "desktop/empty_pot_window.h"

#include <cmath>

#include <QPainter>

#include "desktop/empty_pot_picture.h"
#include "platform/desktop_coordinates.h"
#include "pots/pot_image.h"

namespace verdany {

Rect EmptyPotWindow::contentAround(const Rect& potArea) {
    // Growing comes before rounding: an area from 10.4 to 50.2 becomes 8.4 to 52.2, then 8 to 53.
    const double x0 = std::floor(potArea.minX() - 2);
    const double y0 = std::floor(potArea.minY() - 2);
    const double x1 = std::ceil(potArea.maxX() + 2);
    const double y1 = std::ceil(potArea.maxY() + 2);
    return {x0, y0, x1 - x0, y1 - y0};
}

void EmptyPotWindow::showPot(const EmptyPot& pot, const QRect& screen, double scale) {
    const Rect area = potArea(pot.kind, pot.base);
    content_ = contentAround(area);
    setGeometry(DesktopCoordinates(screen).windowFrame(
        QRectF(content_.x, content_.y, content_.width, content_.height)));
    pictureFrame_ = {area.x - content_.x, area.y - content_.y, area.width, area.height};
    // The picture is drawn once per pixel density: moving the pot keeps it.
    if (picture_.isNull() || picture_.devicePixelRatio() != scale || pictureKind_ != pot.kind.id) {
        // A failed drawing leaves a null picture, so the next showPot tries again even for the
        // same kind.
        std::optional<QImage> image = emptyPotPicture(pot.kind, scale);
        picture_ = image ? std::move(*image) : QImage();
        pictureKind_ = pot.kind.id;
    }
    update();
    showOnDesktop();
    raise();
}

void EmptyPotWindow::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(pictureFrame_.x, pictureFrame_.y, pictureFrame_.width, pictureFrame_.height);
    painter.drawImage(DesktopCoordinates::inView(box, height()), picture_);
}

}  // namespace verdany
