/*
 * A button that paints its own background, image, caption and chevron, and explains itself in one
 * of two ways. Given a tips object, it reports the pointer's entering, leaving and pressing to it
 * and suppresses Qt's tool tip; without one it sets a plain tool tip, which helpOn_ can silence.
 * The setters that change the look store the value and ask for a repaint, and paintEvent works
 * everything out from the current state.
 */
#include "panels/icon_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "panels/glass_box.h"
#include "panels/info_tip.h"
#include "panels/label_style.h"
#include "platform/localization.h"

namespace verdany {

IconButton::IconButton(Options options, QWidget* parent)
    : QAbstractButton(parent),
      image_(std::move(options.image)),
      tips_(options.tips),
      helpOn_(std::move(options.helpOn)),
      radius_(options.radius),
      caption_(std::move(options.caption)) {
    resize(options.size);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint the button as the pointer enters and leaves, which the hover background
    // needs.
    setAttribute(Qt::WA_Hover);
    // Relies on tips_, already set above, to decide whether a plain tool tip is wanted.
    setHelp(std::move(options.help));
    // An empty function is not connected, since calling it on a click would throw.
    if (options.tap)
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(options.tap)] { tap(); });
}

void IconButton::setChosen(bool on) {
    if (chosen_ == on) return;
    chosen_ = on;
    update();
}

void IconButton::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void IconButton::setHelp(IconHelp help) {
    help_ = std::move(help);
    setAccessibleName(QString::fromStdString(localized(help_.title)));
    if (!tips_) setToolTip(QString::fromStdString(helpTip(help_)));
}

void IconButton::setAlwaysHelp(bool always) {
    alwaysHelp_ = always;
}

void IconButton::enterEvent(QEnterEvent* event) {
    if (tips_) tips_->enter(*this);
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    if (tips_) tips_->exit(*this);
    QAbstractButton::leaveEvent(event);
}

void IconButton::mousePressEvent(QMouseEvent* event) {
    // A press takes any hover tip away at once.
    if (tips_) tips_->hide();
    QAbstractButton::mousePressEvent(event);
}

void IconButton::setAlphaValue(double alpha) {
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    update();
}

bool IconButton::event(QEvent* event) {
    // With the glass tip the button's help is there; no plain tip of what it stands on covers it.
    if (event->type() == QEvent::ToolTip && tips_) {
        QToolTip::hideText();
        return true;
    }
    // helpOn_ is asked each time a tip is due, so a change of the setting needs no call here;
    // without a function, help counts as on.
    if (event->type() == QEvent::ToolTip && !alwaysHelp_ && helpOn_ && !helpOn_()) {
        QToolTip::hideText();
        // Ignored, the event goes on to the parent widget, as it does from a widget without a tool
        // tip; the branch above keeps it.
        event->ignore();
        return true;
    }
    return QAbstractButton::event(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Applies to everything drawn with this painter; the inked image is composed by a painter of
    // its own, so it fades only once.
    painter.setOpacity(alpha_);
    const bool dark = GlassBox::dark();
    const QColor ink = tint.value_or(dark ? QColor(235, 235, 230) : QColor(40, 44, 40));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // A chosen button that opens a panel skips this fill but can still get the hover one, under
    // its edge.
    if (chosen_ && !opensPanel) {
        painter.fillPath(shape, dark ? QColor(130, 180, 120, 110) : QColor(92, 128, 87, 70));
    } else if (underMouse() && isEnabled()) {
        painter.fillPath(shape, dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 20));
    }
    if (chosen_ && opensPanel) {
        // The open panel's button: an edge, no background.
        QPainterPath edge;
        // Inset by half the pen's 1.5 points, as a stroke is centred on its path and would
        // otherwise be cut at the button's bounds.
        edge.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius_, radius_);
        painter.setPen(QPen(labelColor(0.55), 1.5));
        painter.drawPath(edge);
    }
    if (isDown()) painter.fillPath(shape, QColor(0, 0, 0, 30));
    const double captionHeight = caption_.empty() ? 0 : 13;
    if (!image_.isNull()) {
        // The template's coverage inked in one colour.
        QImage inked(image_.size(), QImage::Format_ARGB32_Premultiplied);
        // Set before painting, so that the image, of the same ratio, lands pixel on pixel.
        inked.setDevicePixelRatio(image_.devicePixelRatio());
        inked.fill(Qt::transparent);
        QPainter p(&inked);
        p.drawImage(0, 0, image_);
        // SourceIn keeps the fill only where the image is opaque, in proportion to its alpha; the
        // image's own colours are lost.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(inked.rect(), ink);
        p.end();
        // The size in points: 36 pixels at a ratio of 2 are 18 points.
        const QSizeF shown = QSizeF(image_.size()) / image_.devicePixelRatio();
        // Centred in the height the caption leaves: an 18-point image in a captioned button 40
        // high starts at (40 - 13 - 18) / 2 = 4.5.
        const QPointF at((width() - shown.width()) / 2, (height() - captionHeight - shown.height()) / 2);
        painter.drawImage(QRectF(at, shown), inked);
    }
    if (!caption_.empty()) {
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(ink);
        // In a button 40 high the caption takes 25 to 38, leaving 2 points below it.
        painter.drawText(QRectF(0, height() - captionHeight - 2, width(), captionHeight), Qt::AlignCenter,
                         QString::fromStdString(localized(caption_)));
    }
    if (opensPanel) {
        // A small chevron at the left edge: the panel opens to the left of the palette.
        QPainterPath chevron;
        const double cy = height() / 2.0;
        chevron.moveTo(5, cy - 3);
        chevron.lineTo(2.5, cy);
        chevron.lineTo(5, cy + 3);
        painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }
}

}  // namespace verdany
