/*
 * Places each capacity on a logarithmic scale between the smallest and largest of the catalogue,
 * then separates two pots that would read the same. The tie-break looks at the first pot in the
 * catalogue of equal width and another material, so its order matters if there are several.
 */
#include "palette/capacity_level.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

struct Range {
    double lo = 1;
    double hi = 1;
};

Range capacities(std::span<const PotKind> catalogue) {
    if (catalogue.empty()) return {};
    const auto [lo, hi] =
        std::minmax_element(catalogue.begin(), catalogue.end(),
                            [](const PotKind& a, const PotKind& b) { return a.capacity < b.capacity; });
    return {lo->capacity, hi->capacity};
}

// The level before any tie-break, halves of a step rounded up.
double plainLevel(double capacity, Range range) {
    // With capacities 1, 4 and 16, the 4 lies halfway: (0.5 * 3.5 + 0.5) * 2 = 4.5, which rounds
    // up to 5 halves, level 2.5.
    const double e = range.lo < range.hi
                         ? (std::log(capacity / range.lo) / std::log(range.hi / range.lo) * 3.5 + 0.5) * 2
                         : 8;
    return std::floor(e + 0.5) * 0.5;
}

}  // namespace

double capacityLevel(const PotKind& kind, std::span<const PotKind> catalogue) {
    const Range range = capacities(catalogue);
    const double level = plainLevel(kind.capacity, range);
    const auto twin = std::find_if(catalogue.begin(), catalogue.end(), [&kind](const PotKind& other) {
        return other.id != kind.id && other.width == kind.width && other.material != kind.material;
    });
    if (twin == catalogue.end()) return level;
    if (plainLevel(twin->capacity, range) != level) return level;
    if (kind.capacity == twin->capacity) return level;
    if (kind.capacity > twin->capacity) return std::min(level + 0.5, 4.0);
    return level == 4 ? 3.5 : level;
}

}  // namespace verdany
