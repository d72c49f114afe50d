#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/light_field.h"
#include "core/look.h"
#include "core/point.h"
#include "core/rect.h"
#include "render/axis_samples.h"
#include "render/photo_kit.h"

namespace verdany {

class GrowthModel;

// One leaf of a draw state.
struct LeafData {
    Point p;             // where the leaf sits
    double angle = 0;    // radians
    double size = 0;     // points
    double tilt = 0;     // foreshortening; below 0 the leaf shows its underside
    RGB color;           // final colour
    double amount = 0;   // how strongly the picture is recoloured toward `color`, keeping its lightness
    int64_t sprite = 0;  // index into the kit's leaf pictures
    int64_t nid = 0;     // node id of the bearing node
    int64_t seed = 0;    // stable seed, unique in a plant
    double edge = 0;     // > 0 a dry edge front (beyond 1 the leaf dries as a whole); < 0 a pale rim

    friend bool operator==(const LeafData&, const LeafData&) = default;
};

struct BudData {
    Point p;
    double angle = 0;  // radians
    double len = 0;    // points
    double wid = 0;    // points
    RGB color;
    int64_t nid = 0;  // node id of the bearing node

    friend bool operator==(const BudData&, const BudData&) = default;
};

// The cut face of a stub: the ellipse around the segment a-b reaching `r` beyond its ends and to its sides.
struct StubData {
    Point a;
    Point b;
    double r = 0;
    RGB color;
    int64_t nid = 0;               // node id of the stub node
    std::optional<int64_t> after;  // id of the wood piece the stub is drawn after; none without an axis

    friend bool operator==(const StubData&, const StubData&) = default;
};

// What a draw state is built with beside the model and its light; the debug panel may hand other values
// to the draw states it has built anew.
struct DrawStateTunables {
    // Strength of the depth darkening of leaves of solid species.
    double depthShade = 0.25;
    // The screen the plant is drawn on, in points: what lies far outside it is sampled as little as will
    // do (`woodAxes`). None samples everything alike.
    std::optional<Rect> screen;
};

// Everything the 2D renderer draws of a plant at the end of one cycle. Built once and then only read; it
// is shared between the scene that ends with it and the scene that starts from it.
struct DrawState {
    std::vector<AxisSamples> axes;                   // wood in drawing order, junction pieces included
    std::unordered_map<int64_t, int64_t> axisIndex;  // axis id -> position in `axes`
    std::vector<LeafData> leaves;                    // in drawing order
    std::unordered_map<int64_t, int64_t> leafIndex;  // leaf seed -> position in `leaves`
    std::unordered_map<int64_t, BudData> buds;       // by bud key
    std::vector<int64_t> budOrder;                   // bud keys in the order the buds were made
    std::map<int64_t, StubData> stubs;               // by node id of the stub node, ascending
    std::unordered_set<int64_t> alive;               // ids of the nodes not removed
    std::unordered_map<int64_t, Point> pos;          // node id -> end of the internode
    std::unordered_map<int64_t, int64_t> parent;     // node id -> parent's node id; roots have none
    std::unordered_map<int64_t, Point> start;        // node id -> start of the internode
    Rect bounds = Rect::null();                      // all wood and leaves
    std::optional<double> spin;                      // view angle of a solid species

    // Without the nodes `ids` and, with `below`, without every node under it (but `below` itself
    // keeps its wood and leaves, losing only its stub). The view angle is not carried over.
    std::shared_ptr<const DrawState> without(const std::unordered_set<int64_t>& ids,
                                             std::optional<int64_t> below) const;
    // Every point moved by `by`; the view angle is not carried over.
    std::shared_ptr<const DrawState> translated(Point by) const;
};

// Bud keys, stable from cycle to cycle: the tip bud, the three tip buds of needle looks, lateral bud j.
inline int64_t tipBudKey(int64_t id) {
    return 16 * id;
}
int64_t lateralBudKey(int64_t id, int64_t j, int64_t born);

// The draw state of a drawn model (`drawnModel`) in the plant's light, with the species' kit.
std::shared_ptr<const DrawState> makeDrawState(const GrowthModel& model, const LightField& light,
                                               const DrawStateTunables& tunables = {});
// The same with the given kit.
std::shared_ptr<const DrawState> makeDrawState(const GrowthModel& model, const LightField& light,
                                               const PhotoKit& kit, const DrawStateTunables& tunables = {});

}  // namespace verdany
