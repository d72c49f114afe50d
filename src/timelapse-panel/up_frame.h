#pragma once

#include <QRect>

namespace verdany {

// A frame written as the panel's layout writes it, origin at the bottom left of a container `height`
// points high, as Qt's frame from the top left.
inline QRect upFrame(double height, double x, double y, double w, double h) {
    return QRectF(x, height - y - h, w, h).toRect();
}

}  // namespace verdany
