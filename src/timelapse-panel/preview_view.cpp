/*
 * Keeps one image together with its size in points, and fits it into the widget at paint time, so
 * a resize needs no new picture.
 */
#include "timelapse-panel/preview_view.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "timelapse-panel/placement.h"

namespace verdany {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    shadow->setBlurRadius(16);
    // Three points below, as the panels' y-up layout puts it.
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    // Clicks and drags go through to whatever lies beneath the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewView::setPicture(QImage image, Size points) {
    image_ = std::move(image);
    // Without an image the size is zero too, whatever the caller passed.
    points_ = image_.isNull() ? Size{} : points;
    update();
}

void PreviewView::clear() {
    setPicture({}, {});
}

QRectF PreviewView::shownRect() const {
    if (image_.isNull()) return {};
    const double scale = placement::shownScale({double(width()), double(height())}, points_);
    const double w = points_.width * scale, h = points_.height * scale;
    // A 1080 × 1920 picture in a 300 × 400 view has scale 0.208, so it is 225 × 400 and starts at
    // x 37.5.
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void PreviewView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shownRect(), image_);
}

}  // namespace verdany
