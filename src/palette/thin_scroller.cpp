/*
 * Replaces the look and the left-button handling of a Qt scroll bar with a bare knob. knobSlot()
 * turns the range, page and value into the knob's place, and painting, hit testing and dragging
 * all go through it, so what is drawn and what is grabbed agree. A press on the slot stores the
 * grab offset, moves turn the pointer back into a value through valueAt(), and a release ends the
 * drag.
 */
#include "palette/thin_scroller.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "panels/glass_box.h"

namespace verdany {
namespace {

// A knob never gets shorter than this, however long the content.
constexpr double minimumKnob = 24;

}  // namespace

ThinScroller::ThinScroller(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(thickness);
}

QSize ThinScroller::sizeHint() const {
    return {thickness, QScrollBar::sizeHint().height()};
}

QRectF ThinScroller::knobSlot(QSizeF size, int value, int minimum, int maximum, int pageStep) {
    const double length = size.height();
    const double range = std::max(0, maximum - minimum);
    const double page = std::max(0, pageStep);
    // The knob takes the page's share of the content: length 200, range 300 and page 100 give 200
    // × 100 / 400 = 50. The lower bound is capped at the length, since std::clamp needs its bounds
    // in order even in a scroller shorter than the minimum knob.
    const double knobLength =
        range + page > 0 ? std::clamp(length * page / (range + page), std::min(minimumKnob, length), length)
                         : length;
    // An empty range would divide by zero, so the knob then stays at the top.
    const double t = range > 0 ? std::clamp((value - minimum) / range, 0.0, 1.0) : 0;
    return {0, (length - knobLength) * t, size.width(), knobLength};
}

QRectF ThinScroller::knob() const {
    return knobSlot(QSizeF(size()), value(), minimum(), maximum(), pageStep()).adjusted(2, 6, -2, -6);
}

void ThinScroller::paintEvent(QPaintEvent*) {
    if (maximum() <= minimum()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = GlassBox::dark() ? QColor(200, 200, 195) : QColor(100, 104, 100);
    ink.setAlphaF(0.5f);
    QPainterPath bar;
    // Two points is half of the 4 left of the width after the inset, which makes the ends round.
    bar.addRoundedRect(knob(), 2, 2);
    painter.fillPath(bar, ink);
}

int ThinScroller::valueAt(double top) const {
    const QRectF slot = knobSlot(QSizeF(size()), value(), minimum(), maximum(), pageStep());
    // The slot's length does not depend on the value, so this inverts knobSlot(): with length 200
    // and a slot of 50, a top of 75 is half of the 150 of travel and gives the middle value.
    const double travel = height() - slot.height();
    if (travel <= 0) return minimum();
    const double t = std::clamp(top / travel, 0.0, 1.0);
    return minimum() + static_cast<int>(std::lround(t * (maximum() - minimum())));
}

void ThinScroller::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QScrollBar::mousePressEvent(event);
    const QRectF slot = knobSlot(QSizeF(size()), value(), minimum(), maximum(), pageStep());
    const double y = event->position().y();
    // Tests the whole slot rather than the slimmer painted knob, so the clear margin around it can
    // be grabbed too.
    if (y >= slot.top() && y < slot.bottom()) {
        grab_ = y - slot.top();
    } else {
        // A press beside the knob pages toward the press.
        setValue(value() + (y < slot.top() ? -pageStep() : pageStep()));
    }
    event->accept();
}

void ThinScroller::mouseMoveEvent(QMouseEvent* event) {
    if (!grab_) return QScrollBar::mouseMoveEvent(event);
    // Subtracting the grab offset keeps the same spot of the knob under the pointer, so it does
    // not jump when the drag begins.
    setValue(valueAt(event->position().y() - *grab_));
    event->accept();
}

void ThinScroller::mouseReleaseEvent(QMouseEvent* event) {
    grab_.reset();
    event->accept();
}

}  // namespace verdany
