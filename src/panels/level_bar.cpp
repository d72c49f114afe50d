#include "panels/level_bar.h"

#include <algorithm>

#include <QPainter>

#include "panels/glass_box.h"
#include "platform/localization.h"

namespace verdany {

LevelBar::LevelBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LevelBar::setLevel(double level) {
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
    setAccessibleName(QString::fromStdString(localized(help.title)));
    setToolTip(QString::fromStdString(helpTip(help)));
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(lead, 1, std::max(0.0, width() - lead), height() - 2);
    const double r = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(GlassBox::dark() ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 28));
    painter.drawRoundedRect(track, r, r);
    const double shown = std::clamp(level_, 0.0, 1.0);
    if (shown <= 0) return;
    painter.setBrush(color_);
    painter.drawRoundedRect(
        QRectF(track.x(), track.y(), std::max(track.height(), track.width() * shown), track.height()), r, r);
}

}  // namespace verdany
