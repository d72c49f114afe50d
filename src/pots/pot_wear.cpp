/*
 * Copies the ground roots into the general root fields, which the drawing reads, leaving the rest
 * at their defaults.
 */
#include "pots/pot_wear.h"

namespace verdany {

PotWear PotWear::baseOnly() const {
    PotWear ground;
    ground.roots = baseRoots;
    ground.rootLights = baseRootLights;
    ground.rootStarts = baseRootStarts;
    ground.shadowOffset = shadowOffset;
    return ground;
}

}  // namespace verdany
