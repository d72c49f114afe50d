/*
 * Hosts the garden view as a child that fills a frameless top-level window, sized at construction
 * and again on every resize.
 */
#include "garden/garden_window.h"

#include "garden/garden_view.h"

namespace verdany {

GardenWindow::GardenWindow(Garden* garden, const QRect& frame, Size size, double scale, double floorY)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      view(new GardenView(garden, size, scale, floorY, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing leaves this object and its child view alive, so showInFront can bring them back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle("Verdany");
    setMouseTracking(true);
    setGeometry(frame);
    // Must follow setGeometry, since rect() takes its size from the frame.
    view->setGeometry(rect());
}

void GardenWindow::showInFront() {
    show();
    raise();
    activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}

void GardenWindow::resizeEvent(QResizeEvent* event) {
    view->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace verdany
