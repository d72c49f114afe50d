#pragma once

#include <cstdint>
#include <vector>

#include "render/sprite.h"

namespace verdany {

// A spray of fir needles, 512 x 256 pixels, with `sides` side twigs under its main twig.
Sprite firSpray(int64_t seed, int64_t sides);
std::vector<Sprite> firSprays();

// A lobed ivy leaf, 448 x 384 pixels: five lobes when `lobes` is 5, three otherwise.
Sprite ivyLeaf(int64_t seed, int64_t lobes);
std::vector<Sprite> ivyLeaves();

// The four 128 x 128 pieces of a strap leaf: two straight ones, a narrowing one and the pointed end.
std::vector<Sprite> yuccaLeaves();

}  // namespace verdany
