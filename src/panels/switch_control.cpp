/*
 * Paints an on/off button purely from the state its base class keeps: checked moves the knob and
 * picks the fill, down darkens the fill, disabled fades the whole drawing. No state of its own is
 * stored, so a repaint is enough to show a change.
 */
#include "panels/switch_control.h"

#include <QPainter>
#include <QPainterPath>

#include "panels/label_style.h"

namespace verdany {

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    resize(trackWidth, trackHeight);
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    // The inset leaves space for the focus ring. At 38 by 22 the track is 36 by 20 with a radius
    // of 10.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? palette().color(QPalette::Highlight) : labelColor(0.18);
    if (isDown()) fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        // The keyboard's place, drawn as the focus ring of other controls is.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight).lighter(130), 2));
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
    const double knob = track.height() - 4;
    // Two pixels stay between knob and track: at 38 by 22 the 16-pixel knob starts at x 3 when off
    // and at 19 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace verdany
