#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/look.h"
#include "core/vec3.h"
#include "render/instances.h"

namespace verdany {

// One vertex of the 3D wood, buds and ribbon leaves with its state at the end of the cycle and at its
// start; the GPU holds it packed (`Wood3Packed`). Kinds (uv.z): 0 bark, 1 full colour, 2 cut surface.
struct Wood3Vertex {
    Float4 p;   // end position, end width (diameter, points)
    Float4 n;   // normal, end light (exposure 0 to 1)
    Float4 uv;  // bark coordinates around and along (kind 2: offsets in the disc plane), kind, start light
    Float4 c;   // colour; w: share of the bark it covers (kind 0), disc radius (kind 2)
    Float4 f;   // start position, start width
    friend bool operator==(const Wood3Vertex&, const Wood3Vertex&) = default;
};

// One textured quad of a leaf, needle or flower piece with its end and start state.
struct Leaf3Inst {
    Float4 p;   // end attachment point, end length (points)
    Float4 ax;  // unit leaf axis; w: sprite slot plus a per-leaf random value in [0, 0.99)
    Float4 ay;  // cross axis times the kit's `narrow`; w: end tint amount
    Float4 c;   // end tint colour, end shade factor
    Float4 f;   // start attachment point, start length
    Float4 fc;  // start tint colour, start shade factor
    Float4 fa;  // start opacity, end opacity, start tint amount, 0
    Float4 e;   // start edge, end edge (thirst front above 0, ivy rim below 0), 0, 0
    friend bool operator==(const Leaf3Inst&, const Leaf3Inst&) = default;
};

static_assert(sizeof(Wood3Vertex) == 80 && alignof(Wood3Vertex) == 4);
static_assert(offsetof(Wood3Vertex, p) == 0 && offsetof(Wood3Vertex, n) == 16 &&
              offsetof(Wood3Vertex, uv) == 32 && offsetof(Wood3Vertex, c) == 48 &&
              offsetof(Wood3Vertex, f) == 64);
static_assert(sizeof(Leaf3Inst) == 128);
static_assert(offsetof(Leaf3Inst, p) == 0 && offsetof(Leaf3Inst, ax) == 16 && offsetof(Leaf3Inst, ay) == 32 &&
              offsetof(Leaf3Inst, c) == 48 && offsetof(Leaf3Inst, f) == 64 && offsetof(Leaf3Inst, fc) == 80 &&
              offsetof(Leaf3Inst, fa) == 96 && offsetof(Leaf3Inst, e) == 112);

// A bud as the mesh shows it.
struct Bud3 {
    Vec3 p;          // base point
    Vec3 h;          // unit direction
    double len = 0;  // points
    double wid = 0;  // base width, points
    RGB color;
    int64_t node = 0;  // id of its internode
    friend bool operator==(const Bud3&, const Bud3&) = default;
};

// One tube of a mesh, one entry per sample in every list.
struct Axis3Past {
    std::vector<float> arc;  // arc length from the axis start
    std::vector<float> w;    // width
    std::vector<float> ex;   // light
    std::vector<Vec3> pts;   // centre points
    friend bool operator==(const Axis3Past&, const Axis3Past&) = default;
};

// A leaf, needle or flower-piece instance of a mesh with the id of its node.
struct LeafPast {
    Leaf3Inst inst;
    int64_t node = 0;
    friend bool operator==(const LeafPast&, const LeafPast&) = default;
};

// What one mesh keeps so that the next one can morph from it. Keys stay the same from cycle to cycle:
// an axis by the id of its first node, a bud by 16 x node id + slot, a leaf or needle by its seed, a
// flower piece by ~(16 x node id + piece), a ribbon by the id of its first node.
struct Plant3DPast {
    Vec3 base;                                    // the model's base point, z = 0
    std::unordered_set<int64_t> alive;            // ids of the nodes not removed
    std::unordered_map<int64_t, int64_t> parent;  // node id -> parent's id, for live nodes with a parent
    std::unordered_set<int64_t> stubs;            // ids of the live cut stubs
    std::map<int64_t, Axis3Past> axes;
    std::map<int64_t, LeafPast> leaves;
    std::map<int64_t, Bud3> buds;
    double twigStage = 0;                            // the plant's thirst stage at the end of the cycle
    std::map<int64_t, std::vector<Float4>> ribbons;  // centre-line rows of each ribbon leaf

    // A copy without the nodes `cut` (their ids, parents, axes) and without the leaves, buds and
    // ribbons of the nodes `cut` or `bare`: the state before a cut, for the pieces that stay.
    Plant3DPast without(const std::set<int64_t>& cut, const std::set<int64_t>& bare) const;

    struct Profile {
        double w = 0;
        double ex = 0;
    };
    // Width and light of axis `key` at arc length `s`, interpolated between its samples and held at
    // its ends; nothing for an unknown or empty axis.
    std::optional<Profile> profile(int64_t key, double s) const;

    friend bool operator==(const Plant3DPast&, const Plant3DPast&) = default;
};

}  // namespace verdany
