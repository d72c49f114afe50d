/*
 * Recovers the cuts between two models of a plant by matching node ids, and fits a direction to a
 * row of points. findCuts goes over the earlier nodes twice: the first pass takes nodes that
 * became stubs and marks them as handled, the second takes vanished nodes and relies on those
 * marks to leave out what already fell with a stub's piece.
 */
#include "timelapse/found_cut.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/growth_model.h"

namespace verdany {

namespace {

double length(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double length3(Point a, std::optional<double> za, Point b, std::optional<double> zb) {
    const double dz = zb.value_or(0) - za.value_or(0);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + dz * dz);
}

// The subtree of node `index` in `model` with its ids and weight.
void takeSubtree(const GrowthModel& model, int64_t index, bool withRoot, FoundCut& cut) {
    for (int64_t i : model.subtree(index)) {
        const Node& n = model.nodes[static_cast<size_t>(i)];
        // The floor lets thin nodes count: one 10 long and 0.1 wide adds 5 rather than 1.
        cut.weight += length(n.start, n.pos) * std::max(n.width, 0.5);
        // When a stub stays, the root still lives on the plant, so its id is kept out of the
        // piece.
        if (withRoot || i != index) cut.ids.insert(n.id);
    }
}

}  // namespace

std::vector<FoundCut> findCuts(const GrowthModel& before, const GrowthModel& after) {
    // A later node with the same id replaces an earlier one.
    std::unordered_map<int64_t, const Node*> living;
    for (const Node& n : after.nodes)
        if (!n.removed) living[n.id] = &n;

    std::vector<FoundCut> cuts;
    std::unordered_set<int64_t> handled;
    for (size_t i = 0; i < before.nodes.size(); ++i) {
        const Node& b = before.nodes[i];
        if (b.removed) continue;
        const auto found = living.find(b.id);
        if (found == living.end()) continue;
        const Node& a = *found->second;
        if (!a.stub || (b.stub && length(b.pos, a.pos) <= 0.5)) continue;
        const auto index = static_cast<int64_t>(i);
        handled.insert(index);
        FoundCut cut;
        cut.root = index;
        cut.rootID = b.id;
        takeSubtree(before, index, false, cut);
        const double whole = length3(b.start, b.z0, b.pos, b.z);
        // A 10 long internode with a stub of 4 gives 0.4. One of almost no length gives 1, which
        // avoids dividing by zero.
        cut.t = whole > 0.000001 ? std::min(1.0, length3(b.start, b.z0, a.pos, a.z) / whole) : 1;
        cut.point = a.pos;
        cut.point3 = {a.pos.x, a.pos.y, a.z.value_or(0)};
        cut.end = FoundCut::End{a.pos, a.z};
        cuts.push_back(std::move(cut));
    }
    for (size_t i = 0; i < before.nodes.size(); ++i) {
        const Node& b = before.nodes[i];
        if (b.removed || living.contains(b.id) || !b.parent) continue;
        const int64_t parent = *b.parent;
        if (parent < 0 || parent >= std::ssize(before.nodes) || handled.contains(parent)) continue;
        // Only the topmost vanished node makes a cut: if 5 and its child 6 vanish under a living
        // 4, 5 takes 6 along in its subtree and 6 is passed over here.
        if (!living.contains(before.nodes[static_cast<size_t>(parent)].id)) continue;
        FoundCut cut;
        cut.root = static_cast<int64_t>(i);
        cut.rootID = b.id;
        takeSubtree(before, cut.root, true, cut);
        cut.point = b.start;
        cut.point3 = {b.start.x, b.start.y, b.z0.value_or(0)};
        cut.t = 0;
        cuts.push_back(std::move(cut));
    }
    return cuts;
}

Point lineDirection(const std::vector<Point>& points) {
    if (points.size() < 2) return {1, 0};
    double mx = 0, my = 0;
    for (const Point& p : points) {
        mx += p.x;
        my += p.y;
    }
    mx /= double(points.size());
    my /= double(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const Point& p : points) {
        sxx += (p.x - mx) * (p.x - mx);
        syy += (p.y - my) * (p.y - my);
        sxy += (p.x - mx) * (p.y - my);
    }
    // Half this angle is the axis of greatest spread, which also works for vertical rows: (0,0)
    // and (0,2) give sxx 0 and syy 2, so a quarter turn, flipped below to (0,-1). Points that all
    // coincide give (1,0).
    const double a = std::atan2(2 * sxy, sxx - syy) / 2;
    Point d{std::cos(a), std::sin(a)};
    const bool flip = std::abs(d.x) < 0.25 ? d.y > 0 : d.x < 0;
    if (flip) d = {-d.x, -d.y};
    return d;
}

}  // namespace verdany
