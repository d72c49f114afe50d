#pragma once

#include <memory>

#include "core/point.h"

namespace verdany {

class Layer;

// The ring that shows the gardener at work: six white discs with the garden's tools (hand, water,
// fertilizer, scissors, axe, shovel) at `radius` round `around`, in model points. Over `duration`
// seconds the ring turns twice while every disc turns back about itself, so that the tools stay upright,
// and it fades in at the start and out at the end; it ends invisible. The caller adds it to the layer of
// falling pieces and takes it away once it has run.
std::shared_ptr<Layer> gardenerRing(Point around, double radius, double duration);

}  // namespace verdany
