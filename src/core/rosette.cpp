/*
 * Three closed-form curves computed from the parameters alone: length climbs early and levels off
 * (`x` = 0.2 with `spearLen` 5 gives 0.67), opening follows, size nears 1 exponentially.
 */
#include "core/rosette.h"

#include <algorithm>
#include <cmath>

#include "core/smoothstep.h"

namespace verdany {

double Rosette::lengthGrowth(double x) const {
    return 1 - std::pow(1 - x, spearLen);
}

double Rosette::openGrowth(double x) const {
    if (openStart > 0) return smoothstep((x - openStart) / (1 - openStart));
    return x;
}

double Rosette::sizeFactor(double age, double force) const {
    return sizeStart + (1 - sizeStart) * (1 - std::exp(-std::max(age, 0.0) * force / sizeCycles));
}

}  // namespace verdany
