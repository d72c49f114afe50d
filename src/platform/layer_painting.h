#pragma once

#include <QRectF>

class QPainter;

namespace verdany {

class Layer;

// How a layer tree is drawn: at which time of its host's clock, and only where it meets `dirty` (in the
// painter's device points, empty for everywhere).
struct LayerPaint {
    double time = 0;
    QRectF dirty;
};

// Draws `layer` with its sublayers into `painter`, whose coordinates are the points of the layer's
// superlayer with y up. Layers outside the dirty area are skipped; a layer with a shadow or a mask is
// drawn offscreen at the device's pixels first.
void paintLayer(QPainter& painter, const Layer& layer, const LayerPaint& paint);

}  // namespace verdany
