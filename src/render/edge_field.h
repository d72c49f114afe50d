#pragma once

#include <vector>

#include "render/sprite.h"

namespace verdany {

// How deep each pixel of a leaf picture's mask lies inside the leaf: 0 at or outside the margin, 1 at the
// deepest point. Row by row from the top.
struct EdgeField {
    int w = 0;
    int h = 0;
    std::vector<float> d;
};

// The field of a leaf picture by chamfer distance from its mask's margin, or for a needle spray
// (`spray`) a ramp that browns from the tip back to the base.
EdgeField edgeField(const Sprite& sprite, bool spray);

}  // namespace verdany
