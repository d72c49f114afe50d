#pragma once

#include <vector>

#include "pots/polyline.h"

namespace verdany {

// A route that poured water runs along, from the pour point: the polyline and the distance along it,
// from its first point, up to which the water runs hidden inside the pot (0: seen from the start).
struct LeakRoute {
    Polyline pts;
    double hiddenTo = 0;
};

using LeakRoutes = std::vector<LeakRoute>;

}  // namespace verdany
