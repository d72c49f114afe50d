/*
 * Turns the nodes of a growth model that still carry leaves into a sorted list of placed leaves.
 * leaves2 picks the nodes, works out age, light and sides for each, and passes them on to one of
 * three placers: ivy, needles or broad leaves. Each placer starts from baseLeaf and adds angle,
 * size, tilt and side. Chance comes from hashes of a seed built on the node's id, so a leaf keeps
 * its variation from cycle to cycle while its age and light may change.
 */
#include "render/leaf_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "render/angles.h"
#include "render/hash01.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// Lives for one pass of the loop in leaves2, as it refers to the node in place. The index is the
// position in the node list, not the id.
struct NodeLeafContext {
    const Node& node;
    int64_t index;
    double ageFraction;
    double light;
    bool isTip;
};

Leaf2 baseLeaf(const NodeLeafContext& c, int64_t seed) {
    Leaf2 leaf;
    leaf.seed = seed;
    leaf.p = c.node.pos;
    leaf.light = c.light;
    leaf.age = c.ageFraction;
    leaf.start = c.node.start;
    leaf.dir = c.node.dir;
    leaf.isTip = c.isTip;
    leaf.node = c.index;
    leaf.nid = c.node.id;
    return leaf;
}

Point along(const Node& n, double f) {
    return {n.start.x + (n.pos.x - n.start.x) * f, n.start.y + (n.pos.y - n.start.y) * f};
}

void needles(const NodeLeafContext& c, const std::vector<double>& sides, const Density& density,
             std::vector<Leaf2>& out) {
    auto needle = [&](int64_t seed) {
        Leaf2 leaf = baseLeaf(c, seed);
        leaf.size = 2.4 * density.size * (0.75 + 0.5 * hash01(seed, 5));
        leaf.tilt = 0.55 + 0.45 * hash01(seed, 11);
        return leaf;
    };
    const int64_t id = c.node.id;
    for (size_t k = 0; k < sides.size(); ++k) {
        const double s = sides[k];
        // The side needles use seeds 8 * id and 8 * id + 1 and the tip needle 8 * id + 4, so no
        // two needles share one.
        Leaf2 leaf = needle(8 * id + static_cast<int64_t>(k));
        const double a = c.node.dir + s * 0.55 * (0.7 + 0.6 * hash01(leaf.seed, 3));
        // Takes back 12% of the turn to straight down. With dir 0, side 1 and a hash of 0.5, a is
        // 0.55, the turn is -2.12 and the needle ends at about 0.30.
        leaf.angle = a + 0.12 * wrapAngle(-pi / 2 - a);
        leaf.side = s;
        out.push_back(leaf);
    }
    if (c.isTip) {
        Leaf2 leaf = needle(8 * id + 4);
        leaf.angle = c.node.dir;
        leaf.side = 0;
        leaf.isTip = true;
        out.push_back(leaf);
    }
}

void broadLeaves(const NodeLeafContext& c, const std::vector<double>& sides, const Look& look,
                 const Density& density, double grow, int64_t extra, std::vector<Leaf2>& out) {
    const Node& n = c.node;
    auto place = [&](int64_t seed, double s, Point p) {
        Leaf2 leaf = baseLeaf(c, seed);
        leaf.p = p;
        const double a = n.dir + look.spread * s * (0.7 + 0.6 * hash01(seed, 3));
        leaf.angle = a + look.droop * (0.7 + 0.6 * hash01(seed, 4)) * wrapAngle(-pi / 2 - a);
        // A new leaf starts at 70% of its full size; the hash then varies it by up to a fifth
        // either way.
        leaf.size = (0.7 + 0.3 * grow) * density.size * (0.8 + 0.4 * hash01(seed, 5));
        leaf.tilt = 0.45 + 0.55 * hash01(seed, 11);
        if (hash01(seed, 12) < 0.18) leaf.tilt = -leaf.tilt;
        leaf.side = s;
        return leaf;
    };
    const int64_t perNode = density.perNode;
    for (int64_t k = 0; k < perNode; ++k) {
        // Steps back from the node's end without reaching its start: three leaves sit at 1, 0.7
        // and 0.4.
        const double f =
            perNode == 1 ? 1.0 : 1.0 - 0.9 * static_cast<double>(k) / static_cast<double>(perNode);
        for (size_t j = 0; j < sides.size(); ++j) {
            const double s = k % 2 == 1 ? -sides[j] : sides[j];
            // Each step owns four seeds and each node 64, so perNode and extra together must not
            // exceed 16, or seeds would run into those of the next id. The extra leaves below
            // continue the count after the last step.
            out.push_back(place(64 * n.id + 4 * k + static_cast<int64_t>(j), s, along(n, f)));
        }
    }
    if (n.outer.value_or(false) && extra >= 1) {
        for (int64_t i = 0; i < extra; ++i) {
            const double s = i % 2 == 1 ? -1.0 : 1.0;
            const double f = 1.0 - 0.8 * (static_cast<double>(i) + 0.5) / static_cast<double>(extra);
            Leaf2 leaf = place(64 * n.id + 4 * (i + perNode), s, along(n, f));
            leaf.outer = true;
            out.push_back(leaf);
        }
    }
}

