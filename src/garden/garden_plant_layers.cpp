/*
 * Builds one plant's layer tree and fixes, at construction, whether the pot lies under or over the
 * plant's frame.
 */
#include "garden/garden_plant_layers.h"

#include "platform/gpu_texture.h"
#include "platform/layer.h"

namespace verdany {

GardenPlantLayers::GardenPlantLayers(bool potBehind)
    : container(Layer::make()), frame(Layer::make()), pot(Layer::make()), potPicture(Layer::make()) {
    container->setAnchorPoint({0, 0});
    frame->setAnchorPoint({0, 0});
    pot->setAnchorPoint({0, 0});
    potPicture->setAnchorPoint({0, 0});
    pot->addSublayer(potPicture);
    container->addSublayer(frame);
    // Later siblings are drawn over earlier ones, so a pot behind has to be inserted below the
    // frame, not appended.
    if (potBehind) {
        container->insertSublayerBelow(pot, *frame);
    } else {
        container->addSublayer(pot);
    }
}

GardenPlantLayers::~GardenPlantLayers() = default;

}  // namespace verdany
