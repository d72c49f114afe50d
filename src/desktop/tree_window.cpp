/*
 * Paints a plant window from ready images and keeps its content view as large as the window. The
 * pot comes before or after the plant according to `potBelow`, and the falling things are painted
 * last. The first paint with a plant picture also posts the one-shot callback to the main thread.
 */
#include "desktop/tree_window.h"

#include <utility>

#include <QPaintEvent>
#include <QPainter>

#include "platform/desktop_coordinates.h"
#include "platform/main_thread.h"

namespace verdany {

TreeView::TreeView(QWidget* parent)
    : QWidget(parent), layers({.repaint = [this](const QRectF& rect) { update(rect.toAlignedRect()); }}) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TreeView::resizeEvent(QResizeEvent* event) {
    layers.setSize(size());
    QWidget::resizeEvent(event);
}

namespace {

// The frame counts y up from the lower left while the painter counts down from the top, hence the
// view's height in the conversion.
void paintLayer(QPainter& painter, const ViewLayer& layer, const Rect& frame, int viewHeight) {
    if (layer.hidden || layer.contents.isNull()) return;
    const QRectF box(frame.x, frame.y, frame.width, frame.height);
    painter.drawImage(DesktopCoordinates::inView(box, viewHeight), layer.contents);
}

}  // namespace

PotWearLayers& TreeView::wear() {
    if (!wear_) wear_ = std::make_unique<PotWearLayers>([this] { update(); });
    return *wear_;
}

void TreeView::paintPot(QPainter& painter) {
    if (pot.hidden) return;
    paintLayer(painter, pot, pot.frame, height());
    // Looks at `wear_` directly, since `wear()` would create the layers in the middle of a paint.
    if (!wear_ || wear_->contents().isNull()) return;
    // The wear's frame lies in the pot layer's points.
    const Rect& f = wear_->frame();
    // A wear frame at (5, 8) in a pot frame at (100, 40) is painted at (105, 48).
    paintLayer(painter, {.contents = wear_->contents()},
               {pot.frame.x + f.x, pot.frame.y + f.y, f.width, f.height}, height());
}

void TreeView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (potBelow) paintPot(painter);
    paintLayer(painter, plantLayer, plantLayer.frame, height());
    if (!potBelow) paintPot(painter);
    layers.paint(painter, event->rect());
    // A paint without a plant picture leaves the callback waiting; the exchange below empties it,
    // so later paints do not post it again.
    if (onFirstPicture && !plantLayer.contents.isNull()) {
        // Handed on, so that whatever it does to the window happens after this paint has been flushed.
        onMainThread(std::exchange(onFirstPicture, nullptr));
    }
}

TreeWindow::TreeWindow(const QRect& frame) : view(new TreeView(this)) {
    setGeometry(frame);
    view->setGeometry(rect());
}

void TreeWindow::resizeEvent(QResizeEvent* event) {
    view->setGeometry(rect());
    DesktopWindow::resizeEvent(event);
}

void TreeWindowDeleter::operator()(TreeWindow* window) const {
    if (!window) return;
    if (isMainThread()) {
        delete window;
    } else {
        // Qt deletes the window from the event loop of the thread it lives in.
        window->deleteLater();
    }
}

}  // namespace verdany
