/*
 * Blends colours by a leaf's age; death is tested first, so a dead leaf skips growth and
 * yellowing.
 */
#include "render/rosette_leaf_color.h"

#include <algorithm>

#include "render/colors.h"

namespace verdany {

RGB rosetteLeafColor(const YuccaLeaf& leaf, int64_t leafUntil, int64_t cycle, const Rosette& rosette,
                     const Look& look) {
    const double age = double(cycle - leaf.born);
    // The share of brown is 0.1 in the cycle of death, 0.55 one cycle later and 1 from the second
    // on.
    if (leaf.died)
        return mix(yellowedLeaf, brownLeaf, std::min(double(cycle - *leaf.died) * 0.5, 1.0) * 0.9 + 0.1);
    RGB colour = mix(look.young, look.leaf, std::clamp(age / (rosette.growCycles * 1.5), 0.0, 1.0));
    const double span = std::max(double(leafUntil - leaf.born), 1.0);
    // In a life of 100 cycles, age 97 gives 0.35 of yellow and age 100 the full 0.7.
    if (age > 0.94 * span)
        colour = mix(colour, yellowedLeaf, 0.7 * std::min((age - 0.94 * span) / (0.06 * span), 1.0));
    return colour;
}

}  // namespace verdany
