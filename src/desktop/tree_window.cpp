#include "desktop/tree_window.h"

#include <utility>

#include <QPainter>

#include "platform/desktop_coordinates.h"
#include "platform/main_thread.h"

namespace verdany {

TreeView::TreeView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TreeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ViewLayer* order[2] = {&plantLayer, &pot};
    if (potBelow) std::swap(order[0], order[1]);
    for (const ViewLayer* layer : order) {
        if (layer->hidden || layer->contents.isNull()) continue;
        const QRectF frame(layer->frame.x, layer->frame.y, layer->frame.width, layer->frame.height);
        painter.drawImage(DesktopCoordinates::inView(frame, height()), layer->contents);
    }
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
        window->deleteLater();
    }
}

}  // namespace verdany