Leaf2 ivyLeaf(const NodeLeafContext& c, const Look& look, const Density& density, const Ivy& ivy,
              int64_t cycle) {
    const Node& n = c.node;
    const int64_t seed = 4 * n.id;
    Leaf2 leaf = baseLeaf(c, seed);
    double s = n.axisIndex % 2 == 0 ? 1.0 : -1.0;
    const double g = 0.8 + 0.4 * hash01(seed, 3);
    const bool onIcon = n.ivy && n.ivy->on;
    if (onIcon && n.ivy->mode == IvyNode::Mode::top) {
        leaf.angle = pi / 2 + 0.5 * s * hash01(seed, 3);
    } else if (onIcon && n.ivy->mode == IvyNode::Mode::climb) {
        const double onX = n.ivy->on->x;
        // The side found from the axis index is replaced here; without a wall the comparison is
        // false and the side is -1.
        s = n.ivy->wall.value_or(onX) < onX ? 1.0 : -1.0;
        leaf.angle = n.dir + g * s * look.spread;
    } else {
        const double a = n.dir + g * s * look.spread;
        // Unlike the other leaves, these turn towards straight up, by about a quarter to just
        // under half of the way.
        leaf.angle = a + 0.35 * (0.7 + 0.6 * hash01(seed, 4)) * wrapAngle(pi / 2 - a);
    }
    const double d = static_cast<double>(cycle - n.born);
    // Before the random factor, the share of density.size rises from 0.45 at birth towards 1.2;
    // after leafGrow cycles it is about 0.92.
    leaf.size =
        density.size * (0.45 + 0.75 * (1 - std::exp(-d / ivy.leafGrow))) * (0.9 + 0.2 * hash01(seed, 5));
    leaf.tilt = 0.7 + 0.3 * hash01(seed, 11);
    if (hash01(seed, 12) < 0.08) leaf.tilt = -leaf.tilt;
    leaf.age = std::min(d / 60, 1.0);
    leaf.dark = std::clamp((d - 60) / ivy.leafDark, 0.0, 1.0);
    leaf.rim = std::clamp((d - static_cast<double>(ivy.rimAge)) / 50, 0.0, 1.0);
    leaf.side = s;
    return leaf;
}

}  // namespace

std::vector<Leaf2> leaves2(const GrowthModel& model, const Look& look, const Density& density,
                           const Exposure& light, const std::vector<bool>* include) {
    const Species& species = model.species;
    const int64_t cycle = model.cycle;
    const int64_t leafLife = species.leafLife;
    const int64_t extra = species.outerLeaves ? species.outerLeaves->extra : 0;
    const std::optional<Ivy> ivy = species.ivy();
    const bool whorled = species.phyllotaxis == Phyllotaxis::whorled;
    std::vector<Leaf2> out;
    const auto& nodes = model.nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        // A leaf is still drawn in the cycle that equals its leafUntil.
        if (n.removed || n.stub || n.leafUntil < cycle || n.yuccaLeaf) continue;
        if (include && (i >= include->size() || !(*include)[i])) continue;
        const int64_t born = species.keepSideNeedles && n.order >= 2 ? n.born : n.leafUntil - leafLife;
        const double age = static_cast<double>(cycle - born);
        // A leaf life of 0 has no age scale; such leaves count as grown.
        const double span = static_cast<double>(std::min<int64_t>(leafLife, 10));
        // Full age comes after ten cycles, or after the whole leaf life if that is shorter: with a
        // life of 40, an age of 4 gives 0.4.
        const double ageFraction = span > 0 ? std::clamp(age / span, 0.0, 1.0) : 1.0;
        double grow = ageFraction;
        if (species.bloom) {
            const double l =
                species.bloom->leafGrow >= 2 ? static_cast<double>(species.bloom->leafGrow) : 1.0;
            grow = std::clamp(age / l, 0.0, 1.0);
        }
        // The light is read once at the node's end, also for leaves placed further back, and is 0
        // when no exposure function is given.
        const NodeLeafContext c{n, static_cast<int64_t>(i), ageFraction, light ? light(n.pos) : 0.0,
                                !n.axisChild.has_value()};
        std::vector<double> sides;
        if (whorled)
            sides = {1.0, -1.0};
        else
            sides = {std::sin(static_cast<double>(n.axisIndex) * 2.39996) >= 0 ? 1.0 : -1.0};
        if (ivy)
            out.push_back(ivyLeaf(c, look, density, *ivy, cycle));
        else if (look.shape == LeafShape::needles)
            needles(c, sides, density, out);
        else
            broadLeaves(c, sides, look, density, grow, extra, out);
    }
    // Makes the order independent of how the node list is arranged.
    std::stable_sort(out.begin(), out.end(), [](const Leaf2& a, const Leaf2& b) {
        return a.nid != b.nid ? a.nid < b.nid : a.seed < b.seed;
    });
    return out;
}

}  // namespace verdany
