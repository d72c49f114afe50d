/*
 * Each drag event is measured from the one before it, not from the press, so whoever handles
 * onMove has to add the steps up. A press stores the starting point, each move replaces it, and
 * the release clears it, which is also what marks a drag as running.
 */
#include "timelapse-panel/placement_view.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include "timelapse-panel/placement.h"

namespace verdany {

PlacementView::PlacementView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
}

void PlacementView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    last_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PlacementView::mouseMoveEvent(QMouseEvent* event) {
    // Empty unless the left button went down here, so moves with another button held are ignored.
    if (!last_) return;
    const QPointF point = event->position();
    // Qt's y grows downwards; the placement's grows upwards.
    const Shift delta{point.x() - last_->x(), last_->y() - point.y()};
    last_ = point;
    if (onMove) onMove(delta);
}

void PlacementView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    last_.reset();
    setCursor(Qt::OpenHandCursor);
}

void PlacementView::wheelEvent(QWheelEvent* event) {
    // A touchpad reports points; a wheel reports eighths of a degree, 120 to a notch, one line each.
    const bool precise = !event->pixelDelta().isNull();
    // One wheel notch of 120 gives a delta of 1, while a touchpad step keeps its points. A purely
    // sideways scroll gives 0, for which scrollFactor returns none and no zoom is reported.
    const double delta = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (std::optional<double> factor = placement::scrollFactor(delta, precise)) {
        if (onZoom) onZoom(*factor);
    }
    // Accepted even when nothing was zoomed, so the scroll does not pass on to a parent widget.
    event->accept();
}

bool PlacementView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::RotateNativeGesture) {
            if (onRotate) onRotate(gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace verdany
