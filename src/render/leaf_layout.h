#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/look.h"
#include "core/point.h"
#include "render/looks.h"

namespace verdany {

class GrowthModel;

// One leaf placed on the wood of a growth model.
struct Leaf2 {
    Point p;             // attachment point, model points
    double angle = 0;    // where the leaf points, radians, y up
    double size = 0;     // length in points
    double tilt = 0;     // width scale across the axis; negative shows the other face
    int64_t seed = 0;    // stable per-leaf seed
    double age = 0;      // growth fraction, 0 to 1
    double light = 0;    // exposure at the node's end point
    Point start;         // start of the carrying internode
    double dir = 0;      // direction of the carrying internode
    double side = 0;     // +1 or -1; 0 for a needle along the tip
    bool isTip = false;  // the carrying node has no axis continuation
    int64_t node = -1;   // index of the carrying node
    int64_t nid = 0;     // id of the carrying node
    double dark = 0;     // darkening of old ivy leaves
    double rim = 0;      // pale rim of old ivy leaves
    bool outer = false;  // one of the extra outer leaves

    friend bool operator==(const Leaf2&, const Leaf2&) = default;
};

// Light exposure at a point of the plant's plane with no own-shade allowance.
using Exposure = std::function<double(Point)>;

// The placed leaves of `model`, sorted by node id and then seed. `include`, when given, has one entry per
// node and admits only the nodes whose entry is true.
std::vector<Leaf2> leaves2(const GrowthModel& model, const Look& look, const Density& density,
                           const Exposure& light, const std::vector<bool>* include = nullptr);

// The same with the exposure read from a light field.
template <class Field>
requires requires(const Field& f, Point p) {
    { f.exposure(p, 0.0) } -> std::convertible_to<double>;
}
std::vector<Leaf2> leaves2(const GrowthModel& model, const Look& look, const Density& density,
                           const Field& light, const std::vector<bool>* include = nullptr) {
    return leaves2(model, look, density, Exposure([&light](Point p) { return light.exposure(p, 0.0); }),
                   include);
}

}  // namespace verdany
