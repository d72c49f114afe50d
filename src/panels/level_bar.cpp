/*
 * Draws a rounded gauge and explains it on hover. The setters store a value and ask for a repaint,
 * and paintEvent() works out the whole picture from the stored level, colour and `lead`. Hover
 * help takes one of two routes: with an InfoTip the enter and leave events are passed to it and
 * the plain tool tip stays empty, otherwise Qt shows the plain one.
 */
#include "panels/level_bar.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "panels/info_tip.h"
#include "panels/label_style.h"
#include "platform/localization.h"

namespace verdany {

LevelBar::LevelBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LevelBar::setLevel(double level) {
    // The level is kept as given and clamped only when painting, so going from 1.2 to 1.5 still
    // counts as a repaint although the picture stays the same.
    if (level == level_) return;
    level_ = level;
    ++repaints_;
    update();
}

void LevelBar::setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    ++repaints_;
    update();
}

void LevelBar::setHelp(const IconHelp& help) {
    help_ = help;
    setAccessibleName(QString::fromStdString(localized(help.title)));
    setToolTip(tips_ ? QString() : QString::fromStdString(helpTip(help)));
}

void LevelBar::setInfoTip(InfoTip* tips) {
    tips_ = tips;
    // Runs the help through setHelp() again, because whether the plain tool tip is filled or empty
    // depends on tips_.
    setHelp(help_);
}

bool LevelBar::event(QEvent* event) {
    // With the glass tip the gauge's help is there; no plain tip of the card it stands on covers it.
    if (event->type() == QEvent::ToolTip && tips_) {
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void LevelBar::enterEvent(QEnterEvent* event) {
    if (tips_) tips_->enter(*this);
    QWidget::enterEvent(event);
}

void LevelBar::leaveEvent(QEvent* event) {
    if (tips_) tips_->exit(*this);
    QWidget::leaveEvent(event);
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gauge from `lead` to the right edge, one point inside every edge.
    const QRectF gauge = QRectF(lead, 0, std::max(0.0, width() - lead), height()).adjusted(1, 1, -1, -1);
    if (gauge.width() <= 0 || gauge.height() <= 0) return;
    // Half the shorter side gives fully round ends. A widget of 116 by 14 with a lead of 16 leaves
    // a gauge of 98 by 12 and a radius of 6; at level 0.25 the bar is 24.5 wide.
    const double r = std::min(gauge.width(), gauge.height()) / 2;
    QPainterPath track;
    track.addRoundedRect(gauge, r, r);
    painter.fillPath(track, labelColor(0.1));
    const double shown = std::clamp(level_, 0.0, 1.0);
    if (shown > 0) {
        painter.save();
        // The bar is a plain rectangle; clipping it to the track gives it the round ends. The clip
        // is undone before the outline, whose stroke lies half outside the track and would be cut.
        painter.setClipPath(track);
        if (gauge.width() > gauge.height()) {
            painter.fillRect(QRectF(gauge.left(), gauge.top(), shown * gauge.width(), gauge.height()),
                             color_);
        } else {
            // Qt's y runs downward, so a bar that rises from the bottom starts at the bottom less
            // its height.
            const double h = shown * gauge.height();
            painter.fillRect(QRectF(gauge.left(), gauge.bottom() - h, gauge.width(), h), color_);
        }
        painter.restore();
    }
    painter.setPen(QPen(tertiaryLabelColor(), 1));
    painter.drawPath(track);
}

}  // namespace verdany
