#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bud.h"
#include "core/ivy.h"
#include "core/optional_box.h"
#include "core/point.h"
#include "core/rosette.h"
#include "core/vec3.h"

namespace verdany {

// One internode. `parent`, `axisChild` and `laterals` are positions in the model's node list, where a
// parent always comes before its children; `id` is the stable identity used everywhere else.
struct Node {
    int64_t id = 0;
    std::optional<int64_t> parent;  // index of the parent; absent for the first trunk internode
    Point start;
    Point pos;                         // end of the internode
    double dir = 0;                    // direction (radians)
    double axisAngle = 0;              // reference direction of its axis (radians)
    int64_t order = 0;                 // branching order, 0 for the trunk
    int64_t axisIndex = 0;             // position along its axis
    int64_t born = 0;                  // cycle in which it was made
    int64_t leafUntil = 0;             // last cycle in which it bears its leaves
    std::optional<int64_t> axisChild;  // index of the internode continuing its axis
    std::vector<int64_t> laterals;     // indices of the first internodes of its side shoots
    std::optional<Bud> tip;            // terminal bud
    std::vector<Bud> buds;             // lateral buds
    double width = 0;                  // diameter in points
    bool removed = false;              // cut or shed; kept until compaction
    bool stub = false;                 // left standing as a cut stub
    // The flags sit together, so that the node has no padding between them.
    std::optional<bool> outer;         // outer-leaf mark
    std::optional<bool> sprout;        // first internode of a spur, resprout or old-wood shoot
    int64_t starving = 0;              // cycles counted by the shedding of shaded wood
    std::optional<int64_t> crowded;    // crowding counter
    std::optional<int64_t> span;       // internodes this one stands for after consolidation
    std::optional<int64_t> spurUntil;  // cycle until which it is a spur
    OptionalBox<IvyNode> ivy;          // the ivy habit's state
    std::optional<double> z0;          // depth of `start` for solid species
    std::optional<double> z;           // depth of `pos` for solid species
    std::optional<Vec3> heading;       // 3D direction of the internode
    std::optional<Vec3> axisHeading;   // 3D direction of its axis
    OptionalBox<YuccaLeaf> yuccaLeaf;  // a segment of a rosette leaf
    OptionalBox<YuccaRing> yuccaRing;  // a ring of a rosette trunk

    int64_t spanCount() const { return span.value_or(1); }

    // The internode in 3D: its end, its start and its direction; a flat node lies at depth 0.
    Vec3 p3() const { return {pos.x, pos.y, z.value_or(0)}; }
    Vec3 s3() const { return {start.x, start.y, z0.value_or(0)}; }
    Vec3 heading3() const { return heading ? *heading : Vec3::fromAngle(dir); }

    friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace verdany
