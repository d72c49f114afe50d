/*
 * A timer advances a step counter, and painting derives the shade of twelve spokes from it.
 * Starting and stopping also show and hide the widget.
 */
#include "timelapse-panel/spinner.h"

#include <algorithm>

#include <QPainter>

#include "panels/label_style.h"

namespace verdany {

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make a turn of about a second.
        step_ = (step_ + 1) % 12;
        update();
    });
    hide();
}

void Spinner::startAnimation() {
    if (!timer_.isActive()) timer_.start();
    show();
}

void Spinner::stopAnimation() {
    timer_.stop();
    hide();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        // The spoke just before step_ is strongest and the one at step_ faintest: at step 3, spoke
        // 2 gets 0.85 and spoke 3 gets 0.15.
        QColor ink = labelColor(0.15 + 0.7 * double((i + 12 - step_) % 12) / 11.0);
        painter.setPen(QPen(ink, r * 0.16, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        painter.rotate(30);
    }
}

}  // namespace verdany
