/*
 * Draws a round colour button and passes its clicks to an action. A click does not mark the swatch
 * as chosen; that is left to a call of setChosen.
 */
#include "timelapse-panel/swatch.h"

#include <QPainter>

namespace verdany {

Swatch::Swatch(QColor color, const std::string& name, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action0_(std::move(action)), fill_(color) {
    const QString text = QString::fromStdString(name);
    setToolTip(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Clicks go through tap, so calling it from code has the same effect.
    connect(this, &QAbstractButton::clicked, this, [this] { tap(); });
}

void Swatch::setChosen(bool chosen) {
    chosen_ = chosen;
    update();
}

void Swatch::tap() {
    if (action0_) action0_();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (chosen_) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-point pen is centred on its path, so an inset of 1 keeps the whole ring inside the
        // widget, clear of the disc that starts 4 points in.
        painter.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    }
    const QRectF disc = bounds.adjusted(4, 4, -4, -4);
    painter.setBrush(fill_);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.2f), 0.5));
    painter.drawEllipse(disc);
}

}  // namespace verdany
