#pragma once

#include <memory>

#include "core/rect.h"
#include "pots/pot_wear_layers.h"

namespace verdany {

class GpuTexture;
class Layer;

// One plant's layers while gardening: a container placed over the part of the plant that the view
// shows, holding the plant's frame (drawn by the GPU into `target` and read back as `frame`'s
// contents) and its pot (the pot picture under the view's zoom). A climbing plant is drawn over its pot,
// every other plant under it. Main thread.
class GardenPlantLayers {
public:
    explicit GardenPlantLayers(bool potBehind);
    ~GardenPlantLayers();
    GardenPlantLayers(const GardenPlantLayers&) = delete;
    GardenPlantLayers& operator=(const GardenPlantLayers&) = delete;

    const std::shared_ptr<Layer> container;
    const std::shared_ptr<Layer> frame;
    // Carries the zoom: its points are model points, its bounds `modelRect`.
    const std::shared_ptr<Layer> pot;
    // The pot picture inside `pot`, placed in model points.
    const std::shared_ptr<Layer> potPicture;
    PotWearLayers wear;
    // What the GPU draws the plant into before it is read back, and the parts a pan uncovers.
    std::shared_ptr<GpuTexture> target;
    std::shared_ptr<GpuTexture> uncoveredTarget;
    // The part of the plant's rectangle the frame shows now, model points; null before the first layout.
    Rect modelRect = Rect::null();
    // What the frame's picture holds: the model rectangle it was drawn for, at which pixels per point
    // and which progress of the plant. A pan keeps what it still shows; null once the plant is to be
    // drawn whole again.
    Rect drawnRect = Rect::null();
    double drawnScale = 0;
    double drawnProgress = -1;
};

}  // namespace verdany
