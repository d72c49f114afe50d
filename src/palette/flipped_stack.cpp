/*
 * Accepts each press so that Qt does not pass it on to the parent widgets.
 */
#include "palette/flipped_stack.h"

#include <QMouseEvent>

namespace verdany {

FlippedStack::FlippedStack(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void FlippedStack::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace verdany
