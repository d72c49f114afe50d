/*
 * Puts a view inside a wrapper that has taken over the view's place and size, then passes later
 * size changes on to it.
 */
#include "panels/fixed_size.h"

namespace verdany {

FixedSize::FixedSize(QWidget* view, QWidget* parent) : QWidget(parent), view_(view) {
    // The frame is read first, while the view still stands in its old parent's coordinates; after
    // the move below its position is relative to this wrapper.
    setGeometry(view->geometry());
    view->setParent(this);
    view->setGeometry(QRect(QPoint(0, 0), view->size()));
    // `setParent` hides a widget, so without this call the view would stay invisible inside the
    // shown wrapper.
    view->show();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FixedSize::resizeEvent(QResizeEvent* event) {
    // The position stays at the origin set in the constructor, so the size is all that has to
    // follow.
    view_->resize(size());
    QWidget::resizeEvent(event);
}

}  // namespace verdany
