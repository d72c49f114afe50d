/*
 * Paints a rounded translucent pane in layers and holds a child widget over it for the controls.
 * Each paint reads the palette again, so the colours are not stored: a palette change just needs a
 * repaint. Tint and border are stored state, and their setters ask for a repaint when a value
 * really changes. The content widget is kept at the full size of the box on each resize.
 */
#include "panels/glass_box.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace verdany {

// The content widget is created as a child of the box, so Qt deletes it with the box and draws it
// above what `paintEvent` paints.
GlassBox::GlassBox(double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), content_(new QWidget(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    content_->setAttribute(Qt::WA_TranslucentBackground);
}

bool GlassBox::dark() {
    // Lightness runs from 0 to 255, so 128 is the middle: a window colour of lightness 127 counts
    // as dark, one of 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor GlassBox::baseTint() {
    // Works on a copy of the palette's colour, so lowering its alpha leaves the palette as it was.
    QColor window = QGuiApplication::palette().color(QPalette::Window);
    window.setAlphaF(0.5f);
    return window;
}

QColor GlassBox::paneColor(bool dark) {
    // Both panes are nearly opaque, 224 and 228 of 255, or about 88 and 89 percent, so a little of
    // what lies behind still shows through.
    return dark ? QColor(40, 42, 40, 224) : QColor(246, 247, 244, 228);
}

void GlassBox::setTint(std::optional<QColor> tint) {
    // Comparing the optionals also covers the case of no tint: none against none is equal, and
    // none against a colour is a change.
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void GlassBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A line is drawn centred on its path. With the path half a unit inside, a 1 wide edge fills
    // the outermost unit exactly: in a box 100 wide the path runs from 0.5 to 99.5 and the line
    // from 0 to 100, with nothing cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius_, cornerRadius_);
    const bool night = dark();
    // The order makes the look: pane first, tint over it, edges last, so that the tint does not
    // cover them.
    painter.fillPath(shape, paneColor(night));
    if (tint_) painter.fillPath(shape, *tint_);
    painter.setPen(QPen(night ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38), 1));
    painter.drawPath(shape);
    if (borderWidth_ > 0) {
        // Half the width keeps the whole line inside the widget. A width of 3 gives an inset of
        // 1.5, so the line covers from 0 to 3; on the bare rectangle its outer half would be
        // clipped.
        const double inset = borderWidth_ / 2;
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius_,
                            cornerRadius_);
        painter.setPen(QPen(borderColor_, borderWidth_));
        painter.drawPath(edge);
    }
}

void GlassBox::setBorder(QColor color, double width) {
    // Both values must match to skip the repaint, since either one alone changes the picture.
    if (color == borderColor_ && width == borderWidth_) return;
    borderColor_ = color;
    borderWidth_ = width;
    update();
}

void GlassBox::resizeEvent(QResizeEvent*) {
    content_->setGeometry(rect());
}

void GlassBox::changeEvent(QEvent* event) {
    // The pane follows a change of the colour scheme at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
    QWidget::changeEvent(event);
}

}  // namespace verdany
