/*
 * Draws a clickable picture with a caption, and runs the action when a click ends inside it. The
 * chosen state affects only the drawing and is set from outside, not by the click.
 */
#include "timelapse-panel/tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "panels/label_style.h"
#include "timelapse-panel/media_symbols.h"

namespace verdany {

Tile::Tile(std::optional<QImage> image, const std::string& symbol, const std::string& text,
           std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), image_(std::move(image)), symbol_(symbol), text_(text) {
    // A null image counts as none, so that the symbol is drawn in its place.
    if (image_ && image_->isNull()) image_.reset();
    setAccessibleName(QString::fromStdString(text));
    setCursor(Qt::PointingHandCursor);
}

void Tile::setChosen(bool chosen) {
    chosen_ = chosen;
    update();
}

void Tile::tap() {
    if (action_) action_();
}

void Tile::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the release; QWidget's own handler would pass
    // the press on to the parent.
    event->accept();
}

void Tile::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the tile calls the click off, and other buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture above the caption's 24 points.
    const QRectF picture(0, 0, width(), height() - 24);
    QPainterPath round;
    round.addRoundedRect(picture, 8, 8);
    painter.fillPath(round, QColor::fromRgbF(0, 0, 0, 0.18f));
    if (image_) {
        painter.save();
        // The clip rounds the picture's corners. It is undone before the outline is drawn, since
        // it would cut away the outer half of that line.
        painter.setClipPath(round);
        // Filled on both axes, as a tile shows a picture's colours rather than its shape.
        painter.drawImage(picture, *image_);
        painter.restore();
    } else if (!symbol_.empty()) {
        const QIcon icon = mediaSymbol(symbol_, 18, secondaryLabelColor());
        // Half of 18 is taken off the centre on both axes to centre the icon.
        const QRect at(int(picture.center().x() - 9), int(picture.center().y() - 9), 18, 18);
        icon.paint(&painter, at);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, chosen_ ? 1.0f : 0.3f), chosen_ ? 2.5 : 0.5));
    painter.drawPath(round);
    painter.setFont(systemFont(10));
    painter.setPen(chosen_ ? labelColor() : secondaryLabelColor());
    // The text box is 16 high, which leaves 4 points to the picture above and 4 to the bottom
    // edge.
    const QRectF caption(0, height() - 20, width(), 16);
    // A caption that is too wide loses its middle, keeping both ends readable.
    const QString elided = painter.fontMetrics().elidedText(QString::fromStdString(text_), Qt::ElideMiddle,
                                                            int(caption.width()));
    painter.drawText(caption, Qt::AlignCenter, elided);
}

}  // namespace verdany
