#include "core/rosette.h"

#include <algorithm>
#include <cmath>

namespace verdany {

namespace {

double smoothstep(double t) {
    const double c = std::clamp(t, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

}  // namespace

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
